// The battle map's stage: the picture, the grid files, the overview copy, and
// the camera with its scrolling, glides, timed waits and quakes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/drawlist.h"
#include "game/fixed_tables.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "game/tables.h"
#include "battle/state.h"
#include "graphics/alphasurface.h"
#include "graphics/drawsurfaces.h"
#include "graphics/numbered.h"
#include "graphics/resident.h"
#include "game/saveheader.h"
#include "game/stagestate.h"
#include "shell/diagnostics.h"
#include "shell/fileio.h"
#include "shell/sjis.h"
#include "shell/tasks.h"

// A view into the bytes of StageBlendGrid, not a copy: whatever replaces or frees that grid must
// reset this as well.
BlendMaskView StageBlendMask{};
double MarkClock = 0.0;
uint32_t QuakeClock = 0;
int32_t QuakeIndex = 0;

namespace {

// The .tnt grid that StageBlendMask looks into.
std::unique_ptr<GridFile> StageBlendGrid;

// The view is emptied before the bytes it points into are released, so no pointer to freed memory
// stays behind.
void FreeBlendMask() {
    StageBlendMask = {};
    StageBlendGrid.reset();
}

// Width and height, four bytes each, ahead of the cell bytes.
constexpr size_t GRID_HEADER_SIZE = 8;
// The range marks' window over the view, and what an area-of-effect mark adds
// to a route code for the frame.
constexpr int MARK_COLUMNS = 12;
constexpr int MARK_ROWS = 11;
constexpr uint8_t AREA_MARK = 100;
constexpr int QUAKE_STEPS = 7;
// The values of a step: the time in milliseconds after which it comes, the shift in x, the shift
// in y, and whether the view is frozen.
constexpr int QUAKE_STEP_VALUES = 4;

// A request at or above this (the decided battle) is never cleared here.
void ClearRequest() {
    if (BattleRequest < REQUEST_DECIDED) BattleRequest = REQUEST_NONE;
}

// Toward the target by at most `step`, exactly onto it when it would pass.
double Approach(double value, double target, double step) {
    if (value < target) return std::min(value + step, target);
    if (value > target) return std::max(value - step, target);
    return value;
}

// Upper limit first, then 0: a picture narrower than the view keeps its left
// edge at 0 instead of going negative.
double KeepInView(double value, int size, int view) { return std::max(0.0, std::min(value, double(size - view))); }

// The stage number is padded to three digits, so stage 7 with "map" names bstage007.map. The path
// is taken as an array reference so that sizeof gives its full 64 bytes.
void StageFileName(char (&path)[64], int stage, const char* extension) {
    std::snprintf(path, sizeof path, ".\\HD\\Backgrd\\bstage%03d.%s", stage, extension);
}

// The grid's top-left columns x rows into the table; false when the grid does
// not cover them.
template <class T>
bool FillTable(CellGrid<T>& table, const GridFile& grid, int columns, int rows) {
    // A larger grid is accepted and its surplus ignored. A smaller one would be read past its end,
    // so it is refused before the table is touched.
    if (grid.Width < static_cast<uint32_t>(columns) || grid.Height < static_cast<uint32_t>(rows)) return false;
    table.Resize(columns, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) table.Set(c, r, static_cast<T>(grid.Row(r)[c]));
    return true;
}

}  // namespace

