/*
 * Every physical blow runs through the template Blow, which rolls, computes the damage and changes
 * only the defender. The four public attack functions choose its rules and handle what follows a
 * hit: the number popup, reward, level-up and the target kept for a counter-attack. Poison ticks,
 * expiring effects and level-ups stand apart from Blow but share its helpers. All rolls draw from
 * the one BattleRand stream, so adding, dropping or reordering a draw changes every later result.
 */
#include "battle/combat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/Back.h"
#include "battle/battle_random.h"
#include "battle/enemy.h"
#include "game/fixed_tables.h"
#include "battle/lists.h"
#include "battle/notices.h"
#include "battle/party.h"
#include "battle/services.h"
#include "battle/state.h"
#include "battle/unit.h"

namespace {

constexpr int STATUS_TURNS = 3;

// Summed in 64 bits so that a large statistic plus its bonus cannot overflow. Enemies carry no
// bonus.
int64_t AttackOf(const CUnit& u) { return static_cast<int64_t>(u.Ap) + u.Bonus[BONUS_AP]; }
int64_t AttackOf(const CEnemy& e) { return e.Ap; }
int64_t DefenceOf(const CUnit& u) { return static_cast<int64_t>(u.Dp) + u.Bonus[BONUS_DP]; }
int64_t DefenceOf(const CEnemy& e) { return e.Dp; }

// The facing that looks back at an attacker with facing `facing`.
template <class T>
T FacingToward(T facing) {
    // Facings pair up as 1 with 2 and 3 with 4: 3 gives 4, and 4 gives 3. A facing of 0 would give
    // -1, so callers must pass a real one.
    return static_cast<T>(facing % 2 != 0 ? facing + 1 : facing - 1);
}

// The table holds tenths: an entry of 25 multiplies the damage by 2.5. A number outside 0 to 61
// leaves it unchanged.
double SuperMoveCritical(int number) {
    return (number >= 0 && number < 62) ? POWER_TABLE[number] * 0.1 : 1.0;
}

// Critical factor of a blow between the two sides.
double CrossCritical(int kind, int superMoveNumber) {
    if (kind == ATTACK_COUNTER) return 0.35;
    if (kind == ATTACK_SUPER_MOVE || kind == ATTACK_FORECAST) return SuperMoveCritical(superMoveNumber);
    // Only a remainder of 9 is a critical hit, one blow in ten.
    return BattleRand() % 10 == 9 ? 1.8 : 1.0;
}

int WeaponOf(const CUnit& unit) { return unit.Items[0]; }
// Exists so that Blow compiles for enemy attackers; their rules switch the weapon status off, so
// the value is not used.
int WeaponOf(const CEnemy&) { return 0; }

template <class D>
void SetStatus(D& defender, int status) {
    defender.Status = static_cast<uint8_t>(status);
    // Stored as an absolute turn: inflicted on turn 5, the status ends on turn 8. A new status
    // replaces the old one and its end.
    defender.StatusEndTurn = BattleTurn() + STATUS_TURNS;
}

template <class T>
bool FrozenOrPetrified(const T& t) {
    return t.Status == STATUS_FROZEN || t.Status == STATUS_PETRIFIED;
}

// A poisoned attacker counter-attacked only when it survives its next tick.
template <class A>
bool SurvivesPoison(const A& a) {
    return a.Status != STATUS_POISON || a.Hp - a.MaxHp / 10 >= 1;
}

template <class T>
void SubtractHp(T& t, int64_t amount) {
    // The result may be negative; callers test for that and set the down state themselves.
    t.Hp = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(t.Hp) - amount, INT32_MIN));
}

// How the four twins differ.
struct BlowRules {
    bool crossSides;        // a blow between the two sides (not a confused one)
    int superMoveNumber;    // for kinds 12 and 13
    bool weaponStatus;      // a player character's or ally's weapon may inflict its status
};

struct BlowOutcome {
    int damage = 0;
    bool dodged = false;
    bool counter = false;
    bool knockedOut = false;
};

// The state values a blow sets are the same for units and enemies: 3 hit, 6
// dodging, 9 down, 10 hit then counter-attack.
static_assert(+UNIT_HIT == +ENEMY_HIT && +UNIT_DODGING == +ENEMY_DODGING && +UNIT_DOWN == +ENEMY_DOWN &&
              +UNIT_HIT_THEN_COUNTER == +ENEMY_HIT_THEN_COUNTER);

