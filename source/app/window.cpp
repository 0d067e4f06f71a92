/*
 * Carries the main window from creation to the posted quit message. CreateMainWindow registers
 * three of the functions below as handlers, and OnWindowEvent turns close, focus, mouse and
 * display events into shared state or into calls to the others. The Windowed flag and the stored
 * WindowX and WindowY choose the mode and place at creation and at each rebuild. A failed rebuild
 * ends in the same DestroyMainWindow as a close event.
 */
#include "app/window.h"

#include "app/startup.h"
#include "graphics/display.h"
#include "shell/diagnostics.h"
#include "shell/input.h"
#include "shell/sjis.h"
#include "shell/window.h"

namespace {
// Set while DestroyMainWindow runs, so that a call arriving from inside the shut-down returns at
// once instead of running it twice.
bool Destroying = false;

void StoreWindowPosition() {
    int x = 0, y = 0;
    plat::GetWindowPosition(x, y);
    WindowX = static_cast<int16_t>(x);
    WindowY = static_cast<int16_t>(y);
}
}  // namespace

int CreateMainWindow() {
    InstallMainWindowHandlers({OnWindowEvent, SwitchScreenMode, DestroyMainWindow});
    Destroying = false;
    if (!plat::CreateMainWindow(WINDOW_TITLE, Windowed != 0, Windowed ? WindowX : 0, Windowed ? WindowY : 0))
        return 0;
    SetMainWindowAlive(true);
    // Creation handling: the 50 ms wheel timer is the platform's own, the
    // input method stays off, and the small font must exist.
    plat::SetTextInput(false);
    // A failure here is undone by hand. DestroyMainWindow would also run the shut-down and post
    // the quit message, while this path just reports 0 to the caller.
    if (!CreateFontHandle()) {
        MessageBoxf(true, MB_STOP, WINDOW_TITLE, "%s", SJ("フォントが作成できませんでした。"));
        SetMainWindowAlive(false);
        plat::DestroyMainWindow();
        return 0;
    }
    return 1;
}

// Does nothing without a living window. The shut-down runs while the window still exists, and the
// quit message is posted last.
void DestroyMainWindow() {
    if (!MainWindowAlive() || Destroying) return;
    Destroying = true;
    RunShutdown();
    plat::DestroyMainWindow();
    SetMainWindowAlive(false);
    Destroying = false;
    PostQuit(0);
}

// Expects Windowed to hold the new mode already. After -1 the window is destroyed and the quit
// message posted, so a caller must stop there.
int RebuildDisplay() {
    DropDisplay();
    if (!plat::SetWindowMode(Windowed != 0, Windowed ? WindowX : 0, Windowed ? WindowY : 0) ||
        !RemakeDisplay(Windowed != 0)) {
        // The mode that failed is not kept: the settings written by the
        // shut-down must not make every later start fail the same way.
        Windowed = 1 - Windowed;
        DestroyMainWindow();
        return -1;
    }
    return 0;
}

void SwitchScreenMode() {
    AppFlags &= ~APP_NOT_SWITCHING;
    // Must come before the flip: the position is worth keeping while the window is still a window,
    // and RebuildDisplay reads it when switching back.
    if (Windowed) StoreWindowPosition();
    Windowed = 1 - Windowed;
    if (RebuildDisplay() != 0) return;
    AppFlags |= APP_NOT_SWITCHING;
}

void OnWindowEvent(const plat::Event& event) {
    switch (event.kind) {
        case plat::EventKind::Close:
            DestroyMainWindow();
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
            if (event.a == plat::COMMAND_TOGGLE_SCREEN && !ForcedFullScreen) SwitchScreenMode();
            break;
        case plat::EventKind::Maximise:
            if (!ForcedFullScreen) SwitchScreenMode();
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
            // The event carries the new colour depth. The flag set here is what the Restored case
            // tests before it lets the window stay open.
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
