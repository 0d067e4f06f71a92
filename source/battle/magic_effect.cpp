/*
 * Puts one spell's effect on one target. ApplyMagicEffect takes the spell id from the shared
 * SpellEffect and the side picks one of four handlers. Attacks work out a base from the caster's
 * and target's statistics, turn it into a number in SpellDamage and apply it in StrikeWithSpell;
 * support spells heal, clear a status or raise a statistic. The caster is not passed in: the
 * handlers read it from Current of PcList, NpcList or EnemyList, so Current must still point at
 * the caster when the effect lands.
 */
#include "battle/magic_effect.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_random.h"
#include "battle/combat.h"
#include "battle/enemy.h"
#include "game/fixed_tables.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/party.h"
#include "battle/services.h"
#include "battle/state.h"
#include "battle/unit.h"

namespace {

// Counted from the turn of the cast: a status given on turn 5 gets end turn 8.
constexpr int STATUS_TURNS = 3;

// Truncates before clamping, so 0.9 and negative values come out as 1. The clamp comes before the
// cast, which keeps a huge double from an undefined conversion to int.
int ClampNumber(double value) { return static_cast<int>(std::clamp(std::trunc(value), 1.0, 9999.0)); }

// An id outside 0 to 61 counts as power 0 instead of being used as an index.
int SpellPower(int spell) { return (spell >= 0 && spell < 62) ? POWER_TABLE[spell] : 0; }

// The damage of an attack spell on a target with `status`, from the base.
int SpellDamage(int spell, int64_t base, int status) {
    // A defence above the attack makes the base zero or negative; it then counts as 1.
    base = std::max<int64_t>(base, 1);
    // CalcMagicRandomFactor computes 4 * (status * 15) / 60, which is the status value again, so
    // each step of it adds 0.1. Base 100, power 30, status 2 and a middle draw give 100 * (1 + 0.1
    // * (0 + 3 + 2)) = 150.
    int damage = ClampNumber(static_cast<double>(base) * CalcMagicRandomFactor(SpellPower(spell), status * 15));
    // Divided after the clamp, so these spells deal 0 to 999: a clamped 9 becomes 0.
    if (spell >= SPELL_TENTH_FIRST && spell <= SPELL_TENTH_LAST) damage /= 10;
    return damage;
}

// The spells of the tenth range succeed in 40, 50, 60 and 70 percent of the rolls, rising with the
// id; other spells succeed about once in seven.
bool StatusRollSucceeds(int spell) {
    if (spell >= SPELL_TENTH_FIRST && spell <= SPELL_TENTH_LAST) {
        return BattleRand() % 100 < 40 + 10 * (spell - SPELL_TENTH_FIRST);
    }
    return BattleRand() % 7 == 0;
}

// Steps 4 to 6 of an attack spell on its target. True when it knocked the
// target out.
template <class T>
bool StrikeWithSpell(T& target, int spell, int damage) {
    // Subtracts in 64 bits and stops at INT32_MIN, so a low Hp can't wrap round to a positive one.
    target.Hp = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(target.Hp) - damage, INT32_MIN));
    Services().Popup(target.X, DamageY(target), damage, POPUP_NUMBER);
    if (spell >= SPELL_BURST_FIRST && spell <= SPELL_BURST_LAST) Services().Popup(target.X, target.Y, 1, POPUP_BURST);
    // A knock-out returns before the status part: the target ends with Hp 0 and no status, and no
    // status roll is drawn.
    if (target.Hp <= 0) {
        target.Hp = 0;
        target.Status = STATUS_NONE;
        target.State = UNIT_DOWN;
        Services().Popup(target.X, target.Y, 1, POPUP_KNOCK_OUT);
        return true;
    }
    const int status = SpellRowOf(spell).status;
    // The roll stands last in the condition so that it uses up a random number only when the spell
    // has a status to give.
    if (target.State != UNIT_DOWN && status >= STATUS_POISON && status <= STATUS_PETRIFIED && StatusRollSucceeds(spell)) {
        target.Status = static_cast<uint8_t>(status);
        // Replaces a status the target already had, together with its end turn.
        target.StatusEndTurn = BattleTurn() + STATUS_TURNS;
    }
    return false;
}