// Steps 1 to 14 of a blow, shared by the four pairs of attacker and
// defender. The floating-point arithmetic is IEEE double throughout, as the
// records hold it: from behind, (1.4 - 1.0) x 10 is 3.9999999999999996, so a
// factor that is 1.3 exactly on paper truncates one point lower.
template <class A, class D>
BlowOutcome Blow(A& attacker, D& defender, int kind, const BlowRules& rules, bool forecastOnly) {
    BlowOutcome out;
    const bool fromBehind = attacker.Facing == defender.Facing;
    // Subtracting 1 and halving puts facings 1 and 2 on one axis and 3 and 4 on the other.
    // Different axes mean a blow from the side (1.2); the same axis with opposite facings is a
    // frontal blow (1.0).
    const double direction = fromBehind ? 1.4 : ((attacker.Facing - 1) / 2 != (defender.Facing - 1) / 2 ? 1.2 : 1.0);
    const int statusTerm = defender.Status * 15;
    // A defence above the attack still leaves a base of 1.
    const int64_t base = std::max<int64_t>(AttackOf(attacker) - DefenceOf(defender), 1);
    const int64_t qp = static_cast<int64_t>(attacker.Qp) - defender.Qp;
    const int q = static_cast<int>(std::clamp<int64_t>(qp, INT32_MIN, INT32_MAX));
    const double critical = rules.crossSides ? CrossCritical(kind, rules.superMoveNumber) : 1.8;
    const double factor = CalcHitRandomFactor((direction - 1.0) * 10, std::clamp(q, 0, 100), statusTerm);
    const double raw = std::trunc(static_cast<double>(base) * critical * factor);
    // With attack 120, defence 70, a frontal uncritical blow, a Qp lead of 50 and no status, the
    // base is 50 and the factor 1.2, 1.3 or 1.4, giving 60, 65 or 70.
    out.damage = static_cast<int>(std::clamp(raw, 1.0, 9999.0));
    // Nothing of the defender has been written yet, so a forecast leaves no trace on it.
    if (forecastOnly) return out;

    defender.ShakeDirection = attacker.Facing;
    if (rules.weaponStatus) {
        // Inflicted before the miss roll: a dodged blow still leaves it.
        const int status = Item(WeaponOf(attacker)).status;
        // The status term above was read earlier, so a new status does not raise this blow's
        // damage. The checks below do see it: a defender frozen just now can neither dodge nor
        // counter.
        if (status != 0 && BattleRand() % 6 == 0) SetStatus(defender, status);
    }

    const bool mayDodge = !fromBehind && kind != ATTACK_SUPER_MOVE &&
                          (!rules.crossSides || !FrozenOrPetrified(defender));
    // RollMiss stands first so that its draw is used even when the blow cannot be dodged; swapping
    // the operands would shift the random sequence.
    if (RollMiss(q) != 0 && mayDodge) {
        Services().Popup(defender.X, defender.Y, 0, POPUP_MISS);
        defender.State = UNIT_DODGING;
        defender.Facing = FacingToward(attacker.Facing);
        out.dodged = true;
        return out;
    }

    if (rules.crossSides) {
        // Rolled before the other conditions are tested, for the same reason. The chance equals
        // that of a miss, so it shrinks as the attacker's Qp lead grows.
        const bool rolled = RollMiss(q) != 0;
        const bool adjacent = std::abs(attacker.Column - defender.Column) + std::abs(attacker.Row - defender.Row) == 1;
        out.counter = rolled && adjacent && CharType(defender.Type).noMelee == 0 && kind != ATTACK_SUPER_MOVE &&
                      !FrozenOrPetrified(defender) && SurvivesPoison(attacker);
    }
    defender.State = out.counter ? UNIT_HIT_THEN_COUNTER : UNIT_HIT;
    defender.Facing = FacingToward(attacker.Facing);

    SubtractHp(defender, out.damage);
    if (defender.Hp <= 0) {
        defender.Hp = 0;
        // Down overrides the hit or counter state set above, and clearing the status stops further
        // poison ticks.
        defender.State = UNIT_DOWN;
        defender.Status = STATUS_NONE;
        Services().Popup(defender.X, defender.Y, 1, POPUP_KNOCK_OUT);
        out.knockedOut = true;
    }
    return out;
}

void DamagePopup(const CUnit& u, int value) { Services().Popup(u.X, DamageY(u), value, POPUP_NUMBER); }
void DamagePopup(const CEnemy& e, int value) { Services().Popup(e.X, DamageY(e), value, POPUP_NUMBER); }

// A player character credited for what a unit of its type did.
CUnit* PlayerCharacterOfType(int type) { return PcList != nullptr ? PcList->FindByType(type) : nullptr; }

// The next unit is looked up after f returns, so f must not remove the unit from its list.
template <class F>
void ForEachUnit(F f) {
    if (PcList != nullptr) {
        for (CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u)) f(*u);
    }
    if (NpcList != nullptr) {
        for (CUnit* u = NpcList->Allies.First(); u != nullptr; u = NpcList->Allies.After(u)) f(*u);
    }
}

