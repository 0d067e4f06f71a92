// What the computer-controlled units do alike, allies (CUnit) and enemies
// (CEnemy): the walk from cell to cell along the traced route, the climb
// and the descent of flyers, the shake of a hit, the status icon's clock,
// the blow's popup, and the approach's route-following around the units in
// the way. The phases and the tactics of each side keep what differs (their
// states, their marks on the terrain, whom they think about).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/Back.h"
#include "battle/lists.h"
#include "battle/services.h"
#include "battle/state.h"
#include "battle/unit.h"
#include "game/fixed_tables.h"
#include "game/tables.h"
#include "graphics/spritesheet.h"
#include "shell/tasks.h"

// Either Ctrl key: walking, climbing and the camera go faster.
bool FastForwardHeld();
// LastFrameMs as the timers count it.
int32_t FrameMs();

// A unit at rest stands on its cell's foot point.
inline double CellFootX(int column) { return column * CELL_WIDTH + 28; }
inline double CellFootY(int row) { return row * CELL_HEIGHT + 29; }

// The route's next code, taken off its end (the route runs from the target
// back); 0 when it is used up.
int TakeRouteCode();
// The cell one route code (or facing, the same numbers) away.
void StepCell(int code, int& column, int& row);
// True when the map point lies outside the camera's view.
bool OutsideView(double x, double y);

inline int Manhattan(int c0, int r0, int c1, int r1) { return std::abs(c0 - c1) + std::abs(r0 - r1); }
inline int64_t Squared(int dc, int dr) { return int64_t(dc) * dc + int64_t(dr) * dr; }
// A record with a maximum of 0 or less counts as full: nothing divides by it.
inline int64_t Percent(int64_t value, int64_t maximum) { return maximum > 0 ? value * 100 / maximum : 100; }

// Every player character, then every ally: the units the enemies take for
// their foes.
template <class F>
void ForEachPcThenAlly(F f) {
    if (PcList != nullptr)
        for (CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u)) f(*u);
    if (NpcList != nullptr)
        for (CUnit* u = NpcList->Allies.First(); u != nullptr; u = NpcList->Allies.After(u)) f(*u);
}

// --- the phases' steps -----------------------------------------------------

struct Crossing {
    bool crossed = false;
    int column = 0, row = 0;  // the cell left
};

// Moves a walking unit; it enters the next cell once past the next cell's
// centre line (one cell at most per frame).
template <class T>
Crossing WalkStep(T& u) {
    Crossing crossing;
    if (u.Vx == 0.0 && u.Vy == 0.0) return crossing;
    const double factor = FastForwardHeld() ? 5.0 : 3.0;
    u.X += LastFrameMs * u.Vx * factor;
    u.Y += LastFrameMs * u.Vy * factor;
    crossing.column = u.Column;
    crossing.row = u.Row;
    if (u.Vx < 0 && (u.X - 28) / CELL_WIDTH <= u.Column - 1) {
        u.X = CellFootX(--u.Column);
    } else if (u.Vx > 0 && (u.X - 28) / CELL_WIDTH >= u.Column + 1) {
        u.X = CellFootX(++u.Column);
    } else if (u.Vy < 0 && (u.Y - 29) / CELL_HEIGHT <= u.Row - 1) {
        u.Y = CellFootY(--u.Row);
    } else if (u.Vy > 0 && (u.Y - 29) / CELL_HEIGHT >= u.Row + 1) {
        u.Y = CellFootY(++u.Row);
    } else {
        return crossing;
    }
    crossing.crossed = true;
    return crossing;
}

constexpr double FLIGHT_HEIGHT = 40.0;
double ClimbRate();

// A flyer's take-off and landing, in LastFrameMs; true once it is up at
// flight height or down on the ground.
template <class T>
bool ClimbStep(T& u) {
    u.Height += LastFrameMs * ClimbRate();
    if (u.Frame >= 2.0) u.Frame = 0;
    if (u.Height <= FLIGHT_HEIGHT) return false;
    u.Height = FLIGHT_HEIGHT;
    return true;
}
template <class T>
bool DescentStep(T& u) {
    u.Height -= LastFrameMs * ClimbRate();
    if (u.Frame >= 2.0) u.Frame = 0;
    if (u.Height >= 0) return false;
    u.Height = 0;
    return true;
}

