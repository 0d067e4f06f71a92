// The SIMD forms of the pixel routines (SSE2 on x86-64; the same arithmetic
// one pixel at a time elsewhere and for the last pixels of a row). Their
// arithmetic is (t x f + p x (range - f)) >> 8 per channel, which differs
// from the plain forms in places: see each routine.
#include "graphics/pixelkernels.h"
#include "graphics/pixelroutines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace pixel;

namespace {

inline uint8_t MixByte(uint32_t t, uint32_t p, uint32_t f, uint32_t range) {
    return uint8_t((t * f + p * (range - f)) >> 8);
}

plat::Rect WholeOf(CDDS7* s) {
    return {0, 0, static_cast<int32_t>(s->Surface->Width()), static_cast<int32_t>(s->Surface->Height())};
}

#if defined(__SSE2__)
inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Four per-pixel factors (16-bit lanes 0..3) spread over the channel lanes of
// pixels 0-1 (lo) and 2-3 (hi).
inline void Spread(__m128i f16, __m128i& lo, __m128i& hi) {
    __m128i pairs = _mm_unpacklo_epi16(f16, f16);
    lo = _mm_unpacklo_epi32(pairs, pairs);
    hi = _mm_unpackhi_epi32(pairs, pairs);
}

// (t x f + p x (255 - f)) >> 8 on four 32-bit pixels, f per pixel.
inline __m128i Mix4(__m128i t, __m128i p, __m128i f16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i max = _mm_set1_epi16(255);
    __m128i flo, fhi;
    Spread(f16, flo, fhi);
    __m128i tlo = _mm_unpacklo_epi8(t, zero), thi = _mm_unpackhi_epi8(t, zero);
    __m128i plo = _mm_unpacklo_epi8(p, zero), phi = _mm_unpackhi_epi8(p, zero);
    __m128i rlo = _mm_add_epi16(_mm_mullo_epi16(tlo, flo), _mm_mullo_epi16(plo, _mm_sub_epi16(max, flo)));
    __m128i rhi = _mm_add_epi16(_mm_mullo_epi16(thi, fhi), _mm_mullo_epi16(phi, _mm_sub_epi16(max, fhi)));
    return _mm_packus_epi16(_mm_srli_epi16(rlo, 8), _mm_srli_epi16(rhi, 8));
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// (t x f + p x (256 - f)) >> 8 on 16 bytes, one f for all.
inline __m128i Mix16Bytes(__m128i t, __m128i p, __m128i f, __m128i g) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), f),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), g));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), f),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), g));
    return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

// The same on eight 16-bit pixels, channel by channel out of place.
struct Channels16 {
    __m128i shift[3];
    __m128i mask[3];
    explicit Channels16(const PixelFormat& f) {
        const uint8_t s[3] = {f.ShiftR, f.ShiftG, f.ShiftB}, m[3] = {f.MaskR, f.MaskG, f.MaskB};
        for (int i = 0; i < 3; ++i) {
            shift[i] = _mm_cvtsi32_si128(s[i]);
            mask[i] = _mm_set1_epi16(m[i]);
        }
    }
    __m128i Mix(__m128i t, __m128i p, __m128i f, __m128i g) const {
        __m128i out = _mm_setzero_si128();
        for (int i = 0; i < 3; ++i) {
            __m128i tc = _mm_and_si128(_mm_srl_epi16(t, shift[i]), mask[i]);
            __m128i pc = _mm_and_si128(_mm_srl_epi16(p, shift[i]), mask[i]);
            __m128i r = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tc, f), _mm_mullo_epi16(pc, g)), 8);
            out = _mm_or_si128(out, _mm_sll_epi16(r, shift[i]));
        }
        return out;
    }
};
#endif

}  // namespace

// ------------------------------------------------------------------ mask fill

