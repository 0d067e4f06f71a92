// The drawing side of battle tests: the canvas and the back surface in one
// of the drawing depths, ScreenSurface on the canvas, the pixel routines of
// that depth, and sprite sheets whose cells are blocks of one raw value, so
// that a pixel of the screen tells which cell was drawn there.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/spritesheet.h"
#include "platform/platform.h"
#include "support/harness.h"

struct DepthCase {
    const char* name;
    plat::PixelLayout layout;
};
extern const DepthCase DEPTHS[2];  // 16 and 32 bits
void PrintTo(const DepthCase& depth, std::ostream* out);
std::string DepthName(const ::testing::TestParamInfo<DepthCase>& info);

class DrawingTest : public HeadlessTest, public ::testing::WithParamInterface<DepthCase> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The raw pixel value of ScreenSurface (or another surface).
    static uint32_t Pixel(int x, int y);
    static uint32_t PixelOf(MemSurface* surface, int x, int y);
    static void SetPixel(MemSurface* surface, int x, int y, uint32_t value);
    // Every channel halved, as colour filter mode 9 gives it in this depth.
    static uint32_t Halved(uint32_t pixel);

    // A sheet of `count` cells of width x height side by side; cell i is
    // filled with the raw value CellValue(i) and anchored at `anchor`.
    static void MakeCellSheet(CSpriteSheet& sheet, int count, int width, int height, int anchorX = 0, int anchorY = 0);
    static uint32_t CellValue(int cell) { return static_cast<uint32_t>(cell + 1); }
    // The cell whose value the pixel holds, -1 for none.
    static int CellAt(int x, int y);
};
