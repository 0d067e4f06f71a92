// The placing commands' calls into the unit lists: a player character, an
// enemy, an ally. Each forwards to its list once the list places its units.
#pragma once

#include <cstdint>

constexpr int PLACE_PARAMETERS = 15;

// CPcList::AddUnit of PcList.
void PlacePc(int column, int row, int type, int facing);
// AddEnemy of EnemyList with the fifteen parameters.
void PlaceEnemy(int column, int row, int type, int facing, const int32_t (&parameters)[PLACE_PARAMETERS]);
// CNpcList::AddNpc of NpcList with the fifteen parameters.
void PlaceNpc(int column, int row, int type, int facing, const int32_t (&parameters)[PLACE_PARAMETERS]);
