// Pixel-exact tests of the mask, alpha, blend and filter routines in the four
// drawing formats, each form against its own arithmetic, on surfaces with
// padded pitches and canaries around them.
#include "graphics/pixelroutines.h"
#include "pixeltest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pixeltest;

namespace {

// ---------------------------------------------------------------- references

// The 16-bit blend in place, the whole pixel added back before masking.
uint32_t RefPlain16(uint32_t t, uint32_t p, int a) {
    // Each channel is worked where it lies, on signed values, because target minus pixel is
    // negative whenever the pixel is the brighter one. The right shift then rounds towards minus
    // infinity, which the expected values count on: a difference of -31 at a = 127 gives -3937 >>
    // 8 = -16, not -15.
    const PixelFormat& f = DisplayPixelFormat;
    uint32_t out = 0;
    for (uint32_t m : {RedMask16(f), GreenMask16(f), BlueMask16(f)}) {
        int32_t M = int32_t(m);
        // Adding all of p, not just its masked field, lets bits below the channel join the sum
        // before the mask cuts them off. That is where the carry tested in Blend16Test comes from.
        out |= uint32_t((((((int32_t(t) & M) - (int32_t(p) & M)) * a) >> 8) + int32_t(p)) & M);
    }
    return out;
}
// Bytes are separated before the arithmetic, so no channel can disturb another here. A factor of
// 255 still falls short of the target: 255 over 0 gives 255 * 255 >> 8 = 254. The fourth byte of a
// 32-bit pixel stays 0 in the result.
uint32_t RefPlain24(uint32_t t, uint32_t p, int a) {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        int tc = (t >> (8 * i)) & 0xFF, pc = (p >> (8 * i)) & 0xFF;
        out |= uint32_t(pc + (((tc - pc) * a) >> 8)) << (8 * i);
    }
    return out;
}
uint32_t RefPlain(uint32_t t, uint32_t p, int a) { return DrawingBpp == 16 ? RefPlain16(t, p, a) : RefPlain24(t, p, a); }

// (t x f + p x (range - f)) >> 8, per channel out of place.
uint32_t RefMix(uint32_t t, uint32_t p, uint32_t f, uint32_t range) {
    // The range decides what a factor of 0 does. With 256 the old pixel returns unchanged, since
    // 128 * 256 >> 8 = 128; with 255 each non-zero channel loses one, since 128 * 255 >> 8 = 127.
    const PixelFormat& fm = DisplayPixelFormat;
    uint32_t out = 0;
    const uint8_t shifts[3] = {fm.ShiftR, fm.ShiftG, fm.ShiftB}, masks[3] = {fm.MaskR, fm.MaskG, fm.MaskB};
    for (int i = 0; i < 3; ++i) {
        uint32_t tc = (t >> shifts[i]) & masks[i], pc = (p >> shifts[i]) & masks[i];
        out |= ((tc * f + pc * (range - f)) >> 8) << shifts[i];
    }
    return out;
}

// Cuts a converted colour down to the bits compared with a surface pixel. At 16 bits the unused
// top bit of 5-5-5 stays in; at 32 bits the fourth byte is dropped.
uint32_t Channels(uint32_t v) { return DrawingBpp == 16 ? v & 0xFFFF : v & 0xFFFFFF; }

struct Routines {
    bool mmx;
};

// Runs each test once per pair of format index and SIMD choice. The parameter is unpacked in
// SetUp, and the tests pick their reference arithmetic from the same choice that selected the
// routines, so the two cannot drift apart.
class BlendTest : public ::testing::TestWithParam<std::tuple<int, bool>> {
protected:
    void SetUp() override {
        format_ = FORMATS[std::get<0>(GetParam())];
        mmx_ = std::get<1>(GetParam());
        // The format goes first because the selection on the next line is made from DrawingBpp.
        UseFormat(format_.layout);
        SelectPixelRoutinesFor(DrawingBpp, mmx_);
    }
    // The selection outlives the test object, so it is put back to the plain 32-bit one for
    // whatever test runs next. The pixel format is not put back; a test that depends on it has to
    // call UseFormat itself.
    void TearDown() override { SelectPixelRoutinesFor(32, false); }
    bool Is16() const { return DrawingBpp == 16; }
    // Whether the selected slot is a SIMD form (16-bit mask and alpha slots
    // have none).
    bool FastMask() const { return mmx_ && !Is16(); }
    Format format_{};
    // Cross-fade and colour fade expectations read this directly, as their SIMD arithmetic applies
    // at 16 bits too. Mask fill and alpha draw go through FastMask instead.
    bool mmx_ = false;
};

