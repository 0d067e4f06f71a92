// The pixel format, the routine selection, memory surfaces and CDDS7.
#include "graphics/display.h"
#include "graphics/pixelroutines.h"
#include "pixeltest.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace pixeltest;

namespace {

// The wanted record lists the red, green and blue shifts, then the three masks, then the low bits
// each channel drops from its 8-bit value.
TEST(PixelFormatTest, RecordsAndConversionsOfTheFourFormats) {
    struct Case {
        plat::PixelLayout layout;
        PixelFormat want;
        uint32_t white, red, sample;  // sample: 0x00BBGGRR 0x336699
    };
    // For 565 the sample's red 0x99 >> 3 is 19, green 0x66 >> 2 is 25 and blue 0x33 >> 3 is 6,
    // which pack to 0x9B26. In 555 green also drops three bits and becomes 12, and the result is
    // 0x4D86.
    const Case cases[] = {
        {plat::PixelLayout::Rgb565, {11, 5, 0, 0x1f, 0x3f, 0x1f, 3, 2, 3}, 0xFFFF, 0xF800, (0x99 >> 3) << 11 | (0x66 >> 2) << 5 | (0x33 >> 3)},
        {plat::PixelLayout::Rgb555, {10, 5, 0, 0x1f, 0x1f, 0x1f, 3, 3, 3}, 0x7FFF, 0x7C00, (0x99 >> 3) << 10 | (0x66 >> 3) << 5 | (0x33 >> 3)},
        {plat::PixelLayout::Bgr24, {16, 8, 0, 0xff, 0xff, 0xff, 0, 0, 0}, 0xFFFFFF, 0xFF0000, 0x996633},
        {plat::PixelLayout::Bgrx32, {16, 8, 0, 0xff, 0xff, 0xff, 0, 0, 0}, 0xFFFFFF, 0xFF0000, 0x996633},
    };
    for (const Case& c : cases) {
        PixelFormat f = PixelFormatOf(c.layout);
        // One byte compare covers all nine fields, so the initialisers above must follow the
        // record's field order.
        EXPECT_EQ(std::memcmp(&f, &c.want, sizeof f), 0) << int(c.layout);
        EXPECT_EQ(ConvertColour(0xFFFFFF, f), c.white);
        // Colours come in as 0x00BBGGRR, so 0x0000FF is pure red and must land in the topmost
        // channel of the pixel.
        EXPECT_EQ(ConvertColour(0x0000FF, f), c.red);
        EXPECT_EQ(ConvertColour(0x336699, f), c.sample);
    }
}

TEST(PixelRoutineSelectionTest, SlotsFollowTheDepthAndTheProcessor) {
    struct Case {
        uint32_t bpp;
        bool mmx;
        MaskBlitRoutine fill, edge;
        AlphaDrawRoutine alpha;
        CrossFadeRoutine cross;
        ColourFadeRoutine fade;
        ColourFilterRoutine filter;
        BrightRoutine bright;
    };
    // Depth 32 shares the routines named for 24 bits. MMX replaces the cross fade and colour fade
    // at 16 bits, and at 32 bits the mask fill and alpha draw as well; the edge, filter and bright
    // routines stay the same either way.
    const Case cases[] = {
        {16, false, MaskFill16, MaskEdge16, AlphaDraw16, CrossFadeBlit16, ColourFadeBlit16, ColourFilter16, BrightBlit16},
        {16, true, MaskFill16, MaskEdge16, AlphaDraw16, CrossFadeBlit16Mmx, ColourFadeBlit16Mmx, ColourFilter16, BrightBlit16},
        {24, false, MaskFill24, MaskEdge24, AlphaDraw24, CrossFadeBlit24, ColourFadeBlit24, ColourFilter24, BrightBlit24},
        {32, true, MaskFill24Mmx, MaskEdge24, AlphaDraw24Mmx, CrossFadeBlit24Mmx, ColourFadeBlit24Mmx, ColourFilter24, BrightBlit24},
    };
    for (const Case& c : cases) {
        SelectPixelRoutinesFor(c.bpp, c.mmx);
        EXPECT_EQ(MaskFillBlit, c.fill) << c.bpp << c.mmx;
        EXPECT_EQ(MaskEdgeBlit, c.edge) << c.bpp << c.mmx;
        EXPECT_EQ(AlphaDraw, c.alpha) << c.bpp << c.mmx;
        EXPECT_EQ(CrossFadeBlit, c.cross) << c.bpp << c.mmx;
        EXPECT_EQ(ColourFadeBlit, c.fade) << c.bpp << c.mmx;
        EXPECT_EQ(ColourFilterBlit, c.filter) << c.bpp << c.mmx;
        EXPECT_EQ(BrightBlit, c.bright) << c.bpp << c.mmx;
    }
    // The routine slots are globals that outlive this test, so it leaves them on the plain 32-bit
    // set.
    SelectPixelRoutinesFor(32, false);
}

class SurfaceTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The base set-up runs first and the format after it, so the surfaces made in the tests
        // are 32 bits deep.
        UseFormat(plat::PixelLayout::Bgrx32);
    }
};

