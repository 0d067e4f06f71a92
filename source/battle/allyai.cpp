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
#include "battle/npcsteps.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "battle/unit.h"
#include "game/tables.h"

namespace {

constexpr int GOAL = 100;               // the approach's reach that means the goal cell
constexpr int LOW_MP_PERCENT = 25;
constexpr int LOW_HP_PERCENT = 33;
constexpr int HOLD_GOAL_PASS_RANGE = 30;
constexpr int64_t NO_SCORE = INT64_MAX;
// The START constants are ceilings for nearest searches: a candidate counts only when its distance
// is strictly below the ceiling. When nothing beats it, the search keeps its "none found" result.
constexpr int TARGET_START = 100000;
constexpr int64_t STRIKE_START = 20000;
constexpr int FLIGHT_START = 200000;
constexpr int64_t HEALER_START = 200000;
constexpr int CONFUSED_START = 100000;
constexpr int CONFUSED_ATTACK_START = 2000000;
constexpr int FIRST_HEALING_SPELL = 27;
constexpr int LAST_HEALING_SPELL = 29;

// Dereferences BattleMap without a test, so the entry points (Think, ConfusedAllyMove,
// ConfusedAllyAttack) have to check the pointer before any helper here runs.
CBack& Map() { return *BattleMap; }
CNpcList& List() { return *NpcList; }

bool Flies(const CUnit& a) { return CharType(a.Type).flies != 0; }
bool NoMelee(const CUnit& a) { return CharType(a.Type).noMelee != 0; }
int RangeClass(const CUnit& a) { return CharType(a.Type).rangeClass; }
bool OwnCell(const CUnit& a, int column, int row) { return a.Column == column && a.Row == row; }

// Clearing Current is what closes the turn: the next Think finds no ally and returns at once. A
// tactic that started a walk, strike or cast leaves Current set.
void EndTurn() { List().Current = nullptr; }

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
    // The flag keeps a spell range of 1 apart from OWN_REACH, which also holds 1. For a range
    // class 1 ally, OWN_REACH.Of gives 4 while Cells(1).Of gives 1.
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
    // The smaller of the two limits guards the array read, since SpellCount may exceed the slots
    // that exist. The -1 result makes Covers false and SpellRange 0.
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
    // With a cost of 10 and exactly 10 MP, the loose test passes and the strict one fails; 11 MP
    // passes both.
    const int cost = SpellRowOf(id).mpCost;
    return strictly ? a.Mp > cost : a.Mp >= cost;
}
int SpellRange(const CUnit& a, int slot) {
    const int id = SpellAt(a, slot);
    return id >= 0 ? SpellRowOf(id).range : 0;
}
bool LowMp(const CUnit& a) { return Percent(a.Mp, a.MaxMp) < LOW_MP_PERCENT; }

// Callers treat 0 as "nothing was cast" and go on to their next choice or end the turn, so a
// missing SpellEffect simply counts as no cast.
int Cast(CUnit& a, int slot) { return SpellEffect != nullptr ? SpellEffect->ChooseTargetForNpc(&a, slot) : 0; }

// --- walking and flying -----------------------------------------------------

void StartMoving(CUnit& a, int facing, uint8_t state) {
    // The route code serves directly as the facing, and the speeds are derived from the same
    // value, so the ally moves the way it looks.
    a.Facing = static_cast<uint8_t>(facing);
    a.State = state;
    SetAllySpeeds(a, facing);
    GlideToAlly(a);
}

void TraceWalk(const CUnit& a, int dc, int dr) {
    CBack& map = Map();
    // The order matters: old marks are cleared first, then the passable range is filled from the
    // ally's cell, and only then can a route to the target be traced through it.
    map.RouteTable.Clear();
    map.ShowPassRange(a.Column, a.Row, a.TacticType == ALLY_HOLD_GOAL ? HOLD_GOAL_PASS_RANGE : 0);
    map.TraceRoute(dc, dr);
}

// A walker's walk toward (dc, dr); 1 when its first step is taken.
int WalkTo(CUnit& a, int dc, int dr) {
    int code = 0;
    // The trace is handed over as a callback, and code receives the direction of the first step.
    // On failure nothing is started, and the 0 lets the caller try a strike or cast instead.
    if (!FirstStepTo(a, dc, dr, [&] { TraceWalk(a, dc, dr); }, code)) return 0;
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
            // A landing cell must both carry a mark from the step range and have a terrain value
            // from 1 to 9.
            if (map.RouteTable.Get(c, r) == ROUTE_NONE || value < 1 || value > 9) continue;
            const int d = Manhattan(c, r, dc, dr);
            // The strict comparison keeps the first of equally near cells. If (3, 5) and (4, 4)
            // tie, (3, 5) wins because column 3 is scanned first.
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
    // Relies on the step range that NearestFlightCell has just left in RouteTable; refilling the
    // table between the two calls would break the trace.
    Map().TraceRoute(fc, fr);
    // Replaces the destination that Approach stored with the cell the flyer will really land on,
    // which may lie short of it.
    a.DestColumn = fc;
    a.DestRow = fr;
    a.MovePointsUsed += 1;
    StartMoving(a, TakeRouteCode(), UNIT_TAKING_OFF);
    return 1;
}

