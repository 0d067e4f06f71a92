// Control of the headless backend: the tests' side of the platform seam.
// Nothing here touches a device; time is virtual and input is scripted.
#pragma once

#include "platform/faults_control.h"
#include "platform/platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace headless {

// Back to a fresh machine: 32-bit desktop, 1920x1080 screen, clock at 1000,
// 16 ms per frame, no events, no faults, nothing recorded.
void Reset();
// Drops what was recorded (boxes, debug lines, opened pages) and keeps the
// machine as it stands: for long runs of one started program.
void ClearRecords();

void SetDesktopDepth(int bitsPerPixel);  // -1: the depth cannot be read
void SetScreenSize(int width, int height);
void SetWorkArea(plat::Rect area);

// Virtual clock. Each 1 ms sleep of the frame loop advances it by the frame
// step, so every frame takes the same time.
void SetFrameStep(uint32_t ms);
void AdvanceClock(uint32_t ms);
void SetTicks(uint32_t ticks);
void SetUnixTime(uint32_t seconds);

// Input. OnFrame is called at every keyboard read (once per frame) with the
// number of that read, before the state is handed over: the place to script
// input frame by frame.
void SetKey(uint8_t code, bool down);
void SetMouseButtons(uint32_t buttons);
void SetFocus(bool hasFocus);
void OnFrame(std::function<void(uint32_t frame)> script);
uint32_t KeyboardReads();

void PushEvent(plat::Event event);
// Called when the program waits for events with none queued; without one,
// a wait with nothing queued closes the window (a test never hangs).
void OnIdle(std::function<void()> idle);
uint32_t IdleWaits();

// Message boxes: every box is recorded; answers are taken in order, and a box
// without a scripted answer answers OK (Yes for a question).
struct Box {
    std::string text;     // Shift-JIS, as the program passed it
    std::string caption;
    uint32_t type;
    bool owned;
};
void QueueBoxAnswer(int answer);
const std::vector<Box>& Boxes();
std::string BoxTextUtf8(size_t index);

const std::vector<std::string>& DebugLines();  // Shift-JIS, as written

// Another instance "runs": RaiseExistingInstance then reports it.
void SetOtherInstance(bool running);
bool OtherInstanceRaised();

// Window state.
bool WindowExists();
bool Windowed();
int WindowCreations();
void SetWindowPosition(int x, int y);

// Presented frames.
struct Frame {
    plat::PixelLayout layout;
    int pitch;
    std::vector<uint8_t> pixels;  // 480 rows of `pitch` bytes
};
uint32_t PresentedFrames();
const Frame& LastFrame();
void MarkSurfacesLost();  // the next TakeSurfaceLoss reports a loss

const std::vector<std::string>& OpenedPages();

// Text input: what the one-line text dialog takes, scripted ahead. Texts are
// UTF-8 here and reach the program as Shift-JIS. A dialog that waits with
// nothing scripted closes the window and is counted (the harness fails the
// test) instead of blocking.
bool TextInputOn();
void QueueTextEvent(plat::TextEvent event);
void QueueTextInput(const std::string& utf8);   // one committed text
void QueueComposition(const std::string& utf8); // the input method's composition
// A whole answer: the box emptied (TEXT_ANSWER_CLEARS Backspaces), the text
// committed, Enter.
constexpr int TEXT_ANSWER_CLEARS = 16;
void QueueTextAnswer(const std::string& utf8);
size_t PendingTextEvents();
uint32_t UnansweredTextDialogs();

}  // namespace headless
