// The plain forms of the pixel routines, one per depth group (16 bits;
// 24 and 32 bits, channel by channel byte).
#include "graphics/drawsurfaces.h"
#include "graphics/pixelkernels.h"
#include "graphics/pixelroutines.h"

#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace pixel;

namespace {

// The mask block cut to the mask and the locked destination.
bool ClipMaskBlock(Block& b, const CAlphaMask* mask, const Locked& dst) {
    // Reads the mask's size, so callers test the mask for null first.
    return Clip(b, static_cast<int>(mask->Width), static_cast<int>(mask->Height), dst.Width(), dst.Height());
}

// Rectangles of a two-surface routine: the block starts at each rectangle's
// corner and is as big as the first one, cut to every surface.
struct Pair {
    int ax, ay, bx, by, w, h;
};
// Runs Clip with the first surface as source and the second as destination, so a cut on one side
// moves the other corner too. With ax = -5, bx = 0 and w = 20 the result is ax = 0, bx = 5 and w =
// 15. On failure p keeps its old values.
bool ClipPair(Pair& p, int aw, int ah, int bw, int bh) {
    Block b{p.ax, p.ay, p.bx, p.by, p.w, p.h};
    if (!Clip(b, aw, ah, bw, bh)) return false;
    p = {b.sx, b.sy, b.dx, b.dy, b.w, b.h};
    return true;
}

// Goes straight through s->Surface, so it is called after a successful lock, which has already
// checked both pointers.
plat::Rect WholeOf(CDDS7* s) {
    return {0, 0, static_cast<int32_t>(s->Surface->Width()), static_cast<int32_t>(s->Surface->Height())};
}

// Whether a row written at `d` reads, further on, what it has written: a
// destination that starts inside a source row, past its start. Such rows go
// pixel by pixel, as the arithmetic is written.
bool WritesAhead(const uint8_t* d, const uint8_t* s, int bytes) { return d > s && d < s + bytes; }

#if defined(__SSE2__)
// Unaligned loads and stores, because a row can start at any pixel of a surface.
inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Works bit by bit, so each lane of `mask` must be all ones or all zeros, as the compare
// instructions leave it.
inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The byte blend p + (((t - p) x a) >> 8) on 16 bytes, as
// (t x a + p x (256 - a)) >> 8, which is the same value (see Toward24).
inline __m128i Toward8x16(__m128i t, __m128i p, __m128i a, __m128i g) {
    // Bytes are widened to 16-bit lanes. As a + g is 256, a lane holds at most 255 x 256 = 65280,
    // which fits unsigned; that is why the shift below is the logical one.
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), a),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), g));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), a),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), g));
    // After the shift each lane is at most 255, so the pack narrows without clamping.
    return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

// The 16-bit blend in place (Blend16) on eight pixels, to the bit. With D
// the difference of the two channel values shifted down to bit 0, the term
// (((t & M) - (p & M)) x a) >> 8 is (D x a) << (s - 8) for a channel at
// shift s of 8 or more and (D x a) >> (8 - s), arithmetic, below; D x a
// fits 16 signed bits, and the rest is exact modulo 2^16, which the final
// mask keeps.
struct InPlace16 {
    // Per channel: the mask in its place, the mask at bit 0, the shift between the two, and the
    // distance and direction (`up` for left) that bring the product back into place.
    __m128i inPlace[3], down[3], shift[3], scale[3];
    bool up[3];
    explicit InPlace16(const PixelFormat& f) {
        const uint8_t shifts[3] = {f.ShiftR, f.ShiftG, f.ShiftB}, masks[3] = {f.MaskR, f.MaskG, f.MaskB};
        for (int i = 0; i < 3; ++i) {
            inPlace[i] = _mm_set1_epi16(static_cast<int16_t>(uint32_t(masks[i]) << shifts[i]));
            down[i] = _mm_set1_epi16(masks[i]);
            shift[i] = _mm_cvtsi32_si128(shifts[i]);
            // For 5-6-5 the shifts 11, 5 and 0 give left by 3, right by 3 and right by 8.
            up[i] = shifts[i] >= 8;
            scale[i] = _mm_cvtsi32_si128(up[i] ? shifts[i] - 8 : 8 - shifts[i]);
        }
    }
    __m128i Blend(__m128i t, __m128i p, __m128i a) const {
        __m128i out = _mm_setzero_si128();
        for (int i = 0; i < 3; ++i) {
            const __m128i d = _mm_sub_epi16(_mm_and_si128(_mm_srl_epi16(t, shift[i]), down[i]),
                                            _mm_and_si128(_mm_srl_epi16(p, shift[i]), down[i]));
            // The difference is at most 63 either way, so with a weight up to 256 the product
            // stays within 16128.
            const __m128i da = _mm_mullo_epi16(d, a);
            // The right shift must be arithmetic because the difference is negative when the
            // target is darker. Example for green in 5-6-5 from 0 to 63 at 128: 63 x 128 = 8064,
            // >> 3 is 1008, and the mask leaves 992, which is 31 in place.
            const __m128i x = up[i] ? _mm_sll_epi16(da, scale[i]) : _mm_sra_epi16(da, scale[i]);
            // The whole pixel is added before masking, as in Toward16, so carries from lower
            // channels match the one-pixel form.
            out = _mm_or_si128(out, _mm_and_si128(_mm_add_epi16(x, p), inPlace[i]));
        }
        return out;
    }
};
#endif

}  // namespace

// ------------------------------------------------------------------ mask fill

