// Surfaces that carry 8-bit alpha: pictures with soft edges (text window
// frames, faces, bust-ups, the name bar, shadows), drawn pixel by pixel
// through their alpha channel and an opacity of their own.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/mask.h"
#include "graphics/surface.h"

class CAlphaDDS7 : public CDDS7 {
public:
    uint32_t Opacity = 255;  // 0 invisible .. 255 as the alpha says; callers set it before drawing
    // The archive entry's separate alpha part (or the picture's grey values);
    // loaded but drawn by nothing here.
    std::unique_ptr<CAlphaMask> Mask;
    // The picture's own alpha channel; AlphaDraw draws through it.
    std::unique_ptr<CAlphaMask> Alpha;

    CAlphaDDS7();
    ~CAlphaDDS7() override;

    void ReleaseSurface() override;  // the masks' bits go with the surface
    // A surface without a colour key and two zeroed masks of its size.
    int Create(uint32_t width, uint32_t height, uint32_t caps);
    // The block {sx, sy, width, height} through the alpha and the opacity
    // onto (dx, dy) of `dest`: 0, or -1 when a surface cannot be locked.
    int AlphaDraw(int sx, int sy, int width, int height, CDDS7* dest, int dx, int dy);
};

// Draws `surface` (the `source` block, null: all of it) at the corner of
// `dest` onto ScreenSurface at opacity 160, when `dest` meets the screen. The
// opacity stays 160 afterwards.
void DrawAlphaSurfaceHalf(const plat::Rect& dest, const plat::Rect* source, CAlphaDDS7& surface);
