// Keyboard and mouse state, sampled once per frame before any routine runs.
// A fresh click is a button that is down now and was up in the previous
// frame; a routine that used a click writes non-zero into the previous word.
#pragma once

#include <cstdint>

extern uint8_t KeyState[256];
extern uint8_t KeyStatePrev[256];
extern uint32_t MouseLeft, MouseRight;
extern uint32_t MouseLeftPrev, MouseRightPrev;
extern int32_t MouseX, MouseY;
extern int32_t WheelTotal;
extern int32_t WheelStep;
extern uint32_t WheelMoved;

// DirectInput key codes the game reads.
enum : uint8_t {
    DIK_ESCAPE = 0x01,
    DIK_1 = 0x02,
    DIK_0 = 0x0B,
    DIK_BACK = 0x0E,
    DIK_TAB = 0x0F,
    DIK_Q = 0x10,
    DIK_RETURN = 0x1C,
    DIK_LCONTROL = 0x1D,
    DIK_A = 0x1E,
    DIK_LSHIFT = 0x2A,
    DIK_Z = 0x2C,
    DIK_RSHIFT = 0x36,
    DIK_LMENU = 0x38,
    DIK_SPACE = 0x39,
    DIK_F1 = 0x3B,
    DIK_F2 = 0x3C,
    DIK_F3 = 0x3D,
    DIK_F4 = 0x3E,
    DIK_F5 = 0x3F,
    DIK_F6 = 0x40,
    DIK_F7 = 0x41,
    DIK_F8 = 0x42,
    DIK_F9 = 0x43,
    DIK_F10 = 0x44,
    DIK_F11 = 0x57,
    DIK_F12 = 0x58,
    DIK_NUMPADENTER = 0x9C,
    DIK_RCONTROL = 0x9D,
    DIK_RMENU = 0xB8,
    DIK_HOME = 0xC7,
    DIK_UP = 0xC8,
    DIK_PRIOR = 0xC9,
    DIK_LEFT = 0xCB,
    DIK_RIGHT = 0xCD,
    DIK_END = 0xCF,
    DIK_DOWN = 0xD0,
    DIK_NEXT = 0xD1,
    DIK_INSERT = 0xD2,
    DIK_DELETE = 0xD3,
};

inline bool KeyDown(uint8_t code) { return (KeyState[code] & 0x80) != 0; }
inline bool KeyPressed(uint8_t code) { return KeyDown(code) && !(KeyStatePrev[code] & 0x80); }
inline bool LeftClicked() { return MouseLeft && !MouseLeftPrev; }
inline bool RightClicked() { return MouseRight && !MouseRightPrev; }

int InitKeyboard();
void UpdateKeyboardAcquire();
void ReleaseKeyboard();
int PollInput();
void GetMousePosition(int32_t& x, int32_t& y);

struct HitRect {
    int32_t left, top, right, bottom;
};
int HitTestRects(const HitRect* rects, int count, int32_t x, int32_t y);

// Window-message side of the mouse.
void OnWheelMessage(int32_t delta);
void OnWheelTimer();