// GoogleTest needs a distinct name for each parameter, so both the format and the SIMD choice have
// to appear in it.
std::string Name(const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
    return std::string("bpp") + FORMATS[std::get<0>(info.param)].name + (std::get<1>(info.param) ? "_simd" : "_plain");
}

// The same seed gives the same mask on every run. The low two bits of v pick the outcome: 200
// becomes 0, 201 becomes 255 and 202 stays 202, so about half of the pixels are fully clear or
// fully covered.
void RandomMask(CAlphaMask& m, uint32_t w, uint32_t h, uint32_t seed) {
    m.Create(w, h, 0);
    uint32_t s = seed;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps, which the generator relies on. The byte is taken from
            // bits 16 to 23 because the low bits of such a generator repeat after short periods.
            s = s * 214013u + 2531011u;
            uint8_t v = uint8_t(s >> 16);
            // Plenty of the values that matter: 0, 255 and the rest.
            m.Row(y)[x] = (v & 3) == 0 ? 0 : (v & 3) == 1 ? 255 : v;
        }
}

// ---------------------------------------------------------------- mask fill

TEST_P(BlendTest, MaskFillFollowsItsFormsArithmeticOnEveryPixel) {
    // 37 is no multiple of 4, 8 or 16, so a loop that takes pixels in groups also has a remainder
    // to handle in each row.
    const int W = 37, H = 9;
    CAlphaMask mask;
    RandomMask(mask, W, H, 7);
    // Runs as text has them: whole uncovered and covered stretches, and
    // halves of them.
    for (int x = 0; x < W; ++x) {
        // Row 0 becomes 16 clear pixels, then 16 covered ones, with the random tail kept from 32
        // on. Row 1 becomes 8 clear, 8 random, 8 clear and the rest covered, so a group of 16
        // there mixes both kinds.
        if (x < 32) mask.Row(0)[x] = x < 16 ? 0 : 255;
        if (x < 8 || (x >= 16 && x < 24)) mask.Row(1)[x] = 0;
        else if (x >= 24) mask.Row(1)[x] = 255;
    }
    // Under a full mask byte these opacities give a = 0, 0, 127, 253 and 254. Only 255 with 255
    // reaches 254, so opacity 254 checks that nearly full cover is still blended.
    for (uint32_t opacity : {0u, 1u, 128u, 254u, 255u}) {
        // The surface is 6 wider and 4 taller than the block, which is drawn at (3, 2). That
        // leaves a border on all four sides where any stray write shows up as a changed pixel.
        TestSurface dst(W + 6, H + 4, DrawingBpp), before(W + 6, H + 4, DrawingBpp);
        dst.Randomise(opacity + 3);
        before.CopyFrom(dst);
        // Colours are passed with red in the low byte, so this one is red 0xF0, green 0x80 and
        // blue 0x3C.
        const uint32_t colour = 0x3C80F0;
        ASSERT_EQ(MaskFillBlit(&mask, 0, 0, W, H, &dst.wrapper, 3, 2, colour, opacity), 1);
        const uint32_t c = ConvertColour(colour);
        for (int y = 0; y < dst.height; ++y)
            for (int x = 0; x < dst.width; ++x) {
                uint32_t old = before.Get(x, y), want = old;
                int mx = x - 3, my = y - 2;
                // A mask byte of 0 must leave the pixel exactly as it was in both forms. A
                // non-zero byte whose a comes out as 0 is different: it still goes through the
                // arithmetic, and the fast form then lowers the pixel.
                if (mx >= 0 && my >= 0 && mx < W && my < H && mask.Row(my)[mx]) {
                    int a = (mask.Row(my)[mx] * opacity) >> 8;
                    // 254 is the largest a can get (255 * 255 >> 8) and counts as full cover.
                    // Blending with it would miss the colour, as 255 over 0 would give only 253,
                    // so the colour is expected unblended.
                    if (a == 254) want = Channels(c);
                    else want = FastMask() ? RefMix(c, old, a, 255) : RefPlain(c, old, a);
                }
                ASSERT_EQ(dst.Get(x, y), want) << "opacity " << opacity << " at " << x << "," << y;
            }
        EXPECT_TRUE(dst.CanariesIntact());
    }
}

TEST_P(BlendTest, MaskFillOfAFullMaskAtOpacity255PaintsExactlyTheColour) {
    CAlphaMask mask;
    mask.Create(5, 3, 255);
    TestSurface dst(5, 3, DrawingBpp);
    dst.Randomise(1);
    // Mask 255 at opacity 255 gives a = 254, the full cover case. The random background is there
    // so that any trace of the old pixel left in the result is seen.
    MaskFillBlit(&mask, 0, 0, 5, 3, &dst.wrapper, 0, 0, 0x123456, 255);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.Get(x, y), Channels(ConvertColour(0x123456)));
}

