// The battle command interface.
#pragma once

#include <cstdint>

struct CMouse {
    int32_t Turn = 1;  // the battle's turn counter
    int32_t CursorX = 0, CursorY = 0;  // the mouse position the map's range marks read

    // Once a frame from UpdateScene: the frame's BattleRequest.
    uint8_t Update();
    // After the popups, from the stage draw.
    void Draw();
};

// The panels' shared animation values, cleared at every game start.
void ResetCommandPanelStatics();
