/*
 * Draws sprite cells and numbers onto a memory screen and reads the pixels back, then loads sheets
 * from small archives. The fixture attaches ScreenSurface to Canvas, so whatever DrawCell and
 * DrawCellPart send to the screen can be inspected there. Sheet pixels carry their own coordinates
 * as colour, which lets a test prove which source pixel arrived, while Drawn gives the rectangle
 * that was touched. Tests that draw several times must clear the screen in between, or Drawn would
 * mix the results.
 */
#include "support/harness.h"

#include "builders/archive_builder.h"
#include "graphics/drawsurfaces.h"
#include "graphics/pixelformat.h"
#include "graphics/resident.h"
#include "graphics/spritesheet.h"

#include <cstring>
#include <string>

namespace {

using namespace builders;

constexpr uint32_t BACKGROUND = 0x00123456;

// A 32-bit screen and a sheet whose pixel (x, y) is 0x00yyxx01 (never black,
// never the background), with one 16x16 cell at (0, 0) anchored at its
// corner and a second, anchored at (4, 2), at (16, 0).
class SpriteTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The depth and format come before any surface is made, because the helpers below read
        // every row as 32-bit pixels.
        DrawingBpp = 32;
        DisplayPixelFormat = PixelFormatOf(plat::PixelLayout::Bgrx32);
        SelectPixelRoutinesFor(32, false);
        ASSERT_EQ(Canvas.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
        // DrawCell takes no target; it reaches the canvas through this attachment.
        ScreenSurface.Attach(Canvas.Surface);
        ClearScreen();
        ASSERT_EQ(sheet.CreateSurface(64, 32, SURFACE_SYSTEM_MEMORY), 1);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) SheetPixel(x, y) = SheetValue(x, y);
        // AllocCells takes bytes, not cells: a cell is six 32-bit numbers, 24 bytes, in the order
        // anchor, sheet corner, size.
        sheet.AllocCells(2 * 24);
        sheet.Cells[0] = {0, 0, 0, 0, 16, 16};
        sheet.Cells[1] = {4, 2, 16, 0, 8, 8};
    }
    void TearDown() override {
        // ScreenSurface borrows the surface that Canvas owns, so it must let go before Canvas
        // releases it.
        ScreenSurface.Detach();
        sheet.Release();
        Canvas.ReleaseSurface();
        HeadlessTest::TearDown();
    }
    // Encodes the position in the colour, so a screen pixel names its source: (5, 3) gives
    // 0x030501.
    static uint32_t SheetValue(int x, int y) { return uint32_t(y) << 16 | uint32_t(x) << 8 | 1; }
    uint32_t& SheetPixel(int x, int y) { return reinterpret_cast<uint32_t*>(sheet.Surface->Row(y))[x]; }
    // The top byte of a 32-bit pixel is no part of its colour, so it is masked off before any
    // comparison.
    uint32_t Screen(int x, int y) { return reinterpret_cast<uint32_t*>(Canvas.Surface->Row(y))[x] & 0xFFFFFF; }
    void ClearScreen() { Canvas.Cls(BACKGROUND, nullptr); }
    // The bounding box of every screen pixel that is not background.
    plat::Rect Drawn() {
        // The rectangle starts inside out, so a blank screen leaves {640, 480, 0, 0}, which equals
        // NOTHING. Right and bottom are one past the last pixel drawn.
        plat::Rect r{640, 480, 0, 0};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (Screen(x, y) != BACKGROUND) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
    CDDS7 Canvas;
    CSpriteSheet sheet;
};