// One step of a hit's shake along HIT_SHAKE_TABLE, with the hit's sound
// (the dodge's own when `dodging`) at its fifth value; true once the shake
// is over, its timer and index back at 0.
template <class T>
bool ShakeStep(T& u, int32_t& timer, int32_t& index, bool dodging) {
    constexpr int SE_DODGE = 18;
    u.Frame = 0;
    timer += FrameMs();
    const int i = index;
    if (i < 0 || i + 1 >= HIT_SHAKE_VALUES || HIT_SHAKE_TABLE[i] == 0) {
        timer = 0;
        index = 0;
        return true;
    }
    if (timer <= HIT_SHAKE_TABLE[i]) return false;
    if (i == 4) {
        const int se = dodging ? SE_DODGE : CharType(u.Type).hitSe;
        if (se != 0) Services().PlaySe(se);
    }
    const int offset = HIT_SHAKE_TABLE[i + 1];
    switch (u.ShakeDirection) {
        case FACE_UP: u.Y += offset; break;
        case FACE_DOWN: u.Y -= offset; break;
        case FACE_LEFT: u.X += offset; break;
        case FACE_RIGHT: u.X -= offset; break;
        default: break;
    }
    index += 2;
    return false;
}

template <class T>
void StepStatusPhase(T& u) {
    constexpr double STATUS_PHASE_RATE = 0.007;
    u.StatusPhase += LastFrameMs * STATUS_PHASE_RATE;
    const bool wraps = (u.Status == STATUS_POISON || u.Status == STATUS_FROZEN || u.Status == STATUS_PETRIFIED)
                           ? u.StatusPhase >= 6.0
                           : u.Status == STATUS_CONFUSION && u.StatusPhase >= 4.0;
    if (wraps) u.StatusPhase = 0;
}

// A blow's effect popup, on the target for the range class 1, else on the
// striker, and the type's attack sound.
template <class T>
void StrikePopupAndSound(const T& u, double targetX, double targetY) {
    const CharTypeRow& type = CharType(u.Type);
    if (type.rangeClass == 1) Services().Popup(targetX, targetY, u.Facing, type.hitEffect);
    else Services().Popup(u.X, u.Y, u.Facing, type.hitEffect);
    if (type.attackSe != 0) Services().PlaySe(type.attackSe);
}

// --- drawing -----------------------------------------------------------------

const SpriteCell* SheetCell(const CSpriteSheet* sheet, int cell);
// How much of a 24-pixel gauge stays hidden (0 or less).
int GaugeGrowth(int32_t value, int32_t maximum);
// Translucent on a cell that hides units (a walker already on one that
// half hides them), blinking while casting.
int BodyBlitMode(int column, int row, bool casting, bool walking);

// Where a body's cell lands on the screen: its box and its anchor point;
// false when none of it shows.
struct BodyPlace {
    int left, top, right, bottom;
    int anchorX, anchorY;
};
bool PlaceBody(const SpriteCell& cell, double x, double y, double height, BodyPlace& place);

// The status icon above a poisoned, confused, frozen or petrified unit.
void QueueStatusIcon(uint8_t status, double statusPhase, double x, double y, double height);

// --- the approach ------------------------------------------------------------

struct TakenOut {
    int column, row;
    uint8_t value;
};

// Follows the traced route with SP + 5 points. A unit standing on the way
// (not on the destination) is taken out of the map and the way traced again,
// so that the walker goes around the units it can get past. True when a
// step was paid for.
template <class T>
bool FollowRoute(const T& u, int dc, int dr, std::vector<TakenOut>& taken, bool& retrace) {
    constexpr int WALK_EXTRA_POINTS = 5;
    constexpr size_t MAX_TAKEN_OUT = 79;
    constexpr uint8_t OCCUPIED = 10;
    CBack& map = *BattleMap;
    retrace = false;
    int budget = u.Sp + WALK_EXTRA_POINTS;
    int c = u.Column, r = u.Row;
    bool spent = false;
    for (uint32_t i = std::min<uint32_t>(map.RouteLength, ROUTE_BUFFER_SIZE); i > 0; --i) {
        const int code = map.RouteBuffer[i - 1];
        if (code == ROUTE_NONE) break;
        StepCell(code, c, r);
        const uint8_t value = map.TerrainTable.Get(c, r);
        if ((c != dc || r != dr) && value >= OCCUPIED) {
            if (taken.size() < MAX_TAKEN_OUT) {
                taken.push_back({c, r, value});
                map.TerrainTable.Set(c, r, 0);
                retrace = true;
            }
            break;
        }
        budget -= value % 10;
        spent = true;
        if (budget < 0) break;
    }
    return spent;
}