TEST_P(BlendTest, MaskFillAtOpacity0LeavesThePlainFormsPixelsAndDropsTheFastFormsByOne) {
    CAlphaMask mask;
    mask.Create(4, 1, 200);
    TestSurface dst(4, 1, DrawingBpp);
    uint32_t grey = Channels(ConvertColour(0x808080));
    for (int x = 0; x < 4; ++x) dst.Set(x, 0, grey);
    MaskFillBlit(&mask, 0, 0, 4, 1, &dst.wrapper, 0, 0, 0xFFFFFF, 0);
    // The mask byte is 200 but a is 200 * 0 >> 8 = 0. The plain form adds nothing to the pixel,
    // while the fast form computes (255 * 0 + 128 * 255) >> 8 = 127, which is 0x7F in each
    // channel.
    uint32_t want = FastMask() ? Channels(0x7F7F7F) : grey;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Get(x, 0), want);
}

// The only covered mask pixel is (5, 4), the block's last. Drawn at (2, 2) it lands on (7, 6), the
// last pixel of the 8 by 7 surface, so a loop ending one short misses it and one running too far
// meets the canaries.
TEST_P(BlendTest, MaskFillReachesTheBlocksLastRowAndColumnAndNoFurther) {
    CAlphaMask mask;
    mask.Create(6, 5, 0);
    mask.Row(4)[5] = 255;
    TestSurface dst(8, 7, DrawingBpp);
    MaskFillBlit(&mask, 0, 0, 6, 5, &dst.wrapper, 2, 2, 0xFFFFFF, 255);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst.Get(x, y), (x == 7 && y == 6) ? Channels(ConvertColour(0xFFFFFF)) : 0u) << x << "," << y;
    EXPECT_TRUE(dst.CanariesIntact());
}

TEST_P(BlendTest, MaskFillPastEverySideDrawsOnlyTheInsidePart) {
    CAlphaMask mask;
    mask.Create(10, 10, 255);
    TestSurface dst(6, 6, DrawingBpp);
    uint32_t c = Channels(ConvertColour(0x00FF00));
    struct Case { int sx, sy, w, h, dx, dy; };
    // In turn these cover the whole surface; the part from (2, 3) on; the single pixel (5, 5),
    // since the source starts 5 before the mask; the 2 by 2 corner at the origin, where the mask
    // runs out after column and row 9; and nothing at all.
    for (Case k : {Case{0, 0, 10, 10, -3, -4}, Case{0, 0, 10, 10, 2, 3}, Case{-5, -5, 20, 20, 0, 0},
                   Case{8, 8, 5, 5, 0, 0}, Case{0, 0, 3, 3, 100, -100}}) {
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) dst.Set(x, y, 0);
        // The result is 1 even for the last case, where no pixel is drawn. A block lying wholly
        // outside is not treated as an error.
        EXPECT_EQ(MaskFillBlit(&mask, k.sx, k.sy, k.w, k.h, &dst.wrapper, k.dx, k.dy, 0x00FF00, 255), 1);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                // Where the mask block lands, cut to the mask and the surface.
                int mx = x - k.dx + k.sx, my = y - k.dy + k.sy;
                // A negative source start does not slide the mask to the destination corner. With
                // sx = -5 and dx = 0, surface column 5 shows mask column 0, and columns 0 to 4
                // stay untouched.
                bool inside = mx >= std::max(k.sx, 0) && my >= std::max(k.sy, 0) && mx < std::min(k.sx + k.w, 10) &&
                              my < std::min(k.sy + k.h, 10);
                EXPECT_EQ(dst.Get(x, y), inside ? c : 0u) << x << "," << y;
            }
        EXPECT_TRUE(dst.CanariesIntact());
    }
}

// ---------------------------------------------------------------- mask edge

TEST_P(BlendTest, MaskEdgeOfOnePixelBlendsItsFourNeighboursOnly) {
    CAlphaMask mask;
    mask.Create(5, 5, 0);
    mask.Row(2)[2] = 255;
    TestSurface dst(5, 5, DrawingBpp);
    ASSERT_EQ(MaskEdgeBlit(&mask, 0, 0, 5, 5, &dst.wrapper, 0, 0, 0xFFFFFF, 255), 1);
    // The plain arithmetic is expected whether or not SIMD is selected. The opacity goes in as the
    // factor itself, so white over black gives 254 at 24 and 32 bits, not 255.
    uint32_t lit = Channels(RefPlain(ConvertColour(0xFFFFFF), 0, 255));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            // A distance of exactly 1 picks the pixels above, below, left and right. The diagonals
            // are at 2 and the covered pixel itself at 0, so both have to stay black.
            bool neighbour = (std::abs(x - 2) + std::abs(y - 2)) == 1;
            EXPECT_EQ(dst.Get(x, y), neighbour ? lit : 0u) << x << "," << y;
        }
    EXPECT_TRUE(dst.CanariesIntact());
}

