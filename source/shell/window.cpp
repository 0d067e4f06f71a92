/*
 * Holds the main window's shared state and passes window requests on to installed function
 * pointers. A quit is only recorded here, for other code to poll; posting one closes nothing.
 */
#include "shell/window.h"

uint32_t Windowed = 1;
int16_t WindowX = 0, WindowY = 0;
uint32_t AppActive = 0;
uint32_t ForcedFullScreen = 0;
uint32_t AppFlags = 0;
uint32_t DisplayBpp = 0;
uint32_t MessageFade = 1;
plat::Rect ClientRectOnScreen{};

namespace {
MainWindowHandlers Handlers;
bool WindowAlive = false;
bool Quit = false;
int QuitValue = 0;
}  // namespace

// Copies all three pointers, so the caller's struct may be temporary and a second install replaces
// the whole set.
void InstallMainWindowHandlers(const MainWindowHandlers& handlers) { Handlers = handlers; }

void HandleWindowEvent(const plat::Event& event) {
    if (Handlers.HandleEvent) Handlers.HandleEvent(event);
}
void ToggleScreenMode() {
    if (Handlers.ToggleScreenMode) Handlers.ToggleScreenMode();
}
void CloseMainWindow() {
    if (Handlers.Close) Handlers.Close();
}

bool MainWindowAlive() { return WindowAlive; }
void SetMainWindowAlive(bool alive) { WindowAlive = alive; }

bool QuitPosted() { return Quit; }
int QuitCode() { return QuitValue; }
// A later post overwrites the code.
void PostQuit(int code) {
    Quit = true;
    QuitValue = code;
}
void ResetQuit() {
    Quit = false;
    QuitValue = 0;
    WindowAlive = false;
}
