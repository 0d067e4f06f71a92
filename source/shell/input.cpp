/*
 * Keeps the input state in globals that the tests in the header compare, current against previous.
 * PollInput shifts the current keys and buttons into the previous words and then samples new ones,
 * so a second call in a frame would lose that frame's fresh presses. Wheel state arrives
 * separately, through the message and timer calls.
 */
#include "shell/input.h"

#include "platform/platform.h"
#include "shell/window.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"

#include <cstring>

uint8_t KeyState[256];
uint8_t KeyStatePrev[256];
uint32_t MouseLeft, MouseRight;
uint32_t MouseLeftPrev, MouseRightPrev;
int32_t MouseX, MouseY;
int32_t WheelTotal;
int32_t WheelStep;
uint32_t WheelMoved;

namespace {
bool KeyboardOpen = false;
bool KeyboardAcquired = false;

const char* KeyboardMessage(int step) {
    static const char* const messages[4] = {
        SJ("IDirectInput の取得に失敗しました。"),
        SJ("キーボードデバイスの取得に失敗しました。"),
        SJ("キーボードデータのフォーマットに失敗しました。"),
        SJ("キーボードの強調レベルの設定が失敗しました。"),
    };
    // Steps count from 1; the mask keeps any other value inside the table.
    return messages[(step - 1) & 3];
}
}  // namespace

int InitKeyboard() {
    int failedStep = plat::OpenKeyboard();
    if (failedStep != 0) {
        MessageBoxf(true, MB_STOP, WINDOW_TITLE, "%s", KeyboardMessage(failedStep));
        return 0;
    }
    KeyboardOpen = true;
    UpdateKeyboardAcquire();
    MouseX = MouseY = 0;
    return 1;
}

// The result is stored, so call this again whenever AppActive changes.
void UpdateKeyboardAcquire() { KeyboardAcquired = KeyboardOpen && AppActive; }

void ReleaseKeyboard() {
    if (KeyboardOpen) plat::CloseKeyboard();
    KeyboardOpen = false;
    KeyboardAcquired = false;
}

int PollInput() {
    if (KeyboardOpen) {
        // Copied even when no new keys are taken below: a held key then stays down but no longer
        // counts as freshly pressed.
        std::memcpy(KeyStatePrev, KeyState, sizeof KeyState);
        uint8_t keys[256];
        // An unacquired device reads nothing; the state keeps its contents.
        if (plat::ReadKeyboard(keys) && KeyboardAcquired) std::memcpy(KeyState, keys, sizeof keys);
    }
    uint32_t buttons = plat::MouseButtons();
    MouseLeftPrev = MouseLeft;
    MouseRightPrev = MouseRight;
    MouseLeft = (buttons & plat::MOUSE_LEFT) ? 0x80 : 0;
    MouseRight = (buttons & plat::MOUSE_RIGHT) ? 0x80 : 0;
    return 1;
}

void GetMousePosition(int32_t& x, int32_t& y) {
    x = MouseX;
    y = MouseY;
}

int HitTestRects(const HitRect* rects, int count, int32_t x, int32_t y) {
    if (count < 1) return -1;
    for (int i = 0; i < count; ++i) {
        const HitRect& r = rects[i];
        // One unsigned comparison tests both sides, edges included. With left 10 and right 20, x =
        // 20 gives 10 <= 10, while x = 9 wraps to 4294967295 and fails. The first hit wins, so
        // order matters where rectangles overlap.
        if (static_cast<uint32_t>(x - r.left) <= static_cast<uint32_t>(r.right - r.left) &&
            static_cast<uint32_t>(y - r.top) <= static_cast<uint32_t>(r.bottom - r.top))
            return i;
    }
    return -1;
}

void OnWheelMessage(int32_t delta) {
    // Only the low 16 bits count, as a signed number: 240 gives 2 notches and a WheelStep of -2,
    // while 60 gives 0.
    int32_t notches = static_cast<int16_t>(delta) / 120;
    WheelTotal += notches;
    WheelStep = -notches;
}

void OnWheelTimer() { WheelMoved = WheelStep != 0 ? 1 : 0; }
