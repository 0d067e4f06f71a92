// Calls into battle parts that are still being built: placing a player
// character, an enemy or an ally, and the command interface's phase banner.
// Each forwards to its part once that part exists.
#pragma once

#include <cstdint>

constexpr int PLACE_PARAMETERS = 15;

// CPcList::AddUnit of PcList.
void PlacePc(int column, int row, int type, int facing);
// AddEnemy of EnemyList with the fifteen parameters.
void PlaceEnemy(int column, int row, int type, int facing, const int32_t (&parameters)[PLACE_PARAMETERS]);
// CNpcList::AddNpc of NpcList with the fifteen parameters.
void PlaceNpc(int column, int row, int type, int facing, const int32_t (&parameters)[PLACE_PARAMETERS]);
// The command interface waits in its phase banner (state 8).
void ShowPhaseBanner();

// The character number of member id 1 to 11 (ROSTER_TABLE), -1 for any
// other id.
int RosterType(int memberId);
