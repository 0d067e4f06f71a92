// Ally tactics: the building blocks (approach, walk, strike, the healer's
// approach) and the tactic types that put them together, and the confused
// ally's move and blow.
#include "battle/allyai.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/Back.h"
#include "battle/enemy.h"
#include "battle/enemyai.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "battle/unit.h"
#include "game/tables.h"

namespace {

constexpr int GOAL = 100;               // the approach's reach that means the goal cell
constexpr int LOW_MP_PERCENT = 25;
constexpr int LOW_HP_PERCENT = 33;
constexpr int WALK_EXTRA_POINTS = 5;    // a detour may cost this much more than SP
constexpr size_t MAX_TAKEN_OUT = 79;    // cells a walk takes out of the way at most
constexpr int HOLD_GOAL_PASS_RANGE = 30;
constexpr int64_t NO_SCORE = INT64_MAX;
constexpr int TARGET_START = 100000;
constexpr int64_t STRIKE_START = 20000;
constexpr int FLIGHT_START = 200000;
constexpr int64_t HEALER_START = 200000;
constexpr int64_t HEALER_CELL_START = 20000;
constexpr int CONFUSED_START = 100000;
constexpr int CONFUSED_ATTACK_START = 2000000;
constexpr uint8_t OCCUPIED = 10;
constexpr int FIRST_HEALING_SPELL = 27;
constexpr int LAST_HEALING_SPELL = 29;

CBack& Map() { return *BattleMap; }
CNpcList& List() { return *NpcList; }

bool Flies(const CUnit& a) { return CharType(a.Type).flies != 0; }
bool NoMelee(const CUnit& a) { return CharType(a.Type).noMelee != 0; }
int RangeClass(const CUnit& a) { return CharType(a.Type).rangeClass; }
bool OwnCell(const CUnit& a, int column, int row) { return a.Column == column && a.Row == row; }
int Manhattan(int c0, int r0, int c1, int r1) { return std::abs(c0 - c1) + std::abs(r0 - r1); }
int64_t Squared(int dc, int dr) { return int64_t(dc) * dc + int64_t(dr) * dr; }
// A record with a maximum of 0 or less counts as full: nothing divides by it.
int64_t Percent(int64_t value, int64_t maximum) { return maximum > 0 ? value * 100 / maximum : 100; }

void EndTurn() { List().Current = nullptr; }

template <class F>
void ForEachPcThenAlly(F f) {
    if (PcList != nullptr)
        for (CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u)) f(*u);
    if (NpcList != nullptr)
        for (CUnit* u = NpcList->Allies.First(); u != nullptr; u = NpcList->Allies.After(u)) f(*u);
}

// The type's own reach: 2 for range class 2, 4 for range class 1, else 1.
int TypeReach(const CUnit& a) {
    switch (RangeClass(a)) {
        case 2: return 2;
        case 1: return 4;
        default: return 1;
    }
}

// A reach is the type's own (the tactics' "1") or a real number of cells (a
// spell's range, which may be 1 as well: it is not taken for the type's).
struct Reach {
    int cells;
    bool typeOwn;
    int Of(const CUnit& a) const { return typeOwn ? TypeReach(a) : cells; }
};
constexpr Reach OWN_REACH{1, true};
Reach Cells(int cells) { return Reach{cells, false}; }

// --- spells ---------------------------------------------------------------------

// The spell of a slot when it is a real one: scripts give signed bytes and
// saves any value, and those draw and strike nothing.
int SpellAt(const CUnit& a, int slot) {
    if (slot < 0 || slot >= std::min(a.SpellCount, UNIT_SPELL_SLOTS)) return -1;
    const int id = a.Spells[slot];
    return CastableSpell(id) ? id : -1;
}
bool HasTwoSpells(const CUnit& a) { return a.SpellCount >= 2; }
// Types 3 and 8 cast when the MP is at least the cost, types 7 and 9 only
// when it is above it.
bool Covers(const CUnit& a, int slot, bool strictly) {
    const int id = SpellAt(a, slot);
    if (id < 0) return false;
    const int cost = SpellRowOf(id).mpCost;
    return strictly ? a.Mp > cost : a.Mp >= cost;
}
int SpellRange(const CUnit& a, int slot) {
    const int id = SpellAt(a, slot);
    return id >= 0 ? SpellRowOf(id).range : 0;
}
bool LowMp(const CUnit& a) { return Percent(a.Mp, a.MaxMp) < LOW_MP_PERCENT; }

