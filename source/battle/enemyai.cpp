// Enemy tactics: the building blocks (approach, walk, strike, super move,
// the spell choices, the healer's approach) and the tactic types that put
// them together.
//
// Random draws (each through BattleRand), in the order a turn takes them:
//   1. tactic type 2 at the start of its turn: one draw (modulo 3) for the
//      super move, taken before its MP is looked at;
//   2. tactic type 10: the boss's choice (boss.cpp);
//   3. whatever the blow or the spell it starts draws when it lands (the
//      hit resolution's own order).
// Nothing else here draws.
#include "battle/enemyai.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/Back.h"
#include "battle/battle_random.h"
#include "battle/boss.h"
#include "battle/enemy.h"
#include "game/fixed_tables.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/npcsteps.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "game/tables.h"
#include "battle/unit.h"
#include "battle/unitsprites.h"

namespace {

constexpr int GOAL = 100;                 // the approach's reach that means the goal cell
constexpr int ACTION_SUPER_MOVE = 2;      // action code of a planned super move
constexpr int LOW_MP_PERCENT = 25;
constexpr int LOW_HP_PERCENT = 33;
constexpr int64_t NO_SCORE = INT64_MAX;
constexpr int64_t STRIKE_START = 2000000000;
constexpr int STRIKE_BONUS = 200;         // for the unit that struck the enemy last
constexpr int FLIGHT_START = 200000;
constexpr int HEALER_START = 200000;
constexpr int CONFUSED_START = 100000;
constexpr int CONFUSED_ATTACK_START = 2000000;

CBack& Map() { return *BattleMap; }
CEnemyList& List() { return *EnemyList; }

bool Flies(const CEnemy& e) { return CharType(e.Type).flies != 0; }
bool NoMelee(const CEnemy& e) { return CharType(e.Type).noMelee != 0; }
int RangeClass(const CEnemy& e) { return CharType(e.Type).rangeClass; }
bool OwnCell(const CEnemy& e, int column, int row) { return e.Column == column && e.Row == row; }
bool FrozenOrPetrified(const CUnit& u) { return u.Status == STATUS_FROZEN || u.Status == STATUS_PETRIFIED; }
bool FullHp(const CEnemy& e) { return e.Hp >= e.MaxHp; }

void EndTurn() { List().Current = nullptr; }

int UnitCount() {
    int n = 0;
    ForEachPcThenAlly([&](CUnit&) { ++n; });
    return n;
}

// HP and MP weighed by how full they are; the divisors never reach 0.
int64_t Condition(const CUnit& u) {
    return 10 * (int64_t(u.Hp) * 100 / std::max<int64_t>(int64_t(u.MaxHp) + 1, 1)) +
           5 * (int64_t(u.Mp) * 100 / std::max<int64_t>(int64_t(u.MaxMp) + 1, 1));
}

// The spell of a slot when it is a real one: scripts give signed bytes and
// saves any value, and those draw and strike nothing.
int SpellAt(const CEnemy& e, int slot) {
    if (slot < 0 || slot >= std::min(e.SpellCount, ENEMY_SPELL_SLOTS)) return -1;
    const int id = e.Spells[slot];
    return ValidSpell(id) && id != 0 ? id : -1;
}
bool HasTwoSpells(const CEnemy& e) { return e.SpellCount >= 2; }
bool CanPay(const CEnemy& e, int slot) {
    const int id = SpellAt(e, slot);
    return id >= 0 && e.Mp >= Spell(id).mpCost;
}
int SpellRangeAt(const CEnemy& e, int slot) {
    const int id = SpellAt(e, slot);
    return id >= 0 ? Spell(id).range : 0;
}
bool LowMp(const CEnemy& e) { return Percent(e.Mp, e.MaxMp) < LOW_MP_PERCENT; }

int Cast(CEnemy& e, int slot) { return SpellEffect != nullptr ? SpellEffect->ChooseTargetForEnemy(&e, slot) : 0; }

void StartMoving(CEnemy& e, int facing, uint8_t state) {
    e.Facing = static_cast<int8_t>(facing);
    e.State = state;
    SetSpeedsFromFacing(e, facing);
    GlideToEnemy(e);
}

// --- the target of an approach and the cell to approach it from ---------

struct Choice {
    CUnit* unit = nullptr;
    int64_t score = NO_SCORE;
};

// The weakest and nearest player character or ally scoring above `floor`;
// the earlier keeps a tie, and a frozen or petrified one is only taken
// while nothing else has been.
Choice ApproachTarget(const CEnemy& e, int64_t floor) {
    Choice best;
    ForEachPcThenAlly([&](CUnit& u) {
        if (FrozenOrPetrified(u) && best.unit != nullptr) return;
        const int64_t score = u.Hp + Condition(u) + 200 * int64_t(Manhattan(u.Column, u.Row, e.Column, e.Row));
        if (score < best.score && score > floor) best = {&u, score};
    });
    return best;
}

// --- walking and flying ---------------------------------------------------

void TraceWalk(const CEnemy& e, int dc, int dr) {
    CBack& map = Map();
    map.RouteTable.Clear();
    map.ShowPassRange(e.Column, e.Row, 0);
    map.TraceRoute(dc, dr);
}

// A walker's walk toward (dc, dr); 1 when its first step is taken.
int WalkTo(CEnemy& e, int dc, int dr) {
    int code = 0;
    if (!FirstStepTo(e, dc, dr, [&] { TraceWalk(e, dc, dr); }, code)) return 0;
    StartMoving(e, code, ENEMY_WALKING);
    return 1;
}

// The free cell within the flyer's steps nearest to (dc, dr), columns from
// the left, each from the top; its own cell too when `ownToo`. -1 columns
// when none.
void NearestFlightCell(const CEnemy& e, int dc, int dr, bool ownToo, int& fc, int& fr) {
    CBack& map = Map();
    map.RouteTable.Clear();
    map.ShowStepRange(e.Column, e.Row, e.Sp);
    int best = FLIGHT_START;
    fc = fr = -1;
    for (int c = 0; c < map.TerrainTable.Columns(); ++c) {
        for (int r = 0; r < map.TerrainTable.Rows(); ++r) {
            const bool own = OwnCell(e, c, r);
            if (!(own && ownToo)) {
                const uint8_t value = map.TerrainTable.Get(c, r);
                if (own || map.RouteTable.Get(c, r) == ROUTE_NONE || value < 1 || value > 9) continue;
            }
            const int d = Manhattan(c, r, dc, dr);
            if (d < best) {
                best = d;
                fc = c;
                fr = r;
            }
        }
    }
}

// Takes off toward the cell; 1.
int FlyTo(CEnemy& e, int fc, int fr) {
    Map().TraceRoute(fc, fr);
    e.DestColumn = fc;
    e.DestRow = fr;
    e.MovePointsUsed = 1;
    StartMoving(e, TakeRouteCode(), ENEMY_TAKING_OFF);
    return 1;
}

// A flyer's flight toward (dc, dr): 1 when it takes off, 0 when no cell in
// its reach is nearer than its own.
int FlyToward(CEnemy& e, int dc, int dr) {
    int fc, fr;
    NearestFlightCell(e, dc, dr, true, fc, fr);
    if (fc < 0 || OwnCell(e, fc, fr)) return 0;
    return FlyTo(e, fc, fr);
}

bool FreeCellBeside(const CEnemy& e) {
    static constexpr int STEPS[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    for (const auto& s : STEPS) {
        const uint8_t value = Map().TerrainTable.Get(e.Column + s[0], e.Row + s[1]);
        if (value >= 1 && value <= 9) return true;
    }
    return false;
}

// The approach of a target: the ring cell at `reach` (or, without rings, the
// target's own cell), walked or flown to; a way that cannot be started makes
// one more try at the next best target.
int ApproachUnit(CEnemy& e, int reach, bool rings) {
    int64_t floor = 0;
    for (bool retried = false;; retried = true) {
        const Choice target = ApproachTarget(e, floor);
        if (target.unit == nullptr) return 0;
        int dc = target.unit->Column, dr = target.unit->Row;
        if (rings) RingDestination(e, dc, dr, EnemyReach(e, reach), dc, dr);
        if (OwnCell(e, dc, dr)) return 0;
        e.DestColumn = dc;
        e.DestRow = dr;
        if (Flies(e)) {
            if (FlyToward(e, dc, dr)) return 1;
            if (retried) return 0;
        } else {
            if (WalkTo(e, dc, dr)) return 1;
            if (retried || UnitCount() < 2 || !FreeCellBeside(e)) return 0;
        }
        floor = target.score;
    }
}

int ApproachGoal(CEnemy& e) {
    const int gc = e.TacticA, gr = e.TacticB;
    // Goal cells come from scripts: one off the map is never walked to.
    if (!Map().TerrainTable.Contains(gc, gr) || OwnCell(e, gc, gr)) return 0;
    e.DestColumn = gc;
    e.DestRow = gr;
    if (!Flies(e)) return WalkTo(e, gc, gr);
    if (FlyToward(e, gc, gr)) return 1;
    return ApproachUnit(e, 1, false);
}

// 1 when a walk or flight started.
int Approach(CEnemy& e, int reach) {
    e.Acted = 1;
    e.ActionCode = reach;
    return reach >= GOAL ? ApproachGoal(e) : ApproachUnit(e, reach, true);
}

// --- striking ---------------------------------------------------------------

// The unit to strike among those on the marked cells of the attack range:
// the lowest score, the later on a tie, and the one that struck the enemy
// last (its facing is the enemy's shake direction) 200 points ahead.
CUnit* StrikeTarget(const CEnemy& e) {
    const CBack& map = Map();
    CUnit* taken = nullptr;
    int64_t best = STRIKE_START;
    ForEachPcThenAlly([&](CUnit& u) {
        if (map.RouteTable.Get(u.Column, u.Row) == ROUTE_NONE) return;
        if (RangeClass(e) == 2 && u.Column != e.Column && u.Row != e.Row) return;
        const int64_t score =
            2 * int64_t(u.Hp) + Condition(u) + 100 * Squared(u.Column - e.Column, u.Row - e.Row);
        if (score <= best) {
            taken = &u;
            best = u.Facing == e.ShakeDirection ? score - STRIKE_BONUS : score;
        }
    });
    return taken;
}

void TurnTo(CEnemy& e, int column, int row) {
    e.Facing = static_cast<int8_t>(FacingTowardCell(e.Column, e.Row, column, row));
}

// Nothing to strike: at rest, facing the way it was going.
void NothingToStrike(CEnemy& e) {
    e.State = ENEMY_IDLE;
    const bool noDestination = e.DestColumn == 0 && e.DestRow == 0;
    if (!noDestination && !OwnCell(e, e.DestColumn, e.DestRow)) TurnTo(e, e.DestColumn, e.DestRow);
}

// A strike (state 2) or, with state 0, a look that only says whether
// anything is in reach; 1 when something is.
int Strike(CEnemy& e, uint8_t state, int reach) {
    List().TargetUnit = nullptr;
    Map().ShowAttackRange(e.Column, e.Row, e.Type, EnemyReach(e, reach));
    CUnit* target = StrikeTarget(e);
    if (target == nullptr) {
        NothingToStrike(e);
        return 0;
    }
    TurnTo(e, target->Column, target->Row);
    if (state == ENEMY_IDLE) return 1;
    List().TargetUnit = target;
    e.State = state;
    GlideToEnemy(e);
    return 1;
}
int Strike(CEnemy& e) { return Strike(e, ENEMY_ATTACKING, 1); }
int Look(CEnemy& e, int reach) { return Strike(e, ENEMY_IDLE, reach); }

// --- the super move ----------------------------------------------------------

int SuperMoveSpellOf(int type) {
    switch (type) {
        case 2: return 55;
        case 10: return 57;
        case 103: return 60;
        default: return 0;
    }
}

int SuperMove(CEnemy& e) {
    CEnemyList& list = List();
    list.TargetUnit = nullptr;
    const int spell = SuperMoveSpellOf(e.Type);
    if (spell == 0) return 0;
    list.SuperMoveSpell = static_cast<int8_t>(spell);
    Map().ShowAttackRange(e.Column, e.Row, e.Type, e.Type == 10 ? 4 : 1);
    CUnit* target = StrikeTarget(e);
    if (target == nullptr) {
        NothingToStrike(e);
        return 0;
    }
    TurnTo(e, target->Column, target->Row);
    const int cost = Spell(spell).mpCost;
    if (e.Mp < cost) return 0;
    e.Mp -= cost;
    list.SuperMoveNumber = spell - SPELL_FIRST_SUPER_MOVE;
    list.TargetUnit = target;
    if (list.SuperMoveNumber == 8 && SpellEffect != nullptr) {
        SpellEffect->SelectSpell(spell, e.Column, e.Row);
        SpellEffect->TargetColumn = target->Column;
        SpellEffect->TargetRow = target->Row;
        e.Timer = 0;
    }
    e.Frame = 0;
    e.State = ENEMY_SUPER_MOVE_WAIT;
    CenterOn(static_cast<int>(e.X), static_cast<int>(e.Y));
    return 1;
}

// --- spells -----------------------------------------------------------------

// The casters' opening (types 7 and 9); 1 when it has dealt with the turn.
int SpellChoice(CEnemy& e) {
    if (HasTwoSpells(e) && LowMp(e) && CanPay(e, 1)) {
        if (!Approach(e, SpellRangeAt(e, 1)) && !Cast(e, 1)) EndTurn();
        return 1;
    }
    if (CanPay(e, 0)) {
        if (!Approach(e, SpellRangeAt(e, 0)) && !Cast(e, 0)) EndTurn();
        return 1;
    }
    if (NoMelee(e)) {
        if (!Approach(e, GOAL)) EndTurn();
        return 1;
    }
    return 0;
}

void CastAfterWalk(CEnemy& e) {
    if (HasTwoSpells(e) && LowMp(e) && CanPay(e, 1)) {
        if (!Cast(e, 1)) EndTurn();
    } else if (CanPay(e, 0)) {
        if (!Cast(e, 0)) EndTurn();
    } else {
        EndTurn();
    }
}

bool HoldsHealingSpell(const CEnemy& e) {
    for (int i = 0; i < std::min(e.SpellCount, ENEMY_SPELL_SLOTS); ++i)
        if (e.Spells[i] >= 27 && e.Spells[i] <= 29) return true;
    return false;
}

// A healer walks to within `reach` of the nearest badly hurt enemy, itself
// included; 1 when the walk started.
int HealerApproach(CEnemy& e, int reach) {
    if (!HoldsHealingSpell(e)) return 0;
    e.Acted = 1;
    const CEnemy* hurt = nullptr;
    int64_t nearest = HEALER_START;
    for (const CEnemy* o = List().Enemies.First(); o != nullptr; o = List().Enemies.After(o)) {
        if (Percent(o->Hp, o->MaxHp) >= LOW_HP_PERCENT) continue;
        const int64_t d = Squared(o->Column - e.Column, o->Row - e.Row);
        if (d < nearest) {
            nearest = d;
            hurt = o;
        }
    }
    if (hurt == nullptr) return 0;
    int dc = -1, dr = -1;
    if (!NearestCellWithin(e, hurt->Column, hurt->Row, reach, dc, dr)) return 0;
    return WalkTo(e, dc, dr);
}

// --- the tactic types --------------------------------------------------------

void Act(CEnemy& e, bool start);

void BecomeAndAct(CEnemy& e, uint8_t type, bool start) {
    e.TacticType = type;
    Act(e, start);
}

void ApproachElseStrike(CEnemy& e) {
    if (!Approach(e, 1) && !Strike(e)) EndTurn();
}

void StrikeElseEnd(CEnemy& e) {
    if (!Strike(e)) EndTurn();
}

void Melee(CEnemy& e, bool start) {
    if (start) ApproachElseStrike(e);
    else StrikeElseEnd(e);
}

void SuperMoveTactic(CEnemy& e, bool start) {
    if (!start) {
        if (e.ActionCode <= 1) StrikeElseEnd(e);
        else if (!SuperMove(e)) EndTurn();
        return;
    }
    const bool chance = BattleRand() % 3 == 1;
    if (!chance || e.Mp < Spell(SuperMoveSpellOf(e.Type)).mpCost) {
        Melee(e, true);
    } else if (e.Type == 10) {
        if (!Approach(e, Spell(57).range) && !SuperMove(e)) EndTurn();
    } else if (Approach(e, 1)) {
        e.ActionCode = ACTION_SUPER_MOVE;
    } else if (SuperMove(e)) {
        e.ActionCode = ACTION_SUPER_MOVE;
    } else {
        EndTurn();
    }
}

void StrikeOrCast(CEnemy& e, bool start) {
    if (Strike(e)) return;
    if (start) {
        if (CanPay(e, 0)) {
            if (!Approach(e, SpellRangeAt(e, 0)) && !Cast(e, 0)) EndTurn();
        } else {
            ApproachElseStrike(e);
        }
    } else if (!CanPay(e, 0) || !Cast(e, 0)) {
        EndTurn();
    }
}

void Healer(CEnemy& e, bool start) {
    if (!start) {
        if (Cast(e, 0) || (HasTwoSpells(e) && Cast(e, 1))) return;
        if (NoMelee(e)) EndTurn();
        else StrikeElseEnd(e);
        return;
    }
    if (!CanPay(e, 0)) {
        if (NoMelee(e)) {
            if (!Approach(e, GOAL)) EndTurn();
        } else {
            ApproachElseStrike(e);
        }
        return;
    }
    if (HealerApproach(e, SpellRangeAt(e, 0)) || Cast(e, 0)) return;
    if (HasTwoSpells(e)) {
        if (!Look(e, SpellRangeAt(e, 1)) || !Cast(e, 1)) EndTurn();
    } else if (NoMelee(e)) {
        EndTurn();
    } else {
        ApproachElseStrike(e);
    }
}

void WatchingCaster(CEnemy& e, bool start) {
    if (!start) {
        CastAfterWalk(e);
        return;
    }
    if (!Look(e, SpellRangeAt(e, 0))) {
        EndTurn();
        return;
    }
    if (SpellChoice(e)) return;
    e.TacticType = TACTIC_WATCH_FOUR;
    if (!Look(e, 2)) EndTurn();
    else ApproachElseStrike(e);
}

// Type 11: waits at full HP while nothing comes within its watch distance,
// then fights as type 1 for good.
void Watch(CEnemy& e, bool start) {
    if (!start) {
        StrikeElseEnd(e);
        return;
    }
    if (FullHp(e) && !Look(e, e.TacticA)) {
        EndTurn();
        return;
    }
    e.TacticType = TACTIC_MELEE;
    ApproachElseStrike(e);
}

void SpellFirst(CEnemy& e, bool start) {
    const int slot = HasTwoSpells(e) && LowMp(e) ? 1 : 0;
    if (CanPay(e, slot)) {
        if (start) {
            if (!Approach(e, SpellRangeAt(e, slot)) && !Cast(e, slot)) EndTurn();
        } else if (!Cast(e, slot)) {
            EndTurn();
        }
        return;
    }
    e.TacticType = TACTIC_MELEE;
    Melee(e, start);
}

void WatchThenSpells(CEnemy& e, bool start) {
    if (FullHp(e) && !Look(e, e.TacticA)) {
        EndTurn();
        return;
    }
    BecomeAndAct(e, TACTIC_SPELL_FIRST, start);
}

void Act(CEnemy& e, bool start) {
    const int turn = BattleTurn();
    switch (e.TacticType) {
        case TACTIC_MELEE: Melee(e, start); break;
        case TACTIC_SUPER_MOVE: SuperMoveTactic(e, start); break;
        case TACTIC_STRIKE_OR_CAST: StrikeOrCast(e, start); break;
        case TACTIC_HOLD_GOAL:
            if (start) {
                if (!Approach(e, GOAL)) EndTurn();
            } else {
                e.State = ENEMY_IDLE;
                EndTurn();
            }
            break;
        case TACTIC_GOAL_THEN_STRIKE:
            if (start) {
                if (!Approach(e, GOAL)) EndTurn();
            } else {
                StrikeElseEnd(e);
            }
            break;
        case TACTIC_WATCH_FOUR:
            if (!start) StrikeElseEnd(e);
            else if (!Look(e, 4)) EndTurn();
            else ApproachElseStrike(e);
            break;
        case TACTIC_CASTER:
            if (!start) CastAfterWalk(e);
            else if (!SpellChoice(e)) BecomeAndAct(e, TACTIC_MELEE, start);
            break;
        case TACTIC_HEALER: Healer(e, start); break;
        case TACTIC_WATCHING_CASTER: WatchingCaster(e, start); break;
        case TACTIC_BOSS:
            if (!ChooseBossAction(e)) EndTurn();
            break;
        case TACTIC_WATCH: Watch(e, start); break;
        case TACTIC_WAIT_TURN:
            if (turn < e.TacticA && FullHp(e)) EndTurn();
            else BecomeAndAct(e, TACTIC_MELEE, start);
            break;
        case TACTIC_WATCH_UNTIL_TURN:
            if (turn < e.TacticB) Watch(e, start);
            else BecomeAndAct(e, TACTIC_MELEE, start);
            break;
        case TACTIC_SPELL_FIRST: SpellFirst(e, start); break;
        case TACTIC_WATCH_THEN_SPELLS: WatchThenSpells(e, start); break;
        case TACTIC_WAIT_THEN_SPELLS:
            if (turn < e.TacticA && FullHp(e)) EndTurn();
            else BecomeAndAct(e, TACTIC_SPELL_FIRST, start);
            break;
        case TACTIC_WATCH_UNTIL_TURN_SPELLS:
            if (turn < e.TacticB) WatchThenSpells(e, start);
            else BecomeAndAct(e, TACTIC_SPELL_FIRST, start);
            break;
        default: EndTurn(); break;
    }
}

// --- a confused enemy --------------------------------------------------------

struct Nearest {
    int column = 0, row = 0;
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

int EnemyReach(const CEnemy& enemy, int reach) {
    if (reach != 1) return reach;
    switch (RangeClass(enemy)) {
        case 2: return 2;
        case 1: return 4;
        default: return 1;
    }
}

int FacingTowardCell(int column, int row, int toColumn, int toRow) {
    const int dc = toColumn - column, dr = toRow - row;
    if (dc == 0 || static_cast<double>(std::abs(dr)) / std::abs(dc) > 0.8511) return dr > 0 ? FACE_DOWN : FACE_UP;
    return dc > 0 ? FACE_RIGHT : FACE_LEFT;
}

void SetSpeedsFromFacing(CEnemy& enemy, int facing) {
    constexpr double SPEED = 0.15;
    enemy.Vx = enemy.Vy = 0.0;
    switch (facing) {
        case FACE_UP: enemy.Vy = -SPEED; break;
        case FACE_DOWN: enemy.Vy = SPEED; break;
        case FACE_LEFT: enemy.Vx = -SPEED; break;
        case FACE_RIGHT: enemy.Vx = SPEED; break;
        default: break;
    }
}

void GlideToEnemy(const CEnemy& enemy) {
    const int h = UnitSpriteCellHeight(enemy.Type);
    SetScrollTarget(static_cast<int>(enemy.X - 320), static_cast<int>(enemy.Y - h / 2 - 240));
}

void CEnemyList::Think(int start) {
    if (Current == nullptr || BattleMap == nullptr) {
        Current = nullptr;
        return;
    }
    Act(*Current, start != 0);
}

int ConfusedMove(CEnemy& e) {
    if (NoMelee(e) || BattleMap == nullptr || EnemyList == nullptr) return 0;
    e.Acted = 1;
    Nearest nearest(CONFUSED_START);
    for (const CEnemy* o = List().Enemies.First(); o != nullptr; o = List().Enemies.After(o))
        if (o != &e) nearest.Offer(o->Column, o->Row, Manhattan(o->Column, o->Row, e.Column, e.Row));
    if (NpcList != nullptr)
        for (const CUnit* u = NpcList->Allies.First(); u != nullptr; u = NpcList->Allies.After(u))
            nearest.Offer(u->Column, u->Row, Manhattan(u->Column, u->Row, e.Column, e.Row));
    if (PcList != nullptr)
        for (const CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u))
            nearest.Offer(u->Column, u->Row, Manhattan(u->Column, u->Row, e.Column, e.Row));
    if (!nearest.found) return 0;

    // Every ring at once: the lowest score over all, the outer ring first.
    int dc = nearest.column, dr = nearest.row;
    int64_t best = NO_SCORE;
    for (int ring = EnemyReach(e, 1); ring >= 1; --ring) {
        ForEachRingCell(e, nearest.column, nearest.row, ring, [&](int c, int r, int64_t score) {
            if (score < best) {
                best = score;
                dc = c;
                dr = r;
            }
        });
    }
    if (OwnCell(e, dc, dr)) return 0;
    e.DestColumn = dc;
    e.DestRow = dr;
    if (!Flies(e)) return WalkTo(e, dc, dr);
    int fc, fr;
    NearestFlightCell(e, dc, dr, false, fc, fr);
    return fc < 0 ? 0 : FlyTo(e, fc, fr);
}

int ConfusedAttack(CEnemy& e) {
    if (EnemyList == nullptr || BattleMap == nullptr) return 0;
    CEnemyList& list = List();
    list.TargetEnemy = nullptr;
    list.TargetUnit = nullptr;
    if (NoMelee(e)) return 0;
    CBack& map = Map();
    map.ShowAttackRange(e.Column, e.Row, e.Type, EnemyReach(e, 1));
    const auto reachable = [&](int c, int r) {
        return map.RouteTable.Get(c, r) != ROUTE_NONE && (RangeClass(e) != 2 || c == e.Column || r == e.Row);
    };
    CEnemy* targetEnemy = nullptr;
    CUnit* targetUnit = nullptr;
    int best = CONFUSED_ATTACK_START;
    const auto offer = [&](int c, int r, CEnemy* enemy, CUnit* unit) {
        if (!reachable(c, r)) return;
        const int d = Manhattan(c, r, e.Column, e.Row);
        if (d < best) {
            best = d;
            targetEnemy = enemy;
            targetUnit = unit;
        }
    };
    for (CEnemy* o = list.Enemies.First(); o != nullptr; o = list.Enemies.After(o))
        if (o != &e) offer(o->Column, o->Row, o, nullptr);
    ForEachPcThenAlly([&](CUnit& u) { offer(u.Column, u.Row, nullptr, &u); });
    if (targetEnemy == nullptr && targetUnit == nullptr) {
        e.State = ENEMY_IDLE;
        return 0;
    }
    list.TargetEnemy = targetEnemy;
    list.TargetUnit = targetUnit;
    if (targetEnemy != nullptr) TurnTo(e, targetEnemy->Column, targetEnemy->Row);
    else TurnTo(e, targetUnit->Column, targetUnit->Row);
    e.State = ENEMY_CONFUSED_ATTACK;
    GlideToEnemy(e);
    return 1;
}