bool Same(const plat::Rect& a, const plat::Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Show(const plat::Rect& r) {
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "}";
}
constexpr plat::Rect NOTHING{640, 480, 0, 0};

TEST_F(SpriteTest, CellsAreClippedToTheScreenOnOneSide) {
    struct Case {
        const char* name;
        int mode, x, y;
        int32_t cell;
        plat::Rect covered;
        int sheetXAtLeft;  // sheet column shown at the covered rectangle's left edge
    };
    // The corner is the position minus the anchor: (104, 52) with anchor (4, 2) starts at (100,
    // 50). Mode 5 doubles position and size alike, so (10, 20) becomes (20, 40) and 16 pixels
    // become 32.
    const Case cases[] = {
        {"inside", 0, 100, 50, 0, {100, 50, 116, 66}, 0},
        {"x -10 loses ten columns", 0, -10, 50, 0, {0, 50, 6, 66}, 10},
        {"right edge at exactly 640", 0, 624, 50, 0, {624, 50, 640, 66}, 0},
        {"right edge past 640", 0, 630, 50, 0, {630, 50, 640, 66}, 0},
        {"top above the screen", 2, 100, -4, 0, {100, 0, 116, 12}, 0},
        {"bottom at 484", 2, 100, 468, 0, {100, 468, 116, 480}, 0},
        {"anchor moves the corner", 2, 104, 52, 1, {100, 50, 108, 58}, 16},
        {"wholly left", 0, -16, 50, 0, NOTHING, 0},
        {"wholly below", 0, 100, 480, 0, NOTHING, 0},
        {"index equal to the count", 0, 100, 50, 2, NOTHING, 0},
        {"negative index", 0, 100, 50, -1, NOTHING, 0},
        {"doubled", 5, 10, 20, 0, {20, 40, 52, 72}, 0},
        {"unknown mode", 3, 100, 50, 0, NOTHING, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreen();
        // The result is 0 whether or not anything is drawn, so only the screen tells the cases
        // apart.
        EXPECT_EQ(sheet.DrawCell(c.mode, c.x, c.y, c.cell), 0);
        plat::Rect drawn = Drawn();
        EXPECT_TRUE(Same(drawn, c.covered)) << Show(drawn) << " wanted " << Show(c.covered);
        // NOTHING has right 0, so the cases with a bad index never reach the Cells lookup below.
        // Mode 5 is left out because its screen offsets are not sheet offsets.
        if (c.covered.right > 0 && c.mode != 5) {
            // Both cells start at sheet row 0, so the number of rows cut off at the top is also
            // the sheet row shown there: at y -4 it is 0 - (-4 - 0) = 4.
            EXPECT_EQ(Screen(c.covered.left, c.covered.top),
                      SheetValue(c.sheetXAtLeft, c.covered.top - (c.y - sheet.Cells[size_t(c.cell)].AnchorY)));
        }
    }
}

TEST_F(SpriteTest, BrokenCellsDrawNothing) {
    sheet.AllocCells(5 * 24);
    sheet.Cells[0] = {0, 0, 60, 0, 16, 16};               // reaches past the sheet
    sheet.Cells[1] = {0, 0, -8, -8, 16, 16};              // starts before it
    // 100 minus INT32_MIN is 2147483748, which does not fit in 32 bits; the corner must not wrap
    // round onto the screen.
    sheet.Cells[2] = {INT32_MIN, INT32_MAX, 0, 0, 16, 16};  // a corner far off
    sheet.Cells[3] = {0, 0, 0, 0, INT32_MAX, INT32_MAX};
    // Corner plus size is 4294967294, which wraps to -2 in 32 bits and would then pass a plain
    // test against the sheet's size.
    sheet.Cells[4] = {0, 0, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};  // edges past 32 bits
    for (int mode : {0, 1, 2, 4, 5, 15})
        for (int32_t cell = 0; cell < 5; ++cell) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", cell " + std::to_string(cell));
            ClearScreen();
            sheet.DrawCell(mode, 100, 100, cell);
            EXPECT_TRUE(Same(Drawn(), NOTHING)) << "whole cell drew " << Show(Drawn());
            // Left and top move the source, right and bottom change its size. These values drive
            // the sums to the ends of 32 bits and beyond, even for cell 2, whose own source
            // rectangle is valid.
            for (plat::Rect adjust : {plat::Rect{INT32_MAX, 0, 0, 0}, plat::Rect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
                                      plat::Rect{0, 0, INT32_MAX, INT32_MAX}}) {
                ClearScreen();
                sheet.DrawCellPart(mode, 100, 100, adjust, cell);
                EXPECT_TRUE(Same(Drawn(), NOTHING)) << "part with adjustment " << Show(adjust) << " drew "
                                                    << Show(Drawn());
            }
        }
}

TEST_F(SpriteTest, DrawCellPartMovesTheSourceAndKeepsTheDestination) {
    // Source moved by (2, 3) and shrunk by (-4, -6): 12 x 10 pixels stretched
    // (mode 2) into the cell's 16 x 16, or drawn at their size (mode 0).
    sheet.DrawCellPart(0, 200, 100, {2, 3, -4, -6}, 0);
    EXPECT_TRUE(Same(Drawn(), {200, 100, 212, 110})) << Show(Drawn());
    EXPECT_EQ(Screen(200, 100), SheetValue(2, 3));
    ClearScreen();
    sheet.DrawCellPart(2, 200, 100, {2, 3, -4, -6}, 0);
    EXPECT_TRUE(Same(Drawn(), {200, 100, 216, 116})) << Show(Drawn());
    // The last of the 16 columns samples 15 * 12 / 16 = 11 and the last row 15 * 10 / 16 = 9, both
    // counted from the moved corner (2, 3).
    EXPECT_EQ(Screen(215, 115), SheetValue(2 + 11, 3 + 9));
}