// The walk toward (dc, dr) around the units in the way, traced by `trace`
// (which leaves the route in the map's buffer), and its first step: true
// with the step's code when that cell is free, the destination and the
// step's cost recorded on the walker.
template <class T, class Trace>
bool FirstStepTo(T& u, int dc, int dr, Trace trace, int& code) {
    constexpr uint8_t OCCUPIED = 10;
    CBack& map = *BattleMap;
    std::vector<TakenOut> taken;
    bool spent = false, retrace = true;
    while (retrace) {
        trace();
        spent = FollowRoute(u, dc, dr, taken, retrace);
    }
    // Nothing spent: the way is shut by the last unit taken out; walking up
    // to it is better than not walking at all.
    if (!spent && !taken.empty()) {
        map.TerrainTable.Set(taken.back().column, taken.back().row, taken.back().value);
        taken.pop_back();
    }
    trace();
    for (const TakenOut& t : taken) map.TerrainTable.Set(t.column, t.row, t.value);

    code = TakeRouteCode();
    if (code < ROUTE_UP || code > ROUTE_RIGHT) return false;
    int c = u.Column, r = u.Row;
    StepCell(code, c, r);
    const uint8_t value = map.TerrainTable.Get(c, r);
    if (value >= OCCUPIED) return false;
    u.DestColumn = dc;
    u.DestRow = dr;
    u.MovePointsUsed += value;
    return true;
}

// Cells at distance `ring` around the target (tc, tr), scored from the
// walker: the squared distance, eight times that on another unit's cell; a
// thrust (range class 2) strikes only along a row or a column.
template <class T, class F>
void ForEachRingCell(const T& u, int tc, int tr, int ring, F f) {
    constexpr uint8_t OCCUPIED = 10;
    const CellGrid<uint8_t>& terrain = BattleMap->TerrainTable;
    for (int r = tr - ring; r <= tr + ring; ++r) {
        for (int c = tc - ring; c <= tc + ring; ++c) {
            if (Manhattan(c, r, tc, tr) != ring || !terrain.Contains(c, r)) continue;
            const uint8_t value = terrain.Get(c, r);
            if (value == 0) continue;
            if (CharType(u.Type).rangeClass == 2 && c != tc && r != tr) continue;
            int64_t score = Squared(c - u.Column, r - u.Row);
            if (value >= OCCUPIED && !(u.Column == c && u.Row == r)) score *= 8;
            f(c, r, score);
        }
    }
}

// The cell to approach the target from: the nearest ring within `reach`
// that holds a cell decides; without any the target's own cell.
template <class T>
void RingDestination(const T& u, int tc, int tr, int reach, int& dc, int& dr) {
    constexpr int64_t NO_CELL = INT64_MAX;
    dc = tc;
    dr = tr;
    for (int ring = reach; ring >= 1; --ring) {
        int64_t best = NO_CELL;
        ForEachRingCell(u, tc, tr, ring, [&](int c, int r, int64_t score) {
            if (score < best) {
                best = score;
                dc = c;
                dr = r;
            }
        });
        if (best != NO_CELL) return;
    }
}

// The cell a healer walks to: the passable cell within `reach` of the hurt
// unit at (tc, tr) nearest to the walker (rows from the top, each from the
// left; the first keeps a tie). False when there is none or it is the
// walker's own cell.
template <class T>
bool NearestCellWithin(const T& u, int tc, int tr, int reach, int& dc, int& dr) {
    constexpr int64_t FARTHEST = 20000;
    const CellGrid<uint8_t>& terrain = BattleMap->TerrainTable;
    int64_t best = FARTHEST;
    dc = dr = -1;
    const int top = std::max(tr - reach, 0), bottom = std::min(tr + reach, terrain.Rows() - 1);
    const int left = std::max(tc - reach, 0), right = std::min(tc + reach, terrain.Columns() - 1);
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (terrain.Get(c, r) == 0) continue;
            const int64_t d = Squared(c - u.Column, r - u.Row);
            if (d < best) {
                best = d;
                dc = c;
                dr = r;
            }
        }
    }
    return dc >= 0 && !(u.Column == dc && u.Row == dr);
}
