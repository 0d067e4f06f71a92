// State that the script commands write but whose owner is not built yet. It
// goes when its owner lands, and the command then uses the owner's record.
#pragma once

#include <cstdint>

// The battle command interface's turn counter.
extern int32_t StandInBattleTurn;