int Cast(CUnit& a, int slot) { return SpellEffect != nullptr ? SpellEffect->ChooseTargetForNpc(&a, slot) : 0; }

// --- walking and flying -----------------------------------------------------

int TakeRouteCode() {
    CBack& map = Map();
    if (map.RouteLength == 0 || map.RouteLength > ROUTE_BUFFER_SIZE) return 0;
    return map.RouteBuffer[--map.RouteLength];
}

void StepCell(int code, int& column, int& row) {
    switch (code) {
        case ROUTE_UP: --row; break;
        case ROUTE_DOWN: ++row; break;
        case ROUTE_LEFT: --column; break;
        case ROUTE_RIGHT: ++column; break;
        default: break;
    }
}

void StartMoving(CUnit& a, int facing, uint8_t state) {
    a.Facing = static_cast<uint8_t>(facing);
    a.State = state;
    SetAllySpeeds(a, facing);
    GlideToAlly(a);
}

struct TakenOut {
    int column, row;
    uint8_t value;
};

void TraceWalk(const CUnit& a, int dc, int dr) {
    CBack& map = Map();
    map.RouteTable.Clear();
    map.ShowPassRange(a.Column, a.Row, a.TacticType == ALLY_HOLD_GOAL ? HOLD_GOAL_PASS_RANGE : 0);
    map.TraceRoute(dc, dr);
}