// Below a = 254 every covered pixel is mixed, even at a = 0 (where each
// non-zero channel byte drops by 1); at 254 the pixel takes the colour.
// Uncovered pixels (mask 0) are left alone. The pad byte of a covered 32-bit
// pixel carries no colour and nothing reads it: the loop over sixteen pixels
// mixes or sets it with the channel bytes, as the plain form does; the
// others keep it.
int MaskFill24Mmx(const CAlphaMask* mask, int sx, int sy, int w, int h, CDDS7* dest, int dx, int dy,
                  uint32_t colour, uint32_t opacity) {
    if (w == 0 || h == 0) return 1;
    Locked dst(dest);
    if (!dst.Ok()) return 0;
    Block b{sx, sy, dx, dy, w, h};
    if (!mask || !mask->Bits ||
        !Clip(b, static_cast<int>(mask->Width), static_cast<int>(mask->Height), dst.Width(), dst.Height()))
        return 1;
    const uint32_t cv = ConvertColour(colour);
    uint8_t c[4];
    std::memcpy(c, &cv, 4);
    const int step = dst.Bytes();
    if (step == 2) return MaskFill16(mask, sx, sy, w, h, dest, dx, dy, colour, opacity);
    auto one = [&](uint8_t* d, uint32_t m) {
        if (!m) return;
        uint32_t a = (m * opacity) >> 8;
        if (a == 254) {
            std::memcpy(d, c, 3);
            return;
        }
        for (int i = 0; i < 3; ++i) d[i] = MixByte(c[i], d[i], a, 255);
    };
#if defined(__SSE2__)
    const __m128i cvec = _mm_set1_epi32(static_cast<int>(cv & 0xFFFFFF));
    const __m128i op = _mm_set1_epi16(static_cast<int16_t>(opacity));
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    const __m128i max = _mm_set1_epi16(255);
    // The colour's channels, one 16-bit lane each, for two pixels.
    const __m128i c16 = _mm_unpacklo_epi8(cvec, zero);
    // Eight pixels through their eight mask bytes, without a branch: each
    // pixel is (c x f + p x g) >> 8 with f = a and g = 255 - a, except that
    // an uncovered pixel (mask 0) takes f = 0 and g = 256, which keeps it,
    // and a pixel at a = 254 takes f = 256 and g = 0, which gives the colour.
    auto eight = [&](uint8_t* p, const uint8_t* m8) {
        const __m128i m16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m8)), zero);
        __m128i f16 = _mm_srli_epi16(_mm_mullo_epi16(m16, op), 8);
        __m128i g16 = _mm_sub_epi16(_mm_sub_epi16(max, f16), _mm_cmpeq_epi16(m16, zero));
        if (opacity == 255) {
            const __m128i whole = _mm_cmpeq_epi16(m16, max);  // a = 254 exactly there
            f16 = _mm_sub_epi16(f16, _mm_add_epi16(whole, whole));
            g16 = _mm_add_epi16(g16, whole);
        }
        const __m128i fl = _mm_unpacklo_epi16(f16, f16), fh = _mm_unpackhi_epi16(f16, f16);
        const __m128i gl = _mm_unpacklo_epi16(g16, g16), gh = _mm_unpackhi_epi16(g16, g16);
        const __m128i f[4] = {_mm_unpacklo_epi32(fl, fl), _mm_unpackhi_epi32(fl, fl), _mm_unpacklo_epi32(fh, fh),
                              _mm_unpackhi_epi32(fh, fh)};
        const __m128i g[4] = {_mm_unpacklo_epi32(gl, gl), _mm_unpackhi_epi32(gl, gl), _mm_unpacklo_epi32(gh, gh),
                              _mm_unpackhi_epi32(gh, gh)};
        for (int half = 0; half < 2; ++half) {
            const __m128i dv = Load(p + 16 * half);
            const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(c16, f[2 * half]),
                                             _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), g[2 * half]));
            const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(c16, f[2 * half + 1]),
                                             _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), g[2 * half + 1]));
            Store(p + 16 * half, _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
        }
    };
    // Four pixels, for the rest of a row.
    auto four = [&](uint8_t* p, uint32_t m4) {
        const __m128i dv = Load(p);
        // a reaches 254 only for mask 255 at opacity 255.
        if (m4 == 0xFFFFFFFFu && opacity == 255) {
            Store(p, Select(rgb, cvec, dv));
            return;
        }
        const __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(m4)), zero);
        const __m128i a16 = _mm_srli_epi16(_mm_mullo_epi16(m16, op), 8);
        __m128i r = Mix4(cvec, dv, a16);
        const __m128i m32 = _mm_unpacklo_epi16(m16, zero);
        if (opacity == 255) r = Select(_mm_cmpeq_epi32(m32, full), cvec, r);
        if ((m4 - 0x01010101u) & ~m4 & 0x80808080u)  // some mask byte is 0
            r = Select(_mm_cmpeq_epi32(m32, zero), dv, r);
        Store(p, Select(rgb, r, dv));
    };
