// Shared pieces of the pixel routines: cutting blocks to their surfaces,
// reading and writing pixels, and the per-channel blends of each form.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/pixelformat.h"
#include "graphics/surface.h"

namespace pixel {

// A block of `w` by `h` pixels from (sx, sy) of a source of srcW x srcH to
// (dx, dy) of a destination of dstW x dstH, cut so both sides stay inside.
struct Block {
    int sx, sy, dx, dy, w, h;
};
inline bool Clip(Block& b, int srcW, int srcH, int dstW, int dstH) {
    if (b.sx < 0) { b.w += b.sx; b.dx -= b.sx; b.sx = 0; }
    if (b.sy < 0) { b.h += b.sy; b.dy -= b.sy; b.sy = 0; }
    if (b.dx < 0) { b.w += b.dx; b.sx -= b.dx; b.dx = 0; }
    if (b.dy < 0) { b.h += b.dy; b.sy -= b.dy; b.dy = 0; }
    b.w = std::min({b.w, srcW - b.sx, dstW - b.dx});
    b.h = std::min({b.h, srcH - b.sy, dstH - b.dy});
    return b.w > 0 && b.h > 0;
}

// A rectangle cut to a surface; false when nothing is left.
inline bool ClipRect(plat::Rect& r, int width, int height) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
    return r.left < r.right && r.top < r.bottom;
}

// A whole-surface lock of a wrapper, released on scope exit.
class Locked {
public:
    explicit Locked(CDDS7* s) : s_(s) {
        if (s_ && s_->Surface && s_->Lock(&bits_, &pitch_, nullptr)) {
            ok_ = true;
            width_ = s_->Surface->Width();
            height_ = s_->Surface->Height();
            bytes_ = s_->Surface->BytesPerPixel();
        }
    }
    ~Locked() {
        if (ok_) s_->Unlock();
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    bool Ok() const { return ok_; }
    uint8_t* At(int x, int y) const { return bits_ + static_cast<ptrdiff_t>(y) * pitch_ + static_cast<ptrdiff_t>(x) * bytes_; }
    int Pitch() const { return pitch_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Bytes() const { return bytes_; }

private:
    CDDS7* s_;
    uint8_t* bits_ = nullptr;
    int pitch_ = 0, width_ = 0, height_ = 0, bytes_ = 0;
    bool ok_ = false;
};

inline uint32_t Read16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline void Write16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline uint32_t Read24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
inline void Write24(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
}

// The three channel masks of a 16-bit format, in place.
struct Masks16 {
    int32_t r, g, b;
    explicit Masks16(const PixelFormat& f)
        : r(int32_t(RedMask16(f))), g(int32_t(GreenMask16(f))), b(int32_t(BlueMask16(f))) {}
};

// The 16-bit blend of the plain forms: each channel moved in place toward the
// target, the whole pixel added back before masking (a carry from a lower
// channel can reach the next one, as the arithmetic has it).
inline int32_t Toward16(int32_t t, int32_t p, int32_t a, int32_t m) { return (((((t & m) - (p & m)) * a) >> 8) + p) & m; }
inline uint32_t Blend16(uint32_t target, uint32_t pixel, int32_t a, const Masks16& m) {
    int32_t t = int32_t(target), p = int32_t(pixel);
    return uint32_t(Toward16(t, p, a, m.r) | Toward16(t, p, a, m.g) | Toward16(t, p, a, m.b));
}
// The byte blend of the plain forms.
inline uint8_t Toward8(int32_t t, int32_t p, int32_t a) { return uint8_t(p + (((t - p) * a) >> 8)); }
inline void Blend24(uint8_t* d, const uint8_t* t, const uint8_t* p, int32_t a) {
    d[0] = Toward8(t[0], p[0], a);
    d[1] = Toward8(t[1], p[1], a);
    d[2] = Toward8(t[2], p[2], a);
}

// The plain byte blend on every byte of a pixel at once, two bytes to a
// 32-bit product: p + (((t - p) x a) >> 8) is (t x a + p x (256 - a)) >> 8
// exactly, and no sum leaves its 16-bit lane.
inline uint32_t Toward24(uint32_t t, uint32_t p, uint32_t a) {
    const uint32_t g = 256 - a;
    uint32_t rb = (((t & 0x00FF00FFu) * a + (p & 0x00FF00FFu) * g) >> 8) & 0x00FF00FFu;
    uint32_t xg = (((t >> 8) & 0x00FF00FFu) * a + ((p >> 8) & 0x00FF00FFu) * g) & 0xFF00FF00u;
    return rb | xg;
}
// Pixels of 3 or 4 bytes as one value (a 32-bit pixel with its pad byte).
template <int Bytes>
inline uint32_t LoadPixel(const uint8_t* p) {
    if constexpr (Bytes == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else {
        return Read24(p);
    }
}
template <int Bytes>
inline void StorePixel(uint8_t* p, uint32_t v) {
    if constexpr (Bytes == 4) std::memcpy(p, &v, 4);
    else Write24(p, v);
}

// A 16-bit blend on channels taken out of their places: the SIMD forms'
// arithmetic, (t x f + p x (256 - f)) >> 8 per channel.
inline uint32_t Mix16(uint32_t t, uint32_t p, uint32_t f, const PixelFormat& fmt) {
    auto ch = [&](uint32_t shift, uint32_t mask) {
        uint32_t tc = (t >> shift) & mask, pc = (p >> shift) & mask;
        return ((tc * f + pc * (256 - f)) >> 8) << shift;
    };
    return ch(fmt.ShiftR, fmt.MaskR) | ch(fmt.ShiftG, fmt.MaskG) | ch(fmt.ShiftB, fmt.MaskB);
}

}  // namespace pixel
