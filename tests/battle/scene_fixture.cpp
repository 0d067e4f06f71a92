/*
 * Gives a drawing test a 640 x 480 canvas and back surface in the depth of its parameter, and
 * reads results back as raw pixels. SetUp sets the format and depth globals and selects the pixel
 * routines before it creates the surfaces, then attaches ScreenSurface to the canvas. TearDown
 * detaches it before the surfaces are released, so that it does not keep pointing at a released
 * one. MakeCellSheet writes numbered blocks through SetPixel, and CellAt turns a screen pixel back
 * into such a number.
 */
#include "scene_fixture.h"

#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/pixelformat.h"
#include "graphics/pixelroutines.h"
#include "game/saveheader.h"
#include "graphics/transition.h"
#include "shell/window.h"

#include <cstring>

const DepthCase DEPTHS[2] = {{"Bits16", plat::PixelLayout::Rgb565}, {"Bits32", plat::PixelLayout::Bgrx32}};

void PrintTo(const DepthCase& depth, std::ostream* out) { *out << depth.name; }

std::string DepthName(const ::testing::TestParamInfo<DepthCase>& info) { return info.param.name; }

void DrawingTest::SetUp() {
    HeadlessTest::SetUp();
    DisplayPixelFormat = PixelFormatOf(GetParam().layout);
    DrawingBpp = BitsPerPixelOf(GetParam().layout);
    DisplayBpp = DrawingBpp;
    SelectPixelRoutinesFor(DrawingBpp, false);
    ASSERT_EQ(CanvasSurface.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
    ASSERT_EQ(BackSurface.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
    DrawingSurfaceSetting = 0;
    ScreenSurface.Attach(CanvasSurface.Surface);
    ScreenCovered = 0;
    SaveHeader.CameraX = SaveHeader.CameraY = 0.0;
    LastFrameMs = 0;
}

void DrawingTest::TearDown() {
    ScreenSurface.Detach();
    DrawingSurfaceSetting = 0;
    BackSurface.ReleaseSurface();
    CanvasSurface.ReleaseSurface();
    SaveHeader.CameraX = SaveHeader.CameraY = 0.0;
    LastFrameMs = 0;
    HeadlessTest::TearDown();
}

uint32_t DrawingTest::PixelOf(MemSurface* s, int x, int y) {
    const uint8_t* p = s->Row(y) + x * s->BytesPerPixel();
    if (s->BytesPerPixel() == 2) return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    // The fourth byte of a 32-bit pixel is left out, so comparisons do not depend on it.
    return (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
}

uint32_t DrawingTest::Pixel(int x, int y) { return PixelOf(ScreenSurface.Surface, x, y); }

void DrawingTest::SetPixel(MemSurface* s, int x, int y, uint32_t value) {
    uint8_t* p = s->Row(y) + x * s->BytesPerPixel();
    for (int i = 0; i < s->BytesPerPixel(); ++i) p[i] = uint8_t(value >> (8 * i));
}

uint32_t DrawingTest::Halved(uint32_t pixel) {
    // The mask drops the bit that slides from one byte into the next: 0x0101FF becomes 0x00007F.
    if (DrawingBpp != 16) return (pixel >> 1) & 0x7F7F7F;
    const PixelFormat& f = DisplayPixelFormat;
    uint32_t out = 0;
    // Each channel is brought down to bit 0 and masked before it is halved, so its lowest bit
    // cannot spill into its neighbour: 31 becomes 15.
    for (auto [shift, mask] : {std::pair{f.ShiftR, f.MaskR}, {f.ShiftG, f.MaskG}, {f.ShiftB, f.MaskB}})
        out |= (((pixel >> shift) & mask) >> 1) << shift;
    return out;
}

void DrawingTest::MakeCellSheet(CSpriteSheet& sheet, int count, int width, int height, int anchorX, int anchorY) {
    ASSERT_EQ(sheet.CreateSurface(uint32_t(count * width), uint32_t(height), SURFACE_SYSTEM_MEMORY), 1);
    sheet.Cells.clear();
    for (int i = 0; i < count; ++i) {
        sheet.Cells.push_back({anchorX, anchorY, i * width, 0, width, height});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) SetPixel(sheet.Surface, i * width + x, y, CellValue(i));
    }
}

int DrawingTest::CellAt(int x, int y) {
    const uint32_t v = Pixel(x, y);
    // CellValue starts at 1 to keep 0 free for an empty pixel: raw value 3 is cell 2.
    return v == 0 ? -1 : static_cast<int>(v) - 1;
}
