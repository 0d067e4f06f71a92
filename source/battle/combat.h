// Physical blows: the miss roll, the damage formula, weapon statuses,
// counter-attacks and knock-outs, for the four pairs of attacker and
// defender; poison ticks, the end of timed changes, and the level-up.
//
// Random draws of one blow, in this order (each through BattleRand):
//   1. critical roll (modulo 10), only for an ordinary blow of a player
//      character, ally or enemy on the other side (not kinds 11, 12, 13,
//      never for a confused unit's blow);
//   2. damage factor (modulo 3);
//   -- a forecast (kind 13) ends here --
//   3. weapon status (modulo 6), only for a player character's or ally's
//      blow on an enemy with a weapon whose status is not 0;
//   4. miss roll (modulo 100);
//   5. counter roll (modulo 100), only when the blow was not dodged and the
//      defender may counter at all (blows between the two sides).
#pragma once

#include <cstdint>

struct CUnit;
struct CEnemy;

// Attack kinds.
enum : int {
    ATTACK_NORMAL = 2,
    ATTACK_COUNTER = 11,
    ATTACK_SUPER_MOVE = 12,
    ATTACK_FORECAST = 13,
    ATTACK_BY_COMPUTER = 15,
};

// Popup types the rules show.
enum : int {
    POPUP_NUMBER = 19,
    POPUP_KNOCK_OUT = 21,
    POPUP_BURST = 22,
    POPUP_STATUS_DP = 25,
    POPUP_STATUS_SP = 28,
    POPUP_STATUS_QP = 29,
    POPUP_STATUS_AMP = 30,
    POPUP_MISS = 33,
    POPUP_STATUS_TEXT = 34,
};
constexpr int HEALING_NUMBER = 10000;  // added to a number popup's value: healing colour

int RollMiss(int qpDifference);
double CalcHitRandomFactor(double a, int b, int c);

int AttackEnemyByPc(CUnit* unit, CEnemy* enemy, int kind);
int AttackPcByEnemy(CEnemy* enemy, CUnit* unit, int kind);
int AttackEnemyByEnemy(CEnemy* attacker, CEnemy* defender, int kind);
int AttackPcByPc(CUnit* attacker, CUnit* defender, int kind);

// The strike of a player character or ally as its attack lands. On return
// `enemy` is the enemy behind the target that a thrust passes on to, or null.
void PlayUnitActionEffect(CUnit* unit, CEnemy*& enemy);

void PoisonTickPc(CUnit* unit);
void PoisonTickEnemy(CEnemy* enemy);
void ExpireTimedEffects(int turn);
// kind 1 a blow, 4 to 6 a spell, 8 the level-up item. `target` is only
// asked whether there is one.
void GainExperience(CUnit* unit, const void* target, int kind);

// Map position where a unit's or an enemy's damage number shows.
double DamageY(const CUnit& unit);
double DamageY(const CEnemy& enemy);
// Pays an enemy's reward money, with the money notice.
void PayReward(const CEnemy& enemy);
