// Ally tactics: what the current ally does when its turn starts and again
// when its walk ends or is blocked (CNpcList::Think, by its tactic type),
// and what a confused ally does instead. An ally always goes for the nearest
// enemy. A decision starts a walk or a flight, starts an action, or ends the
// turn (the list's current ally becomes none).
//
// Random draws: none of their own; a blow or spell that a decision starts
// draws when it lands, as the hit resolution and the spell document.
#pragma once

#include <cstdint>

struct CUnit;

// The ally tactic types 1..9.
enum : uint8_t {
    ALLY_MELEE = 1,
    ALLY_MELEE_TOO = 2,
    ALLY_STRIKE_OR_CAST = 3,
    ALLY_HOLD_GOAL = 4,           // also the type of an ally placed with tactic 0
    ALLY_GOAL_THEN_STRIKE = 5,
    ALLY_WATCH_FOUR = 6,
    ALLY_CASTER = 7,
    ALLY_HEALER = 8,
    ALLY_WATCHING_CASTER = 9,
};

// Walking speeds of a facing, pixels per millisecond before the speed-up.
void SetAllySpeeds(CUnit& ally, int facing);
// The camera glides so that the ally stands in the middle of the view.
void GlideToAlly(const CUnit& ally);
// Height of cell 0 of the unit's own sheet; 0 without one.
int UnitCellZeroHeight(const CUnit& unit);

// A confused ally's walk toward the nearest other unit, and its blow at the
// nearest unit in reach, whatever its side; 1 when something started.
int ConfusedAllyMove(CUnit& ally);
int ConfusedAllyAttack(CUnit& ally);
