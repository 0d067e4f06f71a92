// The settings overlay, opened from the system popup menu (and the night
// walk): the settings panel of the battle's settings window over a still
// copy of the screen, with the same controls and the same effects. A right
// click closes it and goes back to PopupReturnRoutine.
#pragma once

#include <cstdint>

#include "graphics/surface.h"
#include "shell/tasks.h"

struct CSettingsPanel {
    CDDS7 Snapshot;  // 640 by 480, system memory
    int32_t Hovered = -1;
    int32_t SeDrag = 0;  // the sound-effect drag of the previous frame
    // What the overlay took over, given back unchanged.
    ExitRoutine SceneExit = nullptr;
    void* SceneObject = nullptr;
    TaskRoutine DrawRoutine = nullptr;
    ExitRoutine DrawExit = nullptr;
    void* DrawObject = nullptr;
};

int32_t EnterSettings(CTask* task);
int32_t RunSettings(CTask* task);
int32_t DrawSettings(CTask* task);
int32_t LeaveSettings(CTask* task);
// The slot's exit while the overlay is open (the shut-down).
void ExitSettings(CTask* task);
