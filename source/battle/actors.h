// The characters that scripts place and walk on the battle map.
#pragma once

#include <cstdint>

#include "battle/Back.h"

// The walk state of an actor, as the route copy fills it.
struct CScriptActor {
    int32_t TargetColumn = 0, TargetRow = 0;
    uint8_t Route[ROUTE_BUFFER_SIZE] = {};  // codes from the target end back
    int32_t StepIndex = 0;                  // index of the step being walked
};
