// The battle map: its per-cell tables and the range fills and routes laid on
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

constexpr int ROUTE_BUFFER_SIZE = 32;
constexpr int PASS_RANGE_DEFAULT_STEPS = 17;
// The fills are depth-first walks whose work roughly doubles with every four
// points of budget, and used points are signed bytes: a budget from a script
// or a save larger than this is taken as this (far above any unit's SP, the
// detours and the 30-cell pass range).
constexpr int MAX_FILL_BUDGET = 40;

struct CScriptActor;  // battle/actors.h

class CBack {
public:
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
