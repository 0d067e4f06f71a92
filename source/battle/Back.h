// The battle map: the stage picture, its per-cell tables read from the stage
// grid files, the camera, and the range fills and routes laid on the tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/spritesheet.h"
#include "graphics/surface.h"

// One byte per cell, [row][column]. Reads outside the grid answer 0 (no way,
// impassable); writes outside it are dropped.
template <class T>
class CellGrid {
public:
    void Resize(int columns, int rows) {
        columns_ = columns > 0 ? columns : 0;
        rows_ = rows > 0 ? rows : 0;
        cells_.assign(static_cast<size_t>(columns_) * rows_, T{});
    }
    void Clear() { cells_.assign(cells_.size(), T{}); }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    bool Contains(int column, int row) const {
        return column >= 0 && row >= 0 && column < columns_ && row < rows_;
    }
    T Get(int column, int row) const { return Contains(column, row) ? cells_[Index(column, row)] : T{}; }
    void Set(int column, int row, T value) {
        if (Contains(column, row)) cells_[Index(column, row)] = value;
    }

private:
    size_t Index(int column, int row) const { return static_cast<size_t>(row) * columns_ + column; }
    int columns_ = 0;
    int rows_ = 0;
    std::vector<T> cells_;
};

// RouteCode values.
enum : uint8_t {
    ROUTE_NONE = 0,
    ROUTE_UP = 1,     // entered moving up, from the cell below
    ROUTE_DOWN = 2,
    ROUTE_LEFT = 3,
    ROUTE_RIGHT = 4,
    ROUTE_ORIGIN = 5,
    ROUTE_MARKED = 10,  // added to a code by a traced route and the fixed attack shape
};

constexpr int PASS_RANGE_DEFAULT_STEPS = 17;
// The fills are depth-first walks whose work roughly doubles with every four
// points of budget, and used points are signed bytes: a budget from a script
// or a save larger than this is taken as this (far above any unit's SP, the
// detours and the 30-cell pass range).
constexpr int MAX_FILL_BUDGET = 40;
// Every step of a fill costs at least one point, so a traced route of the
// largest budget fits whole and its walker starts from its first step.
constexpr int ROUTE_BUFFER_SIZE = MAX_FILL_BUDGET;

struct CScriptActor;  // battle/actors.h

// A stage grid file in memory: `Height` rows of `Width` bytes.
struct GridFile {
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Bytes;

    const uint8_t* Row(uint32_t row) const { return Bytes.data() + static_cast<size_t>(row) * Width; }
    uint8_t At(uint32_t column, uint32_t row) const {
        return column < Width && row < Height ? Row(row)[column] : 0;
    }
};
// The largest grid made or read: one byte per pixel of the largest surface
// picture, with room to spare.
constexpr uint64_t MAX_GRID_BYTES = 64u << 20;
// Null when the size is past MAX_GRID_BYTES or memory runs out.
std::unique_ptr<GridFile> AllocGrid(uint32_t width, uint32_t rows);
// Null when the file is missing, shorter than its two size words say, or too
// large; bytes after the grid are ignored.
std::unique_ptr<GridFile> ReadGridFile(const char* path);

constexpr int CELL_WIDTH = 56;
constexpr int CELL_HEIGHT = 48;
constexpr int VIEW_WIDTH = 640;
constexpr int VIEW_HEIGHT = 480;
constexpr int SNAPSHOT_WIDTH = 656;
constexpr int SNAPSHOT_HEIGHT = 496;
constexpr int QUAKE_OFFSET_MAX = 20;

// Camera requests of BattleRequest read by UpdateScroll.
enum : uint8_t {
    REQUEST_SCROLL_RIGHT = 1,
    REQUEST_SCROLL_LEFT = 2,
    REQUEST_SCROLL_DOWN = 3,
    REQUEST_SCROLL_UP = 4,
    REQUEST_GLIDE = 5,
    REQUEST_QUAKE = 6,
    REQUEST_FROZEN = 9,
    REQUEST_WAIT = 10,
    REQUEST_FROZEN_2 = 12,
    REQUEST_WAIT_THEN_GLIDE = 13,
};

// Why the stage's tables could not be loaded: the fatal message and the line
// it reports.
struct StageFault {
    const char* Message;
    int Line;
};