int MoveTo(CUnit& a, int dc, int dr) { return Flies(a) ? FlyToward(a, dc, dr) : WalkTo(a, dc, dr); }

// --- approaching ---------------------------------------------------------------

// The nearest enemy's cell, or (0, 0) with no enemy left.
void NearestEnemyCell(const CUnit& a, int& column, int& row) {
    column = row = 0;
    if (EnemyList == nullptr) return;
    int best = TARGET_START;
    for (const CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e)) {
        const int d = Manhattan(e->Column, e->Row, a.Column, a.Row);
        // Among equally distant enemies the one earlier in the list is kept.
        if (d < best) {
            best = d;
            column = e->Column;
            row = e->Row;
        }
    }
}

// 1 when a walk or flight started.
int Approach(CUnit& a, Reach reach) {
    // Set before the outcome is known, so an approach that ends up not moving counts as well.
    a.NpcActed = 1;
    // Holds the raw number, not the resolved reach: OWN_REACH stores 1 even for a type whose reach
    // is 4, and a goal approach stores 100.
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
    // Already in place: 0 lets the caller go on to strike or cast. The previous destination is
    // left as it was.
    if (OwnCell(a, dc, dr)) return 0;
    // Stored before the move is tried. If no step can be taken, a following Strike without a
    // target still turns the ally toward this cell.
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
    // Cleared first, so that after a look or a failed strike no earlier target remains; only a
    // real strike sets it again.
    list.TargetEnemy = nullptr;
    CBack& map = Map();
    // Marks the reachable cells in RouteTable, which the loop below reads. Any route marks held
    // there before are no longer usable.
    map.ShowAttackRange(a.Column, a.Row, a.Type, reach.Of(a));
    CEnemy* target = nullptr;
    int64_t best = STRIKE_START;
    if (EnemyList != nullptr) {
        for (CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e)) {
            if (map.RouteTable.Get(e->Column, e->Row) == ROUTE_NONE) continue;
            // Range class 2 hits only along its own row or column: from (5, 5) an enemy on (5, 7)
            // qualifies, one on (6, 6) does not.
            if (RangeClass(a) == 2 && e->Column != a.Column && e->Row != a.Row) continue;
            const int64_t d = Squared(e->Column - a.Column, e->Row - a.Row);
            if (d < best) {
                best = d;
                target = e;
            }
        }
    }
    // Nothing in reach, so the ally idles and faces its destination, unless that is (0, 0), which
    // stands for none, or the cell it already stands on.
    if (target == nullptr) {
        a.State = UNIT_IDLE;
        const bool noDestination = a.DestColumn == 0 && a.DestRow == 0;
        if (!noDestination && !OwnCell(a, a.DestColumn, a.DestRow)) TurnTo(a, a.DestColumn, a.DestRow);
        return 0;
    }
    TurnTo(a, target->Column, target->Row);
    // A look stops here. It has already turned the ally toward the enemy, but leaves State and
    // TargetEnemy alone.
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
        // A unit at exactly 33 percent is not hurt enough. A hurt healer that is itself in the
        // walked lists has distance 0 and so comes before the others.
        if (Percent(u.Hp, u.MaxHp) >= LOW_HP_PERCENT) return;
        const int64_t d = Squared(u.Column - a.Column, u.Row - a.Row);
        if (d < nearest) {
            nearest = d;
            hurt = &u;
        }
    });
    if (hurt == nullptr) return 0;
    int dc = -1, dr = -1;
    if (!NearestCellWithin(a, hurt->Column, hurt->Row, reach, dc, dr)) return 0;
    return WalkTo(a, dc, dr);
}

// --- the tactic types --------------------------------------------------------

