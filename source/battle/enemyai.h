// Enemy tactics: what the current enemy does when its turn starts and again
// when its walk ends (CEnemyList::Think, by its tactic type), and what a
// confused enemy does instead. A decision starts a walk or a flight, starts
// an action, or ends the turn (the list's current enemy becomes none).
#pragma once

#include <cstdint>

struct CEnemy;

// EnemyAiType: the tactic types 1..17.
enum : uint8_t {
    TACTIC_MELEE = 1,
    TACTIC_SUPER_MOVE = 2,
    TACTIC_STRIKE_OR_CAST = 3,
    TACTIC_HOLD_GOAL = 4,
    TACTIC_GOAL_THEN_STRIKE = 5,
    TACTIC_WATCH_FOUR = 6,
    TACTIC_CASTER = 7,
    TACTIC_HEALER = 8,
    TACTIC_WATCHING_CASTER = 9,
    TACTIC_BOSS = 10,
    TACTIC_WATCH = 11,
    TACTIC_WAIT_TURN = 12,
    TACTIC_WATCH_UNTIL_TURN = 13,
    TACTIC_SPELL_FIRST = 14,
    TACTIC_WATCH_THEN_SPELLS = 15,
    TACTIC_WAIT_THEN_SPELLS = 16,
    TACTIC_WATCH_UNTIL_TURN_SPELLS = 17,
};

// The reach that a reach of 1 stands for: the type's own (2 for range class
// 2, 4 for range class 1, else 1); any other reach as it is.
int EnemyReach(const CEnemy& enemy, int reach);
// 1 up, 2 down, 3 left, 4 right: vertical when the cell lies straight above
// or below or |rows| / |columns| is above 0.8511.
int FacingTowardCell(int column, int row, int toColumn, int toRow);
// Walking speeds of a facing, pixels per millisecond before the speed-up.
void SetSpeedsFromFacing(CEnemy& enemy, int facing);
// The camera glides so that the enemy stands in the middle of the view.
void GlideToEnemy(const CEnemy& enemy);

// A confused enemy's walk toward the nearest other unit, and its blow at the
// nearest unit in reach, whatever its side; 1 when something started.
int ConfusedMove(CEnemy& enemy);
int ConfusedAttack(CEnemy& enemy);
