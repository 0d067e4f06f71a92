#include "shell/settings.h"

#include "platform/platform.h"
#include "shell/diagnostics.h"
#include "shell/ini.h"
#include "shell/window.h"

namespace {

constexpr const char* SETTINGS_FILE = "info.ini";
constexpr const char* SECTION = "INFO";

// The stored value is a 16-bit screen coordinate; it is kept on the usable
// desktop (the right and bottom edges are exclusive).
int16_t KeepInside(int32_t value, int32_t low, int32_t high) {
    int32_t v = static_cast<int16_t>(value);
    if (v < low) v = low;
    if (v >= high) v = high - 1;
    return static_cast<int16_t>(v);
}

}  // namespace

void ReadSettings() {
    CIniFile ini;
    if (!ini.SetIniPath(SETTINGS_FILE)) {
        int w = 0, h = 0;
        plat::ScreenSize(w, h);
        Windowed = 1;
        // 320 for both axes: the window's place is measured that way.
        WindowX = static_cast<int16_t>(w / 2 - 320);
        WindowY = static_cast<int16_t>(h / 2 - 320);
        return;
    }
    plat::Rect area = plat::WorkArea();
    int32_t mode = 1, x = 0, y = 0, text = 1;
    ini.ReadInt(SECTION, "Mode", mode);
    ini.ReadInt(SECTION, "PosX", x);
    ini.ReadInt(SECTION, "PosY", y);
    ini.ReadInt(SECTION, "Text", text);
    Windowed = mode != 0 ? 1 : 0;
    WindowX = KeepInside(x, area.left, area.right);
    WindowY = KeepInside(y, area.top, area.bottom);
    MessageFade = text == 1 ? 1 : 0;
}

int SaveSettings() {
    CIniFile ini;
    ini.CreateIfMissing(SETTINGS_FILE, 1);
    if (ini.IniPath().empty() && !ini.SetIniPath(SETTINGS_FILE)) {
        DebugPrintf("\tSaveSettings() - Create Error \"%s\".\n", SETTINGS_FILE);
        return 0;
    }
    int ok = ini.WriteInt(SECTION, "Mode", Windowed ? 1 : 0);
    ok &= ini.WriteInt(SECTION, "PosX", WindowX);
    ok &= ini.WriteInt(SECTION, "PosY", WindowY);
    ok &= ini.WriteInt(SECTION, "Text", MessageFade ? 1 : 0);
    return ok;
}
