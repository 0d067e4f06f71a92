// The first screen of every run: the logo fades in while the sound-effect
// sets load one a frame, holds two seconds, cross-fades to the link page
// with its two buttons (on to the title; open the web page of "url.ini").
#pragma once

#include <cstdint>

#include "graphics/alphasurface.h"
#include "shell/input.h"
#include "shell/tasks.h"

constexpr int LINK_URL_BYTES = 1024;
constexpr int32_t LOGO_HOLD_MS = 2000;
constexpr int32_t LAST_PRELOADED_SE = 90;
constexpr const char* LINK_FILE = "url.ini";
// Opened when the link file gives no usable web address.
constexpr const char* BUILTIN_LINK_URL = "https://example.org/palisan/";

struct CLinkScreen {
    char Url[LINK_URL_BYTES] = {};
    CAlphaDDS7 Logo;        // Menu00 #4
    CAlphaDDS7 Page;        // Menu00 #5
    CAlphaDDS7 Highlights;  // Menu00 #7: button 0 in rows 0-34, button 1 in rows 35-69
    int32_t Preload = 0;    // the next sound-effect set to load
    int32_t Hovered = -1;
};

constexpr int LINK_BUTTON_COUNT = 2;
extern const HitRect LINK_BUTTONS[LINK_BUTTON_COUNT];

// True for an address the link button may hand to the browser: plain http
// or https with a host, printable ASCII only.
bool IsWebAddress(const char* url);
// The link file's address, or the built-in one; always terminated.
void ReadLinkUrl(char (&url)[LINK_URL_BYTES]);

// The screen with its logo; null when the logo cannot be loaded.
CLinkScreen* BuildLinkScreen();
// The link page's pictures and address, loaded once the logo shows; false
// when a picture cannot be loaded.
bool CompleteLinkScreen(CLinkScreen& screen);
int32_t EnterStartup(CTask* task);
int32_t RunStartupPreload(CTask* task);
int32_t RunStartupCrossFade(CTask* task);
int32_t RunLinkScreen(CTask* task);
int32_t OpenLinkPage(CTask* task);
int32_t LeaveLinkScreen(CTask* task);
int32_t DrawStartupLogo(CTask* task);
int32_t DrawLinkScreen(CTask* task);
void ExitLinkScreen(CTask* task);
