/*
 * Defines the turn counter that stands in, starting at zero.
 */
#include "script/standins.h"

int32_t StandInBattleTurn = 0;