int MaskFill16(const CAlphaMask* mask, int sx, int sy, int w, int h, CDDS7* dest, int dx, int dy, uint32_t colour,
               uint32_t opacity) {
    // An empty block counts as done without locking. A block cut away entirely or a missing mask
    // also returns 1, which leaves 0 for a failed lock.
    if (w == 0 || h == 0) return 1;
    Locked dst(dest);
    if (!dst.Ok()) return 0;
    Block b{sx, sy, dx, dy, w, h};
    if (!mask || !mask->Bits || !ClipMaskBlock(b, mask, dst)) return 1;
    const Masks16 m(DisplayPixelFormat);
    const uint32_t c = ConvertColour(colour);
    for (int y = 0; y < b.h; ++y) {
        const uint8_t* mrow = mask->Row(uint32_t(b.sy + y)) + b.sx;
        uint8_t* d = dst.At(b.dx, b.dy + y);
        for (int x = 0; x < b.w; ++x, d += 2) {
            // Skipping uncovered pixels saves a read and a write of surface memory for each.
            if (!mrow[x]) continue;
            // Full coverage at full opacity is 255 x 255 >> 8 = 254, so 254 is the top value and
            // stands for opaque. The test below then writes the colour itself, which a blend at
            // 254/256 would fall just short of.
            int32_t a = int32_t((mrow[x] * opacity) >> 8);
            Write16(d, a == 254 ? c : Blend16(c, Read16(d), a, m));
        }
    }
    return 1;
}

namespace {
// Expects a block already cut to the mask and the destination, and `Bytes` equal to the
// destination's pixel size, since `d` advances by it.
template <int Bytes>
void MaskFillRows(const CAlphaMask* mask, const Block& b, const Locked& dst, uint32_t colour, uint32_t opacity) {
    const uint32_t c = ConvertColour(colour);
    for (int y = 0; y < b.h; ++y) {
        const uint8_t* mrow = mask->Row(uint32_t(b.sy + y)) + b.sx;
        uint8_t* d = dst.At(b.dx, b.dy + y);
        // Runs of eight uncovered pixels are passed over at once.
        for (int x = 0; x < b.w; ++x, d += Bytes) {
            // The second condition keeps the eight-byte read inside the cut row; a shorter tail is
            // tested byte by byte.
            if ((x & 7) == 0 && x + 8 <= b.w) {
                uint64_t eight;
                std::memcpy(&eight, mrow + x, 8);
                if (!eight) {
                    // The loop's own step adds the eighth pixel, so seven are added here to both x
                    // and d.
                    x += 7;
                    d += 7 * Bytes;
                    continue;
                }
            }
            if (!mrow[x]) continue;
            uint32_t a = (mrow[x] * opacity) >> 8;
            // With 4-byte pixels the pad byte is blended along with the colours, toward the 0 in
            // the top byte of `c`.
            StorePixel<Bytes>(d, a == 254 ? c : Toward24(c, LoadPixel<Bytes>(d), a));
        }
    }
}
}  // namespace

int MaskFill24(const CAlphaMask* mask, int sx, int sy, int w, int h, CDDS7* dest, int dx, int dy, uint32_t colour,
               uint32_t opacity) {
    if (w == 0 || h == 0) return 1;
    Locked dst(dest);
    if (!dst.Ok()) return 0;
    Block b{sx, sy, dx, dy, w, h};
    if (!mask || !mask->Bits || !ClipMaskBlock(b, mask, dst)) return 1;
    // The pixel size comes from the locked surface, not from the depth setting. Any other size
    // draws nothing and still returns 1.
    if (dst.Bytes() == 4) MaskFillRows<4>(mask, b, dst, colour, opacity);
    else if (dst.Bytes() == 3) MaskFillRows<3>(mask, b, dst, colour, opacity);
    return 1;
}

// ------------------------------------------------------------------ mask edge

namespace {
// Draws an outline where the mask steps by 128 or more between horizontal or vertical neighbours.
// The pixel on the lower side of the step takes the colour, so the line lies just outside the
// covered shape. A pixel that borders the shape on several sides is blended once for each, and so
// comes out stronger.
template <int Bytes>
int MaskEdge(const CAlphaMask* mask, int sx, int sy, int w, int h, CDDS7* dest, int dx, int dy, uint32_t colour,
             uint32_t opacity) {
    if (w == 0 || h == 0) return 1;
    Locked dst(dest);
    if (!dst.Ok()) return 0;
    Block b{sx, sy, dx, dy, w, h};
    if (!mask || !mask->Bits || !ClipMaskBlock(b, mask, dst)) return 1;
    // The opacity is the blend weight as it stands; coverage decides where to draw, not how
    // strongly.
    const int32_t a = int32_t(opacity);
    const uint32_t cv = ConvertColour(colour);
    uint8_t c[4];
    // Lays the converted colour out as bytes in the order they have in a little-endian pixel, for
    // the byte blend.
    std::memcpy(c, &cv, 4);
    const Masks16 m(DisplayPixelFormat);
    auto blend = [&](int x, int y) {
        uint8_t* d = dst.At(b.dx + x, b.dy + y);
        if constexpr (Bytes == 2) Write16(d, Blend16(cv, Read16(d), a, m));
        else Blend24(d, c, d, a);
    };
    // A 5 by 4 block visits 4 columns and 3 rows; the last column and row are reached as right and
    // lower neighbours. The floor of 1 keeps a block one pixel wide or high from being skipped, so
    // its steps along the other direction are still found.
    const int cols = std::max(b.w - 1, 1), rows = std::max(b.h - 1, 1);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = mask->Row(uint32_t(b.sy + y)) + b.sx;
        const bool hasBelow = y + 1 < b.h;
        // Stays null on the last row, where there is nothing below to compare; hasBelow guards its
        // use.
        const uint8_t* below = hasBelow ? row + mask->Pitch() : nullptr;
        for (int x = 0; x < cols; ++x) {
            int mv = row[x];
            if (x + 1 < b.w) {
                // 200 beside 40 differs by 160, so the right pixel is drawn; 40 beside 200 gives
                // -160 and this pixel is drawn.
                int diff = mv - row[x + 1];
                if (diff >= 128) blend(x + 1, y);
                else if (diff <= -128) blend(x, y);
            }
            if (hasBelow) {
                int diff = mv - below[x];
                if (diff >= 128) blend(x, y + 1);
                else if (diff <= -128) blend(x, y);
            }
        }
    }
    return 1;
}
}  // namespace