// Works for units and enemies alike. Hp stops at MaxHp, but the popup gets the whole healing: 80
// points on a target at 90 of 100 raise Hp by 10 and still show as 80.
template <class T>
void Heal(T& target, int healing) {
    target.Hp = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(target.Hp) + healing, target.MaxHp));
    Services().Popup(target.X, DamageY(target), healing + HEALING_NUMBER, POPUP_NUMBER);
}

// Callers read null as nobody to give experience to.
CUnit* PlayerCharacterOfType(int type) { return PcList != nullptr ? PcList->FindByType(type) : nullptr; }

void PlayerAttack(CEnemy* target, int spell) {
    CUnit* caster = nullptr;
    if (BattlePhase == PHASE_PLAYER) {
        if (PcList != nullptr) caster = PcList->Current;
    } else if (NpcList != nullptr) {
        caster = NpcList->Current;
    }
    // Below 1 HP an enemy is down already, though it may still be listed: a
    // second node on its cell strikes nothing and pays nothing again.
    if (caster == nullptr || target == nullptr || target->Hp < 1) return;
    // Physical spells set Ap against Dp, the others Kp against Amp. The first operand is widened,
    // so the whole sum runs in 64 bits: Kp 120, bonus 10 and Amp 50 give 80.
    const int64_t base = (spell >= SPELL_PHYSICAL_FIRST && spell <= SPELL_PHYSICAL_LAST)
                             ? static_cast<int64_t>(caster->Ap) + caster->Bonus[BONUS_AP] - target->Dp
                             : static_cast<int64_t>(caster->Kp) + caster->Bonus[BONUS_KP] - target->Amp;
    if (StrikeWithSpell(*target, spell, SpellDamage(spell, base, target->Status))) PayReward(*target);
    // Given whether or not the target fell. The lookup goes by type, so outside the player phase
    // it also credits a player character that shares the caster's type.
    if (CUnit* pc = PlayerCharacterOfType(caster->Type)) GainExperience(pc, target, 4);
}

// Uses Kp against Amp for every spell, with no physical case. The knock-out result is dropped
// because a fallen unit pays no reward here.
void EnemyAttack(CUnit* target, int spell) {
    CEnemy* caster = EnemyList != nullptr ? EnemyList->Current : nullptr;
    if (caster == nullptr || target == nullptr || target->Hp < 1) return;
    const int64_t base = static_cast<int64_t>(caster->Kp) - (static_cast<int64_t>(target->Amp) + target->Bonus[BONUS_AMP]);
    StrikeWithSpell(*target, spell, SpellDamage(spell, base, target->Status));
}

// Heals whatever the spell is. Caster Kp 100 and target Amp 40 give (100 - 40) * 1.5 + 100 = 190;
// a target with a far higher Amp gets the minimum of 1.
void EnemySupport(CEnemy* target) {
    CEnemy* caster = EnemyList != nullptr ? EnemyList->Current : nullptr;
    if (caster == nullptr || target == nullptr) return;
    const double kp = caster->Kp;
    Heal(*target, ClampNumber((kp - target->Amp) * 1.5 + kp));
}

// Spell and its status for the cures 40 to 43.
int CuredStatus(int spell) {
    switch (spell) {
        case SPELL_CURE_PETRIFY: return STATUS_PETRIFIED;
        case SPELL_CURE_FREEZE: return STATUS_FROZEN;
        case SPELL_CURE_POISON: return STATUS_POISON;
        case SPELL_CURE_CONFUSION: return STATUS_CONFUSION;
        default: return -1;
    }
}