TEST_F(SpriteTest, KeyedModesLeaveKeyPixelsAndModeZeroOnlyOnceKeyed) {
    SheetPixel(3, 3) = 0x00FF00FF;
    SheetPixel(0, 0) = 0xAB00FF00;  // the key pixel; its top byte is no part of the key
    ASSERT_EQ(sheet.SetColorKeyFromPixel(0, 0), 1);
    EXPECT_EQ(sheet.Keyed, 1u);
    EXPECT_EQ(sheet.Surface->ColourKey(), 0x0000FF00u);
    // Set after the key was taken, so the draw shows that pixels are matched by colour and not by
    // where the key came from.
    SheetPixel(5, 5) = 0x0000FF00;
    sheet.DrawCell(2, 100, 100, 0);
    EXPECT_EQ(Screen(105, 105), BACKGROUND);
    EXPECT_EQ(Screen(103, 103), 0xFF00FFu);

    CSpriteSheet unkeyed;
    unkeyed.CreateSurface(4, 4, SURFACE_SYSTEM_MEMORY);
    unkeyed.AllocCells(24);
    unkeyed.Cells[0] = {0, 0, 0, 0, 4, 4};
    ClearScreen();
    unkeyed.DrawCell(0, 10, 10, 0);
    EXPECT_EQ(Screen(11, 11), 0u) << "an unkeyed plain draw copies every pixel";
    // The sheet is 64 pixels wide, so column 64 is the first one outside.
    EXPECT_EQ(sheet.SetColorKeyFromPixel(64, 0), 0) << "outside the sheet";
}

TEST_F(SpriteTest, BlinkingBrightensFourFramesOfEleven) {
    SheetPixel(1, 1) = 0x00102030;
    int brightened = 0;
    for (int32_t counter = 0; counter <= 10; ++counter) {
        ClearScreen();
        MapBlitInputs map;
        map.BlinkCounter = counter;
        sheet.DrawCell(4, 300, 200, 0, map);
        // Every channel is doubled, 0x102030 to 0x204060, for counters 7 to 10; counters 0 to 6
        // must show the plain colour.
        if (Screen(301, 201) == 0x00204060u)
            ++brightened;
        else
            EXPECT_EQ(Screen(301, 201), 0x00102030u) << counter;
        EXPECT_EQ(Screen(301, 201) == 0x00204060u, counter > 6) << counter;
    }
    EXPECT_EQ(brightened, 4);
}

TEST_F(SpriteTest, AdditiveModeAddsAndCaps) {
    SheetPixel(2, 2) = 0x00F01001;
    Canvas.Cls(0x00201010, nullptr);
    sheet.DrawCell(1, 0, 0, 0);
    // Each channel adds on its own: 0xF0 + 0x20 stops at 0xFF, 0x10 + 0x10 is 0x20 and 0x01 + 0x10
    // is 0x11.
    EXPECT_EQ(Screen(2, 2), 0x00FF2011u);
}

TEST_F(SpriteTest, DrawNumberIsRightAlignedWithoutLeadingZeros) {
    // Ten 4x6 digits in a row at (0, 16) of the sheet: digit d is coloured d.
    for (int d = 0; d < 10; ++d)
        for (int y = 16; y < 22; ++y)
            for (int x = d * 4; x < d * 4 + 4; ++x) SheetPixel(x, y) = 0x00100000u + uint32_t(d);
    auto shown = [&](uint32_t value, int digits) {
        ClearScreen();
        sheet.DrawNumber(value, digits, 4, 6, 0, 16, ScreenSurface.Surface, 100, 50);
        std::string text;
        for (int place = 0; place < digits; ++place) {
            // Samples one pixel inside each 4x6 digit, column 1 and row 2; its low byte is the
            // digit itself.
            uint32_t v = Screen(100 + place * 4 + 1, 52);
            text += v == BACKGROUND ? '.' : char('0' + (v & 0xFF));
        }
        return text;
    };
    // Digits that do not fit are lost from the left, unused places stay blank, and 0 still shows
    // one digit.
    EXPECT_EQ(shown(1234, 3), "234");
    EXPECT_EQ(shown(1234, 6), "..1234");
    EXPECT_EQ(shown(0, 3), "..0");
    EXPECT_EQ(shown(907, 3), "907");
}

