#include "screens/startup.h"

#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "platform/platform.h"
#include "screens/screen.h"
#include "screens/title.h"
#include "shell/ini.h"
#include "shell/sjis.h"
#include "shell/window.h"
#include "sound/players.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

const HitRect LINK_BUTTONS[LINK_BUTTON_COUNT] = {
    {244, 339, 632, 374},  // on to the title
    {244, 393, 632, 428},  // the link page
};

namespace {

constexpr int32_t LOGO_ENTRY = 4;
constexpr int32_t PAGE_ENTRY = 5;
constexpr int32_t HIGHLIGHT_ENTRY = 7;
constexpr int32_t HIGHLIGHT_WIDTH = 388;
constexpr int32_t HIGHLIGHT_ROWS = 35;

CLinkScreen* Screen(CTask* task) { return static_cast<CLinkScreen*>(task->Object); }

bool LoadMenuPicture(int32_t entry, CAlphaDDS7& surface) {
    char path[64];
    std::snprintf(path, sizeof path, MENU_ARCHIVE, 0);
    return LoadAlphaImage(path, entry, surface, 1, 1) != 0;
}

}  // namespace

bool IsWebAddress(const char* url) {
    if (!url) return false;
    size_t scheme = 0;
    if (std::strncmp(url, "http://", 7) == 0)
        scheme = 7;
    else if (std::strncmp(url, "https://", 8) == 0)
        scheme = 8;
    else
        return false;
    // A host must follow: "http:///etc/passwd" names a local file to some
    // openers.
    const unsigned char first = static_cast<unsigned char>(url[scheme]);
    if (first == '\0' || first == '/' || first == '\\' || first == '?' || first == '#') return false;
    for (const char* p = url; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c >= 0x7F) return false;
    }
    return true;
}

void ReadLinkUrl(char (&url)[LINK_URL_BYTES]) {
    CIniFile ini;
    std::string value;
    bool found = ini.SetIniPath(LINK_FILE) && ini.ReadValue("INFO", "url", value);
    // Anything but a web address (a path, a program, another scheme, an
    // option for the opener) would be opened as what it is, and an address
    // cut to fit is another address: the built-in page goes instead.
    if (!found || value.size() >= sizeof url || !IsWebAddress(value.c_str()))
        value = BUILTIN_LINK_URL;
    SjisCopy(url, sizeof url, value.c_str());
}

CLinkScreen* BuildLinkScreen() {
    auto screen = std::make_unique<CLinkScreen>();
    if (!LoadMenuPicture(LOGO_ENTRY, screen->Logo)) return nullptr;
    screen->Hovered = -1;
    screen->Preload = 0;
    return screen.release();
}

bool CompleteLinkScreen(CLinkScreen& screen) {
    if (!LoadMenuPicture(PAGE_ENTRY, screen.Page) || !LoadMenuPicture(HIGHLIGHT_ENTRY, screen.Highlights))
        return false;
    ReadLinkUrl(screen.Url);
    return true;
}

namespace {
// The second frame of the logo's fade: the link page is built now that the
// logo's first frame has been shown (a missing picture still ends the
// program), then the wait for the fade goes on in this same frame.
int32_t CompleteLinkScreenTask(CTask* task) {
    if (!CompleteLinkScreen(*Screen(task))) return 0;
    task->Routine = WaitTransitionTask;
    return WaitTransitionTask(task);
}
}  // namespace

int32_t EnterStartup(CTask* task) {
    CLinkScreen* screen = BuildLinkScreen();
    if (!screen) return 0;
    AdoptScreen(task, screen, ExitLinkScreen);
    task->Timer = LOGO_HOLD_MS;
    if (!AwaitTransition(task, FadeBlack(FADE_IN, PAGE_FADE_MS, &screen->Logo, DrawStartupLogo), RunStartupPreload))
        return 0;
    task->Routine = CompleteLinkScreenTask;
    return 1;
}

int32_t RunStartupPreload(CTask* task) {
    CLinkScreen* screen = Screen(task);
    if (screen->Preload <= LAST_PRELOADED_SE) {
        if (!LoadBattleSE(screen->Preload)) return 0;
        ++screen->Preload;
        return 1;
    }
    // The hold counts real time, not the capped frame time.
    const int32_t left = static_cast<int32_t>(task->Timer) - static_cast<int32_t>(FrameClock.RawMs);
    task->Timer = static_cast<uint32_t>(left);
    if (left < 1) {
        task->Routine = RunStartupCrossFade;
        task->Next = nullptr;
    }
    return 1;
}

int32_t RunStartupCrossFade(CTask* task) {
    CLinkScreen* screen = Screen(task);
    DrawStartupLogo(task);
    return AwaitTransition(task,
                           StartCrossFade(&ScreenSurface, PAGE_FADE_MS, &ScreenSurface, &screen->Page, &ScreenRect,
                                          DrawLinkScreen),
                           RunLinkScreen);
}

int32_t RunLinkScreen(CTask* task) {
    CLinkScreen* screen = Screen(task);
    // This page plays no menu sounds.
    screen->Hovered = HitTestRects(LINK_BUTTONS, LINK_BUTTON_COUNT, task->CursorX, task->CursorY);
    if (LeftClicked() && screen->Hovered >= 0) {
        task->Routine = screen->Hovered == 0 ? LeaveLinkScreen : OpenLinkPage;
        task->Next = nullptr;
        screen->Hovered = -1;
    }
    return 1;
}

int32_t OpenLinkPage(CTask* task) {
    CLinkScreen* screen = Screen(task);
    // The browser opens beside the game, so full screen gives way first,
    // unless the desktop allows nothing but full screen.
    if (!Windowed && !ForcedFullScreen) ToggleScreenMode();
    // A page that cannot be opened changes nothing; the screen stays.
    plat::OpenWebPage(screen->Url);
    task->Routine = RunLinkScreen;
    task->Next = nullptr;
    return 1;
}

int32_t LeaveLinkScreen(CTask* task) { return LeaveScreen(task, PAGE_FADE_MS, EnterTitle); }

int32_t DrawStartupLogo(CTask* task) {
    // Called by DrawTask and by the cross-fade step in SceneTask: both hold
    // the screen.
    auto* screen = static_cast<CLinkScreen*>(task->Object);
    if (screen) screen->Logo.Draw(ScreenSurface, 0, 0, nullptr);
    return 1;
}

int32_t DrawLinkScreen(CTask* task) {
    auto* screen = static_cast<CLinkScreen*>(task->Object);
    if (!screen) return 1;
    screen->Page.Draw(ScreenSurface, 0, 0, nullptr);
    if (screen->Hovered == 0 || screen->Hovered == 1) {
        const int32_t top = HIGHLIGHT_ROWS * screen->Hovered;
        const plat::Rect rows{0, top, HIGHLIGHT_WIDTH, top + HIGHLIGHT_ROWS};
        const HitRect& button = LINK_BUTTONS[screen->Hovered];
        screen->Highlights.Draw(ScreenSurface, button.left, button.top, &rows);
    }
    return 1;
}

void ExitLinkScreen(CTask* task) {
    auto* screen = static_cast<CLinkScreen*>(task->Object);
    if (!screen) return;
    if (DrawTask.Object == screen) DrawTask.Object = nullptr;
    delete screen;  // the images go with it
    task->Object = nullptr;
    task->Exit = nullptr;
}
