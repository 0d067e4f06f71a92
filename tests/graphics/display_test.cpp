// The display and the drawing surfaces: creation by desktop depth, the
// present, the drawing-surface switch, the windowed/full-screen rebuild and
// the release.
#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/pixelformat.h"
#include "graphics/pixelroutines.h"
#include "shell/window.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs the display code on the headless platform and checks the pixels, the surface pointers and
// the frames that the platform records. Most tests start with Open, which sets the global depth
// and mode, creates the display, attaches its surfaces, selects the pixel routines and makes the
// drawing surfaces, in that order. They then draw through ScreenSurface and read back with Pixel
// or from the last frame. The surfaces and settings are globals, so TearDown releases them after
// each test.
class DisplayTest : public HeadlessTest {
protected:
    void Open(int depth, bool windowed = true) {
        // Counted before anything is made, so that a test can compare the count after its release.
        baseline_ = MemSurface::LiveCount();
        headless::SetDesktopDepth(depth);
        DisplayBpp = static_cast<uint32_t>(depth);
        Windowed = windowed ? 1 : 0;
        // A failed assertion leaves only Open: the three calls below are skipped, but the test
        // body goes on.
        ASSERT_EQ(CreateDisplay(windowed, DisplayBpp), 1);
        AttachDisplaySurfaces();
        SelectPixelRoutines();
        CreateDrawingSurfaces();
    }
    void TearDown() override {
        ReleaseGraphics();
        // The routine pointers are global, so a test at 16 bits would otherwise leave its routines
        // to the next one.
        SelectPixelRoutinesFor(32, false);
        HeadlessTest::TearDown();
    }
    uint32_t Pixel(CDDS7& s, int x, int y) {
        uint8_t* bits;
        int pitch;
        uint32_t bpp;
        // The lock covers one pixel, so bits points straight at it and the pitch is not needed.
        plat::Rect one{x, y, x + 1, y + 1};
        // The top byte is set, which no returned pixel has, so a failed lock cannot pass for a
        // colour.
        if (!s.LockEx(&bits, &pitch, &bpp, &one)) return 0xDEADBEEF;
        // Starts at zero because 16 and 24 bits fill only two or three of the four bytes.
        uint32_t v = 0;
        std::memcpy(&v, bits, bpp / 8);
        s.Unlock();
        return bpp == 32 ? v & 0xFFFFFF : v;
    }
    int baseline_ = 0;
};

TEST_F(DisplayTest, StartUpLeavesABlackCanvasAsTheDrawingTargetAtTheDesktopsDepth) {
    struct Case {
        int depth;
        plat::PixelLayout layout;
        uint32_t drawing;
        MaskBlitRoutine fill16or24;
    };
    // A desktop of 8 bits still draws at 32. A null routine means only that the 16-bit fill must
    // not be chosen.
    for (Case c : {Case{16, plat::PixelLayout::Rgb565, 16, MaskFill16}, Case{24, plat::PixelLayout::Bgr24, 24, nullptr},
                   Case{32, plat::PixelLayout::Bgrx32, 32, nullptr}, Case{8, plat::PixelLayout::Bgrx32, 32, nullptr}}) {
        // Only the 8-bit case opens full-screen.
        Open(c.depth, c.depth >= 16);
        EXPECT_EQ(DrawingBpp, c.drawing) << c.depth;
        EXPECT_EQ(DrawingSurfaceSetting, 0u);
        EXPECT_EQ(ScreenSurface.Surface, CanvasSurface.Surface);
        ASSERT_NE(CanvasSurface.Surface, nullptr);
        EXPECT_EQ(CanvasSurface.Surface->BitsPerPixel(), c.drawing);
        EXPECT_EQ(Pixel(CanvasSurface, 639, 479), 0u);
        for (CDDS7* s : ScratchScreenPtrs) EXPECT_NE(s, nullptr);
        if (c.fill16or24) EXPECT_EQ(MaskFillBlit, c.fill16or24);
        else EXPECT_NE(MaskFillBlit, MaskFill16) << "no 16-bit routine on a surface of " << c.drawing << " bits";
        PresentScreen();
        EXPECT_EQ(headless::LastFrame().layout, c.layout);
        // Released within the loop because the next Open takes a new baseline. TearDown releases
        // once more, so a second release must do no harm.
        ReleaseGraphics();
        EXPECT_EQ(MemSurface::LiveCount(), baseline_) << "everything made is released";
        EXPECT_EQ(DirectDrawInterface, nullptr);
    }
}