void ApproachElseStrike(CUnit& a) {
    // Short-circuiting sets the order: the strike is tried only when no move began, and the turn
    // ends only when both return 0. A started walk keeps the turn open for the later call with
    // start false.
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
    // Striking comes first in both phases; the spell is considered only when no enemy is within
    // the type's own reach.
    if (Strike(a)) return;
    if (start) {
        // Aims one cell inside the spell's range: a range of 4 gives an approach to 3 cells.
        // Covers has already confirmed that the slot holds a real spell, so the range is not the
        // fallback 0.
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
    // Low MP alone is not enough for spell 2: its cost must also be strictly below the MP.
    // Otherwise the choice falls through to spell 1.
    if (HasTwoSpells(a) && LowMp(a) && Covers(a, 1, true)) {
        ApproachElseCast(a, 1, SpellRange(a, 1));
        return true;
    }
    if (Covers(a, 0, true)) {
        ApproachElseCast(a, 0, SpellRange(a, 0));
        return true;
    }
    // True means the turn has been dealt with, even if GoalElseEnd could only end it. False leaves
    // the fallback to the caller, which changes the tactic type.
    if (NoMelee(a)) {
        GoalElseEnd(a);
        return true;
    }
    return false;
}

// Repeats the spell choice of CasterOpening, but without another approach: whatever cannot be cast
// from here ends the turn.
void CastAfterWalk(CUnit& a) {
    if (HasTwoSpells(a) && LowMp(a) && Covers(a, 1, true)) CastElseEnd(a, 1);
    else if (Covers(a, 0, true)) CastElseEnd(a, 0);
    else EndTurn();
}

void Healer(CUnit& a, bool start) {
    if (!start) {
        // After the walk the spells are tried in slot order, and a strike follows only if neither
        // was cast and the type can fight in melee.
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
    // Walking to a hurt unit takes precedence; spell 1 is cast at once only when no walk started.
    if (HealerApproach(a, SpellRange(a, 0)) || Cast(a, 0)) return;
    if (HasTwoSpells(a)) {
        // The second spell needs an enemy within its range, because Look searches the enemy list
        // only.
        if (!Look(a, Cells(SpellRange(a, 1))) || !Cast(a, 1)) EndTurn();
    } else if (NoMelee(a)) {
        EndTurn();
    } else {
        ApproachElseStrike(a);
    }
}

// With start true a tactic opens the turn and may move; with start false it acts from where it
// stands and starts no new approach.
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
                // The change outlasts this turn: the ally's later turns go through the melee case
                // and no longer consider its spells.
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
                // This turn reacts only to an enemy within 2 cells. From the next turn on, the new
                // type applies and looks 4 cells far.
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
        // A tie keeps the earlier offer, so the order in which callers offer units decides between
        // equal distances.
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
    // Both axes are zeroed first, so at most one is non-zero afterwards and an unknown facing
    // leaves the ally without speed.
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
    // Puts the point half a cell height above Y at offset (320, 240) from the scroll target. For X
    // 400, Y 500 and a height of 80 the target is (80, 220).
    SetScrollTarget(static_cast<int>(ally.X - 320), static_cast<int>(ally.Y - h / 2 - 240));
}

void CNpcList::Think(int start) {
    // Without a map no tactic can run, so the turn is closed rather than left waiting on an ally
    // that cannot act.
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
    // Enemies are offered first, then other allies, then player characters. With an enemy and an
    // ally both 3 cells away, the enemy is approached.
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
            // The strict comparison makes an outer ring win a tie against an inner one, which
            // keeps a long-reaching ally at a distance.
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
    // Both targets are cleared before the melee test, so every return of 0 from here on leaves
    // them null. On success exactly one is set.
    list.TargetEnemy = nullptr;
    list.SameSideTarget = nullptr;
    if (NoMelee(a)) return 0;
    CBack& map = Map();
    map.ShowAttackRange(a.Column, a.Row, a.Type, TypeReach(a));
    // Applies the same two conditions as Strike: a mark from the attack range and, for range class
    // 2, a shared row or column.
    const auto reachable = [&](int c, int r) {
        return map.RouteTable.Get(c, r) != ROUTE_NONE && (RangeClass(a) != 2 || c == a.Column || r == a.Row);
    };
    CEnemy* targetEnemy = nullptr;
    CUnit* targetUnit = nullptr;
    int best = CONFUSED_ATTACK_START;
    const auto offer = [&](int c, int r, CEnemy* enemy, CUnit* unit) {
        if (!reachable(c, r)) return;
        // Counts columns plus rows, unlike the squared distance in Strike. Of two reachable
        // targets at offsets (3, 0) and (2, 2), this picks the first (3 against 4), while Strike
        // would pick the second (8 against 9).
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
    // Here player characters come before allies, the reverse of ConfusedAllyMove, so at equal
    // distance the blow can fall on a different unit than the one approached.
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