#endif
    for (int y = 0; y < b.h; ++y) {
        const uint8_t* mrow = mask->Row(uint32_t(b.sy + y)) + b.sx;
        uint8_t* d = dst.At(b.dx, b.dy + y);
        int x = 0;
#if defined(__SSE2__)
        if (step == 4) {
            // Sixteen mask bytes at a time: uncovered runs are passed over
            // whole, the rest four pixels at a time.
            for (; x + 16 <= b.w; x += 16) {
                const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mrow + x));
                const int empty = _mm_movemask_epi8(_mm_cmpeq_epi8(m, zero));
                if (empty == 0xFFFF) continue;
                if (opacity == 255 && _mm_movemask_epi8(_mm_cmpeq_epi8(m, _mm_set1_epi8(-1))) == 0xFFFF) {
                    for (int k = 0; k < 4; ++k) Store(d + 4 * x + 16 * k, cvec);
                    continue;
                }
                if ((empty & 0xFF) != 0xFF) eight(d + 4 * x, mrow + x);
                if ((empty >> 8) != 0xFF) eight(d + 4 * x + 32, mrow + x + 8);
            }
            for (; x + 4 <= b.w; x += 4) {
                uint32_t m4;
                std::memcpy(&m4, mrow + x, 4);
                if (m4) four(d + 4 * x, m4);
            }
        }
#endif
        for (; x < b.w; ++x) one(d + x * step, mrow[x]);
    }
    return 1;
}

// ------------------------------------------------------------------ alpha draw

// Mixes every pixel with a above 0, a = 254 too: no exact copy.
int AlphaDraw24Mmx(CDDS7* source, const CAlphaMask* alpha, uint32_t opacity, int sx, int sy, int w, int h,
                   CDDS7* dest, int dx, int dy) {
    Locked src(source);
    if (!src.Ok()) return -1;
    Locked dst(dest);
    if (!dst.Ok()) return -1;
    Block b{sx, sy, dx, dy, w, h};
    if (!alpha || !alpha->Bits) return 0;
    if (!Clip(b, std::min(src.Width(), static_cast<int>(alpha->Width)),
              std::min(src.Height(), static_cast<int>(alpha->Height)), dst.Width(), dst.Height()))
        return 0;
    const int step = dst.Bytes();
    if (step == 2) return AlphaDraw16(source, alpha, opacity, sx, sy, w, h, dest, dx, dy);
#if defined(__SSE2__)
    const __m128i op = _mm_set1_epi16(static_cast<int16_t>(opacity));
    const __m128i zero = _mm_setzero_si128();
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
#endif
    for (int y = 0; y < b.h; ++y) {
        const uint8_t* arow = alpha->Row(uint32_t(b.sy + y)) + b.sx;
        const uint8_t* s = src.At(b.sx, b.sy + y);
        uint8_t* d = dst.At(b.dx, b.dy + y);
        int x = 0;
#if defined(__SSE2__)
        if (step == 4) {
            for (; x + 4 <= b.w; x += 4) {
                uint32_t m4;
                std::memcpy(&m4, arow + x, 4);
                if (!m4) continue;
                __m128i dv = Load(d + 4 * x), sv = Load(s + 4 * x);
                __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(m4)), zero);
                __m128i a16 = _mm_srli_epi16(_mm_mullo_epi16(m16, op), 8);
                __m128i r = Mix4(sv, dv, a16);
                r = Select(_mm_cmpeq_epi32(_mm_unpacklo_epi16(a16, zero), zero), dv, r);
                Store(d + 4 * x, Select(rgb, r, dv));
            }
        }
#endif
        for (; x < b.w; ++x) {
            uint32_t a = (arow[x] * opacity) >> 8;
            if (!a) continue;
            for (int i = 0; i < 3; ++i) d[x * step + i] = MixByte(s[x * step + i], d[x * step + i], a, 255);
        }
    }
    return 0;
}

// ------------------------------------------------------------------ cross-fade