TEST_P(BlendTest, MaskEdgeBlendsAPixelOnceForEachSharpStepBesideIt) {
    // A hole at (1, 1) in a full mask: the hole pixel sees four steps.
    CAlphaMask mask;
    mask.Create(3, 3, 255);
    mask.Row(1)[1] = 0;
    TestSurface dst(3, 3, DrawingBpp);
    MaskEdgeBlit(&mask, 0, 0, 3, 3, &dst.wrapper, 0, 0, 0xFFFFFF, 100);
    uint32_t c = ConvertColour(0xFFFFFF), v = 0;
    // Each blend starts from the result of the one before. At 24 and 32 bits a channel goes 0, 99,
    // 159, 196, 219, so a routine that blended the hole only once would stop at 99.
    for (int i = 0; i < 4; ++i) v = RefPlain(c, v, 100);
    EXPECT_EQ(dst.Get(1, 1), Channels(v));
}

// ---------------------------------------------------------------- alpha draw

TEST_P(BlendTest, AlphaDrawFollowsItsFormsArithmeticOnEveryPixel) {
    const int W = 21, H = 6;
    CAlphaMask alpha;
    RandomMask(alpha, W, H, 11);
    for (uint32_t opacity : {0u, 128u, 255u}) {
        // The block is drawn at (1, 1) in a surface two larger each way, leaving a border of one
        // pixel that must keep its old value.
        TestSurface src(W, H, DrawingBpp), dst(W + 2, H + 2, DrawingBpp), before(W + 2, H + 2, DrawingBpp);
        src.Randomise(5);
        dst.Randomise(9);
        before.CopyFrom(dst);
        // Success is 0 here, as in the fade, bright, additive, filter and shape calls below,
        // whereas the two mask routines return 1.
        ASSERT_EQ(AlphaDraw(&src.wrapper, &alpha, opacity, 0, 0, W, H, &dst.wrapper, 1, 1), 0);
        for (int y = 0; y < dst.height; ++y)
            for (int x = 0; x < dst.width; ++x) {
                uint32_t old = before.Get(x, y), want = old;
                int sx = x - 1, sy = y - 1;
                if (sx >= 0 && sy >= 0 && sx < W && sy < H) {
                    int a = (alpha.Row(sy)[sx] * opacity) >> 8;
                    uint32_t s = src.Get(sx, sy);
                    // Both forms skip a = 0, unlike the mask fill, whose fast form still lowers
                    // such pixels. At the other end the forms part: at a = 254 the plain one
                    // copies the source, while the fast one still mixes and turns white over black
                    // into 253.
                    if (a == 0) want = old;
                    else if (FastMask()) want = RefMix(s, old, a, 255);
                    else want = a == 254 ? s : RefPlain(s, old, a);
                }
                ASSERT_EQ(dst.Get(x, y), want) << "opacity " << opacity << " at " << x << "," << y;
            }
        EXPECT_TRUE(dst.CanariesIntact());
        EXPECT_TRUE(src.CanariesIntact());
    }
}

// ---------------------------------------------------------------- cross-fade

TEST_P(BlendTest, CrossFadeFollowsItsFormsArithmeticOnEveryPixel) {
    const int W = 29, H = 5;
    for (uint32_t alpha : {0u, 77u, 128u, 255u}) {
        for (bool keyed : {true, false}) {
            // The destination gets random contents of its own, so a pixel that the routine leaves
            // alone cannot pass for a mixed one except by chance.
            TestSurface a(W, H, DrawingBpp), b(W, H, DrawingBpp), d(W, H, DrawingBpp);
            a.Randomise(1);
            b.Randomise(2);
            d.Randomise(3);
            // One pixel of the first picture is the key, or none.
            const uint32_t key = keyed ? a.Get(4, 2) : 0xFFFFFFFFu;
            plat::Rect r{0, 0, W, H};
            ASSERT_EQ(CrossFadeBlit(&a.wrapper, &r, &b.wrapper, &r, alpha, key, &d.wrapper, &r), 0);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    uint32_t va = a.Get(x, y), vb = b.Get(x, y), want;
                    // The SIMD form takes no notice of the key and mixes the keyed pixel like the
                    // others; only the plain form leaves it. The range of 256 makes alpha 0 give
                    // the second picture exactly.
                    if (mmx_) want = RefMix(va, vb, alpha, 256);
                    else want = va == key ? d.Get(x, y) : RefPlain(va, vb, int(alpha));
                    if (!mmx_ && va == key) continue;  // left as it was
                    ASSERT_EQ(d.Get(x, y), want) << "alpha " << alpha << (keyed ? ", keyed" : "") << " at " << x << ","
                                                 << y;
                }
            EXPECT_TRUE(d.CanariesIntact());
        }
    }
}

