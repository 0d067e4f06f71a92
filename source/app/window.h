// The main window's behaviour: its creation, its events, the switch between
// windowed and full screen with the display rebuilt, and its destruction,
// which runs the shut-down.
#pragma once

#include "platform/platform.h"

// Creates the window for the current mode, installs its handlers and runs
// its creation handling; 1 on success.
int CreateMainWindow();
void DestroyMainWindow();
void SwitchScreenMode();
int RebuildDisplay();
void OnWindowEvent(const plat::Event& event);