template <class T>
void EndStatusAt(T& t, int turn) {
    // An end turn of 0 means none is set. The test is for equality, so this must run on every
    // turn: a skipped turn would leave the status in place.
    if (t.StatusEndTurn != 0 && t.StatusEndTurn == turn) {
        t.Status = STATUS_NONE;
        t.StatusEndTurn = 0;
    }
}

}  // namespace

double DamageY(const CUnit& unit) { return unit.Y - Services().SpriteCellHeight(unit) + 14; }
double DamageY(const CEnemy& enemy) { return enemy.Y - Services().SpriteCellHeight(enemy) + 14; }

void PayReward(const CEnemy& enemy) {
    if (enemy.RewardMoney <= 0) return;
    ShowBattleNotice(NOTICE_MONEY, -1, -1, -1, enemy.RewardMoney);
    AddPartyMoney(enemy.RewardMoney);
}

int RollMiss(int d) {
    // The clamped lead lowers the miss chance from 15 percent at 0 or less, through 10 at 50, to 5
    // at 99 or more. At 50 the limit is 85 + 5, so remainders 90 to 99 miss.
    d = std::clamp(d, 0, 99);
    const int r = BattleRand() % 100;
    return r >= 85 + (d * 10) / 99 ? 1 : 0;
}

// Direction, Qp lead and status each become a number of tenths, and only the two largest count.
// From behind (about 4), with a lead of 50 (3) and a status term of 15 (1), the sum is about 7 and
// the factor about 1.6, 1.7 or 1.8. The integer divisions drop fractions.
double CalcHitRandomFactor(double a, int b, int c) {
    const int b2 = (6 * b) / 100;
    const int c2 = (6 * c) / 60;
    double v[3] = {a, static_cast<double>(b2), static_cast<double>(c2)};
    std::sort(v, v + 3);
    const double s = v[2] + v[1];  // the two largest
    const int r = BattleRand() % 3;
    return 1.0 + 0.1 * (r - 1 + s);
}

int AttackEnemyByPc(CUnit* unit, CEnemy* enemy, int kind) {
    if (unit == nullptr || enemy == nullptr) return 0;
    const BlowRules rules{true, PcList != nullptr ? PcList->SuperMoveNumber : 0, true};
    const BlowOutcome out = Blow(*unit, *enemy, kind, rules, kind == ATTACK_FORECAST);
    if (kind == ATTACK_FORECAST) return out.damage;
    if (out.dodged) return 0;
    // Leaves the attacker as the target of the enemy's counter-attack.
    if (out.counter && EnemyList != nullptr) EnemyList->TargetUnit = unit;
    if (out.knockedOut) PayReward(*enemy);
    DamagePopup(*enemy, out.damage);
    // The credit goes by type: an ally's blow counts for a party member of the same type, and for
    // nobody if there is none.
    if (CUnit* pc = PlayerCharacterOfType(unit->Type)) GainExperience(pc, enemy, 1);
    return 0;
}

int AttackPcByEnemy(CEnemy* enemy, CUnit* unit, int kind) {
    if (enemy == nullptr || unit == nullptr) return 0;
    const BlowRules rules{true, EnemyList != nullptr ? EnemyList->SuperMoveNumber : 0, false};
    const BlowOutcome out = Blow(*enemy, *unit, kind, rules, kind == ATTACK_FORECAST);
    if (kind == ATTACK_FORECAST) return out.damage;
    if (out.dodged) return 0;
    if (out.counter) {
        // The counter target goes to the list that owns the defender, allies or party.
        if (unit->Side == SIDE_ALLY) {
            if (NpcList != nullptr) NpcList->TargetEnemy = enemy;
        } else if (PcList != nullptr) {
            PcList->TargetEnemy = enemy;
        }
    }
    if (PcList != nullptr && PcList->Current == unit) PcList->Current = nullptr;
    DamagePopup(*unit, out.damage);
    return 0;
}

int AttackEnemyByEnemy(CEnemy* attacker, CEnemy* defender, int kind) {
    if (attacker == nullptr || defender == nullptr) return 0;
    // Blows within one side have a fixed critical factor of 1.8 and no counter, and a knock-out
    // here pays no reward.
    const BlowOutcome out = Blow(*attacker, *defender, kind, BlowRules{false, 0, false}, false);
    if (!out.dodged) DamagePopup(*defender, out.damage);
    return 0;
}

int AttackPcByPc(CUnit* attacker, CUnit* defender, int kind) {
    if (attacker == nullptr || defender == nullptr) return 0;
    const BlowOutcome out = Blow(*attacker, *defender, kind, BlowRules{false, 0, false}, false);
    if (!out.dodged) DamagePopup(*defender, out.damage);
    return 0;
}