// The two tables share the index spell - SPELL_UP_AP, so the five ids must stay consecutive and in
// this order.
void Strengthen(CUnit& target, int spell) {
    static constexpr int TIMED_BY_SPELL[5] = {TIMED_AP, TIMED_DP, TIMED_AMP, TIMED_SP, TIMED_QP};
    static constexpr int POPUP_BY_SPELL[5] = {POPUP_STATUS_TEXT, POPUP_STATUS_DP, POPUP_STATUS_AMP, POPUP_STATUS_SP,
                                              POPUP_STATUS_QP};
    if (spell < SPELL_UP_AP || spell > SPELL_UP_QP) return;
    const int timed = TIMED_BY_SPELL[spell - SPELL_UP_AP];
    TimedChange& change = target.Timed[timed];
    // Casting again while it runs only refreshes the duration.
    if (change.Expiry == 0) {
        int32_t& stat = TimedStatistic(target, timed);
        // Truncated: 57 gains 11, a value below 5 gains nothing, and the SP change is a flat 1.
        // Without the Expiry test a second cast would compound, 57 to 68 to 81.
        change.Amount = timed == TIMED_SP ? 1 : static_cast<int32_t>(std::trunc(stat * 0.2));
        stat += change.Amount;
    }
    change.Expiry = BattleTurn() + STATUS_TURNS;
    Services().Popup(target.X, target.Y, 0, POPUP_BY_SPELL[spell - SPELL_UP_AP]);
}

void PlayerSupport(CUnit* target, int spell) {
    CUnit* caster = nullptr;
    // Unlike PlayerAttack, a player phase without a current player character falls back to the
    // current ally.
    if (BattlePhase == PHASE_PLAYER && PcList != nullptr) caster = PcList->Current;
    if (caster == nullptr && NpcList != nullptr) caster = NpcList->Current;
    if (caster == nullptr || target == nullptr) return;
    switch (SpellRowOf(spell).spellClass) {
        case SPELL_HEAL: {
            const double kp = static_cast<double>(caster->Kp) + caster->Bonus[BONUS_KP];
            const int r = BattleRand();
            // The draw scales Kp by 1.0 to 1.8, so Kp 100 heals 100 to 180.
            Heal(*target, ClampNumber(kp * (1.0 + r * 0.8 / 32767)));
            break;
        }
        case SPELL_CURE:
            if (target->Status == CuredStatus(spell)) target->Status = STATUS_NONE;
            // Also shown when the target had no status to begin with. A target with a different
            // status keeps it and gets no popup.
            if (target->Status == STATUS_NONE) Services().Popup(target->X, target->Y, 0, POPUP_STATUS_TEXT);
            break;
        case SPELL_STRENGTHEN:
            Strengthen(*target, spell);
            break;
        // Leaves before the experience below, so other spell classes earn none.
        default:
            return;
    }
    if (CUnit* pc = PlayerCharacterOfType(caster->Type)) {
        // Kind 4 when the caster's level is above the target's, 5 when equal, 6 when below. It is
        // granted even if the cure or strengthening changed nothing.
        const int kind = caster->Level > target->Level ? 4 : (caster->Level == target->Level ? 5 : 6);
        GainExperience(pc, nullptr, kind);
    }
}

}  // namespace

// The divisions are integer ones: power 39 counts as 3 and statusTerm 30 as 2, so the draw gives
// 1.4, 1.5 or 1.6.
double CalcMagicRandomFactor(int power, int statusTerm) {
    const int r = BattleRand() % 3;
    return 1.0 + 0.1 * (r - 1 + power / 10 + (4 * statusTerm) / 60);
}

// A handler looks at one of the two pointers, chosen by side, and does nothing when that one is
// null.
void ApplyMagicEffect(CUnit* unit, CEnemy* enemy, int side) {
    if (SpellEffect == nullptr) return;
    const int spell = SpellEffect->Spell;
    switch (side) {
        case SPELL_SIDE_PLAYER_ATTACK: PlayerAttack(enemy, spell); break;
        case SPELL_SIDE_ENEMY_ATTACK: EnemyAttack(unit, spell); break;
        case SPELL_SIDE_ENEMY_SUPPORT: EnemySupport(enemy); break;
        case SPELL_SIDE_PLAYER_SUPPORT: PlayerSupport(unit, spell); break;
        default: break;
    }
}
