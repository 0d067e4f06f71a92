// 8-bit masks: text coverage and alpha channels, 0 transparent to 255 opaque.
#pragma once

#include <cstdint>

#include "platform/platform.h"

class CAlphaMask {
public:
    uint32_t External = 0;  // the bits belong to someone else
    uint8_t* Bits = nullptr;  // top row first, rows of Pitch() bytes
    uint32_t Width = 0;
    uint32_t Height = 0;

    CAlphaMask() = default;
    ~CAlphaMask() { Free(); }
    CAlphaMask(const CAlphaMask&) = delete;
    CAlphaMask& operator=(const CAlphaMask&) = delete;

    // Rows padded to a multiple of 4 bytes, every byte `fill`, pad bytes 0.
    // 1, or 0 when the memory cannot be had (the mask is then empty).
    int Create(uint32_t width, uint32_t height, uint8_t fill);
    void Free();
    void Detach();
    // Lends bits that stay the caller's (rows of Pitch() bytes).
    void SetExternal(uint8_t* bits, uint32_t width, uint32_t height);
    // The rectangle (null: the whole mask), cut to the mask.
    void Fill(uint8_t value, const plat::Rect* rect);
    // dest -= this over the block, clamped at 0; the block is cut to both masks.
    void SubtractFrom(int sx, int sy, int width, int height, CAlphaMask& dest, int dx, int dy) const;

    uint32_t Pitch() const { return (Width + 3) & ~3u; }
    uint8_t* Row(uint32_t y) const { return Bits + static_cast<size_t>(y) * Pitch(); }
};

// Scratch masks of the program, freed at shut-down.
extern CAlphaMask MaskBuffers[4];