TEST_P(BlendTest, CrossFadeAtAlpha0GivesTheSecondPictureAndAt255NotQuiteTheFirst) {
    TestSurface a(3, 1, DrawingBpp), b(3, 1, DrawingBpp);
    uint32_t white = Channels(ConvertColour(0xFFFFFF));
    for (int x = 0; x < 3; ++x) a.Set(x, 0, white);
    // The second picture is also the destination, so the order of the two calls matters. The first
    // has to leave b black, because the expected 254 of the second is worked out over black.
    CrossFadeBlit(&a.wrapper, nullptr, &b.wrapper, nullptr, 0, 0xFFFFFFFF, &b.wrapper, nullptr);
    EXPECT_EQ(b.Get(0, 0), 0u);
    CrossFadeBlit(&a.wrapper, nullptr, &b.wrapper, nullptr, 255, 0xFFFFFFFF, &b.wrapper, nullptr);
    if (!Is16()) {
        EXPECT_EQ(b.Get(0, 0), 0xFEFEFEu);  // 255 x 255 / 256
    }
}

// ---------------------------------------------------------------- colour fade

TEST_P(BlendTest, ColourFadeTowardBlackAt128HalvesEveryChannel) {
    TestSurface d(9, 2, DrawingBpp);
    d.Randomise(4);
    TestSurface before(9, 2, DrawingBpp);
    before.CopyFrom(d);
    // With no source surface the picture is faded in place, and with no rectangle all of it is, as
    // the checks over each pixel show.
    ASSERT_EQ(ColourFadeBlit(&d.wrapper, nullptr, 128, 0, nullptr), 0);
    const PixelFormat& f = DisplayPixelFormat;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x) {
            // Half rounded down is right for the subtracting form as well. For a channel of 5 it
            // adds (0 - 5) * 128 >> 8 = -3 and gets 2, the same as 5 / 2.
            uint32_t o = before.Get(x, y), want = 0;
            for (auto [s, m] : {std::pair{f.ShiftR, f.MaskR}, {f.ShiftG, f.MaskG}, {f.ShiftB, f.MaskB}})
                want |= (((o >> s) & m) / 2) << s;
            // In place at 16 bits a lower channel's bits can carry a channel
            // one step up (the in-place arithmetic); every other form halves.
            if (Is16() && !mmx_) want = RefPlain16(0, o, 128);
            EXPECT_EQ(d.Get(x, y), want);
        }
}

TEST_P(BlendTest, ColourFadeFollowsItsFormsArithmeticOnEveryPixel) {
    const int W = 23, H = 4;
    const uint32_t colour = Channels(ConvertColour(0x204060));
    for (uint32_t level : {0u, 100u, 255u}) {
        TestSurface s(W, H, DrawingBpp), d(W, H, DrawingBpp);
        s.Randomise(8);
        d.Randomise(6);
        // The right and bottom edges are exclusive: columns 1 to W - 2 and rows 1 to H - 1 are
        // drawn. The one rectangle serves both surfaces, so each pixel is compared with the source
        // pixel at the same place.
        plat::Rect r{1, 1, W - 1, H};
        ASSERT_EQ(ColourFadeBlit(&d.wrapper, &r, level, colour, &s.wrapper), 0);
        for (int y = 1; y < H; ++y)
            for (int x = 1; x < W - 1; ++x) {
                // The SIMD form mixes over 256 at each depth, 16 bits included, so at level 0 both
                // forms return the source pixel unchanged.
                uint32_t want = mmx_ ? RefMix(colour, s.Get(x, y), level, 256) : RefPlain(colour, s.Get(x, y), level);
                ASSERT_EQ(d.Get(x, y), want) << level << " at " << x << "," << y;
            }
        EXPECT_TRUE(d.CanariesIntact());
    }
}

TEST_P(BlendTest, FadeInFromASeparatePictureDoesNotFreezePixelsThatWereOnceBlack) {
    // A dark picture faded in from black: the first step takes its pixels to
    // black, the last one must still show the picture.
    TestSurface picture(4, 1, DrawingBpp), screen(4, 1, DrawingBpp);
    uint32_t dark = Channels(ConvertColour(0x080808));
    for (int x = 0; x < 4; ++x) picture.Set(x, 0, dark);
    ColourFadeBlit(&screen.wrapper, nullptr, 255, 0, &picture.wrapper);
    // Level 0 shows the source as it is, so the dark pixels have to be read from the picture. The
    // screen is all black by now, and a test for black made on it would skip them.
    ColourFadeBlit(&screen.wrapper, nullptr, 0, 0, &picture.wrapper);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(screen.Get(x, 0), dark);
}

