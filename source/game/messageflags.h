// The text window's mode word: bit 0 auto mode, bit 1 skip mode, bit 2 a
// history request (1 shifted by the button number).
#pragma once

#include <cstdint>

extern uint32_t MessageFlags;

// Ends the auto and skip modes (a click while a page or a transition waits).
void StopSkipMode();
