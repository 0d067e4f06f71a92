// The ally phase: every ally animated each frame (walking cell by cell,
// blows, shakes, spells, going down, leaving at its exit), the next ally's
// turn started while the allies have the turn (BattlePhase 1, between the
// player's and the enemies'), and the allies' sprites queued.
//
// Random draws: the phase itself draws nothing; the blows it lands and the
// decisions it asks for draw as the hit resolution (combat.h), the spell
// (magic.h) and the tactics (allyai.h) document.
#pragma once

#include <cstdint>

struct CUnit;

// Character types that leave the map once they stand on their exit cell
// (tactic parameters A and B).
constexpr int FIRST_LEAVING_TYPE = 65;
constexpr int LAST_LEAVING_TYPE = 66;

// The frame an ally that has left at its exit goes down with: the down
// state removes it on the next update.
constexpr double LEFT_MAP_FRAME = 6.0;