// ---------------------------------------------------------------- bright, additive

TEST_P(BlendTest, BrightBlitDoublesChannelsCappedAndSkipsBlack) {
    TestSurface s(2, 1, DrawingBpp), d(2, 1, DrawingBpp);
    uint32_t marker = Channels(ConvertColour(0x010203));
    s.Set(0, 0, Channels(ConvertColour(0x1EC864)));  // r 100, g 200, b 30
    d.Set(1, 0, marker);
    plat::Rect r{0, 0, 2, 1};
    // Destination comes before source in this call. The source's second pixel is never set and
    // counts as black, so the marker under it has to survive.
    ASSERT_EQ(BrightBlit(&r, &r, &d.wrapper, &s.wrapper), 0);
    uint32_t want = Is16() ? 0 : 0x3CFFC8;  // (200, 255, 60)
    // The expected value is built from the channels as stored, since the cap is the channel's own
    // maximum. A 5-bit 20 doubles to 40 and is cut to 31, while a 5-bit 12 simply becomes 24.
    if (Is16()) {
        const PixelFormat& f = DisplayPixelFormat;
        uint32_t v = s.Get(0, 0);
        for (auto [sh, m] : {std::pair{f.ShiftR, f.MaskR}, {f.ShiftG, f.MaskG}, {f.ShiftB, f.MaskB}})
            want |= std::min<uint32_t>(((v >> sh) & m) * 2, m) << sh;
    } else {
        want = ConvertColour(0x3CFFC8);
    }
    EXPECT_EQ(d.Get(0, 0), want);
    EXPECT_EQ(d.Get(1, 0), marker);
}

TEST_P(BlendTest, AdditiveBlitSaturatesEachChannel) {
    TestSurface s(1, 1, DrawingBpp), d(1, 1, DrawingBpp);
    // In each channel the two colours add up to 256, one more than fits: 0xF0 + 0x10, 0xC0 + 0x40
    // and 0x80 + 0x80. A sum that wrapped would give 0, so the cap decides the result.
    s.Set(0, 0, Channels(ConvertColour(0x80C0F0)));
    d.Set(0, 0, Channels(ConvertColour(0x804010)));
    plat::Rect r{0, 0, 1, 1};
    ASSERT_EQ(AdditiveBlit(&r, &r, &d.wrapper, &s.wrapper), 0);
    const PixelFormat& f = DisplayPixelFormat;
    uint32_t a = ConvertColour(0x80C0F0), b = ConvertColour(0x804010), want = 0;
    for (auto [sh, m] : {std::pair{f.ShiftR, f.MaskR}, {f.ShiftG, f.MaskG}, {f.ShiftB, f.MaskB}})
        want |= std::min<uint32_t>(((a >> sh) & m) + ((b >> sh) & m), m) << sh;
    EXPECT_EQ(d.Get(0, 0), want);
}

// Four formats by two SIMD choices make eight runs of each TEST_P above. The numbers are indexes
// into FORMATS, so a format added there needs its index added here.
INSTANTIATE_TEST_SUITE_P(Formats, BlendTest,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3), ::testing::Bool()), Name);

// ---------------------------------------------------------------- the 16-bit carry

TEST(Blend16Test, ALowerChannelsBitsCarryIntoTheNextChannelAsTheArithmeticHasIt) {
    UseFormat(plat::PixelLayout::Rgb565);
    SelectPixelRoutinesFor(16, false);
    // Red moves from 0 toward 31 by a = 127. Alone it would reach 15; the
    // bits left below red's field, added to the pixel's full green and blue,
    // carry it to 16.
    CAlphaMask mask;
    mask.Create(1, 1, 255);
    TestSurface d(1, 1, 16);
    // Green 63 and blue 31 with red 0, so all bits below the red field are set. That is the most a
    // pixel can add to a carry into red.
    d.Set(0, 0, 0x07FF);
    MaskFillBlit(&mask, 0, 0, 1, 1, &d.wrapper, 0, 0, 0x0000FF, 128);
    // a is 255 * 128 >> 8 = 127. Then 0xF800 * 127 >> 8 = 0x7B08, which alone is red 15; adding
    // 0x07FF makes 0x8307, which is red 16.
    EXPECT_EQ(d.Get(0, 0) >> 11, 16u);
    EXPECT_EQ(d.Get(0, 0), RefPlain16(0xF800, 0x07FF, 127));
    SelectPixelRoutinesFor(32, false);
}

// ---------------------------------------------------------------- colour filter

