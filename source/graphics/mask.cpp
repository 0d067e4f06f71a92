/*
 * Holds 8-bit masks, either in memory the mask allocates itself or over bits lent by a caller. The
 * External flag records which, and Free acts on it, so Create and SetExternal both go through Free
 * before taking new bits. Filling and subtracting cut their area to the masks first and do nothing
 * on a mask without bits.
 */
#include "graphics/mask.h"

#include "graphics/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CAlphaMask MaskBuffers[4];

int CAlphaMask::Create(uint32_t width, uint32_t height, uint8_t fill) {
    Free();
    if (width == 0 || height == 0) return 1;
    // The cap keeps the rounding up in the pitch from wrapping.
    if (width > 65536 || height > 65536) return 0;
    // A width of 5 gives rows of 8 bytes, 3 of them padding.
    uint32_t pitch = (width + 3) & ~3u;
    auto* bits = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(pitch) * height));
    if (!bits) return 0;
    std::memset(bits, fill, static_cast<size_t>(pitch) * height);
    Bits = bits;
    Width = width;
    Height = height;
    if (pitch != width)
        for (uint32_t y = 0; y < height; ++y) std::memset(Row(y) + width, 0, pitch - width);
    return 1;
}

void CAlphaMask::Free() {
    // Lent bits are dropped rather than freed, because their memory is the caller's.
    if (External) Detach();
    else std::free(Bits);
    Bits = nullptr;
    Width = 0;
    Height = 0;
}

// Leaves Width and Height as they were; Free clears them afterwards.
void CAlphaMask::Detach() {
    if (!External) return;
    Bits = nullptr;
    External = 0;
}

void CAlphaMask::SetExternal(uint8_t* bits, uint32_t width, uint32_t height) {
    // Free runs first, so `bits` must not be this mask's own allocation.
    Free();
    Bits = bits;
    Width = bits ? width : 0;
    Height = bits ? height : 0;
    // Set even for null bits, which gives an empty mask of size 0.
    External = 1;
}

void CAlphaMask::Fill(uint8_t value, const plat::Rect* rect) {
    if (!Bits) return;
    int left = 0, top = 0, right = static_cast<int>(Width), bottom = static_cast<int>(Height);
    if (rect) {
        left = std::max(left, rect->left);
        top = std::max(top, rect->top);
        right = std::min(right, rect->right);
        bottom = std::min(bottom, rect->bottom);
    }
    if (left >= right || top >= bottom) return;
    for (int y = top; y < bottom; ++y) std::memset(Row(static_cast<uint32_t>(y)) + left, value, right - left);
}

void CAlphaMask::SubtractFrom(int sx, int sy, int width, int height, CAlphaMask& dest, int dx, int dy) const {
    if (!Bits || !dest.Bits) return;
    // Cut the block to the source and to the destination, moving both corners.
    if (sx < 0) { width += sx; dx -= sx; sx = 0; }
    if (sy < 0) { height += sy; dy -= sy; sy = 0; }
    if (dx < 0) { width += dx; sx -= dx; dx = 0; }
    if (dy < 0) { height += dy; sy -= dy; dy = 0; }
    width = std::min({width, static_cast<int>(Width) - sx, static_cast<int>(dest.Width) - dx});
    height = std::min({height, static_cast<int>(Height) - sy, static_cast<int>(dest.Height) - dy});
    if (width <= 0 || height <= 0) return;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = Row(static_cast<uint32_t>(sy + y)) + sx;
        uint8_t* d = dest.Row(static_cast<uint32_t>(dy + y)) + dx;
        // 200 less 50 leaves 150, while 50 less 200 stops at 0 instead of wrapping.
        for (int x = 0; x < width; ++x) d[x] = s[x] <= d[x] ? static_cast<uint8_t>(d[x] - s[x]) : 0;
    }
}

void FreeMaskBuffers() {
    for (CAlphaMask& m : MaskBuffers) m.Free();
}