std::unique_ptr<GridFile> AllocGrid(uint32_t width, uint32_t rows) {
    // The product is formed in 64 bits: in 32 bits, 65536 x 65536 would wrap to 0 and pass the
    // size limit.
    const uint64_t bytes = uint64_t(width) * rows;
    if (bytes > MAX_GRID_BYTES) return nullptr;
    std::unique_ptr<GridFile> grid(new (std::nothrow) GridFile);
    if (!grid) return nullptr;
    // Running out of memory is reported as null, like a grid that is too large, so callers have
    // one failure to test for.
    try {
        grid->Bytes.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    grid->Width = width;
    grid->Height = rows;
    return grid;
}

std::unique_ptr<GridFile> ReadGridFile(const char* path) {
    std::vector<uint8_t> file;
    if (!ReadFileBytes(path, file, GRID_HEADER_SIZE + MAX_GRID_BYTES)) return nullptr;
    if (file.size() < GRID_HEADER_SIZE) return nullptr;
    ByteReader reader(file);
    const uint32_t width = reader.U32();
    const uint32_t height = reader.U32();
    const uint64_t bytes = uint64_t(width) * height;
    // The cells the header promises must be present: 100 x 80 needs 8000 bytes after the header.
    // The subtraction cannot wrap, as the file was found to hold at least the header. Extra bytes
    // at the end are ignored.
    if (bytes > file.size() - GRID_HEADER_SIZE) return nullptr;
    std::unique_ptr<GridFile> grid = AllocGrid(width, height);
    if (!grid) return nullptr;
    std::copy_n(file.begin() + GRID_HEADER_SIZE, static_cast<size_t>(bytes), grid->Bytes.begin());
    return grid;
}

CBack::CBack() : Tiles(&TileSheet), ConditionSheet(&AllConditionSheet), SignalSheet(&AllSignalSheet) {
    SnapshotSurface = std::make_unique<CSpriteSheet>();
    SnapshotSurface->CreateSurface(SNAPSHOT_WIDTH, SNAPSHOT_HEIGHT, SURFACE_SYSTEM_MEMORY);
    // The quake's clock and step are globals, so a new map has to restart them or it would go on
    // with a quake left half finished by the map before.
    QuakeClock = 0;
    QuakeIndex = 0;
    AreaShapeIndex = 0;
}

CBack::~CBack() {
    // Only the map that owns the blend mask lets it go: a moved-from map
    // has no picture.
    if (MapPicture) FreeBlendMask();
    // A background animation the script left running has nothing to draw
    // on once the map is gone.
    StageState.BgAnimOn = 0;
}

CBack::CBack(CBack&&) noexcept = default;
CBack& CBack::operator=(CBack&&) noexcept = default;

// Leaves the map without a picture and with size 0, a state in which DrawTo draws nothing.
// LoadStage starts from here, so nothing of the previous stage is left over.
void CBack::FreeStage() {
    MiniMap.reset();
    MapPicture.reset();
    ResizeCells(0, 0);
    FreeBlendMask();
    Width = 0;
    Height = 0;
}

int CBack::LoadStage(int stage) {
    FreeStage();
    MapPicture = std::make_unique<CSpriteSheet>();
    LoadBackgrd(*MapPicture, stage, 1);
    if (!MapPicture->Surface) AssertFail("Second Surface Create failed.", "Back", 1333);
    Width = MapPicture->Surface->Width();
    Height = MapPicture->Surface->Height();
    // Whole cells only: a strip at the right or bottom edge narrower than a cell gets none. The
    // size must be set before LoadStageTables, which measures the files against Columns and Rows.
    ResizeCells(Width / CELL_WIDTH, Height / CELL_HEIGHT);

    int miniWidth = 0;
    int miniHeight = 0;
    // Fits the overview into 600 x 440 without distortion, 1.3636 being 600 / 440. A picture of
    // 1600 x 1200 becomes 586 x 440, one of 2000 x 1000 becomes 600 x 300. The products are 64-bit
    // so that they cannot overflow.
    if (double(Width) / Height <= 1.3636) {
        miniHeight = 440;
        miniWidth = static_cast<int>(int64_t(Width) * 440 / Height);
    } else {
        miniWidth = 600;
        miniHeight = static_cast<int>(int64_t(Height) * 600 / Width);
    }
    MemSurface* mini = nullptr;
    // If the surface cannot be made, MiniMap stays null and the stage loads without it.
    if (CreateOffscreenSurface(&mini, miniWidth, miniHeight, 2) == 0) {
        MiniMap.reset(mini);
        MiniMap->Blt(nullptr, MapPicture->Surface, nullptr, BLIT_WAIT);
    }

    LoadStageTables(stage);
    return 0;
}

// Reads the blend mask, the terrain and the translucency in that order and returns the first
// fault, or null when all three fit. Tables read before a fault stay loaded.
const StageFault* CBack::ReadStageTables(int stage) {
    // The faults are static because the caller receives a pointer to one of them.
    static const StageFault TNT_MISSING{SJ("ＴＮＴファイルが見つからない。"), 154};
    static const StageFault MAP_FAILED{"Fail to load map file.", 1146};
    static const StageFault NFO_FAILED{"Fail to make transe info.", 1175};
    char path[64];

    // The blend mask is read per pixel of the picture: a smaller one would
    // leave pixels of the picture without a mask byte.
    StageFileName(path, stage, "tnt");
    std::unique_ptr<GridFile> tnt = ReadGridFile(path);
    if (!tnt || tnt->Width < static_cast<uint32_t>(Width) || tnt->Height < static_cast<uint32_t>(Height))
        return &TNT_MISSING;
    // Must come before the new grid is moved in: it resets StageBlendGrid too and would otherwise
    // throw the new grid away.
    FreeBlendMask();
    StageBlendGrid = std::move(tnt);
    StageBlendMask.Rows = StageBlendGrid->Bytes.data();
    // The pitch is the grid's own width, which may exceed the picture's. Stepping by the picture's
    // width would skew every row after the first.
    StageBlendMask.Pitch = static_cast<int>(StageBlendGrid->Width);
    StageBlendMask.Width = Width;
    StageBlendMask.Height = Height;

    StageFileName(path, stage, "map");
    std::unique_ptr<GridFile> map = ReadGridFile(path);
    if (!map || !FillTable(TerrainTable, *map, Columns, Rows)) return &MAP_FAILED;
    // These two have no file of their own; they only take the size of the terrain so that the same
    // cell indexes fit all the tables.
    RouteTable.Resize(Columns, Rows);
    UsedPointsTable.Resize(Columns, Rows);

    StageFileName(path, stage, "nfo");
    std::unique_ptr<GridFile> nfo = ReadGridFile(path);
    if (!nfo || !FillTable(TranslucencyTable, *nfo, Columns, Rows)) return &NFO_FAILED;
    return nullptr;
}

int CBack::LoadStageTables(int stage) {
    if (const StageFault* fault = ReadStageTables(stage)) {
        AssertFail(fault->Message, "Back", fault->Line);
    }
    return 0;
}

// Carries out one frame of the given camera request. Scrolls move as long as they are asked for,
// while glides, quakes and waits clear or replace BattleRequest themselves when they are done.
void CBack::UpdateScroll(uint8_t request) {
    const double ms = LastFrameMs;
    switch (request) {
        case REQUEST_SCROLL_RIGHT: CameraX = KeepInView(CameraX + ms * ScrollSpeed, Width, VIEW_WIDTH); break;
        case REQUEST_SCROLL_LEFT: CameraX = std::max(0.0, CameraX - ms * ScrollSpeed); break;
        case REQUEST_SCROLL_DOWN: CameraY = KeepInView(CameraY + ms * ScrollSpeed, Height, VIEW_HEIGHT); break;
        case REQUEST_SCROLL_UP: CameraY = std::max(0.0, CameraY - ms * ScrollSpeed); break;
        case REQUEST_GLIDE:
            // Both axes move at the same speed, so on a slanted glide the shorter distance is
            // finished first.
            CameraY = Approach(CameraY, ScrollTargetY, ms * GlideSpeed);
            CameraX = Approach(CameraX, ScrollTargetX, ms * GlideSpeed);
            // The exact comparison is sound because Approach returns the target itself on the last
            // step.
            if (CameraX == ScrollTargetX && CameraY == ScrollTargetY) ClearRequest();
            break;
        case REQUEST_QUAKE: {
            // The running spell chooses the shake.
            const int32_t quakeRow = SpellEffect != nullptr ? SpellEffect->QuakeRow : 0;
            const int32_t* row = QUAKE_TABLE[std::clamp(quakeRow, 0, 2)];
            QuakeIndex = std::clamp(QuakeIndex, 0, QUAKE_STEPS - 1);
            QuakeClock += LastFrameMs;
            const int32_t* step = row + QuakeIndex * QUAKE_STEP_VALUES;
            // The clock runs on between steps, so a row's times count from the start of the quake,
            // and at most one step is taken per frame. A negative time is raised to 0, since as an
            // unsigned number it would hardly ever be reached.
            if (QuakeClock > static_cast<uint32_t>(std::max(step[0], 0))) {
                // The camera and the offset into the snapshot shift together, so the shake shows
                // whether the view is live or frozen.
                CameraX += step[1];
                QuakeOffsetX += step[1];
                CameraY += step[2];
                QuakeOffsetY += step[2];
                FrozenView = step[3] != 0;
                // Looks ahead to the time of the next step, where 0 ends the quake. From the last
                // index, 6, this reads value 28 of the row, so a row needs a closing time after
                // its seven steps.
                if (step[QUAKE_STEP_VALUES] == 0) {
                    QuakeClock = 0;
                    QuakeIndex = 0;
                    FrozenView = 0;
                    ClearRequest();
                } else {
                    ++QuakeIndex;
                }
            }
            // Applied after the shift, so at the edge of the map part of a shake may be swallowed.
            CameraX = KeepInView(CameraX, Width, VIEW_WIDTH);
            CameraY = KeepInView(CameraY, Height, VIEW_HEIGHT);
            QuakeOffsetX = std::clamp(QuakeOffsetX, 0, QUAKE_OFFSET_MAX);
            QuakeOffsetY = std::clamp(QuakeOffsetY, 0, QUAKE_OFFSET_MAX);
            break;
        }
        case REQUEST_FROZEN:
        case REQUEST_FROZEN_2: FrozenView = 1; break;
        case REQUEST_WAIT:
        case REQUEST_WAIT_THEN_GLIDE:
            // The frame time is unsigned and is capped before the cast; a huge value would
            // otherwise turn negative and lengthen the wait.
            WaitCounter -= static_cast<int32_t>(std::min<uint32_t>(LastFrameMs, INT32_MAX));
            // The wait ends below zero, not at it: 500 ms with frames of 100 ms reaches 0 after
            // five frames and ends on the sixth.
            if (WaitCounter < 0) {
                WaitCounter = 0;
                if (request == REQUEST_WAIT) ClearRequest();
                else if (BattleRequest < REQUEST_DECIDED) BattleRequest = REQUEST_GLIDE;
            }
            break;
        default: break;
    }
    // Done for every request, even when the camera has not moved, because CurrentMapBlitInputs
    // takes the camera from the save header.
    SaveHeader.CameraX = CameraX;
    SaveHeader.CameraY = CameraY;
}

void CBack::DrawTo(CDDS7& target) {
    if (!target.Surface || !MapPicture || !MapPicture->Surface || Width <= 0 || Height <= 0) return;
    // The camera is kept inside the map, but a script or a save may set it.
    const auto edge = [](double value, int size) {
        const double v = std::trunc(value);
        // Written as a negated comparison so that a NaN, which fails every comparison, also gives
        // 0.
        if (!(v >= 0)) return 0;
        return v >= size ? size - 1 : static_cast<int>(v);
    };
    plat::Rect src;
    src.left = edge(CameraX, Width);
    src.top = edge(CameraY, Height);
    // Near the edge, or with a picture smaller than the view, the source is cut and the
    // destination shrinks with it, so the picture is not stretched.
    src.right = std::min(src.left + VIEW_WIDTH, Width);
    src.bottom = std::min(src.top + VIEW_HEIGHT, Height);
    const plat::Rect dest{0, 0, src.right - src.left, src.bottom - src.top};
    target.Surface->Blt(&dest, MapPicture->Surface, &src, BLIT_WAIT);
}

void CBack::Draw() {
    if (FrozenView) {
        if (!ScreenSurface.Surface || !SnapshotSurface || !SnapshotSurface->Surface) return;
        // The quake keeps its offsets within 20, but the snapshot has room
        // for 16 past the view: the view is read from inside it.
        const int ox = std::clamp(QuakeOffsetX, 0, SNAPSHOT_WIDTH - VIEW_WIDTH);
        const int oy = std::clamp(QuakeOffsetY, 0, SNAPSHOT_HEIGHT - VIEW_HEIGHT);
        const plat::Rect src{ox, oy, ox + VIEW_WIDTH, oy + VIEW_HEIGHT};
        const plat::Rect dest{0, 0, VIEW_WIDTH, VIEW_HEIGHT};
        ScreenSurface.Surface->Blt(&dest, SnapshotSurface->Surface, &src, BLIT_WAIT);
        return;
    }
    DrawTo(ScreenSurface);
    // A set RangePattern wins over RangeOverlay. The overlay alone draws as pattern 3, which also
    // marks cells with high terrain values.
    if (RangePattern) DrawRangeMarks(static_cast<int>(RangePattern));
    else if (RangeOverlay) DrawRangeMarks(3);
}

// The area under the cursor is marked by raising codes in RouteTable itself. The drawing loop
// lowers them again in the same call, so the table is left as it was found.
void CBack::DrawRangeMarks(int pattern) {
    if (BattlePhase != PHASE_PLAYER) return;
    // At this rate the ten frames of a mark take about 1.4 seconds.
    MarkClock += LastFrameMs * 0.007;
    if (MarkClock >= 10.0) MarkClock -= 10.0;
    const int base = static_cast<int>(MarkClock);
    const int cursorX = BattleUi ? BattleUi->CursorX : 0;
    const int cursorY = BattleUi ? BattleUi->CursorY : 0;
    const int cursorColumn = static_cast<int>((CameraX + cursorX) / CELL_WIDTH);
    const int cursorRow = static_cast<int>((CameraY + cursorY) / CELL_HEIGHT);
    const int firstColumn = static_cast<int>(CameraX / CELL_WIDTH);
    const int firstRow = static_cast<int>(CameraY / CELL_HEIGHT);
    const int endColumn = std::min(firstColumn + MARK_COLUMNS, Columns);
    const int endRow = std::min(firstRow + MARK_ROWS, Rows);
    const auto visible = [&](int c, int r) { return c >= firstColumn && c < endColumn && r >= firstRow && r < endRow; };

    // The area shows only while the cursor is on a cell that has a route code and nonzero terrain,
    // and a player character is current.
    if (RouteTable.Get(cursorColumn, cursorRow) && TerrainTable.Get(cursorColumn, cursorRow) && PcList &&
        PcList->Current) {
        const ShapeOffset* shape = AREA_SHAPES[std::clamp(AreaShapeIndex, 0, 4)];
        for (int i = 0; i < AREA_SHAPE_PAIRS; ++i) {
            // A dy of 100 closes a shape that has fewer pairs than the table's width. The first
            // pair is exempt from the test.
            if (i > 0 && shape[i].dy == 100) break;
            const int c = cursorColumn + shape[i].dx, r = cursorRow + shape[i].dy;
            const uint8_t code = RouteTable.Get(c, r);
            // Only cells in the window are raised, since only those are lowered again below. The
            // test against 100 keeps a cell from being raised twice.
            if (visible(c, r) && code < AREA_MARK) RouteTable.Set(c, r, static_cast<uint8_t>(code + AREA_MARK));
        }
    }

    for (int r = std::max(firstRow, 0); r < endRow; ++r) {
        for (int c = std::max(firstColumn, 0); c < endColumn; ++c) {
            const uint8_t code = RouteTable.Get(c, r);
            const uint8_t terrain = TerrainTable.Get(c, r);
            // Terrain from 11 up, which includes any cell carrying an ally's added 30, gets a mark
            // only with pattern 3 or at the route's origin.
            if (code && terrain &&
                (pattern == 3 || terrain < 11 || code == ROUTE_ORIGIN || code == ROUTE_ORIGIN + AREA_MARK) && Tiles) {
                // Each pattern has a block of ten frames, so pattern 2 at clock 4 shows frame 24.
                // Area cells use the block from 40 whatever the pattern.
                const int frame = code >= AREA_MARK ? base + 40 : base + pattern * 10;
                const int mode = TranslucencyTable.Get(c, r) >= 3 ? BLIT_TRANSLUCENT : BLIT_PLAIN;
                Tiles->DrawCell(mode, static_cast<int>(c * CELL_WIDTH + 11 - CameraX),
                                static_cast<int>(r * CELL_HEIGHT + 11 - CameraY), frame);
            }
            // Also on impassable cells, which the area may cover but which
            // get no mark: a mark left there would pile up frame by frame.
            if (code >= AREA_MARK) RouteTable.Set(c, r, static_cast<uint8_t>(code - AREA_MARK));
        }
    }
}

void DrawMapMarker(int type, int y, const plat::Rect& rect, int yOffset) {
    constexpr int MARKER_WIDTH = 34, MARKER_HEIGHT = 17;
    // A type outside the table counts as one that does not fly, so the table is never read past
    // its ends.
    const bool flies = type >= 0 && type < CHAR_TYPE_COUNT && CHAR_TYPE_TABLE[type].flies;
    const double cameraY = BattleMap ? BattleMap->CameraY : 0.0;
    plat::Rect dest;
    dest.left = rect.left - MARKER_WIDTH / 2;
    // A flier's marker is placed from its map position instead of its body's rectangle, so it
    // stays on the ground while the body is in the air.
    dest.top = flies ? static_cast<int>(y - cameraY) - yOffset : rect.top - yOffset;
    dest.right = dest.left + MARKER_WIDTH;
    dest.bottom = dest.top + MARKER_HEIGHT;
    plat::Rect src{0, 0, MARKER_WIDTH, MARKER_HEIGHT};
    // Each side cut from the destination is cut from the source by the same amount, so the marker
    // is not squeezed: a left edge at -5 becomes 0 and the source starts at 5.
    if (dest.left < 0) {
        src.left -= dest.left;
        dest.left = 0;
    }
    if (dest.top < 0) {
        src.top -= dest.top;
        dest.top = 0;
    }
    if (dest.right > VIEW_WIDTH) {
        src.right -= dest.right - VIEW_WIDTH;
        dest.right = VIEW_WIDTH;
    }
    if (dest.bottom > VIEW_HEIGHT) {
        src.bottom -= dest.bottom - VIEW_HEIGHT;
        dest.bottom = VIEW_HEIGHT;
    }
    // A marker wholly outside the view has its source cut to nothing or turned inside out: at left
    // -40 the source would start at 40, past its width of 34.
    if (src.right <= src.left || src.bottom <= src.top) return;
    DrawAlphaSurfaceHalf(dest, &src, ShadowSurface);
}

// To be gathered anew for each use and not kept across a stage change, as the blend mask points
// into a grid that FreeStage releases.
MapBlitInputs CurrentMapBlitInputs() {
    // The camera is mirrored into the save header every frame.
    return {BlinkCounter, PulseOpacity, StageBlendMask, SaveHeader.CameraX, SaveHeader.CameraY};
}