uint32_t RefFilterByte(int mode, int i, uint32_t c, int k) {
    // One string per mode, one letter per byte, so "kss" treats the first byte one way and the
    // other two another. The mode must be 0 to 10, as the table has no entry past that. k is the
    // shift: 1 in even columns, 2 in odd ones.
    static const char* OPS[11] = {"ccc", "kss", "sks", "ssk", "111", "kff", "fkf", "ffk", "fff", "hhh", "ttt"};
    switch (OPS[mode][i]) {
        case 'c': return c;
        // From mode 5 on even the kept byte is scaled and loses one unless it is 0: 200 * 255 >> 8
        // = 199.
        case 'k': return mode >= 5 ? c * 255 >> 8 : c;
        case 's': return c >> k;
        case '1': return c >> (k - 1);
        // Both factors are the same fraction, 51/64 = 204/256, so they round alike: 50 gives 39
        // either way.
        case 'f': return ((mode == 5 && i == 2) || (mode == 7 && i == 0)) ? c * 51 >> 6 : c * 204 >> 8;
        case 'h': return c >> 1;
        default: return std::min(c * 3, 255u);
    }
}

TEST(ColourFilterTest, EveryModeAt24And32BitsTreatsTheThreeBytesInMemoryOrder) {
    for (auto layout : {plat::PixelLayout::Bgr24, plat::PixelLayout::Bgrx32}) {
        UseFormat(layout);
        SelectPixelRoutinesFor(DrawingBpp, true);
        // Mode 11 is one past the table. The call is still expected to return 0, and the compared
        // bytes to be 0.
        for (int mode = 0; mode <= 11; ++mode) {
            TestSurface s(7, 2, DrawingBpp), d(9, 3, DrawingBpp);
            s.Randomise(mode + 1);
            plat::Rect r{1, 0, 7, 2};
            ASSERT_EQ(ColourFilterBlit(mode, &r, &s.wrapper, &d.wrapper), 0);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 6; ++x) {
                    // Odd and even are counted from the left edge of the output, not of the
                    // source. The rectangle starts at source column 1, so that column takes the
                    // even shift.
                    int k = (x & 1) ? 2 : 1;
                    for (int i = 0; i < 3; ++i) {
                        uint32_t want = mode > 10 ? 0 : RefFilterByte(mode, i, s.At(x + 1, y)[i], k);
                        ASSERT_EQ(d.At(x, y)[i], want) << "mode " << mode << " at " << x << "," << y << " byte " << i;
                    }
                }
            EXPECT_TRUE(d.CanariesIntact());
        }
    }
    SelectPixelRoutinesFor(32, false);
}

// Hand-worked bytes, so that the routine and the reference above cannot share
// one misreading: source bytes (200, 100, 50) in an even and an odd column.
TEST(ColourFilterTest, KeptBytesAreUntouchedInModes1To3AndScaledBy255In5To7) {
    struct Case {
        int mode;
        uint8_t even[3], odd[3];
    };
    // Mode 1 keeps 200 and shifts the others: 100 and 50 become 50 and 25 by one bit, 25 and 12 by
    // two. Mode 5 gives 200 * 255 >> 8 = 199, 100 * 204 >> 8 = 79 and 50 * 204 >> 8 = 39, without
    // regard to the column.
    const Case cases[] = {
        {1, {200, 50, 25}, {200, 25, 12}},
        {3, {100, 50, 50}, {50, 25, 50}},
        {5, {199, 79, 39}, {199, 79, 39}},
        {7, {159, 79, 49}, {159, 79, 49}},
    };
    for (auto layout : {plat::PixelLayout::Bgr24, plat::PixelLayout::Bgrx32}) {
        UseFormat(layout);
        // The test above selects SIMD and this one the plain form, so the same byte rules are
        // checked under both selections.
        SelectPixelRoutinesFor(DrawingBpp, false);
        for (const Case& c : cases) {
            TestSurface s(2, 1, DrawingBpp), d(2, 1, DrawingBpp);
            for (int x = 0; x < 2; ++x) {
                s.At(x, 0)[0] = 200;
                s.At(x, 0)[1] = 100;
                s.At(x, 0)[2] = 50;
            }
            ASSERT_EQ(ColourFilterBlit(c.mode, nullptr, &s.wrapper, &d.wrapper), 0);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(d.At(0, 0)[i], c.even[i]) << "mode " << c.mode << " even column, byte " << i;
                EXPECT_EQ(d.At(1, 0)[i], c.odd[i]) << "mode " << c.mode << " odd column, byte " << i;
            }
        }
    }
    SelectPixelRoutinesFor(32, false);
}