TEST_F(SurfaceTest, AnOwnedWrapperIgnoresDetachAndAnAttachedOneIgnoresRelease) {
    CDDS7 owned;
    ASSERT_EQ(owned.CreateSurface(8, 4, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
    MemSurface* held = owned.Surface;
    // Detach gives up only a borrowed surface. If it worked here, the wrapper would lose the
    // surface it has to release.
    EXPECT_EQ(owned.Detach(), 0);
    EXPECT_EQ(owned.Surface, held);
    EXPECT_EQ(owned.Width, 8u);

    CDDS7 attached;
    ASSERT_EQ(attached.Attach(held), 1);
    // This wrapper only borrows the surface, and owned still points at it; a real release here
    // would leave owned with a dead pointer.
    attached.ReleaseSurface();
    EXPECT_EQ(attached.Surface, held);
    // Even the surface it already holds is refused, so a wrapper must be detached before it is
    // attached again.
    EXPECT_EQ(attached.Attach(held), 0) << "a wrapper that holds a surface takes no other";
    attached.Detach();
    EXPECT_EQ(attached.Surface, nullptr);
    EXPECT_EQ(attached.Width, 0u);
}

TEST_F(SurfaceTest, DrawCopiesEveryPixelWithoutAKeyAndLeavesKeyedOnesOut) {
    CDDS7 src, dst;
    ASSERT_EQ(src.CreateSurface(2, 1, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
    ASSERT_EQ(dst.CreateSurface(2, 1, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
    EXPECT_EQ(src.Flags & CDDS7::KEY_FLAG, 0u);
    plat::Rect left{0, 0, 1, 1}, right{1, 0, 2, 1};
    // Cls writes the value as it stands, low byte first, so 0x00FF00 puts 0xFF into byte 1 of the
    // pixel. That is the byte checked after the unkeyed draw.
    src.Cls(0x00FF00, &left);  // the key colour, at x 0
    src.Cls(0x0000FF, &right);
    dst.Cls(0x777777, nullptr);
    ASSERT_EQ(src.Draw(dst, 0, 0, nullptr), 1);
    uint8_t* bits;
    int pitch;
    ASSERT_EQ(dst.Lock(&bits, &pitch, nullptr), 1);
    EXPECT_EQ(bits[1], 0xFF);
    dst.Unlock();

    // The target is repainted, otherwise the green left by the first draw would hide whether the
    // keyed draw skipped it.
    dst.Cls(0x777777, nullptr);
    ASSERT_EQ(src.SetColorKeyFromPixel(0, 0), 1);
    EXPECT_NE(src.Flags & CDDS7::KEY_FLAG, 0u);
    ASSERT_EQ(src.Draw(dst, 0, 0, nullptr), 1);
    ASSERT_EQ(dst.Lock(&bits, &pitch, nullptr), 1);
    EXPECT_EQ(bits[0] | bits[1] << 8 | bits[2] << 16, 0x777777);
    // Bytes 4 to 6 are the second pixel's colour; byte 7, its unused top byte, is left out of the
    // comparison.
    EXPECT_EQ(bits[4] | bits[5] << 8 | bits[6] << 16, 0x0000FF);
    dst.Unlock();
}

TEST_F(SurfaceTest, KeyFromAPixelOf32BitsIgnoresItsTopByte) {
    CDDS7 s;
    ASSERT_EQ(s.CreateSurface(1, 1, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
    // The fill stores 0xAB in the top byte as well, so the key check below can show that it was
    // dropped.
    s.Cls(0xAB123456, nullptr);
    ASSERT_EQ(s.SetColorKeyFromPixel(0, 0), 1);
    EXPECT_EQ(s.Surface->ColourKey(), 0x123456u);
    EXPECT_EQ(s.SetColorKeyFromPixel(1, 0), 0) << "outside the surface";
}

TEST_F(SurfaceTest, ClsOfTheWholeSurfaceUsesTheAttachedSurfacesOwnSize) {
    // The surface is made outside the wrapper, so w can learn the 6x3 size only from the surface
    // itself.
    MemSurface* big = MemSurface::Create(6, 3, 32, SURFACE_SYSTEM_MEMORY);
    CDDS7 w;
    w.Attach(big);
    ASSERT_EQ(w.Cls(0x010203, nullptr), 1);
    uint8_t* bits;
    int pitch;
    ASSERT_EQ(w.Lock(&bits, &pitch, nullptr), 1);
    // Reads the low byte of the last pixel, row 2 and column 5; a fill that used a smaller size
    // would miss it.
    EXPECT_EQ(bits[2 * pitch + 5 * 4], 0x03);
    w.Unlock();
    // The wrapper does not own an attached surface, so the test releases it itself, after
    // detaching.
    w.Detach();
    big->Release();
}

TEST_F(SurfaceTest, AFillWritesItsValueOverItsRectangleAndNothingElse) {
    // Rows shorter and longer than 1 KB at each depth, back to back and
    // padded, the whole surface and an inner rectangle.
    constexpr uint8_t GUARD = 0xA5;
    // The four bytes all differ, so a swapped or missing one shows. A 16-bit fill uses only 0x3456
    // and a 24-bit fill 0x123456, while a 32-bit fill must write the top byte 0xAB too.
    constexpr uint32_t VALUE = 0xAB123456;
    for (uint32_t bpp : {16u, 24u, 32u})
        for (int width : {5, 37, 700})
            for (int pad : {0, 12})
                for (bool whole : {true, false}) {
                    SCOPED_TRACE(testing::Message() << bpp << " bits, " << width << " wide, pad " << pad
                                                    << (whole ? ", whole" : ", inside"));
                    const int bytes = int(bpp / 8), pitch = width * bytes + pad, height = 3;
                    // The extra 32 bytes are split into 16 before the picture and 16 after it,
                    // which catches writes past either end.
                    std::vector<uint8_t> memory(size_t(pitch) * height + 32, GUARD);
                    MemSurface* s = MemSurface::Wrap(memory.data() + 16, width, height, pitch, bpp);
                    ASSERT_NE(s, nullptr);
                    // The inner rectangle leaves out row 0 and the first and last columns; at
                    // width 5 it covers columns 1 to 3 of rows 1 and 2.
                    const plat::Rect r = whole ? plat::Rect{0, 0, width, height} : plat::Rect{1, 1, width - 1, 3};
                    ASSERT_EQ(s->Blt(&r, nullptr, nullptr, BLIT_COLOUR_FILL, VALUE), SurfaceResult::Ok);
                    for (size_t i = 0; i < memory.size(); ++i) {
                        uint8_t want = GUARD;
                        // Offset from the picture's first byte; it is negative in the leading
                        // guard, hence the signed type.
                        const long at = long(i) - 16;
                        if (at >= 0 && at < long(pitch) * height) {
                            // Splits the offset into row, pixel and byte. At 16 bits, 5 wide and
                            // pad 12 the pitch is 22, so offset 27 is row 1, pixel 2, byte 1, and
                            // must hold 0x34.
                            const int y = int(at / pitch), x = int(at % pitch) / bytes, b = int(at % pitch) % bytes;
                            if (int(at % pitch) < width * bytes && x >= r.left && x < r.right && y >= r.top &&
                                y < r.bottom)
                                want = uint8_t(VALUE >> (8 * b));
                        }
                        ASSERT_EQ(memory[i], want) << "byte " << i - 16;
                    }
                    s->Release();
                }
}

TEST_F(SurfaceTest, AFillOf0ClearsWhateverWasDrawnSinceTheLastClear) {
    MemSurface* other = MemSurface::Create(4, 2, 32, SURFACE_SYSTEM_MEMORY);
    other->Blt(nullptr, nullptr, nullptr, BLIT_COLOUR_FILL, 0x112233);
    const plat::Rect corner{0, 0, 1, 1};
    // Each way of writing to a surface is a plain function, so all of them can run between the
    // same two clears.
    struct Way {
        const char* what;
        void (*draw)(MemSurface* s, MemSurface* other, const plat::Rect& corner);
    };
    const Way ways[] = {
        {"a lock", [](MemSurface* s, MemSurface*, const plat::Rect&) {
             uint8_t* bits = nullptr;
             int pitch = 0;
             ASSERT_EQ(s->Lock(nullptr, &bits, &pitch), SurfaceResult::Ok);
             // Lands in row 1, byte 5, which is inside the second pixel; the row way below writes
             // the same byte.
             bits[pitch + 5] = 7;
             s->Unlock();
         }},
        {"a row", [](MemSurface* s, MemSurface*, const plat::Rect&) { s->Row(1)[5] = 7; }},
        {"a blit", [](MemSurface* s, MemSurface* o, const plat::Rect&) { s->Blt(nullptr, o, nullptr, BLIT_WAIT); }},
        {"a fill of a part", [](MemSurface* s, MemSurface*, const plat::Rect& c) {
             s->Blt(&c, nullptr, nullptr, BLIT_COLOUR_FILL, 0x445566);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        MemSurface* s = MemSurface::Create(4, 2, 32, SURFACE_SYSTEM_MEMORY);
        // Puts the surface into a known clear state before the write. A surface that remembers
        // being clear, and skips the next fill of 0 for that reason, must forget it on every write
        // listed above.
        ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, BLIT_COLOUR_FILL, 0), SurfaceResult::Ok);
        way.draw(s, other, corner);
        ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, BLIT_COLOUR_FILL, 0), SurfaceResult::Ok);
        // Reads all 16 bytes of each row, 4 pixels of 4 bytes, so a leftover in an unused top byte
        // counts too.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 16; ++x) EXPECT_EQ(s->Row(y)[x], 0) << x << "," << y;
        s->Release();
    }
    other->Release();
}

TEST_F(SurfaceTest, RectanglesOutsideTheSurfacesAreRefused) {
    CDDS7 a, b;
    a.CreateSurface(4, 4, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu);
    b.CreateSurface(4, 4, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu);
    plat::Rect inside{0, 0, 2, 2}, outside{3, 3, 5, 5}, empty{1, 1, 1, 2};
    // The 2x2 source at (2, 2) ends at 4, exactly on the edge, and is accepted. At x 3 it would
    // end at 5, and the draw is refused whole instead of being clipped.
    EXPECT_EQ(a.Draw(b, 2, 2, &inside), 1);
    EXPECT_EQ(a.Draw(b, 3, 0, &inside), 0);
    EXPECT_EQ(a.Draw(b, -1, 0, &inside), 0);
    EXPECT_EQ(a.Draw(b, 0, 0, &outside), 0);
    EXPECT_EQ(a.Cls(0, &outside), 0);
    // Left equals right, so the rectangle has no area; that counts as a failure, not as a fill
    // with nothing to do.
    EXPECT_EQ(a.Cls(0, &empty), 0);
    uint8_t* bits;
    int pitch;
    EXPECT_EQ(a.Lock(&bits, &pitch, &outside), 0);
}

TEST_F(SurfaceTest, AStretchedBlitRepeatsEachSourcePixel) {
    for (auto [sw, dw] : {std::pair{6, 12}, std::pair{6, 9}, std::pair{6, 3}}) {
        MemSurface* src = MemSurface::Create(sw, 1, 32, SURFACE_SYSTEM_MEMORY);
        MemSurface* dst = MemSurface::Create(dw, 2, 32, SURFACE_SYSTEM_MEMORY);
        for (int x = 0; x < sw; ++x) {
            // Source pixel x holds 0x111111 times x + 1, so each column has its own colour and
            // none is black.
            uint32_t v = 0x111111u * (x + 1);
            std::memcpy(src->Row(0) + 4 * x, &v, 4);
        }
        plat::Rect d{0, 0, dw, 2};
        ASSERT_EQ(dst->Blt(&d, src, nullptr, BLIT_WAIT), SurfaceResult::Ok);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < dw; ++x) {
                uint32_t v;
                std::memcpy(&v, dst->Row(y) + 4 * x, 4);
                // Column x takes source column x * sw / dw, rounded down. From 6 to 9, x 4 takes
                // 24 / 9 = 2 and shows 0x333333; from 6 to 3, every second source column is
                // skipped. Both rows match because the source has one row.
                EXPECT_EQ(v, 0x111111u * (x * sw / dw + 1)) << sw << "->" << dw << " at " << x << "," << y;
            }
        src->Release();
        dst->Release();
    }
}

TEST_F(SurfaceTest, ALostSurfaceIsRestoredByTheNextDrawOrFill) {
    CDDS7 video, canvas;
    ASSERT_EQ(video.CreateSurface(4, 4, SURFACE_VIDEO_MEMORY, 0xFFFFFFFFu), 1);
    ASSERT_EQ(canvas.CreateSurface(4, 4, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
    video.Cls(0x445566, nullptr);
    headless::MarkSurfacesLost();
    uint8_t* bits;
    int pitch;
    // Lock does not restore a lost surface by itself, unlike Draw and Cls further down.
    EXPECT_EQ(video.Lock(&bits, &pitch, nullptr), 0) << "a lost surface cannot be locked";
    EXPECT_FALSE(canvas.Surface->IsLost()) << "system memory is never lost";

    // Lost as the destination and as the source: both come back.
    EXPECT_EQ(canvas.Draw(video, 0, 0, nullptr), 1);
    // The draw before this restored the surface, so it has to be lost again for each further case.
    headless::MarkSurfacesLost();
    EXPECT_EQ(video.Draw(canvas, 0, 0, nullptr), 1);
    headless::MarkSurfacesLost();
    EXPECT_EQ(video.Cls(0x010101, nullptr), 1);
    EXPECT_FALSE(video.Surface->IsLost());
}

TEST_F(SurfaceTest, ASurfaceThatCannotBeRestoredFailsTheDrawWithItsDebugLine) {
    CDDS7 video, canvas;
    video.CreateSurface(4, 4, SURFACE_VIDEO_MEMORY, 0xFFFFFFFFu);
    canvas.CreateSurface(4, 4, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu);
    // From here on a restore fails, so the draw and the fill cannot recover and must return 0.
    plat::InjectFault("surface.restore");
    headless::MarkSurfacesLost();
    EXPECT_EQ(video.Draw(canvas, 0, 0, nullptr), 0);
    EXPECT_EQ(video.Cls(0, nullptr), 0);
    const auto& lines = headless::DebugLines();
    // Searches all the lines instead of just the last one, since the draw and the fill each leave
    // their own.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CDDS7::Draw( surface )\n"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CDDS7::Cls()\n"), lines.end());
}

TEST_F(SurfaceTest, AFailedCreationIsReportedToTheDebugger) {
    plat::InjectFault("surface.create");
    CDDS7 s;
    EXPECT_EQ(s.CreateSurface(4, 4, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 0);
    EXPECT_EQ(s.Surface, nullptr);
    ASSERT_FALSE(headless::DebugLines().empty());
    // The line names the step that failed as well as the method, and it must be the last one
    // written.
    EXPECT_EQ(headless::DebugLines().back(), "CDDS7::CreateSurface( CreateSurface )\n");
}

TEST_F(SurfaceTest, BareSurfacesTakeTheMemoryKindAskedFor) {
    struct Case {
        int memory;
        uint32_t caps;
        bool canBeLost;
    };
    // Memory kind 0 asks for no particular place and 1 for video memory, and both can be lost; 7
    // ends up in system memory, which cannot.
    for (Case c : {Case{0, SURFACE_OFFSCREEN, true}, Case{1, SURFACE_OFFSCREEN | SURFACE_VIDEO_MEMORY, true},
                   Case{7, SURFACE_OFFSCREEN | SURFACE_SYSTEM_MEMORY, false}}) {
        MemSurface* s = nullptr;
        // Success is 0 here, whereas the CDDS7 methods return 1 for it.
        ASSERT_EQ(CreateOffscreenSurface(&s, 32, 16, c.memory), 0);
        EXPECT_EQ(s->Caps(), c.caps);
        EXPECT_EQ(s->CanBeLost(), c.canBeLost);
        EXPECT_EQ(s->BitsPerPixel(), DrawingBpp);
        s->Release();
    }
    MemSurface* s = nullptr;
    // A width of 0 is refused with -1, so a caller must compare the result with 0 and not test it
    // for truth.
    EXPECT_EQ(CreateOffscreenSurface(&s, 0, 16, 0), -1);
}

// ---------------------------------------------------------------- masks

TEST(AlphaMaskTest, CreatePadsRowsToFourBytesWithZeros) {
    CAlphaMask m;
    ASSERT_EQ(m.Create(5, 2, 0x7F), 1);
    // A width of 5 is rounded up to the next multiple of four, 8, which leaves 3 pad bytes in each
    // row.
    EXPECT_EQ(m.Pitch(), 8u);
    // The pad bytes must be 0 and not the fill value, so the loop runs over the full pitch.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(m.Row(y)[x], x < 5 ? 0x7F : 0);
    m.Free();
    EXPECT_EQ(m.Bits, nullptr);
    EXPECT_EQ(m.Width, 0u);
}

TEST(AlphaMaskTest, FillAndSubtractStayInsideTheirMasks) {
    CAlphaMask a, b;
    a.Create(5, 4, 0);
    b.Create(3, 3, 100);
    // The rectangle reaches past the 5x4 mask, so the fill must be cut to columns 2 to 4 and rows
    // 2 and 3.
    plat::Rect r{2, 2, 10, 10};
    a.Fill(200, &r);
    EXPECT_EQ(a.Row(3)[3], 200);
    EXPECT_EQ(a.Row(1)[3], 0);
    EXPECT_EQ(a.Row(3)[4], 200);
    // Column 5 is still inside the 8-byte row, so a fill that clipped to the pitch instead of the
    // width would show here.
    EXPECT_EQ(a.Row(3)[5], 0) << "pad byte";
    // The offset -1 sends a's row 0 and column 0 outside b, where they are skipped. The pixel a
    // (2, 2), which holds 200, meets b (1, 1).
    a.SubtractFrom(0, 0, 4, 4, b, -1, -1);  // a's (1,1)..(3,3) onto b's (0,0)..(2,2)
    EXPECT_EQ(b.Row(0)[0], 100);   // 100 - 0
    EXPECT_EQ(b.Row(1)[1], 0);     // 100 - 200 clamps
    EXPECT_EQ(b.Row(2)[2], 0);
}

TEST(AlphaMaskTest, ExternalBitsAreForgottenNotFreed) {
    uint8_t bits[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CAlphaMask m;
    m.SetExternal(bits, 4, 2);
    // Row 1 starts at the fifth byte, so for a width of 4 the rows lie back to back without a pad.
    EXPECT_EQ(m.Row(1)[0], 5);
    // The bits live on the stack, so Free may only drop the pointer; the array must still hold its
    // values afterwards.
    m.Free();
    EXPECT_EQ(m.Bits, nullptr);
    EXPECT_EQ(m.External, 0u);
    EXPECT_EQ(bits[7], 8);
}

}  // namespace