int MaskEdge16(const CAlphaMask* mask, int sx, int sy, int w, int h, CDDS7* dest, int dx, int dy, uint32_t colour,
               uint32_t opacity) {
    return MaskEdge<2>(mask, sx, sy, w, h, dest, dx, dy, colour, opacity);
}
int MaskEdge24(const CAlphaMask* mask, int sx, int sy, int w, int h, CDDS7* dest, int dx, int dy, uint32_t colour,
               uint32_t opacity) {
    // A two-byte destination goes to the 16-bit blend, since the byte blend would write across
    // pixel borders. The pointers are tested here because this runs before any lock has checked
    // them.
    if (dest && dest->Surface && dest->Surface->BytesPerPixel() == 2)
        return MaskEdge<2>(mask, sx, sy, w, h, dest, dx, dy, colour, opacity);
    // The 3 selects the byte blend, not the pixel step: At uses the surface's real pixel size, so
    // 4-byte pixels work too and keep their pad byte.
    return MaskEdge<3>(mask, sx, sy, w, h, dest, dx, dy, colour, opacity);
}

// ------------------------------------------------------------------ alpha draw

namespace {
// Source and destination blocks of an alpha draw, cut to the source, its
// alpha and the destination.
bool ClipAlphaBlock(Block& b, const Locked& src, const CAlphaMask* alpha, const Locked& dst) {
    // The smaller of the two sizes bounds the block, so neither the picture nor its alpha is read
    // past its edge when they differ.
    int sw = std::min(src.Width(), static_cast<int>(alpha->Width));
    int sh = std::min(src.Height(), static_cast<int>(alpha->Height));
    return Clip(b, sw, sh, dst.Width(), dst.Height());
}
}  // namespace

int AlphaDraw16(CDDS7* source, const CAlphaMask* alpha, uint32_t opacity, int sx, int sy, int w, int h, CDDS7* dest,
                int dx, int dy) {
    Locked src(source);
    if (!src.Ok()) return -1;
    // If this lock fails, the return releases the source through its Locked destructor.
    Locked dst(dest);
    if (!dst.Ok()) return -1;
    Block b{sx, sy, dx, dy, w, h};
    // A missing alpha mask or a block cut to nothing is no failure: nothing is drawn and the
    // result is 0.
    if (!alpha || !alpha->Bits || !ClipAlphaBlock(b, src, alpha, dst)) return 0;
    const Masks16 m(DisplayPixelFormat);
    for (int y = 0; y < b.h; ++y) {
        const uint8_t* arow = alpha->Row(uint32_t(b.sy + y)) + b.sx;
        const uint8_t* s = src.At(b.sx, b.sy + y);
        uint8_t* d = dst.At(b.dx, b.dy + y);
        for (int x = 0; x < b.w; ++x, s += 2, d += 2) {
            int32_t a = int32_t((arow[x] * opacity) >> 8);
            if (a == 0) continue;
            // As in the mask fill, 254 is the highest product of two bytes, so it copies the
            // source pixel unblended.
            Write16(d, a == 254 ? Read16(s) : Blend16(Read16(s), Read16(d), a, m));
        }
    }
    return 0;
}

int AlphaDraw24(CDDS7* source, const CAlphaMask* alpha, uint32_t opacity, int sx, int sy, int w, int h, CDDS7* dest,
                int dx, int dy) {
    Locked src(source);
    if (!src.Ok()) return -1;
    Locked dst(dest);
    if (!dst.Ok()) return -1;
    Block b{sx, sy, dx, dy, w, h};
    if (!alpha || !alpha->Bits || !ClipAlphaBlock(b, src, alpha, dst)) return 0;
    // The pixel size arrives as a type, so the loop is built once for 3 and once for 4 bytes with
    // a constant step.
    auto rows = [&](auto bytes) {
        constexpr int B = decltype(bytes)::value;
        for (int y = 0; y < b.h; ++y) {
            const uint8_t* arow = alpha->Row(uint32_t(b.sy + y)) + b.sx;
            const uint8_t* s = src.At(b.sx, b.sy + y);
            uint8_t* d = dst.At(b.dx, b.dy + y);
            for (int x = 0; x < b.w; ++x, s += B, d += B) {
                uint32_t a = (arow[x] * opacity) >> 8;  // a = 0 leaves the pixel as it is
                uint32_t sv = LoadPixel<B>(s);
                // The blend is worked out for each pixel without a branch on the alpha. At 0 the
                // weights are 0 and 256, which give the destination back unchanged.
                uint32_t v = Toward24(sv, LoadPixel<B>(d), a);
                StorePixel<B>(d, a == 254 ? sv : v);
            }
        }
    };
    // The destination's pixel size also steps through the source, so both surfaces must share one
    // format.
    if (dst.Bytes() == 4) rows(std::integral_constant<int, 4>{});
    else if (dst.Bytes() == 3) rows(std::integral_constant<int, 3>{});
    return 0;
}

// ------------------------------------------------------------------ cross-fade

