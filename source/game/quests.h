// The stages' quests, read by the quest selection, the town menu, the party
// hub and the quest script commands, and the night walks between chapters:
// which spots each walk set offers and the scenario each spot plays.
#pragma once

#include <cstdint>

#include "game/tables.h"

struct QuestRow {
    const char* client;       // UTF-8; empty for the story's own stages
    const char* title;
    const char* description;  // lines each ended by "#", at most three
    int32_t reward;           // the money the selection advertises
    uint8_t group;            // 1 to 3: the icon, and which candidates are rivals
    uint8_t sortieSize;       // members the stage takes, at most 5
    uint8_t forced[3];        // member ids that always go; 0 ends the list
};

// Row n is stage n; row 0 belongs to no stage.
extern const QuestRow QUEST_TABLE[STAGE_ROWS];
// Stage numbers come from scripts and saves: outside 0..37 the row is empty
// (no group, no members).
const QuestRow& Quest(int stage);

constexpr int NIGHT_WALK_NIGHTS = 3;  // a walk lasts three nights at the most
constexpr int NIGHT_WALK_SPOT_POSITIONS = 8;
struct NightWalkSpots {
    uint8_t count;                              // spots offered, at most 8
    uint8_t spots[NIGHT_WALK_SPOT_POSITIONS];  // spot ids 0 to 7, by position
};
// Row set - 1 for walk set `set`; set 1 has no spots.
constexpr int NIGHT_WALK_SETS = 4;
extern const NightWalkSpots NIGHT_WALK_SPOTS[NIGHT_WALK_SETS];
// The scenario each spot position plays on the walk's first visit.
extern const int16_t NIGHT_WALK_SCENARIOS[NIGHT_WALK_SETS][NIGHT_WALK_SPOT_POSITIONS];
