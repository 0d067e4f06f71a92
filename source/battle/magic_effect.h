// A spell taking effect on one unit when its effect node on the unit's cell
// finishes: damage and statuses of attack spells, healing, curing and timed
// strengthening.
//
// Random draws, in this order (each through BattleRand):
//   attack spells (sides 1 and 2): the damage factor (modulo 3), then, when
//   the spell has a status and the target is not down, the status roll
//   (modulo 100 for spells 36 to 39, modulo 7 for the others);
//   a player-side heal: one draw (0..32767) for the healing factor;
//   enemy support spells, cures and strengthening draw nothing.
#pragma once

struct CUnit;
struct CEnemy;

// `side` is the running spell's SpellSide: the target is `unit` for sides 1
// and 4 and `enemy` for sides 2 and 3.
void ApplyMagicEffect(CUnit* unit, CEnemy* enemy, int side);
double CalcMagicRandomFactor(int power, int statusTerm);