namespace {
// The three locks of a cross-fade; the destination may share the first's.
struct FadeLocks {
    // `d` points at `own` for a separate destination and at `a` when the destination is null or
    // the first picture, so that surface is locked once. In the shared case `own` holds no lock,
    // and Ok tests `d` instead of it.
    Locked a, b;
    Locked* d;
    Locked own;
    FadeLocks(CDDS7* first, CDDS7* second, CDDS7* dest)
        : a(first), b(second), d(nullptr), own(dest && dest != first ? dest : nullptr) {
        d = (dest && dest != first) ? &own : &a;
    }
    bool Ok() const { return a.Ok() && b.Ok() && d->Ok(); }
};

struct CrossBlock {
    int ax, ay, bx, by, dx, dy, w, h;
};
// Every rectangle starts at its own corner; the block is the first
// rectangle's size, cut to all three surfaces.
bool ClipCross(CrossBlock& k, const FadeLocks& l) {
    // Cuts in two passes: first picture against second, then what is left against the destination.
    // With ax = -10, bx = 0, dx = -15 and w = 50, the first pass gives ax = 0, bx = 10 and w = 40.
    Pair p{k.ax, k.ay, k.bx, k.by, k.w, k.h};
    if (!ClipPair(p, l.a.Width(), l.a.Height(), l.b.Width(), l.b.Height())) return false;
    // The destination corner follows the first cut: -15 becomes -5 in the example.
    int ddx = k.dx + (p.ax - k.ax), ddy = k.dy + (p.ay - k.ay);
    Pair q{p.ax, p.ay, ddx, ddy, p.w, p.h};
    if (!ClipPair(q, l.a.Width(), l.a.Height(), l.d->Width(), l.d->Height())) return false;
    // The second cut is carried back to the second picture by how far the first one moved. The
    // example ends at ax = 5, bx = 15, dx = 0 and w = 35, each corner moved by the same 15.
    k = {q.ax, q.ay, p.bx + (q.ax - p.ax), p.by + (q.ay - p.ay), q.bx, q.by, q.w, q.h};
    return true;
}

bool PrepareCross(CrossBlock& k, CDDS7* first, const plat::Rect* firstRect, const plat::Rect* secondRect,
                  CDDS7* dest, const plat::Rect* destRect, const FadeLocks& l) {
    // The size comes from here; the second and the destination rectangles supply just their
    // corners, so nothing is scaled.
    plat::Rect ra = firstRect ? *firstRect : WholeOf(first);
    int bx = secondRect ? secondRect->left : 0, by = secondRect ? secondRect->top : 0;
    // Without a destination the result goes back into the first rectangle.
    int dx = ra.left, dy = ra.top;
    if (dest) {
        // A destination without a rectangle starts at (0, 0), even when it is the first picture
        // itself.
        dx = destRect ? destRect->left : 0;
        dy = destRect ? destRect->top : 0;
    }
    k = {ra.left, ra.top, bx, by, dx, dy, ra.right - ra.left, ra.bottom - ra.top};
    return ClipCross(k, l);
}
}  // namespace

int CrossFadeBlit16(CDDS7* first, const plat::Rect* firstRect, CDDS7* second, const plat::Rect* secondRect,
                    uint32_t alpha, uint32_t key, CDDS7* dest, const plat::Rect* destRect) {
    FadeLocks l(first, second, dest);
    if (!l.Ok()) return -1;
    CrossBlock k;
    if (!PrepareCross(k, first, firstRect, secondRect, dest, destRect, l)) return 0;
    const Masks16 m(DisplayPixelFormat);
    const int32_t f = int32_t(alpha);
#if defined(__SSE2__)
    const InPlace16 blend(DisplayPixelFormat);
    const __m128i av = _mm_set1_epi16(static_cast<int16_t>(alpha));
    // A key above 0xFFFF, such as -1, matches no 16-bit pixel. Without this test the key cut to 16
    // bits would be 0xFFFF and would wrongly match white in 5-6-5.
    const bool keyed = key <= 0xFFFF;
    const __m128i kv = _mm_set1_epi16(static_cast<int16_t>(key));
#endif
    for (int y = 0; y < k.h; ++y) {
        const uint8_t* pa = l.a.At(k.ax, k.ay + y);
        const uint8_t* pb = l.b.At(k.bx, k.by + y);
        uint8_t* pd = l.d->At(k.dx, k.dy + y);
        int x = 0;
#if defined(__SSE2__)
        // Eight pixels are read before any is written, which would differ from the pixel order on
        // rows that read their own output. Those rows leave x at 0 and go wholly through the loop
        // below.
        if (!WritesAhead(pd, pa, 2 * k.w) && !WritesAhead(pd, pb, 2 * k.w)) {
            // A row of 20 pixels takes two rounds here; x and the pointers have moved along, so
            // the loop below does the last 4.
            for (; x + 8 <= k.w; x += 8, pa += 16, pb += 16, pd += 16) {
                const __m128i va = Load(pa);
                __m128i r = blend.Blend(va, Load(pb), av);
                // Where the first picture has the key, the destination's own pixels are loaded and
                // stored back, which equals the skip in the loop below.
                if (keyed) r = Select(_mm_cmpeq_epi16(va, kv), Load(pd), r);
                Store(pd, r);
            }
        }
#endif
        for (; x < k.w; ++x, pa += 2, pb += 2, pd += 2) {
            uint32_t va = Read16(pa);
            if (va == key) continue;
            // Alpha weighs the first picture: 0 leaves the second as it is, 128 is halfway.
            Write16(pd, Blend16(va, Read16(pb), f, m));
        }
    }
    return 0;
}

