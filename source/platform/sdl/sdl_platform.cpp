// The real program's backend: SDL2 window, renderer, input and message boxes.
#include "platform/faults.h"
#include "platform/glyphs.h"
#include "platform/platform.h"
#include "platform/sdl/instance.h"
#include "platform/sdl/keymap.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

extern char** environ;

namespace plat {

namespace {

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;
PixelLayout Layout = PixelLayout::Bgrx32;
bool KeyboardOpen = false;
bool SurfacesLost = false;
uint32_t LastWheelTick = 0;
int InstanceSocket = -1;
std::deque<Event> Pending;
bool TextInputOn = false;
std::deque<TextEvent> PendingText;

Uint32 TextureFormat(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::Rgb565: return SDL_PIXELFORMAT_RGB565;
        case PixelLayout::Rgb555: return SDL_PIXELFORMAT_RGB555;
        case PixelLayout::Bgr24: return SDL_PIXELFORMAT_BGR24;
        case PixelLayout::Bgrx32: return SDL_PIXELFORMAT_RGB888;
    }
    return SDL_PIXELFORMAT_RGB888;
}

void CheckInstanceSocket() {
    if (InstanceSocket < 0) return;
    int peer = ::accept(InstanceSocket, nullptr, nullptr);
    if (peer < 0) return;
    ::close(peer);
    if (Window) {
        SDL_RestoreWindow(Window);
        SDL_RaiseWindow(Window);
    }
}

int32_t ClampX(int x) { return x < 0 ? 0 : (x > 639 ? 639 : x); }
int32_t ClampY(int y) { return y < 0 ? 0 : (y > 479 ? 479 : y); }

// What the text box takes goes to its own queue; the window events stay as
// they are.
void TranslateText(const SDL_Event& e) {
    if (!TextInputOn) return;
    switch (e.type) {
        case SDL_TEXTINPUT: PendingText.push_back({TextEventKind::Commit, Utf8ToSjis(e.text.text)}); break;
        case SDL_TEXTEDITING:
            PendingText.push_back({TextEventKind::Composition, Utf8ToSjis(e.edit.text)});
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.mod & KMOD_ALT) break;
            if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE)
                PendingText.push_back({TextEventKind::Backspace, {}});
            else if (!e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                                       e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER))
                PendingText.push_back({TextEventKind::Enter, {}});
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                PendingText.push_back({TextEventKind::Click, {}, ClampX(e.button.x), ClampY(e.button.y)});
            break;
        default: break;
    }
}

bool Translate(const SDL_Event& e, Event& out) {
    TranslateText(e);
    switch (e.type) {
        case SDL_QUIT: out = {EventKind::Close}; return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: out = {EventKind::Close}; return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED: out = {EventKind::Activate}; return true;
                case SDL_WINDOWEVENT_FOCUS_LOST: out = {EventKind::Deactivate}; return true;
                case SDL_WINDOWEVENT_MAXIMIZED:
                    // The window is never maximised: the button switches modes.
                    SDL_RestoreWindow(Window);
                    out = {EventKind::Maximise};
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED: out = {EventKind::Minimised}; return true;
                case SDL_WINDOWEVENT_RESTORED: out = {EventKind::Restored}; return true;
                case SDL_WINDOWEVENT_MOVED: out = {EventKind::Moved}; return true;
                default: return false;
            }
        case SDL_MOUSEMOTION: {
            int x = e.motion.x, y = e.motion.y;
            x = x < 0 ? 0 : (x > 639 ? 639 : x);
            y = y < 0 ? 0 : (y > 479 ? 479 : y);
            out = {EventKind::MouseMove, x, y};
            return true;
        }
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            out = {EventKind::MouseWheel, notches * 120};
            return true;
        }
        case SDL_KEYDOWN:
            if (!e.key.repeat && (e.key.keysym.mod & KMOD_ALT) &&
                (e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)) {
                out = {EventKind::Command, COMMAND_TOGGLE_SCREEN};
                return true;
            }
            return false;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: SurfacesLost = true; return false;
        default: return false;
    }
}

}  // namespace

bool Initialise() {
    // Fontconfig loads its configuration while the video layer starts.
    PrepareSystemGlyphs();
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The window's frame buffer is plain memory for the software renderer,
    // unless the user's environment says otherwise.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
}

void Shutdown() {
    CloseDisplay();
    DestroyMainWindow();
    if (InstanceSocket >= 0) ::close(InstanceSocket);
    InstanceSocket = -1;
    SDL_Quit();
}

