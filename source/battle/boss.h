// The bosses: character types 40, 41 and 105, drawn from one set of cells
// without facings. With tactic type 10 they choose each turn between a cast
// around themselves, a sweep of the cells beside them and nothing.
#pragma once

#include <cstdint>

struct CEnemy;

// The row of the boss tables (0 for type 40, 1 for 41, 2 for 105), or -1.
int BossRow(int type);
// Types 40 and 41: their own hit pause and down states, and a sweep overlay.
bool HasBossStates(int type);

// The boss's choice for its turn; 1 when it started a cast or a sweep, 0
// when it does nothing (a type without boss tables never acts).
int ChooseBossAction(CEnemy& boss);

// The sweep overlay's frame clock.
extern double BossSweepClock;