int CrossFadeBlit24(CDDS7* first, const plat::Rect* firstRect, CDDS7* second, const plat::Rect* secondRect,
                    uint32_t alpha, uint32_t key, CDDS7* dest, const plat::Rect* destRect) {
    FadeLocks l(first, second, dest);
    if (!l.Ok()) return -1;
    CrossBlock k;
    if (!PrepareCross(k, first, firstRect, secondRect, dest, destRect, l)) return 0;
#if defined(__SSE2__)
    // The two weights must add up to 256 for the byte lanes to hold the sums.
    const __m128i av = _mm_set1_epi16(static_cast<int16_t>(alpha)), gv = _mm_set1_epi16(static_cast<int16_t>(256 - alpha));
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF), kv = _mm_set1_epi32(static_cast<int>(key));
    // The limit is 24 bits here, because the key is compared without the pad byte.
    const bool keyed = key <= 0xFFFFFF;
#endif
    auto rows = [&](auto bytes) {
        constexpr int B = decltype(bytes)::value;
        for (int y = 0; y < k.h; ++y) {
            const uint8_t* pa = l.a.At(k.ax, k.ay + y);
            const uint8_t* pb = l.b.At(k.bx, k.by + y);
            uint8_t* pd = l.d->At(k.dx, k.dy + y);
            int x = 0;
#if defined(__SSE2__)
            // Every byte blends alike, so without a key a row is one run of
            // bytes; with one, pixels of 4 bytes are tested four at a time.
            if ((B == 4 || !keyed) && !WritesAhead(pd, pa, B * k.w) && !WritesAhead(pd, pb, B * k.w)) {
                const int bytes = B * k.w;
                int i = 0;
                for (; i + 16 <= bytes; i += 16) {
                    const __m128i va = Load(pa + i);
                    __m128i r = Toward8x16(va, Load(pb + i), av, gv);
                    // The pad byte is cleared from the pixel before the compare; otherwise a
                    // non-zero one would hide a match. The selection covers the whole pixel, so a
                    // keyed one keeps its pad byte too.
                    if (B == 4 && keyed) r = Select(_mm_cmpeq_epi32(_mm_and_si128(va, rgb), kv), Load(pd + i), r);
                    Store(pd + i, r);
                }
                if (!keyed) {
                    // The last bytes, fewer than 16, take the one-byte blend, which gives the same
                    // values.
                    for (; i < bytes; ++i) pd[i] = Toward8(pa[i], pb[i], int32_t(alpha));
                    continue;
                }
                // Reached for keyed 4-byte pixels, where i is a multiple of 16 and so a whole
                // number of pixels. A row of 10 pixels has 40 bytes: i stops at 32, x is 8 and two
                // pixels remain.
                x = i / B;
                pa += i;
                pb += i;
                pd += i;
            }
#endif
            for (; x < k.w; ++x, pa += B, pb += B, pd += B) {
                uint32_t va = LoadPixel<B>(pa);
                if ((va & 0xFFFFFF) == key) continue;
                StorePixel<B>(pd, Toward24(va, LoadPixel<B>(pb), alpha));
            }
        }
    };
    // The first picture's pixel size steps through all three surfaces, so they must share a
    // format.
    if (l.a.Bytes() == 4) rows(std::integral_constant<int, 4>{});
    else if (l.a.Bytes() == 3) rows(std::integral_constant<int, 3>{});
    return 0;
}

// ------------------------------------------------------------------ colour fade

namespace {
// Destination and source at one rectangle, cut to both.
struct Same {
    // A null source, or one equal to the destination, reuses the destination's lock through `s`; a
    // separate source is locked by `own`. InPlace recognises the shared case by that pointer.
    Locked d;
    Locked* s;
    Locked own;
    Same(CDDS7* dest, CDDS7* source) : d(dest), s(nullptr), own(source && source != dest ? source : nullptr) {
        s = (source && source != dest) ? &own : &d;
    }
    bool Ok() const { return d.Ok() && s->Ok(); }
    bool InPlace() const { return s == &d; }
};
// One rectangle serves both surfaces, so it is cut to the smaller width and height of the two.
bool ClipSame(plat::Rect& r, const Same& l) {
    return ClipRect(r, std::min(l.d.Width(), l.s->Width()), std::min(l.d.Height(), l.s->Height()));
}
}  // namespace

// A pixel that already has the colour is left alone only when the fade runs
// in place (where blending would keep it anyway): from a separate source the
// destination still holds the previous step, and skipping it would freeze a
// pixel that once reached the colour.
int ColourFadeBlit16(CDDS7* dest, const plat::Rect* rect, uint32_t level, uint32_t colour, CDDS7* source) {
    Same l(dest, source);
    if (!l.Ok()) return -1;
    plat::Rect r = rect ? *rect : WholeOf(dest);
    if (!ClipSame(r, l)) return 0;
    const Masks16 m(DisplayPixelFormat);
    const int32_t f = int32_t(level);
    const bool inPlace = l.InPlace();
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* pd = l.d.At(r.left, y);
        const uint8_t* ps = l.s->At(r.left, y);
        for (int x = r.left; x < r.right; ++x, pd += 2, ps += 2) {
            // Compared in display format over all 16 bits, so `colour` must already be converted.
            if (inPlace && Read16(pd) == colour) continue;
            // Level 0 gives the source pixel, 128 the halfway point and 256 the colour itself.
            Write16(pd, Blend16(colour, Read16(ps), f, m));
        }
    }
    return 0;
}

