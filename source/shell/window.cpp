#include "shell/window.h"

#include "graphics/display.h"
#include "shell/diagnostics.h"
#include "shell/input.h"
#include "shell/sjis.h"
#include "shell/startup.h"

uint32_t Windowed = 1;
int16_t WindowX = 0, WindowY = 0;
uint32_t AppActive = 0;
uint32_t ForcedFullScreen = 0;
uint32_t AppFlags = 0;
uint32_t DisplayBpp = 0;
uint32_t MessageFade = 1;
plat::Rect ClientRectOnScreen{};

namespace {
bool WindowAlive = false;
bool Destroying = false;
bool Quit = false;
int QuitValue = 0;

void StoreWindowPosition() {
    int x = 0, y = 0;
    plat::GetWindowPosition(x, y);
    WindowX = static_cast<int16_t>(x);
    WindowY = static_cast<int16_t>(y);
}
}  // namespace

bool QuitPosted() { return Quit; }
int QuitCode() { return QuitValue; }
void PostQuit(int code) {
    Quit = true;
    QuitValue = code;
}
void ResetQuit() {
    Quit = false;
    QuitValue = 0;
    WindowAlive = false;
    Destroying = false;
}

int CreateMainWindow() {
    if (!plat::CreateMainWindow(WINDOW_TITLE, Windowed != 0, Windowed ? WindowX : 0, Windowed ? WindowY : 0))
        return 0;
    WindowAlive = true;
    // Creation handling: the 50 ms wheel timer is the platform's own, the
    // input method stays off, and the small font must exist.
    plat::SetTextInput(false);
    if (!CreateFontHandle()) {
        MessageBoxf(true, MB_STOP, WINDOW_TITLE, "%s", SJ("フォントが作成できませんでした。"));
        WindowAlive = false;
        plat::DestroyMainWindow();
        return 0;
    }
    return 1;
}

bool MainWindowAlive() { return WindowAlive; }

void CloseMainWindow() {
    if (!WindowAlive || Destroying) return;
    Destroying = true;
    RunShutdown();
    plat::DestroyMainWindow();
    WindowAlive = false;
    Destroying = false;
    PostQuit(0);
}

int RebuildDisplay() {
    DropDisplay();
    if (!plat::SetWindowMode(Windowed != 0, Windowed ? WindowX : 0, Windowed ? WindowY : 0) ||
        !RemakeDisplay(Windowed != 0)) {
        // The mode that failed is not kept: the settings written by the
        // shut-down must not make every later start fail the same way.
        Windowed = 1 - Windowed;
        CloseMainWindow();
        return -1;
    }
    return 0;
}

void ToggleScreenMode() {
    AppFlags &= ~APP_NOT_SWITCHING;
    if (Windowed) StoreWindowPosition();
    Windowed = 1 - Windowed;
    if (RebuildDisplay() != 0) return;
    AppFlags |= APP_NOT_SWITCHING;
}

void HandleWindowEvent(const plat::Event& event) {
    switch (event.kind) {
        case plat::EventKind::Close:
            CloseMainWindow();
            break;
        case plat::EventKind::Activate:
        case plat::EventKind::Deactivate:
            AppActive = event.kind == plat::EventKind::Activate ? 1 : 0;
            UpdateKeyboardAcquire();
            break;
        case plat::EventKind::MouseMove:
            MouseX = event.a & 0xFFFF;
            MouseY = event.b & 0xFFFF;
            break;
        case plat::EventKind::MouseWheel:
            OnWheelMessage(event.a);
            break;
        case plat::EventKind::Command:
            if (event.a == plat::COMMAND_TOGGLE_SCREEN && !ForcedFullScreen) ToggleScreenMode();
            break;
        case plat::EventKind::Maximise:
            if (!ForcedFullScreen) ToggleScreenMode();
            break;
        case plat::EventKind::Minimised:
            StoreWindowPosition();
            break;
        case plat::EventKind::Restored:
            if (!ForcedFullScreen && !(AppFlags & APP_DEPTH_OK)) {
                MessageBoxf(true, MB_INFORMATION, WINDOW_TITLE, SJ("%d ビットカラーにしてから実行してください。"),
                            static_cast<int>(DisplayBpp));
                plat::Minimise();
            }
            break;
        case plat::EventKind::Moved:
            ClientRectOnScreen = {WindowX, WindowY, WindowX + 640, WindowY + 480};
            break;
        case plat::EventKind::DisplayChange:
            if (static_cast<uint32_t>(event.a) == DisplayBpp) {
                AppFlags |= APP_DEPTH_OK;
            } else {
                AppFlags &= ~APP_DEPTH_OK;
                plat::Minimise();
            }
            break;
        case plat::EventKind::WheelTimer:
            OnWheelTimer();
            break;
    }
}