namespace {
struct Cross {
    int ax, ay, bx, by, dx, dy, w, h;
};
// The block of the first rectangle's size at each rectangle's corner, cut to
// all three surfaces.
bool CutCross(Cross& k, const Locked& a, const Locked& b, const Locked& d) {
    Block p{k.ax, k.ay, k.bx, k.by, k.w, k.h};
    if (!Clip(p, a.Width(), a.Height(), b.Width(), b.Height())) return false;
    Block q{p.sx, p.sy, k.dx + (p.sx - k.ax), k.dy + (p.sy - k.ay), p.w, p.h};
    if (!Clip(q, a.Width(), a.Height(), d.Width(), d.Height())) return false;
    k = {q.sx, q.sy, p.dx + (q.sx - p.sx), p.dy + (q.sy - p.sy), q.dx, q.dy, q.w, q.h};
    return true;
}

template <int Bytes>
int CrossFadeSimd(CDDS7* first, const plat::Rect* firstRect, CDDS7* second, const plat::Rect* secondRect,
                  uint32_t alpha, CDDS7* dest, const plat::Rect* destRect) {
    Locked la(first), lb(second), own(dest && dest != first ? dest : nullptr);
    const Locked& ld = dest && dest != first ? own : la;
    if (!la.Ok() || !lb.Ok() || !ld.Ok()) return -1;
    plat::Rect ra = firstRect ? *firstRect : WholeOf(first);
    Cross k{ra.left, ra.top, secondRect ? secondRect->left : 0, secondRect ? secondRect->top : 0, ra.left, ra.top,
            ra.right - ra.left, ra.bottom - ra.top};
    if (dest) {
        k.dx = destRect ? destRect->left : 0;
        k.dy = destRect ? destRect->top : 0;
    }
    if (!CutCross(k, la, lb, ld)) return 0;
    const uint32_t f = alpha, g = 256 - alpha;
#if defined(__SSE2__)
    const __m128i fv = _mm_set1_epi16(static_cast<int16_t>(f)), gv = _mm_set1_epi16(static_cast<int16_t>(g));
    [[maybe_unused]] const Channels16 ch(DisplayPixelFormat);
#endif
    const int bytes = k.w * Bytes;
    for (int y = 0; y < k.h; ++y) {
        const uint8_t* pa = la.At(k.ax, k.ay + y);
        const uint8_t* pb = lb.At(k.bx, k.by + y);
        uint8_t* pd = ld.At(k.dx, k.dy + y);
        int i = 0;
#if defined(__SSE2__)
        for (; i + 16 <= bytes; i += 16) {
            if constexpr (Bytes == 2) Store(pd + i, ch.Mix(Load(pa + i), Load(pb + i), fv, gv));
            else Store(pd + i, Mix16Bytes(Load(pa + i), Load(pb + i), fv, gv));
        }
#endif
        if constexpr (Bytes == 2) {
            for (; i < bytes; i += 2) Write16(pd + i, Mix16(Read16(pa + i), Read16(pb + i), f, DisplayPixelFormat));
        } else {
            for (; i < bytes; ++i) pd[i] = MixByte(pa[i], pb[i], f, 256);
        }
    }
    return 0;
}
}  // namespace

// Every pixel is mixed: these forms make no key test.
int CrossFadeBlit16Mmx(CDDS7* first, const plat::Rect* firstRect, CDDS7* second, const plat::Rect* secondRect,
                       uint32_t alpha, uint32_t, CDDS7* dest, const plat::Rect* destRect) {
    return CrossFadeSimd<2>(first, firstRect, second, secondRect, alpha, dest, destRect);
}
int CrossFadeBlit24Mmx(CDDS7* first, const plat::Rect* firstRect, CDDS7* second, const plat::Rect* secondRect,
                       uint32_t alpha, uint32_t, CDDS7* dest, const plat::Rect* destRect) {
    if (first && first->Surface && first->Surface->BytesPerPixel() == 3)
        return CrossFadeSimd<3>(first, firstRect, second, secondRect, alpha, dest, destRect);
    return CrossFadeSimd<4>(first, firstRect, second, secondRect, alpha, dest, destRect);
}

// ------------------------------------------------------------------ colour fade

namespace {
#if defined(__SSE2__)
// p x (256 - f) + tf, >> 8, on 16 bytes, with the colour's part tf = t x f
// worked out once for the low and the high eight bytes.
inline __m128i TowardFixed(__m128i p, __m128i tfLo, __m128i tfHi, __m128i g) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), g), tfLo);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), g), tfHi);
    return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}