bool RaiseExistingInstance(const char* title) {
    // An abstract socket per user, title and display: the first instance
    // listens, a second one on the same display connects, which asks the
    // first to raise its window. The video layer is up by now, so the display
    // is the one this window will open on.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = InstanceName(title ? title : "", ::getuid(), OpenedDisplayName());
    const size_t used = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), used);
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + used);
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    if (::connect(probe, reinterpret_cast<sockaddr*>(&address), length) == 0) {
        ::close(probe);
        return true;
    }
    ::close(probe);
    if (InstanceSocket >= 0) ::close(InstanceSocket);
    InstanceSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (InstanceSocket >= 0 && (::bind(InstanceSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
                                ::listen(InstanceSocket, 4) != 0)) {
        ::close(InstanceSocket);
        InstanceSocket = -1;
    }
    return false;
}

int DesktopDepth() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return -1;
    if (SDL_BYTESPERPIXEL(mode.format) == 4) return 32;
    int bits = SDL_BITSPERPIXEL(mode.format);
    return bits == 15 ? 16 : bits;
}

void ScreenSize(int& width, int& height) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        width = 640;
        height = 480;
        return;
    }
    width = mode.w;
    height = mode.h;
}

Rect WorkArea() {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) {
        int w, h;
        ScreenSize(w, h);
        return {0, 0, w, h};
    }
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

bool RegisterWindowClass(const char*) { return true; }

namespace {

// The window is made the way the renderer that OpenDisplay will get needs
// it: a GL renderer bound to a window made without GL destroys the window
// and makes a new one, and the raise and focus given to the first are lost.
// A program that starts in a window is drawn by the software renderer
// (OpenDisplay says why), which needs a plain window, and then stays on it
// full screen too; one that starts full screen gets the accelerated renderer
// the video layer would choose: the hinted driver, else the first that is not
// the software one. The environment can name a driver, or have the software
// renderer draw through an accelerated one (its frame buffer).
Uint32 RendererWindowFlags(bool windowed) {
    const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool software = hint ? SDL_strcasecmp(hint, "software") == 0 : windowed;
    if (software && !SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_FALSE)) return 0;
    if (software) hint = nullptr;
    std::string chosen;
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0 || std::strcmp(info.name, "software") == 0) continue;
        if (hint && SDL_strcasecmp(hint, info.name) == 0) {
            chosen = info.name;
            break;
        }
        if (chosen.empty()) chosen = info.name;
    }
    // The context each GL renderer asks for; a window made for another one
    // would be made again.
    if (chosen == "opengl") {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        return SDL_WINDOW_OPENGL;
    }
    if (chosen == "opengles2" || chosen == "opengles") {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, chosen == "opengles2" ? 2 : 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, chosen == "opengles2" ? 0 : 1);
        return SDL_WINDOW_OPENGL;
    }
    return 0;
}

}  // namespace