TEST(ColourFilterTest, SixteenBitModesUseTheirChannelFactors) {
    for (auto layout : {plat::PixelLayout::Rgb565, plat::PixelLayout::Rgb555}) {
        UseFormat(layout);
        SelectPixelRoutinesFor(16, false);
        const PixelFormat& f = DisplayPixelFormat;
        // Here the letters apply to red, green and blue in that order, whereas at 24 and 32 bits
        // they follow the bytes in memory. Mode 1 therefore keeps red at 16 bits but the lowest
        // byte there.
        const uint8_t sh[3] = {f.ShiftR, f.ShiftG, f.ShiftB}, mk[3] = {f.MaskR, f.MaskG, f.MaskB};
        for (int mode = 0; mode <= 10; ++mode) {
            TestSurface s(6, 1, 16), d(6, 1, 16);
            s.Randomise(mode + 20);
            ASSERT_EQ(ColourFilterBlit(mode, nullptr, &s.wrapper, &d.wrapper), 0);
            static const char* OPS[11] = {"ccc", "kss", "sks", "ssk", "111", "kff", "fkf", "ffk", "fff", "hhh", "ttt"};
            for (int x = 0; x < 6; ++x) {
                int k = (x & 1) ? 2 : 1;
                uint32_t v = s.Get(x, 0), want = 0;
                for (int i = 0; i < 3; ++i) {
                    uint32_t c = (v >> sh[i]) & mk[i], m = mk[i], o = c;
                    switch (OPS[mode][i]) {
                        case 's': o = c >> k; break;
                        case '1': o = c >> (k - 1); break;
                        // The factor goes by the width of the channel: a 5-bit 31 gives 31 * 25 >>
                        // 5 = 24 and a 6-bit 63 gives 63 * 51 >> 6 = 50. In 5-5-5 green is 5 bits
                        // wide and takes the first.
                        case 'f': o = m == 0x1f ? c * 25 >> 5 : c * 51 >> 6; break;
                        case 'h': o = c >> 1; break;
                        case 't': o = std::min(c * 3, m); break;
                        // Kept channels land here and stay whole in modes 5 to 7 too; the scaling
                        // by 255 applies only at 24 and 32 bits.
                        default: break;
                    }
                    want |= o << sh[i];
                }
                if (mode == 0) want = v;  // the whole pixel, the unused bit of 5-5-5 too
                ASSERT_EQ(d.Get(x, 0), want) << "mode " << mode << " at " << x;
            }
        }
    }
    SelectPixelRoutinesFor(32, false);
}

// Mode 4 shifts by one less than modes 1 to 3 do, by 0 in even columns and 1 in odd ones, which
// draws vertical stripes at full and half brightness.
TEST(ColourFilterTest, Mode4KeepsEvenColumnsAndHalvesOddOnes) {
    UseFormat(plat::PixelLayout::Bgrx32);
    SelectPixelRoutinesFor(32, false);
    TestSurface s(4, 1, 32), d(4, 1, 32);
    for (int x = 0; x < 4; ++x) s.Set(x, 0, 0x808080);
    ColourFilterBlit(4, nullptr, &s.wrapper, &d.wrapper);
    EXPECT_EQ(d.Get(0, 0), 0x808080u);
    EXPECT_EQ(d.Get(1, 0), 0x404040u);
    EXPECT_EQ(d.Get(2, 0), 0x808080u);
    EXPECT_EQ(d.Get(3, 0), 0x404040u);
}

// ---------------------------------------------------------------- translucent shape

TEST(TranslucentShapeTest, BlendsWhereTheMapMaskIsSetCopiesElsewhereAndSkipsBlack) {
    UseFormat(plat::PixelLayout::Bgrx32);
    TestSurface s(3, 1, 32), d(3, 1, 32);
    s.Set(0, 0, 0x808080);
    s.Set(1, 0, 0x808080);
    s.Set(2, 0, 0);
    for (int x = 0; x < 3; ++x) d.Set(x, 0, 0x202020);
    uint8_t blend[14] = {};
    blend[12] = 1;  // map pixel 12 of row 0 is translucent
    BlendMaskView view{blend, 14, 14, 1};
    plat::Rect r{0, 0, 3, 1};
    // The shape starts at map pixel 11, so its three columns look up mask entries 11, 12 and 13,
    // the last one of the row. 64 is the source's weight out of 256, a quarter.
    ASSERT_EQ(TranslucentShapeBlit(&r, &r, &d.wrapper, &s.wrapper, view, 11, 0, 64), 0);
    EXPECT_EQ(d.Get(0, 0), 0x808080u);  // map 11: copied
    EXPECT_EQ(d.Get(1, 0), 0x383838u);  // map 12: 0x20 + (0x60 * 64 >> 8)
    EXPECT_EQ(d.Get(2, 0), 0x202020u);  // black source skipped
}

}  // namespace
