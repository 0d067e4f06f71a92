#include "script/battle_seams.h"

#include "battle/lists.h"
#include "battle/state.h"
#include "shell/diagnostics.h"

static_assert(PLACE_PARAMETERS == ENEMY_PARAMETERS);

// Until a list places its units, a placement there only leaves a debugger
// line.
void PlacePc(int column, int row, int type, int facing) {
    if (PcList != nullptr) PcList->AddUnit(column, row, type, facing);
}

void PlaceEnemy(int column, int row, int type, int facing, const int32_t (&parameters)[PLACE_PARAMETERS]) {
    AddEnemy(column, row, type, facing, parameters);
}

void PlaceNpc(int column, int row, int type, int, const int32_t (&)[PLACE_PARAMETERS]) {
    DebugPrintf("PlaceNpc( no ally list yet: type %d at (%d, %d) )\n", type, column, row);
}

