// The one main window's state: its two modes, its place, the activation
// flag, the start-up flags and the quit message. What the window does (its
// creation, its events, a mode switch, its destruction with the whole
// shut-down) belongs to the program's top, which installs it here when it
// creates the window; lower parts reach it only through these calls.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern uint32_t Windowed;   // 1 windowed, 0 full screen
extern int16_t WindowX, WindowY;
extern uint32_t AppActive;
extern uint32_t ForcedFullScreen;
extern uint32_t AppFlags;   // bits 0 and 2: start-up complete (2 off during a switch); bit 1: depth fits
extern uint32_t DisplayBpp;
extern uint32_t MessageFade;
extern plat::Rect ClientRectOnScreen;

constexpr uint32_t APP_STARTED = 1u << 0;
constexpr uint32_t APP_DEPTH_OK = 1u << 1;
constexpr uint32_t APP_NOT_SWITCHING = 1u << 2;
constexpr uint32_t APP_RUNNING = APP_STARTED | APP_DEPTH_OK | APP_NOT_SWITCHING;

struct MainWindowHandlers {
    void (*HandleEvent)(const plat::Event& event) = nullptr;
    void (*ToggleScreenMode)() = nullptr;
    // Destroys the window: the shut-down runs once, then the quit message is
    // posted. Harmless when the window is already gone.
    void (*Close)() = nullptr;
};
void InstallMainWindowHandlers(const MainWindowHandlers& handlers);

// Each does nothing while no handler is installed.
void HandleWindowEvent(const plat::Event& event);
void ToggleScreenMode();
void CloseMainWindow();

// Whether the window exists; kept by whoever creates and destroys it.
bool MainWindowAlive();
void SetMainWindowAlive(bool alive);

// The quit message.
bool QuitPosted();
int QuitCode();
void PostQuit(int code);
// Forgets the quit message and the window (a fresh program state in tests).
void ResetQuit();