#endif

template <int Bytes>
int ColourFadeSimd(CDDS7* dest, const plat::Rect* rect, uint32_t level, uint32_t colour, CDDS7* source) {
    Locked ld(dest), own(source && source != dest ? source : nullptr);
    const Locked& ls = source && source != dest ? own : ld;
    if (!ld.Ok() || !ls.Ok()) return -1;
    plat::Rect r = rect ? *rect : WholeOf(dest);
    if (!ClipRect(r, std::min(ld.Width(), ls.Width()), std::min(ld.Height(), ls.Height()))) return 0;
    const uint32_t f = level, g = 256 - level;
    // The colour's bytes repeated over 48 bytes, a whole number of pixels at
    // 2, 3 and 4 bytes each.
    uint8_t pattern[48];
    for (int i = 0; i < 48; ++i) pattern[i] = uint8_t(colour >> (8 * (i % Bytes)));
    const int bytes = (r.right - r.left) * Bytes;
#if defined(__SSE2__)
    const __m128i gv = _mm_set1_epi16(static_cast<int16_t>(g));
    [[maybe_unused]] const Channels16 ch(DisplayPixelFormat);
    // The colour times the level, per 16-bit lane: at 4 bytes one pattern
    // serves every vector; at 3 the pattern turns over every 48 bytes.
    __m128i tfLo[3], tfHi[3];
    for (int k = 0; k < 3; ++k) {
        const __m128i t = Load(pattern + 16 * k), fv = _mm_set1_epi16(static_cast<int16_t>(f));
        tfLo[k] = _mm_mullo_epi16(_mm_unpacklo_epi8(t, _mm_setzero_si128()), fv);
        tfHi[k] = _mm_mullo_epi16(_mm_unpackhi_epi8(t, _mm_setzero_si128()), fv);
    }
    const __m128i t16 = Load(pattern), fv = _mm_set1_epi16(static_cast<int16_t>(f));
#endif
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* pd = ld.At(r.left, y);
        const uint8_t* ps = ls.At(r.left, y);
        int i = 0;
#if defined(__SSE2__)
        if constexpr (Bytes == 2) {
            for (; i + 16 <= bytes; i += 16) Store(pd + i, ch.Mix(t16, Load(ps + i), fv, gv));
        } else if constexpr (Bytes == 4) {
            for (; i + 32 <= bytes; i += 32) {
                const __m128i a = Load(ps + i), b = Load(ps + i + 16);
                Store(pd + i, TowardFixed(a, tfLo[0], tfHi[0], gv));
                Store(pd + i + 16, TowardFixed(b, tfLo[0], tfHi[0], gv));
            }
            for (; i + 16 <= bytes; i += 16) Store(pd + i, TowardFixed(Load(ps + i), tfLo[0], tfHi[0], gv));
        } else {
            for (; i + 48 <= bytes; i += 48)
                for (int k = 0; k < 3; ++k)
                    Store(pd + i + 16 * k, TowardFixed(Load(ps + i + 16 * k), tfLo[k], tfHi[k], gv));
            for (int k = 0; i + 16 <= bytes; i += 16, ++k)
                Store(pd + i, TowardFixed(Load(ps + i), tfLo[k], tfHi[k], gv));
        }
#endif
        if constexpr (Bytes == 2) {
            for (; i < bytes; i += 2) Write16(pd + i, Mix16(colour, Read16(ps + i), f, DisplayPixelFormat));
        } else {
            for (; i < bytes; ++i) pd[i] = MixByte(pattern[i % 48], ps[i], f, 256);
        }
    }
    return 0;
}
}  // namespace

// Every pixel is mixed, including those that already have the colour.
int ColourFadeBlit16Mmx(CDDS7* dest, const plat::Rect* rect, uint32_t level, uint32_t colour, CDDS7* source) {
    return ColourFadeSimd<2>(dest, rect, level, colour, source);
}
int ColourFadeBlit24Mmx(CDDS7* dest, const plat::Rect* rect, uint32_t level, uint32_t colour, CDDS7* source) {
    if (dest && dest->Surface && dest->Surface->BytesPerPixel() == 3)
        return ColourFadeSimd<3>(dest, rect, level, colour, source);
    return ColourFadeSimd<4>(dest, rect, level, colour, source);
}
