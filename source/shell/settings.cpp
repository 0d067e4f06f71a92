#include "shell/settings.h"

#include "platform/platform.h"
#include "shell/window.h"

void ReadSettings() {
    int w = 0, h = 0;
    plat::ScreenSize(w, h);
    Windowed = 1;
    WindowX = static_cast<int16_t>(w / 2 - 320);
    WindowY = static_cast<int16_t>(h / 2 - 320);
}

int SaveSettings() { return 1; }