int ColourFadeBlit24(CDDS7* dest, const plat::Rect* rect, uint32_t level, uint32_t colour, CDDS7* source) {
    Same l(dest, source);
    if (!l.Ok()) return -1;
    plat::Rect r = rect ? *rect : WholeOf(dest);
    if (!ClipSame(r, l)) return 0;
    const bool inPlace = l.InPlace();
    // Without its top byte the colour can be compared with pixels whose pad byte is masked off.
    const uint32_t key = colour & 0xFFFFFF;

    auto rows = [&](auto bytes) {
        constexpr int B = decltype(bytes)::value;
        for (int y = r.top; y < r.bottom; ++y) {
            uint8_t* pd = l.d.At(r.left, y);
            const uint8_t* ps = l.s->At(r.left, y);
            for (int x = r.left; x < r.right; ++x, pd += B, ps += B) {
                if (inPlace && (LoadPixel<B>(pd) & 0xFFFFFF) == key) continue;
                // The level must not exceed 256: Toward24 subtracts it from 256 in unsigned
                // arithmetic, and a larger one would wrap.
                StorePixel<B>(pd, Toward24(key, LoadPixel<B>(ps), level));
            }
        }
    };
    if (l.d.Bytes() == 4) rows(std::integral_constant<int, 4>{});
    else if (l.d.Bytes() == 3) rows(std::integral_constant<int, 3>{});
    return 0;
}

// ------------------------------------------------------------------ bright

namespace {
// Source block from the source rectangle's corner, the destination
// rectangle's size, cut to both surfaces.
bool ClipSized(Block& b, const plat::Rect* destRect, const plat::Rect* srcRect, const Locked& dst, const Locked& src) {
    // A null destination rectangle means the whole destination surface.
    plat::Rect d = destRect ? *destRect : plat::Rect{0, 0, dst.Width(), dst.Height()};
    // The source rectangle gives its corner alone. A destination 100 wide with a source rectangle
    // from 10 to 20 reads 100 pixels from column 10, unless the source surface ends sooner.
    b = {srcRect ? srcRect->left : 0, srcRect ? srcRect->top : 0, d.left, d.top, d.right - d.left, d.bottom - d.top};
    return Clip(b, src.Width(), src.Height(), dst.Width(), dst.Height());
}
}  // namespace

int BrightBlit16(const plat::Rect* destRect, const plat::Rect* srcRect, CDDS7* dest, CDDS7* source) {
    Locked dst(dest);
    if (!dst.Ok()) return -1;
    Locked src(source);
    if (!src.Ok()) return -1;
    Block b;
    if (!ClipSized(b, destRect, srcRect, dst, src)) return 0;
    const PixelFormat& f = DisplayPixelFormat;
    auto twice = [](uint32_t v, uint32_t shift, uint32_t mask) {
        // Doubled at bit 0 and clamped before moving back, so a channel cannot spill into its
        // neighbour. With a 5-bit channel 12 becomes 24, and 20 becomes 40 and is held at 31.
        uint32_t c = ((v >> shift) & mask) * 2;
        return (c > mask ? mask : c) << shift;
    };
    for (int y = 0; y < b.h; ++y) {
        const uint8_t* s = src.At(b.sx, b.sy + y);
        uint8_t* d = dst.At(b.dx, b.dy + y);
        for (int x = 0; x < b.w; ++x, s += 2, d += 2) {
            uint32_t v = Read16(s);
            // Black source pixels act as holes: the destination keeps what it has.
            if (!v) continue;
            Write16(d, twice(v, f.ShiftR, f.MaskR) | twice(v, f.ShiftG, f.MaskG) | twice(v, f.ShiftB, f.MaskB));
        }
    }
    return 0;
}

int BrightBlit24(const plat::Rect* destRect, const plat::Rect* srcRect, CDDS7* dest, CDDS7* source) {
    Locked dst(dest);
    if (!dst.Ok()) return -1;
    Locked src(source);
    if (!src.Ok()) return -1;
    Block b;
    if (!ClipSized(b, destRect, srcRect, dst, src)) return 0;
    // Taken from the destination and used for both surfaces, which must therefore have equal pixel
    // sizes.
    const int step = dst.Bytes();
    for (int y = 0; y < b.h; ++y) {
        const uint8_t* s = src.At(b.sx, b.sy + y);
        uint8_t* d = dst.At(b.dx, b.dy + y);
        for (int x = 0; x < b.w; ++x, s += step, d += step) {
            // Reads three bytes, so a 4-byte pixel that is black but for its pad byte is skipped
            // too.
            if (!Read24(s)) continue;
            // 100 becomes 200, and 200 is held at 255. A fourth byte, if there is one, is not
            // written.
            for (int i = 0; i < 3; ++i) d[i] = uint8_t(std::min(s[i] * 2, 255));
        }
    }
    return 0;
}

// ------------------------------------------------------------------ colour filter