bool CreateMainWindow(const char* title, bool windowed, int x, int y) {
    const Uint32 flags = SDL_WINDOW_SHOWN | (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    const int left = windowed ? x : 0, top = windowed ? y : 0;
    const Uint32 renderer = RendererWindowFlags(windowed);
    Window = SDL_CreateWindow(title, left, top, 640, 480, flags | renderer);
    // Without a GL library the window is made plain; the renderer then
    // falls back on its own.
    if (!Window && renderer) Window = SDL_CreateWindow(title, left, top, 640, 480, flags);
    if (!Window) return false;
    // SDL starts with text input on; the input method stays off until a
    // text box asks for it.
    SDL_StopTextInput();
    SDL_RaiseWindow(Window);
    return true;
}

void DestroyMainWindow() {
    CloseDisplay();
    if (Window) SDL_DestroyWindow(Window);
    Window = nullptr;
}

bool MainWindowExists() { return Window != nullptr; }

bool SetWindowMode(bool windowed, int x, int y) {
    if (!Window) return false;
    if (SDL_SetWindowFullscreen(Window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    if (windowed) {
        SDL_SetWindowSize(Window, 640, 480);
        SDL_SetWindowPosition(Window, x, y);
    }
    SDL_ShowWindow(Window);
    return true;
}

void GetWindowPosition(int& x, int& y) {
    x = y = 0;
    if (Window) SDL_GetWindowPosition(Window, &x, &y);
}

bool IsMinimised() { return Window && (SDL_GetWindowFlags(Window) & SDL_WINDOW_MINIMIZED); }
void Minimise() {
    if (Window) SDL_MinimizeWindow(Window);
}

void SetTextInput(bool on) {
    TextInputOn = on;
    PendingText.clear();
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

bool PollTextEvent(TextEvent& event) {
    if (PendingText.empty()) return false;
    event = std::move(PendingText.front());
    PendingText.pop_front();
    return true;
}

bool PollEvent(Event& event) {
    CheckInstanceSocket();
    uint32_t now = SDL_GetTicks();
    if (Window && now - LastWheelTick >= 50) {
        LastWheelTick = now;
        event = {EventKind::WheelTimer};
        return true;
    }
    if (!Pending.empty()) {
        event = Pending.front();
        Pending.pop_front();
        return true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (Translate(e, event)) return true;
    return false;
}

void WaitEvent() {
    // The 50 ms wheel timer wakes the wait, as a window timer would.
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 50)) {
        Event event;
        if (Translate(e, event)) Pending.push_back(event);
    }
}

uint32_t Ticks() { return SDL_GetTicks(); }
void SleepMs(uint32_t ms) { SDL_Delay(ms); }
uint32_t UnixTimeSeconds() { return static_cast<uint32_t>(::time(nullptr)); }

bool ReadKeyboard(uint8_t keys[256]) {
    if (!KeyboardOpen || !Window || SDL_GetKeyboardFocus() != Window) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    std::memset(keys, 0, 256);
    for (int sc = 0; sc < count; ++sc) {
        if (!state[sc]) continue;
        uint8_t dik = DikFromScancode(static_cast<SDL_Scancode>(sc));
        if (dik) keys[dik] = 0x80;
    }
    return true;
}

int OpenKeyboard() {
    KeyboardOpen = true;
    return 0;
}
void CloseKeyboard() { KeyboardOpen = false; }

uint32_t MouseButtons() {
    Uint32 state = SDL_GetMouseState(nullptr, nullptr);
    uint32_t buttons = 0;
    if (state & SDL_BUTTON(SDL_BUTTON_LEFT)) buttons |= MOUSE_LEFT;
    if (state & SDL_BUTTON(SDL_BUTTON_RIGHT)) buttons |= MOUSE_RIGHT;
    return buttons;
}

bool OpenDisplay(bool windowed, PixelLayout layout) {
    if (!Window) return false;
    CloseDisplay();
    // In a window the picture is shown at its own size, which the software
    // renderer does with one copy into the window and no graphics context: a
    // context takes 0.1 s or more to make (far more on a software OpenGL) and
    // its frames cost more than the copy. Full screen scales the picture,
    // which is what an accelerated renderer is for, on a window made for one;
    // on a plain window it would have the window made again.
    const bool accelerated = !windowed && (SDL_GetWindowFlags(Window) & SDL_WINDOW_OPENGL);
    const Uint32 first = accelerated ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
    const Uint32 second = accelerated ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    Renderer = SDL_CreateRenderer(Window, -1, first);
    if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, second);
    if (!Renderer) return false;
    SDL_RenderSetLogicalSize(Renderer, 640, 480);
    Texture = SDL_CreateTexture(Renderer, TextureFormat(layout), SDL_TEXTUREACCESS_STREAMING, 640, 480);
    if (!Texture) {
        CloseDisplay();
        return false;
    }
    Layout = layout;
    return true;
}

void CloseDisplay() {
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    Texture = nullptr;
    Renderer = nullptr;
}

bool DisplayOpen() { return Renderer != nullptr; }

bool Present(const uint8_t* pixels, int pitch) {
    if (!Texture || !pixels) return false;
    if (SDL_UpdateTexture(Texture, nullptr, pixels, pitch) != 0) return false;
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    SDL_RenderPresent(Renderer);
    return true;
}

bool TakeSurfaceLoss() {
    bool lost = SurfacesLost;
    SurfacesLost = false;
    return lost;
}

int ShowMessageBox(const char* text, const char* caption, uint32_t type, bool owned) {
    std::string message = SjisToUtf8(text ? text : "");
    std::string title = SjisToUtf8(caption ? caption : "");
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    uint32_t icon = type & 0xF0;
    if (icon == BOX_STOP) flags = SDL_MESSAGEBOX_ERROR;
    if (icon == BOX_EXCLAMATION) flags = SDL_MESSAGEBOX_WARNING;
    std::fprintf(stderr, "%s\n", message.c_str());
    SDL_MessageBoxButtonData okButton[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, ANSWER_OK, "OK"}};
    SDL_MessageBoxButtonData yesNo[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, ANSWER_YES, "Yes"},
                                        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ANSWER_NO, "No"}};
    bool question = (type & 0xF) == BOX_YESNO;
    SDL_MessageBoxData data{flags,
                            owned ? Window : nullptr,
                            title.c_str(),
                            message.c_str(),
                            question ? 2 : 1,
                            question ? yesNo : okButton,
                            nullptr};
    int answer = question ? ANSWER_NO : ANSWER_OK;
    if (SDL_ShowMessageBox(&data, &answer) != 0) return question ? ANSWER_NO : ANSWER_OK;
    return answer;
}

void DebugOutput(const char* text) {
    std::string line = SjisToUtf8(text ? text : "");
    std::fputs(line.c_str(), stderr);
}

bool OpenWebPage(const char* address) {
    if (!address || (std::strncmp(address, "http://", 7) != 0 && std::strncmp(address, "https://", 8) != 0))
        return false;
    pid_t child = 0;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(address), nullptr};
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // The opener hands the page to the browser and ends; a thread of its own
    // reaps it, so that no zombie stays behind and the window thread never
    // waits.
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return true;
}

}  // namespace plat
