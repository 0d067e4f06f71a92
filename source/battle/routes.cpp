// Movement ranges and routes: recursive four-neighbour fills of the route
// table from a unit's cell, and the trace back from a chosen cell.
#include <algorithm>

#include "battle/Back.h"
#include "battle/actors.h"
#include "game/fixed_tables.h"
#include "battle/state.h"

// Fills the route table outward from a unit's cell and reads a way back out of it. Each reached
// cell stores the direction it was entered by, and UsedPointsTable the points spent up to it; Fill
// does this for all the ranges, which differ in what a cell costs. The move, step and pass ranges
// do not clear the table, so the caller must, while the adjacent, spell and attack ranges clear it
// themselves. TraceRoute needs such a fill first and marks the cells it passes.
int32_t AreaShapeIndex = 0;

namespace {

struct Step {
    int dc, dr;
    uint8_t code;
};
// The order of the neighbours decides which of two equal ways is kept.
constexpr Step STEPS[4] = {{0, -1, ROUTE_UP}, {0, 1, ROUTE_DOWN}, {-1, 0, ROUTE_LEFT}, {1, 0, ROUTE_RIGHT}};

// Each step costs at least 1, so the cap also limits how deep Fill recurses and how large the
// totals stored as int8_t become. A negative budget passes through and fills nothing.
int ClampBudget(int budget) { return std::min(budget, MAX_FILL_BUDGET); }

}  // namespace

void CBack::ResizeCells(int columns, int rows) {
    Columns = std::max(columns, 0);
    Rows = std::max(rows, 0);
    TerrainTable.Resize(Columns, Rows);
    RouteTable.Resize(Columns, Rows);
    UsedPointsTable.Resize(Columns, Rows);
    TranslucencyTable.Resize(Columns, Rows);
    // A route traced on the old map means nothing on the new one.
    RouteLength = 0;
}

// Cost(column, row, budget) is the points entering the cell takes, or 0 when
// it may not be entered with what is left.
template <class Cost>
void CBack::Fill(int column, int row, int budget, int used, Cost cost) {
    for (const Step& step : STEPS) {
        const int c = column + step.dc;
        const int r = row + step.dr;
        if (c < 0 || r < 0 || c >= Columns || r >= Rows || budget < 1) continue;
        const int t = cost(c, r, budget);
        if (t <= 0) continue;
        const uint8_t code = RouteTable.Get(c, r);
        if (code != ROUTE_NONE) {
            // An equal cost never replaces the way found first.
            if (UsedPointsTable.Get(c, r) <= used + t || code == ROUTE_ORIGIN) continue;
            // A cell first reached for 5 points and now for 3 has followers counted from 5; they
            // are wiped and filled again from the cheaper total.
            ClearBranch(c, r);
        }
        RouteTable.Set(c, r, step.code);
        UsedPointsTable.Set(c, r, static_cast<int8_t>(used + t));
        Fill(c, r, budget - t, used + t, cost);
    }
}

// Terrain plays no part, so the result is a diamond cut off at the map's edges.
void CBack::FillSteps(int column, int row, int budget, int used) {
    Fill(column, row, budget, used, [](int, int, int) { return 1; });
}

void CBack::FillByTerrain(int column, int row, int budget, int used) {
    // The terrain byte is read unsigned: 10 and more (occupied, or a value
    // no stage uses) stops the walk instead of turning into a negative cost.
    Fill(column, row, budget, used, [this](int c, int r, int left) {
        const int t = TerrainTable.Get(c, r);
        // With 3 points left a cell of terrain 3 can still be entered, one of 4 cannot.
        return (t != 0 && t <= left && t < 10) ? t : 0;
    });
}

// Only terrain 0 blocks; taken cells are crossed for 1 point like the others.
void CBack::FillPassable(int column, int row, int budget, int used) {
    Fill(column, row, budget, used, [this](int c, int r, int) { return TerrainTable.Get(c, r) != 0 ? 1 : 0; });
}

void CBack::ClearBranch(int column, int row) {
    for (const Step& step : STEPS) {
        const int c = column + step.dc;
        const int r = row + step.dr;
        // A neighbour holding the code of the step that leads to it was entered from this cell:
        // the one to the right with ROUTE_RIGHT, for instance.
        if (RouteTable.Get(c, r) == step.code) {
            RouteTable.Set(c, r, ROUTE_NONE);
            ClearBranch(c, r);
        }
    }
}

void CBack::StartFill(int column, int row) {
    RouteTable.Set(column, row, ROUTE_ORIGIN);
    UsedPointsTable.Set(column, row, 0);
}