namespace {
// What each mode does to its first, second and third channel. The kept byte
// of the tints by a fifth loses a little (x 255 >> 8) at 24 and 32 bits; the
// kept byte of the shift tints stays as it is.
enum Op : uint8_t { COPY, KEEP, KEEP_DIMMED, SHIFT_K, SHIFT_K1, FIFTH, HALF, TRIPLE };
// Indexed by mode, then by channel position. There are rows for modes 0 to 10 and no bounds check
// on lookup, so both filters reject other modes before they use it.
constexpr Op FILTER_OPS[11][3] = {
    {COPY, COPY, COPY},          {KEEP, SHIFT_K, SHIFT_K},        {SHIFT_K, KEEP, SHIFT_K},
    {SHIFT_K, SHIFT_K, KEEP},    {SHIFT_K1, SHIFT_K1, SHIFT_K1},  {KEEP_DIMMED, FIFTH, FIFTH},
    {FIFTH, KEEP_DIMMED, FIFTH}, {FIFTH, FIFTH, KEEP_DIMMED},     {FIFTH, FIFTH, FIFTH},
    {HALF, HALF, HALF},          {TRIPLE, TRIPLE, TRIPLE},
};

bool ClipFilter(Block& b, const plat::Rect* srcRect, const Locked& src, const Locked& dst) {
    // A null rectangle takes the whole source. The destination corner starts at (0, 0), so the
    // result lands at the top left; a left edge of -3 is cut to 0 and moves the output to column
    // 3.
    plat::Rect r = srcRect ? *srcRect : plat::Rect{0, 0, src.Width(), src.Height()};
    b = {r.left, r.top, 0, 0, r.right - r.left, r.bottom - r.top};
    // Columns keep their parity from the rectangle's left edge, so a block cut
    // on the left starts at the right column of the pattern.
    return Clip(b, src.Width(), src.Height(), dst.Width(), dst.Height());
}

// Takes the channel shifted down to bit 0 and returns a value within `mask`, so the caller can
// shift it back without touching its neighbours. `k` is 1 or 2, so SHIFT_K halves or quarters
// while SHIFT_K1 keeps or halves.
uint32_t Filter16Channel(Op op, uint32_t c, int k, uint32_t mask) {
    switch (op) {
        case COPY:
        case KEEP:
        case KEEP_DIMMED: return c;
        case SHIFT_K: return c >> k;
        case SHIFT_K1: return c >> (k - 1);
        // Scales to about four fifths in integers, with a factor for each channel width: 31 gives
        // 775 >> 5 = 24, and 63 gives 3213 >> 6 = 50.
        case FIFTH: return mask == 0x1f ? (c * 25) >> 5 : (c * 51) >> 6;
        case HALF: return c >> 1;
        // Clamped to the channel's top: in five bits 12 x 3 = 36 becomes 31.
        case TRIPLE: return std::min(c * 3, mask);
    }
    return c;
}

uint32_t Filter24Byte(int mode, int index, uint32_t c, int k) {
    switch (FILTER_OPS[mode][index]) {
        case COPY:
        case KEEP: return c;
        // 255 becomes 254, and 0 stays 0.
        case KEEP_DIMMED: return (c * 255) >> 8;
        case SHIFT_K: return c >> k;
        case SHIFT_K1: return c >> (k - 1);
        case FIFTH:
            // Both expressions give the same value, since 51/64 equals 204/256: 255 becomes 203
            // either way.
            if ((mode == 5 && index == 2) || (mode == 7 && index == 0)) return (c * 51) >> 6;
            return (c * 204) >> 8;
        case HALF: return c >> 1;
        case TRIPLE: return std::min(c * 3, 255u);
    }
    return c;
}
}  // namespace

int ColourFilter16(int mode, const plat::Rect* srcRect, CDDS7* source, CDDS7* dest) {
    Locked src(source);
    if (!src.Ok()) return -1;
    Locked dst(dest);
    if (!dst.Ok()) return -1;
    // Tested after the locks, so a failed lock still reports -1, while an unknown mode draws
    // nothing and returns 0.
    if (mode < 0 || mode > 10) return 0;
    Block b;
    // The uncut left edge is kept because clipping may move b.sx, and the column pattern counts
    // from the original edge.
    int left = srcRect ? srcRect->left : 0;
    if (!ClipFilter(b, srcRect, src, dst)) return 0;
    const PixelFormat& f = DisplayPixelFormat;
    const uint32_t shifts[3] = {f.ShiftR, f.ShiftG, f.ShiftB}, masks[3] = {f.MaskR, f.MaskG, f.MaskB};
    for (int y = 0; y < b.h; ++y) {
        const uint8_t* s = src.At(b.sx, b.sy + y);
        uint8_t* d = dst.At(b.dx, b.dy + y);
        for (int x = 0; x < b.w; ++x, s += 2, d += 2) {
            // Even columns from the rectangle's left edge get 1 and odd ones 2. With a left edge
            // of -3 the first visible column is the fourth, offset 3, so it gets 2.
            int k = ((b.sx + x - left) & 1) ? 2 : 1;
            uint32_t v = Read16(s), out = 0;
            // Mode 0 copies the pixel whole, including a bit outside the three channel masks, such
            // as the top one in 5-5-5; rebuilding from channels would drop it.
            if (mode == 0) {
                Write16(d, v);
                continue;
            }
            for (int i = 0; i < 3; ++i)
                out |= Filter16Channel(FILTER_OPS[mode][i], (v >> shifts[i]) & masks[i], k, masks[i]) << shifts[i];
            Write16(d, out);
        }
    }
    return 0;
}

int ColourFilter24(int mode, const plat::Rect* srcRect, CDDS7* source, CDDS7* dest) {
    Locked src(source);
    if (!src.Ok()) return -1;
    Locked dst(dest);
    if (!dst.Ok()) return -1;
    if (mode < 0 || mode > 10) return 0;
    Block b;
    int left = srcRect ? srcRect->left : 0;
    if (!ClipFilter(b, srcRect, src, dst)) return 0;
    const int step = dst.Bytes();
    for (int y = 0; y < b.h; ++y) {
        const uint8_t* s = src.At(b.sx, b.sy + y);
        uint8_t* d = dst.At(b.dx, b.dy + y);
        for (int x = 0; x < b.w; ++x, s += step, d += step) {
            int k = ((b.sx + x - left) & 1) ? 2 : 1;
            // Works on three bytes per pixel, so the destination's pad byte at 32 bits keeps its
            // value.
            for (int i = 0; i < 3; ++i) d[i] = uint8_t(Filter24Byte(mode, i, s[i], k));
        }
    }
    return 0;
}

// ------------------------------------------------------------------ additive, translucent

