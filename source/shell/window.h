// The one main window, its two modes and the handling of its events.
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

// Creates the window for the current mode and runs its creation handling;
// 1 on success.
int CreateMainWindow();
// Destroys the window: the shut-down runs once, then the quit message is
// posted. Harmless when the window is already gone.
void CloseMainWindow();
bool MainWindowAlive();

void ToggleScreenMode();
int RebuildDisplay();
void HandleWindowEvent(const plat::Event& event);

// The quit message.
bool QuitPosted();
int QuitCode();
void PostQuit(int code);
void ResetQuit();