void PlayUnitActionEffect(CUnit* unit, CEnemy*& enemy) {
    if (unit == nullptr || enemy == nullptr) {
        enemy = nullptr;
        return;
    }
    const CharTypeRow& type = CharType(unit->Type);
    if (type.rangeClass == 1) {
        Services().Popup(enemy->X, enemy->Y, unit->Facing, type.hitEffect);
    } else {
        Services().Popup(unit->X, unit->Y, unit->Facing, type.hitEffect);
    }
    if (type.attackSe != 0) Services().PlaySe(type.attackSe);
    // The parameter is both input and output, so the struck enemy is kept here before it is
    // cleared.
    CEnemy* struck = enemy;
    // The unit's state number is passed as the attack kind, so the two sets of values must stay in
    // step.
    AttackEnemyByPc(unit, struck, unit->State);
    enemy = nullptr;
    if (type.rangeClass != 2 || BattleMap == nullptr || EnemyList == nullptr) return;
    const int dc = struck->Column - unit->Column;
    const int dr = struck->Row - unit->Row;
    if (std::abs(dc) != 1 && std::abs(dr) != 1) return;
    // One equal step beyond the target: from column 4 through an enemy in column 5 the thrust
    // reaches column 6.
    const int c = struck->Column + dc;
    const int r = struck->Row + dr;
    const int terrain = BattleMap->TerrainTable.Get(c, r);
    if (!BattleMap->TerrainTable.Contains(c, r) || terrain < 11 || terrain > 19) return;
    for (CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e)) {
        if (e->Column == c && e->Row == r) enemy = e;
    }
}

void PoisonTickPc(CUnit* unit) {
    if (unit == nullptr || unit->Status != STATUS_POISON) return;
    // A tenth of the maximum, at least 1: 250 gives 25. Enemies lose a twentieth below, 12 for the
    // same maximum.
    const int damage = std::clamp(unit->MaxHp / 10, 1, 9999);
    DamagePopup(*unit, damage);
    SubtractHp(*unit, damage);
    if (unit->Hp < 1) unit->State = UNIT_DOWN;
}

void PoisonTickEnemy(CEnemy* enemy) {
    if (enemy == nullptr || enemy->Status != STATUS_POISON) return;
    const int damage = std::clamp(enemy->MaxHp / 20, 1, 9999);
    DamagePopup(*enemy, damage);
    SubtractHp(*enemy, damage);
    if (enemy->Hp < 1) {
        enemy->State = ENEMY_DOWN;
        PayReward(*enemy);
    }
}

void ExpireTimedEffects(int turn) {
    ForEachUnit([turn](CUnit& unit) {
        for (int i = 0; i < TIMED_COUNT; ++i) {
            TimedChange& change = unit.Timed[i];
            if (change.Expiry != 0 && change.Expiry == turn) {
                // Takes back exactly the amount recorded for the change; clearing the expiry then
                // keeps it from being subtracted twice.
                TimedStatistic(unit, i) -= change.Amount;
                change.Expiry = 0;
            }
        }
        EndStatusAt(unit, turn);
    });
    if (EnemyList != nullptr) {
        for (CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e)) EndStatusAt(*e, turn);
    }
}

void GainExperience(CUnit* unit, const void* target, int kind) {
    if (kind == 0 || unit == nullptr) return;
    if (kind == 1 && target == nullptr) return;
    // No points are added here. Kind 8 always raises the level, kinds 1 to 6 need 100 points, and
    // other kinds do nothing.
    const bool levelUp = kind == 8 || (kind >= 1 && kind <= 6 && unit->Exp >= 100);
    if (!levelUp || unit->Level >= 99) return;
    // Types without a party index have no growth row: they gain the level
    // alone.
    const int partyIndex = MemberPartyIndex(unit->Type);
    // Points beyond 100 are lost: 130 also becomes 0.
    unit->Exp = 0;
    ++unit->Level;
    unit->MaxHp += Growth(partyIndex, GROW_HP);
    // Current and maximum HP grow alike, so the missing amount stays: with a growth of 10, 40 of
    // 100 becomes 50 of 110.
    unit->Hp += Growth(partyIndex, GROW_HP);
    unit->MaxMp += Growth(partyIndex, GROW_MP);
    unit->Mp += Growth(partyIndex, GROW_MP);
    unit->Ap += Growth(partyIndex, GROW_AP);
    unit->Dp += Growth(partyIndex, GROW_DP);
    unit->Kp += Growth(partyIndex, GROW_KP);
    unit->Amp += Growth(partyIndex, GROW_AMP);
    unit->Qp += Growth(partyIndex, GROW_QP);
    BuildSpellList(*unit);
}
