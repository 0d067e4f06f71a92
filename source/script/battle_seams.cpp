#include "script/battle_seams.h"

#include "shell/diagnostics.h"

// Until the lists place their units, a placement only leaves a debugger line.
void PlacePc(int column, int row, int type, int) {
    DebugPrintf("PlacePc( no player list yet: type %d at (%d, %d) )\n", type, column, row);
}

void PlaceEnemy(int column, int row, int type, int, const int32_t (&)[PLACE_PARAMETERS]) {
    DebugPrintf("PlaceEnemy( no enemy list yet: type %d at (%d, %d) )\n", type, column, row);
}

void PlaceNpc(int column, int row, int type, int, const int32_t (&)[PLACE_PARAMETERS]) {
    DebugPrintf("PlaceNpc( no ally list yet: type %d at (%d, %d) )\n", type, column, row);
}