// Follows the traced route with SP + 5 points. A unit standing on the way
// (not on the destination) is taken out of the map and the way traced again,
// so that the ally walks around the units it can get past. True when a step
// was paid for.
bool FollowRoute(const CUnit& a, int dc, int dr, std::vector<TakenOut>& taken, bool& retrace) {
    CBack& map = Map();
    retrace = false;
    int budget = a.Sp + WALK_EXTRA_POINTS;
    int c = a.Column, r = a.Row;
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

// A walker's walk toward (dc, dr); 1 when its first step is taken.
int WalkTo(CUnit& a, int dc, int dr) {
    CBack& map = Map();
    std::vector<TakenOut> taken;
    bool spent = false, retrace = true;
    while (retrace) {
        TraceWalk(a, dc, dr);
        spent = FollowRoute(a, dc, dr, taken, retrace);
    }
    // Nothing spent: the way is shut by the last unit taken out; walking up
    // to it is better than not walking at all.
    if (!spent && !taken.empty()) {
        map.TerrainTable.Set(taken.back().column, taken.back().row, taken.back().value);
        taken.pop_back();
    }
    TraceWalk(a, dc, dr);
    for (const TakenOut& t : taken) map.TerrainTable.Set(t.column, t.row, t.value);

    const int code = TakeRouteCode();
    if (code < ROUTE_UP || code > ROUTE_RIGHT) return 0;
    int c = a.Column, r = a.Row;
    StepCell(code, c, r);
    const uint8_t value = map.TerrainTable.Get(c, r);
    if (value >= OCCUPIED) return 0;
    a.DestColumn = dc;
    a.DestRow = dr;
    a.MovePointsUsed += value;
    StartMoving(a, code, UNIT_WALKING);
    return 1;
}

// The free cell within the flyer's steps nearest to (dc, dr), columns from
// the left, each from the top; -1 columns when none.
void NearestFlightCell(const CUnit& a, int dc, int dr, int& fc, int& fr) {
    CBack& map = Map();
    map.RouteTable.Clear();
    map.ShowStepRange(a.Column, a.Row, a.Sp);
    int best = FLIGHT_START;
    fc = fr = -1;
    for (int c = 0; c < map.TerrainTable.Columns(); ++c) {
        for (int r = 0; r < map.TerrainTable.Rows(); ++r) {
            const uint8_t value = map.TerrainTable.Get(c, r);
            if (map.RouteTable.Get(c, r) == ROUTE_NONE || value < 1 || value > 9) continue;
            const int d = Manhattan(c, r, dc, dr);
            if (d < best) {
                best = d;
                fc = c;
                fr = r;
            }
        }
    }
}

// A flyer's flight toward (dc, dr): 1 when it takes off.
int FlyToward(CUnit& a, int dc, int dr) {
    int fc, fr;
    NearestFlightCell(a, dc, dr, fc, fr);
    if (fc < 0 || OwnCell(a, fc, fr)) return 0;
    Map().TraceRoute(fc, fr);
    a.DestColumn = fc;
    a.DestRow = fr;
    a.MovePointsUsed += 1;
    StartMoving(a, TakeRouteCode(), UNIT_TAKING_OFF);
    return 1;
}

int MoveTo(CUnit& a, int dc, int dr) { return Flies(a) ? FlyToward(a, dc, dr) : WalkTo(a, dc, dr); }

// --- approaching ---------------------------------------------------------------

// Cells at distance `ring` around the target, scored from the ally: the
// squared distance, eight times that on another unit's cell.
template <class F>
void ForEachRingCell(const CUnit& a, int tc, int tr, int ring, F f) {
    const CellGrid<uint8_t>& terrain = Map().TerrainTable;
    for (int r = tr - ring; r <= tr + ring; ++r) {
        for (int c = tc - ring; c <= tc + ring; ++c) {
            if (Manhattan(c, r, tc, tr) != ring || !terrain.Contains(c, r)) continue;
            const uint8_t value = terrain.Get(c, r);
            if (value == 0) continue;
            if (RangeClass(a) == 2 && c != tc && r != tr) continue;
            int64_t score = Squared(c - a.Column, r - a.Row);
            if (value >= OCCUPIED && !OwnCell(a, c, r)) score *= 8;
            f(c, r, score);
        }
    }
}

// The nearest ring that holds a cell decides; without any the target's own
// cell is the destination.
void RingDestination(const CUnit& a, int tc, int tr, int reach, int& dc, int& dr) {
    dc = tc;
    dr = tr;
    for (int ring = reach; ring >= 1; --ring) {
        int64_t best = NO_SCORE;
        ForEachRingCell(a, tc, tr, ring, [&](int c, int r, int64_t score) {
            if (score < best) {
                best = score;
                dc = c;
                dr = r;
            }
        });
        if (best != NO_SCORE) return;
    }
}

// The nearest enemy's cell, or (0, 0) with no enemy left.
void NearestEnemyCell(const CUnit& a, int& column, int& row) {
    column = row = 0;
    if (EnemyList == nullptr) return;
    int best = TARGET_START;
    for (const CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e)) {
        const int d = Manhattan(e->Column, e->Row, a.Column, a.Row);
        if (d < best) {
            best = d;
            column = e->Column;
            row = e->Row;
        }
    }
}

// 1 when a walk or flight started.
int Approach(CUnit& a, Reach reach) {
    a.NpcActed = 1;
    a.ActionCode = reach.cells;
    int dc, dr;
    if (reach.cells >= GOAL) {
        dc = a.TacticA;
        dr = a.TacticB;
    } else {
        int tc, tr;
        NearestEnemyCell(a, tc, tr);
        RingDestination(a, tc, tr, reach.Of(a), dc, dr);
    }
    if (OwnCell(a, dc, dr)) return 0;
    a.DestColumn = dc;
    a.DestRow = dr;
    return MoveTo(a, dc, dr);
}
int ApproachGoal(CUnit& a) { return Approach(a, Cells(GOAL)); }

// --- striking ---------------------------------------------------------------

void TurnTo(CUnit& a, int column, int row) {
    a.Facing = static_cast<uint8_t>(FacingTowardCell(a.Column, a.Row, column, row));
}