int AdditiveBlit(const plat::Rect* destRect, const plat::Rect* srcRect, CDDS7* dest, CDDS7* source) {
    Locked dst(dest);
    if (!dst.Ok()) return -1;
    Locked src(source);
    if (!src.Ok()) return -1;
    Block b;
    if (!ClipSized(b, destRect, srcRect, dst, src)) return 0;
    // Decided by the locked surface. Two-byte pixels need channel-wise sums, because their
    // channels cross byte borders.
    if (dst.Bytes() == 2) {
        const PixelFormat& f = DisplayPixelFormat;
        auto add = [](uint32_t d, uint32_t s, uint32_t shift, uint32_t mask) {
            // Adding at bit 0 leaves room for the carry, which the clamp then removes: in five
            // bits 20 + 15 = 35 becomes 31.
            uint32_t c = ((d >> shift) & mask) + ((s >> shift) & mask);
            return (c > mask ? mask : c) << shift;
        };
        for (int y = 0; y < b.h; ++y) {
            const uint8_t* s = src.At(b.sx, b.sy + y);
            uint8_t* d = dst.At(b.dx, b.dy + y);
            for (int x = 0; x < b.w; ++x, s += 2, d += 2) {
                uint32_t vd = Read16(d), vs = Read16(s);
                Write16(d, add(vd, vs, f.ShiftR, f.MaskR) | add(vd, vs, f.ShiftG, f.MaskG) |
                               add(vd, vs, f.ShiftB, f.MaskB));
            }
        }
        return 0;
    }
    // Every byte of a row saturates on its own (a 32-bit pixel's pad byte
    // too), so the row is one run of bytes.
    const int bytes = b.w * dst.Bytes();
    for (int y = 0; y < b.h; ++y) {
        const uint8_t* s = src.At(b.sx, b.sy + y);
        uint8_t* d = dst.At(b.dx, b.dy + y);
        int i = 0;
#if defined(__SSE2__)
        for (; i + 16 <= bytes; i += 16) {
            // The saturating add holds 200 + 100 at 255, the same result as the clamp in the byte
            // loop that finishes the row.
            __m128i sum = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sum);
        }
#endif
        for (; i < bytes; ++i) d[i] = uint8_t(std::min(d[i] + s[i], 255));
    }
    return 0;
}

int TranslucentShapeBlit(const plat::Rect* destRect, const plat::Rect* srcRect, CDDS7* dest, CDDS7* source,
                         const BlendMaskView& blend, int mapX, int mapY, uint32_t opacity) {
    Locked dst(dest);
    if (!dst.Ok()) return -1;
    Locked src(source);
    if (!src.Ok()) return -1;
    Block b;
    // The uncut destination corner is kept, because mapX and mapY belong to it and not to the
    // corner left after clipping.
    int d0x = destRect ? destRect->left : 0, d0y = destRect ? destRect->top : 0;
    if (!ClipSized(b, destRect, srcRect, dst, src)) return 0;
    const int32_t a = int32_t(opacity);
    const Masks16 m(DisplayPixelFormat);
    const int step = dst.Bytes();
    for (int y = 0; y < b.h; ++y) {
        const uint8_t* s = src.At(b.sx, b.sy + y);
        uint8_t* d = dst.At(b.dx, b.dy + y);
        int my = mapY + (b.dy + y - d0y);
        for (int x = 0; x < b.w; ++x, s += step, d += step) {
            // The pad byte of a 4-byte pixel is left out, so it cannot make a black pixel count as
            // drawn.
            uint32_t v = step == 2 ? Read16(s) : Read24(s);
            if (!v) continue;
            // With a left edge of -10 and mapX = 100, the first visible pixel is at column 0 and
            // reads map column 110.
            int mx = mapX + (b.dx + x - d0x);
            // The range tests come before the mask read and stop it for positions off the map. A
            // view without rows makes each drawn pixel a plain copy.
            bool translucent = blend.Rows && mx >= 0 && my >= 0 && mx < blend.Width && my < blend.Height &&
                               blend.Rows[static_cast<ptrdiff_t>(my) * blend.Pitch + mx] != 0;
            if (step == 2) Write16(d, translucent ? Blend16(v, Read16(d), a, m) : v);
            else if (translucent) Blend24(d, s, d, a);
            else std::memcpy(d, s, 3);
        }
    }
    return 0;
}

int DrawAdditive(int dl, int dt, int dr, int db, int sl, int st, int sr, int sb, MemSurface* source) {
    // A rectangle wholly outside the 640 by 480 screen, or a null source, ends here with 0 and
    // without taking a lock.
    if (dr <= 0 || db <= 0 || dl >= 640 || dt >= 480 || !source) return 0;
    CDDS7 wrap;
    // The wrapper borrows the surface for this one call and is detached before it goes out of
    // scope, so the surface stays the caller's.
    wrap.Attach(source);
    plat::Rect d{dl, dt, dr, db}, s{sl, st, sr, sb};
    int r = AdditiveBlit(&d, &s, &ScreenSurface, &wrap);
    wrap.Detach();
    return r;
}

int DrawBrightened(int dl, int dt, int dr, int db, int sl, int st, int sr, int sb, MemSurface* source,
                   MemSurface* dest) {
    // Unlike DrawAdditive, a missing surface is reported as -1, the value used for a failed lock.
    if (!source || !dest) return -1;
    CDDS7 src, dst;
    src.Attach(source);
    dst.Attach(dest);
    plat::Rect d{dl, dt, dr, db}, s{sl, st, sr, sb};
    // Called through the slot, so the form follows the last routine selection and not the depth of
    // these two surfaces.
    int r = BrightBlit(&d, &s, &dst, &src);
    src.Detach();
    dst.Detach();
    return r;
}
