/*
 * Runs the battle interface on an in-memory 640 x 480 screen and lets a test ask which part of
 * which sheet pixel was drawn where. SetUp writes sprite archives whose pictures encode each
 * pixel's own coordinates as its colour, loads them as the resident sheets and clears the input
 * state. Pointer, button and key calls only store pending input; Frame copies it to the input
 * globals, updates the interface and redraws the screen. SourceAt then decodes a screen pixel back
 * to sheet coordinates.
 */
#include "command_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "builders/archive_builder.h"
#include "graphics/drawsurfaces.h"
#include "graphics/pixelformat.h"
#include "graphics/pixelroutines.h"
#include "graphics/resident.h"
#include "shell/input.h"
#include "shell/tasks.h"

namespace {

using builders::CellSpec;
using builders::Picture;

// r = x, g = y (low bytes), b = a marker bit with the high bits of x and y:
// no two pixels of a picture share a colour, and none is 0.
Picture CoordinatePicture(uint32_t width, uint32_t height) {
    Picture p(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Three high bits of x and four of y fit beside the marker, so pictures must stay
            // below 2048 x 4096. Pixel (300, 1000) becomes r 44, g 232, b 0x80 + 1 + 24 = 0x99.
            const uint32_t b = 0x80 | ((x >> 8) & 7) | (((y >> 8) & 15) << 3);
            p.Set(x, y, (x & 255) << 24 | (y & 255) << 16 | b << 8 | 0xFF);
        }
    return p;
}

struct SheetSpec {
    int entry;
    uint32_t width, height;
    int cells = 0;  // small cells of 4 x 4 side by side, for sheets drawn by cell
};

// Sprite archive 0: each sheet as large as the parts the interface takes.
const SheetSpec SPRITE_SHEETS[] = {
    {3, 268, 253},   // CeInfoBoxSheet
    {4, 560, 168},   // the portraits, types 0 to 29
    {5, 476, 96},    // CInfoBoxSheet
    {7, 264, 189},   // ConditionSheet
    {16, 160, 4, 40},  // EmotionSheet
    {17, 268, 157},  // EnviSheet
    {18, 360, 4, 90},  // EtcSheet
    {21, 284, 1302}, // MMenuSheet
    {22, 224, 219},  // MsgBoxSheet
    {28, 132, 401},  // PopupSheet
    {30, 237, 88},   // QuitSheet
    {31, 237, 88},   // RestartSheet
    {37, 228, 462},  // TMenuSheet
};
const SheetSpec GMB_SHEETS[] = {
    {3, 187, 104},  // the skip dialog
    {60, 100, 16},  // SellNumberSheet
};

builders::EntrySpec Entry(const SheetSpec& spec) {
    builders::EntrySpec entry = builders::RawEntry(CoordinatePicture(spec.width, spec.height));
    if (spec.cells > 0) {
        std::vector<CellSpec> cells;
        // Cell i starts 4 * i pixels from the left, so a sheet must be 4 * cells wide: 40 cells
        // need 160, 90 need 360.
        for (int i = 0; i < spec.cells; ++i) cells.push_back({0, 0, 4 * i, 0, 4, 4});
        builders::WithCells(entry, cells);
    }
    return entry;
}

// Entries are found by position, so the unlisted ones are filled with small grey pictures to keep
// the numbering. The count must be greater than the highest listed entry.
void WriteArchive(const char* path, std::span<const SheetSpec> sheets, int count) {
    builders::ArchiveBuilder archive;
    for (int i = 0; i < count; ++i) {
        auto found = std::find_if(sheets.begin(), sheets.end(), [&](const SheetSpec& s) { return s.entry == i; });
        archive.Add(found != sheets.end() ? Entry(*found) : builders::RawEntry(Picture(8, 8, 0x808080FF)));
    }
    ASSERT_TRUE(archive.Write(path));
}

// The resident sheets the interface draws from, loaded and keyed as
// start-up does.
void LoadResidentSheets(std::span<const SheetSpec> sheets, const char* format) {
    for (const SystemImage& row : SYSTEM_IMAGES) {
        if (row.Sheet == nullptr || std::strcmp(row.PathFormat, format) != 0 || row.Archive != 0) continue;
        // Entries that hold only the grey filler are not loaded.
        if (std::none_of(sheets.begin(), sheets.end(), [&](const SheetSpec& s) { return s.entry == row.Entry; }))
            continue;
        char path[64];
        std::snprintf(path, sizeof path, row.PathFormat, row.Archive);
        ASSERT_EQ(LoadSpriteImage(path, row.Entry, *row.Sheet, 1, 1), 1) << row.Name;
        // A negative KeyX means no colour key. As no two pixels share a colour, keying makes just
        // that one pixel transparent.
        if (row.KeyX >= 0) row.Sheet->SetColorKeyFromPixel(row.KeyX, row.KeyY);
    }
}

}  // namespace