TEST_F(DisplayTest, PresentShowsTheSurfaceThatScreenSurfaceWraps) {
    Open(32);
    // Right and bottom are exclusive, so this is the single pixel (10, 20).
    plat::Rect r{10, 20, 11, 21};
    ScreenSurface.Cls(0x00ABCDEF, &r);
    uint32_t before = headless::PresentedFrames();
    PresentFrame();
    ASSERT_EQ(headless::PresentedFrames(), before + 1);
    const headless::Frame& f = headless::LastFrame();
    uint32_t v;
    std::memcpy(&v, &f.pixels[20 * f.pitch + 10 * 4], 4);
    EXPECT_EQ(v & 0xFFFFFF, 0xABCDEFu);
}

TEST_F(DisplayTest, SwitchingTheDrawingSurfaceCarriesThePictureEachWay) {
    Open(16);
    plat::Rect r{5, 5, 6, 6};
    ScreenSurface.Cls(0x1234, &r);
    DrawingSurfaceSetting = 1;
    ApplyDrawingSurfaceSetting();
    EXPECT_EQ(ScreenSurface.Surface, BackDDSurface);
    EXPECT_EQ(Pixel(ScreenSurface, 5, 5), 0x1234u);
    // A second pixel is drawn on the back surface only. Finding it on the canvas later proves that
    // the switch back copies the picture and does not just return to the old canvas.
    plat::Rect s{7, 7, 8, 8};
    ScreenSurface.Cls(0x4321, &s);
    DrawingSurfaceSetting = 0;
    ApplyDrawingSurfaceSetting();
    EXPECT_EQ(ScreenSurface.Surface, CanvasSurface.Surface);
    EXPECT_EQ(Pixel(ScreenSurface, 5, 5), 0x1234u);
    EXPECT_EQ(Pixel(ScreenSurface, 7, 7), 0x4321u);
}

TEST_F(DisplayTest, SwitchingTheScreenModeTwiceKeepsTheKindOfDrawingSurface) {
    Open(32);
    for (uint32_t setting : {0u, 1u}) {
        DrawingSurfaceSetting = setting;
        ApplyDrawingSurfaceSetting();
        plat::Rect r{1, 1, 2, 2};
        ScreenSurface.Cls(0x00FF00, &r);
        for (bool windowed : {false, true}) {
            // The drop must empty the wrapper, and the remake must attach it to the new surface of
            // the same kind.
            DropDisplay();
            EXPECT_EQ(ScreenSurface.Surface, nullptr);
            ASSERT_EQ(RemakeDisplay(windowed), 1);
            EXPECT_EQ(ScreenSurface.Surface, setting ? BackDDSurface : CanvasSurface.Surface);
            EXPECT_EQ(PrimarySurface.Surface, PrimaryDDSurface);
        }
        // The canvas keeps its picture; a new back surface starts without one.
        EXPECT_EQ(Pixel(ScreenSurface, 1, 1), setting ? 0u : 0x00FF00u);
    }
}

TEST_F(DisplayTest, ALostPrimaryIsGivenBackAndTheNextFrameIsShown) {
    Open(32);
    headless::MarkSurfacesLost();
    uint32_t before = headless::PresentedFrames();
    // This present meets the lost primary: it restores it but shows no frame, so the count stays.
    PresentScreen();
    EXPECT_EQ(headless::PresentedFrames(), before);
    PresentScreen();
    EXPECT_EQ(headless::PresentedFrames(), before + 1);
}

TEST_F(DisplayTest, ALostBackSurfaceAsTheDrawingTargetIsGivenBackByThePresent) {
    Open(32);
    DrawingSurfaceSetting = 1;
    ApplyDrawingSurfaceSetting();
    headless::MarkSurfacesLost();
    PresentScreen();  // restores the primary
    PresentScreen();  // restores the back surface and shows it
    uint8_t* bits;
    int pitch;
    EXPECT_EQ(ScreenSurface.Lock(&bits, &pitch, nullptr), 1);
    ScreenSurface.Unlock();
}

TEST_F(DisplayTest, ADisplayThatCannotBeOpenedFailsTheCreation) {
    plat::InjectFault("display");
    DisplayBpp = 32;
    // Open is not used because it asserts success. TearDown still runs, so the release must cope
    // with a display that was never made.
    EXPECT_EQ(CreateDisplay(true, 32), 0);
    const auto& lines = headless::DebugLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "CD3DX7::CreatePrimarySurface()");
}

}  // namespace
