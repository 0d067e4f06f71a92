// The battle command interface.
#pragma once

#include <cstdint>

struct CMouse {
    int32_t Turn = 1;  // the battle's turn counter
    int32_t CursorX = 0, CursorY = 0;  // the mouse position the map's range marks read
};