struct ReleaseSurface {
    void operator()(MemSurface* s) const { s->Release(); }
};

class CBack {
public:
    CBack();
    ~CBack();
    CBack(CBack&&) noexcept;
    CBack& operator=(CBack&&) noexcept;

    // 0; a stage that cannot be loaded ends the program.
    int LoadStage(int stage);
    void FreeStage();
    // The three grid files of the stage into the tables and the blend mask;
    // the fault, or null when all were loaded. Columns and rows must be set.
    const StageFault* ReadStageTables(int stage);
    // As ReadStageTables, but a fault ends the program.
    int LoadStageTables(int stage);

    // Once a frame with BattleRequest.
    void UpdateScroll(uint8_t request);
    void Draw();
    // The view into `target`, without marks.
    void DrawTo(CDDS7& target);
    void DrawRangeMarks(int pattern);

    std::unique_ptr<CSpriteSheet> MapPicture;
    CSpriteSheet* Tiles = nullptr;
    std::unique_ptr<CSpriteSheet> SnapshotSurface;  // quake and frozen view
    CSpriteSheet* ConditionSheet = nullptr;
    CSpriteSheet* SignalSheet = nullptr;
    std::unique_ptr<MemSurface, ReleaseSurface> MiniMap;
    double CameraX = 0.0;
    double CameraY = 0.0;
    int32_t QuakeOffsetX = 0;
    int32_t QuakeOffsetY = 0;
    int32_t ScrollTargetX = 0;
    int32_t ScrollTargetY = 0;
    uint32_t FrozenView = 0;
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t WaitCounter = 0;
    double ScrollSpeed = 0.5;
    double GlideSpeed = 0.75;
    uint8_t GlideSelector = 0;

    // Sizes the four cell tables for a map of `columns` x `rows` cells, all 0.
    void ResizeCells(int columns, int rows);

    int Columns = 0;
    int Rows = 0;
    CellGrid<uint8_t> TerrainTable;      // cost 1..9, 0 impassable, +10/+20/+30 occupied
    CellGrid<uint8_t> RouteTable;
    CellGrid<int8_t> UsedPointsTable;
    CellGrid<uint8_t> TranslucencyTable;
    uint8_t RouteBuffer[ROUTE_BUFFER_SIZE] = {};  // target end first
    uint32_t RouteLength = 0;
    uint32_t RangeOverlay = 0;
    uint32_t RangePattern = 0;

    void ShowMoveRange(int column, int row, int points);
    void ShowStepRange(int column, int row, int steps);
    void ShowPassRange(int column, int row, int steps);
    void ShowAdjacentRange(int column, int row, int overlay);
    void ShowSpellRange(int column, int row, int range, int shape);
    void ShowAttackRange(int column, int row, int characterType, int range);
    // 0 when no way to the cell was found; fills RouteBuffer.
    int TraceRoute(int column, int row);
    // The code of the first step of the way to the actor's target cell, 0
    // when there is none; the actor's route and step index are set.
    int CopyRoute(CScriptActor& actor);

    void FillSteps(int column, int row, int budget, int used);
    void FillByTerrain(int column, int row, int budget, int used);
    void FillPassable(int column, int row, int budget, int used);
    void ClearBranch(int column, int row);

private:
    template <class Cost>
    void Fill(int column, int row, int budget, int used, Cost cost);
    void StartFill(int column, int row);
};

// Row of AREA_SHAPES laid around the cursor by the range marks.
extern int32_t AreaShapeIndex;
// The 34 x 17 ground marker under a unit at opacity 160 from ShadowSurface:
// 17 left of rect's left, yOffset above its top, or for a flying type above
// the map position y on screen.
void DrawMapMarker(int type, int y, const plat::Rect& rect, int yOffset);
extern double MarkClock;     // 0 to 10, the range marks' animation
extern uint32_t QuakeClock;  // ms since the quake began
extern int32_t QuakeIndex;   // the quake's current step

// The stage's per-pixel blend mask (the .tnt grid), empty while no stage is
// loaded.
extern BlendMaskView StageBlendMask;
// What the sprite sheets' map modes read this frame: the draw list's blink
// counter and pulse (drawlist.h), the blend mask and the camera.
MapBlitInputs CurrentMapBlitInputs();