// A strike (state 2) or, with state 0, a look that only says whether an
// enemy is in reach; 1 when one is.
int Strike(CUnit& a, uint8_t state, Reach reach) {
    CNpcList& list = List();
    list.TargetEnemy = nullptr;
    CBack& map = Map();
    map.ShowAttackRange(a.Column, a.Row, a.Type, reach.Of(a));
    CEnemy* target = nullptr;
    int64_t best = STRIKE_START;
    if (EnemyList != nullptr) {
        for (CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e)) {
            if (map.RouteTable.Get(e->Column, e->Row) == ROUTE_NONE) continue;
            if (RangeClass(a) == 2 && e->Column != a.Column && e->Row != a.Row) continue;
            const int64_t d = Squared(e->Column - a.Column, e->Row - a.Row);
            if (d < best) {
                best = d;
                target = e;
            }
        }
    }
    if (target == nullptr) {
        a.State = UNIT_IDLE;
        const bool noDestination = a.DestColumn == 0 && a.DestRow == 0;
        if (!noDestination && !OwnCell(a, a.DestColumn, a.DestRow)) TurnTo(a, a.DestColumn, a.DestRow);
        return 0;
    }
    TurnTo(a, target->Column, target->Row);
    if (state == UNIT_IDLE) return 1;
    list.TargetEnemy = target;
    a.State = state;
    GlideToAlly(a);
    return 1;
}
int Strike(CUnit& a) { return Strike(a, UNIT_ATTACKING, OWN_REACH); }
int Look(CUnit& a, Reach reach) { return Strike(a, UNIT_IDLE, reach); }

bool HoldsHealingSpell(const CUnit& a) {
    for (int i = 0; i < std::min(a.SpellCount, UNIT_SPELL_SLOTS); ++i)
        if (a.Spells[i] >= FIRST_HEALING_SPELL && a.Spells[i] <= LAST_HEALING_SPELL) return true;
    return false;
}

// A healer walks to within `reach` of the nearest badly hurt player
// character or ally, itself included; 1 when the walk started.
int HealerApproach(CUnit& a, int reach) {
    if (!HoldsHealingSpell(a)) return 0;
    a.NpcActed = 1;
    const CUnit* hurt = nullptr;
    int64_t nearest = HEALER_START;
    ForEachPcThenAlly([&](const CUnit& u) {
        if (Percent(u.Hp, u.MaxHp) >= LOW_HP_PERCENT) return;
        const int64_t d = Squared(u.Column - a.Column, u.Row - a.Row);
        if (d < nearest) {
            nearest = d;
            hurt = &u;
        }
    });
    if (hurt == nullptr) return 0;
    const CellGrid<uint8_t>& terrain = Map().TerrainTable;
    int64_t best = HEALER_CELL_START;
    int dc = -1, dr = -1;
    const int top = std::max(hurt->Row - reach, 0), bottom = std::min(hurt->Row + reach, terrain.Rows() - 1);
    const int left = std::max(hurt->Column - reach, 0), right = std::min(hurt->Column + reach, terrain.Columns() - 1);
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (terrain.Get(c, r) == 0) continue;
            const int64_t d = Squared(c - a.Column, r - a.Row);
            if (d < best) {
                best = d;
                dc = c;
                dr = r;
            }
        }
    }
    if (dc < 0 || OwnCell(a, dc, dr)) return 0;
    return WalkTo(a, dc, dr);
}

// --- the tactic types --------------------------------------------------------

void ApproachElseStrike(CUnit& a) {
    if (!Approach(a, OWN_REACH) && !Strike(a)) EndTurn();
}

void StrikeElseEnd(CUnit& a) {
    if (!Strike(a)) EndTurn();
}

void GoalElseEnd(CUnit& a) {
    if (!ApproachGoal(a)) EndTurn();
}

void ApproachElseCast(CUnit& a, int slot, int reach) {
    if (!Approach(a, Cells(reach)) && !Cast(a, slot)) EndTurn();
}

void CastElseEnd(CUnit& a, int slot) {
    if (!Cast(a, slot)) EndTurn();
}

void StrikeOrCast(CUnit& a, bool start) {
    if (Strike(a)) return;
    if (start) {
        if (Covers(a, 0, false)) ApproachElseCast(a, 0, SpellRange(a, 0) - 1);
        else ApproachElseStrike(a);
    } else if (Covers(a, 0, false)) {
        CastElseEnd(a, 0);
    } else {
        EndTurn();
    }
}

