// The story's side of the party and its progress: stages and quests, member
// states, levels, equipment, spells, items and money, the screens the
// scenario opens, the automatic and start-over saves, unlocks and the save
// caption. The handlers are declared with the others in commands.h.
#pragma once

#include <cstdint>

// The night-walk command's step, which a save made on the night-walk screen
// takes back off the counter (the command adds it again after a load).
extern int32_t NightWalkStep;

// Member id m (1 to 11) stands for the character number ROSTER_TABLE[m - 1]:
// the first character type of party index m - 1. -1 for any other id.
int RosterCharacter(int memberId);
// The roster index (0 to 10, the party index too) of a character number, or
// -1 when the character is not in the roster.
int FindRosterIndex(int character);

// The caption's longest text in bytes (its field keeps one for the end).
constexpr int CAPTION_TEXT_BYTES = 24;