TEST_F(SpriteTest, LoadingTakesCellsFromTheDataPartAndTheCountBeforeTheEntry) {
    Picture p = PatternPicture(12, 8);
    EntrySpec withCells = RawEntry(p);
    WithCells(withCells, {{1, 2, 3, 4, 5, 6}, {-1, -2, 0, 0, 12, 8}});
    EntrySpec shortData = RawEntry(p);
    shortData.hasData = true;
    shortData.data = {1, 2};  // shorter than the 4 skipped bytes
    // The forward slash here and the backslashes in the name used for loading must reach the same
    // file.
    ASSERT_TRUE(ArchiveBuilder().Add(withCells).Add(RawEntry(p)).Add(shortData).Write("HD/Spr07.aif"));
    const char* file = ".\\HD\\Spr07.aif";

    CSpriteSheet s;
    ASSERT_EQ(LoadSpriteImage(file, 0, s, 1, 1), 1);
    EXPECT_EQ(s.Width, 12u);
    EXPECT_EQ(s.Height, 8u);
    ASSERT_EQ(s.CellCount(), 2u);
    EXPECT_EQ(s.Cells[0].AnchorX, 1);
    EXPECT_EQ(s.Cells[0].Height, 6);
    EXPECT_EQ(s.Cells[1].AnchorY, -2);
    // The pattern holds x, y and x + y as red, green and blue. At (11, 7) that is 0x12070B, and
    // the 32-bit format keeps red on top, so the pixel is 0x0B0712.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(s.Surface->Row(7))[11] & 0xFFFFFF, ConvertColour(11 | 7 << 8 | 18 << 16));
    s.SetColorKeyFromPixel(0, 0);

    ASSERT_EQ(LoadSpriteImage(file, 1, s, 1, 1), 1);
    EXPECT_EQ(s.CellCount(), 0u) << "a reload from an entry without cells leaves none";
    EXPECT_EQ(s.Keyed, 1u) << "nothing clears the keyed flag";
    ASSERT_EQ(LoadSpriteImage(file, 2, s, 1, 1), 1);
    EXPECT_EQ(s.CellCount(), 0u);

    size_t lines = headless::DebugLines().size();
    // The entries are 0 to 2, so 3 is the first index out of range.
    EXPECT_EQ(LoadSpriteImage(file, 3, s, 1, 1), 0);
    ASSERT_EQ(headless::DebugLines().size(), lines + 1) << "refused before the entry is read";
    EXPECT_EQ(plat::SjisToUtf8(headless::DebugLines().back()),
              "\tmcrLoadMask() : 指定インデックスが不正です [ Arc: 3 / Index: 3 ] / [ .\\HD\\Spr07.aif ]\n");
    EXPECT_EQ(LoadSpriteImage(".\\HD\\Spr08.aif", 0, s, 1, 1), 0);
    EXPECT_EQ(plat::SjisToUtf8(headless::DebugLines().back()),
              "\tmcrLoadMask() : 指定ファイルが存在していないもしく不正なファイルです [ .\\HD\\Spr08.aif ]\n");
}

TEST_F(SpriteTest, LoadingWithoutCreateKeepsTheSurfaceAndStaysInsideIt) {
    Picture p = PatternPicture(100, 100);
    ASSERT_TRUE(ArchiveBuilder().Add(PngEntry(p)).Add(RawEntry(p)).Write("big.aif"));
    CSpriteSheet s;
    // With the fourth argument 0 no surface is made, so a sheet that has none cannot be loaded.
    EXPECT_EQ(LoadSpriteImage("big.aif", 0, s, 0, 1), 0) << "no surface to reuse";
    ASSERT_EQ(s.CreateSurface(10, 10, SURFACE_SYSTEM_MEMORY), 1);
    MemSurface* before = s.Surface;
    EXPECT_EQ(LoadSpriteImage("big.aif", 0, s, 0, 1), 1);
    EXPECT_EQ(LoadSpriteImage("big.aif", 1, s, 0, 1), 1);
    EXPECT_EQ(s.Surface, before);
    // The last pixel must be the picture's own (9, 9), so a 100x100 picture is cut to the 10x10
    // surface and not shrunk into it.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(s.Surface->Row(9))[9] & 0xFFFFFF, ConvertColour(9 | 9 << 8 | 18 << 16));
}

}  // namespace