// The casters' turn (types 7 and 9) once they have something in reach or
// need nothing: spell 2 while the MP is low, else spell 1, else the goal of
// one that cannot fight in melee. False when none of them applies.
bool CasterOpening(CUnit& a) {
    if (HasTwoSpells(a) && LowMp(a) && Covers(a, 1, true)) {
        ApproachElseCast(a, 1, SpellRange(a, 1));
        return true;
    }
    if (Covers(a, 0, true)) {
        ApproachElseCast(a, 0, SpellRange(a, 0));
        return true;
    }
    if (NoMelee(a)) {
        GoalElseEnd(a);
        return true;
    }
    return false;
}

void CastAfterWalk(CUnit& a) {
    if (HasTwoSpells(a) && LowMp(a) && Covers(a, 1, true)) CastElseEnd(a, 1);
    else if (Covers(a, 0, true)) CastElseEnd(a, 0);
    else EndTurn();
}

void Healer(CUnit& a, bool start) {
    if (!start) {
        if (Cast(a, 0) || (HasTwoSpells(a) && Cast(a, 1))) return;
        if (NoMelee(a)) EndTurn();
        else StrikeElseEnd(a);
        return;
    }
    if (!Covers(a, 0, false)) {
        if (NoMelee(a)) GoalElseEnd(a);
        else ApproachElseStrike(a);
        return;
    }
    if (HealerApproach(a, SpellRange(a, 0)) || Cast(a, 0)) return;
    if (HasTwoSpells(a)) {
        if (!Look(a, Cells(SpellRange(a, 1))) || !Cast(a, 1)) EndTurn();
    } else if (NoMelee(a)) {
        EndTurn();
    } else {
        ApproachElseStrike(a);
    }
}

void Act(CUnit& a, bool start) {
    switch (a.TacticType) {
        case ALLY_MELEE:
        case ALLY_MELEE_TOO:
            if (start) ApproachElseStrike(a);
            else StrikeElseEnd(a);
            break;
        case ALLY_STRIKE_OR_CAST: StrikeOrCast(a, start); break;
        case ALLY_HOLD_GOAL:
            if (start) {
                GoalElseEnd(a);
            } else {
                a.State = UNIT_IDLE;
                EndTurn();
            }
            break;
        case ALLY_GOAL_THEN_STRIKE:
            if (start) GoalElseEnd(a);
            else StrikeElseEnd(a);
            break;
        case ALLY_WATCH_FOUR:
            if (!start) StrikeElseEnd(a);
            else if (!Look(a, Cells(4))) EndTurn();
            else ApproachElseStrike(a);
            break;
        case ALLY_CASTER:
            if (!start) {
                CastAfterWalk(a);
            } else if (!CasterOpening(a)) {
                a.TacticType = ALLY_MELEE;
                ApproachElseStrike(a);
            }
            break;
        case ALLY_HEALER: Healer(a, start); break;
        case ALLY_WATCHING_CASTER:
            if (!start) {
                CastAfterWalk(a);
            } else if (!Look(a, Cells(SpellRange(a, 0)))) {
                EndTurn();
            } else if (!CasterOpening(a)) {
                a.TacticType = ALLY_WATCH_FOUR;
                if (!Look(a, Cells(2))) EndTurn();
                else ApproachElseStrike(a);
            }
            break;
        default: EndTurn(); break;
    }
}

// --- a confused ally --------------------------------------------------------

struct Nearest {
    int column = -1, row = -1;
    int distance;
    bool found = false;
    explicit Nearest(int start) : distance(start) {}
    void Offer(int c, int r, int d) {
        if (d < distance) {
            distance = d;
            column = c;
            row = r;
            found = true;
        }
    }
};

}  // namespace

void SetAllySpeeds(CUnit& ally, int facing) {
    constexpr double SPEED = 0.15;
    ally.Vx = ally.Vy = 0.0;
    switch (facing) {
        case FACE_UP: ally.Vy = -SPEED; break;
        case FACE_DOWN: ally.Vy = SPEED; break;
        case FACE_LEFT: ally.Vx = -SPEED; break;
        case FACE_RIGHT: ally.Vx = SPEED; break;
        default: break;
    }
}

