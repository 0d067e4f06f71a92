/*
 * Keeps the mode word; stopping clears it whole, history bit included.
 */
#include "game/messageflags.h"

uint32_t MessageFlags = 0;

void StopSkipMode() { MessageFlags = 0; }
