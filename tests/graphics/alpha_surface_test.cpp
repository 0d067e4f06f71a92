/*
 * Exercises surfaces that carry alpha data: loading them from an archive, blending them and
 * releasing them. The fixture makes a 640 x 480, 32-bit canvas in system memory and attaches
 * ScreenSurface to it, so a draw to the screen lands in memory that Screen can read back. The
 * canvas starts black, which makes an untouched pixel read as 0.
 */
#include "support/harness.h"

#include "builders/archive_builder.h"
#include "graphics/drawsurfaces.h"
#include "graphics/pixelformat.h"
#include "graphics/resident.h"

namespace {

using namespace builders;

class AlphaSurfaceTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        DrawingBpp = 32;
        DisplayPixelFormat = PixelFormatOf(plat::PixelLayout::Bgrx32);
        SelectPixelRoutinesFor(32, false);
        ASSERT_EQ(Canvas.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
        ScreenSurface.Attach(Canvas.Surface);
        Canvas.Cls(0, nullptr);
    }
    void TearDown() override {
        // Detached before the canvas is released, so that ScreenSurface does not keep a surface
        // that is gone.
        ScreenSurface.Detach();
        Canvas.ReleaseSurface();
        HeadlessTest::TearDown();
    }
    // The top byte of a Bgrx32 pixel carries no colour, so it is masked off before comparing.
    uint32_t Screen(int x, int y) { return reinterpret_cast<uint32_t*>(Canvas.Surface->Row(y))[x] & 0xFFFFFF; }
    CDDS7 Canvas;
};

TEST_F(AlphaSurfaceTest, LoadFillsPictureAlphaAndMask) {
    Picture p = PatternPicture(6, 4);
    p.Fill(0, 0, 6, 4, 0xC8643200);  // every pixel (200, 100, 50)
    // Only row 0 gets alpha, 0 to 250 in steps of 50; the other rows stay at 0.
    for (uint32_t x = 0; x < 6; ++x) p.At(x, 0)[3] = uint8_t(x * 50);
    EntrySpec png = PngEntry(p, {PngColour::Rgba});
    // A different picture for the separate part, so that the checks can tell which source filled
    // Alpha and which filled Mask.
    Picture separate = PatternPicture(6, 4);
    WithRawAlpha(png, separate);
    ASSERT_TRUE(ArchiveBuilder().Add(png).Add(RawEntry(p)).Write("a.aif"));

    CAlphaDDS7 s;
    ASSERT_EQ(LoadAlphaImage("a.aif", 0, s, 1, 1), 1);
    EXPECT_EQ(s.Width, 6u);
    EXPECT_EQ(s.Alpha->Row(0)[5], 250) << "the PNG's own alpha";
    EXPECT_EQ(s.Mask->Row(3)[5], separate.At(5, 3)[3]) << "the separate part";

    // The same surface is loaded again, so the 250 and the mask values of the first load must not
    // survive.
    ASSERT_EQ(LoadAlphaImage("a.aif", 1, s, 1, 1), 1);
    EXPECT_EQ(s.Alpha->Row(0)[5], 0) << "a raw picture keeps an alpha of zeros";
    EXPECT_EQ(s.Mask->Row(0)[5], 0) << "no alpha data: the mask stays as made";
    s.AlphaDraw(0, 0, 6, 4, &ScreenSurface, 10, 10);
    EXPECT_EQ(Screen(12, 12), 0u) << "and draws nothing";
}

TEST_F(AlphaSurfaceTest, OpacityScalesTheAlphaAndFullAlphaCopies) {
    CAlphaDDS7 s;
    ASSERT_EQ(s.Create(4, 4, SURFACE_SYSTEM_MEMORY), 1);
    s.Cls(0x00C86432, nullptr);
    s.Alpha->Fill(255, nullptr);
    // Read back from the surface, so that the expected colour is already in its pixel format.
    const uint32_t colour = reinterpret_cast<uint32_t*>(s.Surface->Row(0))[0] & 0xFFFFFF;

    s.AlphaDraw(0, 0, 4, 4, &ScreenSurface, 0, 0);
    EXPECT_EQ(Screen(1, 1), colour) << "255 x 255 >> 8 = 254: an exact copy";
    Canvas.Cls(0, nullptr);
    s.Opacity = 0;
    s.AlphaDraw(0, 0, 4, 4, &ScreenSurface, 0, 0);
    EXPECT_EQ(Screen(1, 1), 0u);

    const plat::Rect where{100, 100, 104, 104};
    DrawAlphaSurfaceHalf(where, nullptr, s);
    EXPECT_EQ(s.Opacity, 160u) << "and it stays so";
    // a = 255 x 160 >> 8 = 159 of the way from black.
    EXPECT_EQ(Screen(101, 101) & 0xFF, ((colour & 0xFF) * 159) >> 8);
    // Any value but 160 would do: it shows that a rectangle starting at x = 700, right of the
    // 640-pixel canvas, returns before Opacity is set.
    s.Opacity = 7;
    DrawAlphaSurfaceHalf({700, 0, 710, 10}, nullptr, s);
    EXPECT_EQ(s.Opacity, 7u) << "off the screen nothing happens";
}

TEST_F(AlphaSurfaceTest, ReleaseFreesTheMasksWithTheSurface) {
    CAlphaDDS7 s;
    ASSERT_EQ(s.Create(8, 2, SURFACE_SYSTEM_MEMORY), 1);
    EXPECT_EQ(s.Mask->Width, 8u);
    EXPECT_NE(s.Alpha->Bits, nullptr);
    s.ReleaseSurface();
    EXPECT_EQ(s.Surface, nullptr);
    EXPECT_EQ(s.Alpha->Bits, nullptr);
    EXPECT_EQ(s.Mask->Bits, nullptr);
}

}  // namespace