int UnitCellZeroHeight(const CUnit& unit) {
    return unit.Sheet != nullptr && unit.Sheet->CellCount() > 0 ? unit.Sheet->Cells[0].Height : 0;
}

void GlideToAlly(const CUnit& ally) {
    const int h = UnitCellZeroHeight(ally);
    SetScrollTarget(static_cast<int>(ally.X - 320), static_cast<int>(ally.Y - h / 2 - 240));
}

void CNpcList::Think(int start) {
    if (Current == nullptr || BattleMap == nullptr) {
        Current = nullptr;
        return;
    }
    Act(*Current, start != 0);
}

int ConfusedAllyMove(CUnit& a) {
    if (NoMelee(a) || BattleMap == nullptr || NpcList == nullptr) return 0;
    a.NpcActed = 1;
    Nearest nearest(CONFUSED_START);
    if (EnemyList != nullptr)
        for (const CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e))
            nearest.Offer(e->Column, e->Row, Manhattan(e->Column, e->Row, a.Column, a.Row));
    for (const CUnit* u = List().Allies.First(); u != nullptr; u = List().Allies.After(u))
        if (u != &a) nearest.Offer(u->Column, u->Row, Manhattan(u->Column, u->Row, a.Column, a.Row));
    if (PcList != nullptr)
        for (const CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u))
            nearest.Offer(u->Column, u->Row, Manhattan(u->Column, u->Row, a.Column, a.Row));
    if (!nearest.found) return 0;

    // Every ring at once: the lowest score over all, the outer ring first.
    int dc = nearest.column, dr = nearest.row;
    int64_t best = NO_SCORE;
    for (int ring = TypeReach(a); ring >= 1; --ring) {
        ForEachRingCell(a, nearest.column, nearest.row, ring, [&](int c, int r, int64_t score) {
            if (score < best) {
                best = score;
                dc = c;
                dr = r;
            }
        });
    }
    if (OwnCell(a, dc, dr)) return 0;
    a.DestColumn = dc;
    a.DestRow = dr;
    return MoveTo(a, dc, dr);
}

int ConfusedAllyAttack(CUnit& a) {
    if (NpcList == nullptr || BattleMap == nullptr) return 0;
    CNpcList& list = List();
    list.TargetEnemy = nullptr;
    list.SameSideTarget = nullptr;
    if (NoMelee(a)) return 0;
    CBack& map = Map();
    map.ShowAttackRange(a.Column, a.Row, a.Type, TypeReach(a));
    const auto reachable = [&](int c, int r) {
        return map.RouteTable.Get(c, r) != ROUTE_NONE && (RangeClass(a) != 2 || c == a.Column || r == a.Row);
    };
    CEnemy* targetEnemy = nullptr;
    CUnit* targetUnit = nullptr;
    int best = CONFUSED_ATTACK_START;
    const auto offer = [&](int c, int r, CEnemy* enemy, CUnit* unit) {
        if (!reachable(c, r)) return;
        const int d = Manhattan(c, r, a.Column, a.Row);
        if (d < best) {
            best = d;
            targetEnemy = enemy;
            targetUnit = unit;
        }
    };
    if (EnemyList != nullptr)
        for (CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e))
            offer(e->Column, e->Row, e, nullptr);
    ForEachPcThenAlly([&](CUnit& u) {
        if (&u != &a) offer(u.Column, u.Row, nullptr, &u);
    });
    if (targetEnemy == nullptr && targetUnit == nullptr) {
        a.State = UNIT_IDLE;
        return 0;
    }
    list.TargetEnemy = targetEnemy;
    list.SameSideTarget = targetUnit;
    if (targetEnemy != nullptr) TurnTo(a, targetEnemy->Column, targetEnemy->Row);
    else TurnTo(a, targetUnit->Column, targetUnit->Row);
    a.State = UNIT_COMPUTER_ATTACK;
    GlideToAlly(a);
    return 1;
}