void CBack::ShowMoveRange(int column, int row, int points) {
    AreaShapeIndex = 0;
    if (!RouteTable.Contains(column, row)) return;
    StartFill(column, row);
    FillByTerrain(column, row, ClampBudget(points), 0);
}

void CBack::ShowStepRange(int column, int row, int steps) {
    AreaShapeIndex = 0;
    if (!RouteTable.Contains(column, row)) return;
    StartFill(column, row);
    FillSteps(column, row, ClampBudget(steps), 0);
}

void CBack::ShowPassRange(int column, int row, int steps) {
    AreaShapeIndex = 0;
    if (steps == 0) steps = PASS_RANGE_DEFAULT_STEPS;
    if (!RouteTable.Contains(column, row)) return;
    StartFill(column, row);
    FillPassable(column, row, ClampBudget(steps), 0);
}

// Covers the cell and its direct neighbours. An overlay of 0 leaves RangeOverlay as it was; it
// does not switch it off.
void CBack::ShowAdjacentRange(int column, int row, int overlay) {
    RouteTable.Clear();
    if (RouteTable.Contains(column, row)) {
        StartFill(column, row);
        FillSteps(column, row, 1, 0);
    }
    AreaShapeIndex = 0;
    if (overlay != 0) RangeOverlay = 1;
}

void CBack::ShowSpellRange(int column, int row, int range, int shape) {
    RouteTable.Clear();
    if (RouteTable.Contains(column, row)) {
        StartFill(column, row);
        FillSteps(column, row, ClampBudget(range), 0);
    }
    if (BattlePhase == PHASE_PLAYER) RangeOverlay = 1;
    // A shape outside 0 to 4 falls back to 0, which keeps the index within five shapes.
    AreaShapeIndex = (shape >= 0 && shape < 5) ? shape : 0;
}

void CBack::ShowAttackRange(int column, int row, int characterType, int range) {
    RouteTable.Clear();
    if (RouteTable.Contains(column, row)) {
        StartFill(column, row);
        // These types have a fixed range, so the range passed in is ignored here and in the next
        // branch.
        if (characterType == 6 || characterType == 92) {
            FillSteps(column, row, 4, 0);
        } else if (characterType == 7 || characterType == 91) {
            // A fixed line shape: the eight cells at distance 1 and 2 in line.
            for (const ShapeOffset& cell : AREA_SHAPES[4]) {
                if (cell.dy == AREA_SHAPE_END) break;
                const int c = column + cell.dx;
                const int r = row + cell.dy;
                if (RouteTable.Contains(c, r)) RouteTable.Set(c, r, RouteTable.Get(c, r) + ROUTE_MARKED);
            }
        } else {
            FillSteps(column, row, ClampBudget(range), 0);
        }
        // A unit never targets its own cell.
        RouteTable.Set(column, row, ROUTE_NONE);
    }
    AreaShapeIndex = 0;
    if (BattlePhase == PHASE_PLAYER) RangeOverlay = 1;
}

// Walks from the chosen cell back to the origin, so RouteBuffer holds the last step first. Returns
// 0 only for a cell that was not reached.
int CBack::TraceRoute(int column, int row) {
    RouteLength = 0;
    uint8_t code = RouteTable.Get(column, row);
    if (code == ROUTE_NONE) return 0;
    while (RouteLength < ROUTE_BUFFER_SIZE && code >= ROUTE_UP && code <= ROUTE_RIGHT) {
        RouteBuffer[RouteLength++] = code;
        switch (code) {
            // The codes name the way forward, so going back reverses them: a cell entered upward
            // came from the row below.
            case ROUTE_UP: ++row; break;
            case ROUTE_DOWN: --row; break;
            case ROUTE_LEFT: ++column; break;
            default: --column; break;
        }
        if (!RouteTable.Contains(column, row)) break;
        const uint8_t previous = RouteTable.Get(column, row);
        RouteTable.Set(column, row, static_cast<uint8_t>(previous + ROUTE_MARKED));
        if (previous == ROUTE_ORIGIN) break;
        code = previous;
    }
    return 1;
}

int CBack::CopyRoute(CScriptActor& actor) {
    TraceRoute(actor.TargetColumn, actor.TargetRow);
    for (uint32_t i = 0; i < RouteLength; ++i) actor.Route[i] = RouteBuffer[i];
    // Points at the first step to take, as the route runs backward; it is -1 when there is no
    // route, and the function then returns 0.
    actor.StepIndex = static_cast<int32_t>(RouteLength) - 1;
    return RouteLength > 0 ? RouteBuffer[RouteLength - 1] : 0;
}
