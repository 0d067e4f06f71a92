// The settings file "info.ini" in the program folder, section "INFO": the
// window mode ("Mode"), the windowed position ("PosX", "PosY") and the
// message fade ("Text"), held in Windowed, WindowX, WindowY and MessageFade
// (shell/window.h).
#pragma once

// Start-up: reads the four keys, the position kept inside the usable desktop
// area; without the file, windowed at (screen width / 2 - 320,
// screen height / 2 - 320).
void ReadSettings();
// Shut-down: writes the four keys, creating the file when missing. 1 when
// all were written, 0 otherwise (the file is then left as it was).
int SaveSettings();