void CommandTest::SetUp() {
    BattleTest::SetUp();
    // SourceAt relies on this layout: four bytes a pixel, blue first.
    DisplayPixelFormat = PixelFormatOf(plat::PixelLayout::Bgrx32);
    DrawingBpp = 32;
    SelectPixelRoutinesFor(32, false);
    ASSERT_EQ(CanvasSurface.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
    // The screen shares the canvas's surface, so TearDown detaches it before the canvas releases
    // it.
    ScreenSurface.Attach(CanvasSurface.Surface);
    WriteArchive(".\\HD\\Spr00.aif", SPRITE_SHEETS, 40);
    WriteArchive(".\\HD\\GMB00.aif", GMB_SHEETS, 61);
    LoadResidentSheets(SPRITE_SHEETS, SPR_ARCHIVE);
    LoadResidentSheets(GMB_SHEETS, GMB_ARCHIVE);
    ui.LoadPictures();
    ResetCommandPanelStatics();
    // Both the current and previous states are cleared, or a key held in an earlier test would
    // look pressed or just released.
    std::memset(KeyState, 0, sizeof KeyState);
    std::memset(KeyStatePrev, 0, sizeof KeyStatePrev);
    MouseLeft = MouseRight = MouseLeftPrev = MouseRightPrev = 0;
}

void CommandTest::TearDown() {
    for (const SystemImage& row : SYSTEM_IMAGES)
        if (row.Sheet != nullptr) row.Sheet->Release();
    ScreenSurface.Detach();
    CanvasSurface.ReleaseSurface();
    DisplayPixelFormat = {};
    LastFrameMs = 0;
    BattleTest::TearDown();
}

void CommandTest::Point(int x, int y) {
    x_ = x;
    y_ = y;
}

void CommandTest::Key(uint8_t code, bool down) { keys_[code] = down ? 0x80 : 0; }

void CommandTest::ReleaseAll() {
    left_ = right_ = false;
    std::memset(keys_, 0, sizeof keys_);
}

void CommandTest::Frame() {
    // The previous state must be saved before the new one is copied in; otherwise presses and
    // releases could not be told from held keys.
    std::memcpy(KeyStatePrev, KeyState, sizeof KeyState);
    std::memcpy(KeyState, keys_, sizeof KeyState);
    MouseLeftPrev = MouseLeft;
    MouseRightPrev = MouseRight;
    MouseLeft = left_ ? 0x80 : 0;
    MouseRight = right_ ? 0x80 : 0;
    MouseX = x_;
    MouseY = y_;
    LastFrameMs = frameMs;
    BattleRequest = ui.Update();
    // Clearing to 0 leaves the marker bit unset wherever nothing is drawn, and SourceAt returns an
    // empty result there.
    ScreenSurface.Cls(0, nullptr);
    ui.Draw();
}

// Takes two frames, one with the button down and one with it up, and leaves the pointer at the
// spot.
void CommandTest::ClickAt(int x, int y) {
    Point(x, y);
    Left(true);
    Frame();
    Left(false);
    Frame();
}

void CommandTest::RightClick() {
    Right(true);
    Frame();
    Right(false);
    Frame();
}

SourcePixel CommandTest::SourceAt(int x, int y) {
    const uint8_t* p = ScreenSurface.Surface->Row(y) + x * 4;
    const uint8_t b = p[0], g = p[1], r = p[2];
    if ((b & 0x80) == 0) return {};
    // Reverses CoordinatePicture: r 44, g 232, b 0x99 give x = 44 + 256 = 300 and y = 232 + 3 *
    // 256 = 1000.
    return {r | (b & 7) << 8, g | ((b >> 3) & 15) << 8};
}

int CommandTest::Played(int n) const { return static_cast<int>(std::count(services.sounds.begin(), services.sounds.end(), n)); }
