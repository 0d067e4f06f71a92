/*
 * Stands in for a real machine by keeping desktop, clock, input, window and screen as plain values
 * in one shared state. The headless functions script that state and read back what was recorded,
 * while the plat functions the program calls act on the same values. Events, box answers and text
 * pass through queues, taken from the front. Time moves when the program sleeps or waits, or when
 * a test changes the clock. The state has no lock, so both sides belong on one thread.
 */
#include "platform/headless/headless.h"
#include "platform/faults.h"
#include "platform/headless/headless_audio.h"

#include <cstddef>

#include <cstring>
#include <deque>

namespace {

// The initial values here are the fresh machine that Reset restores, so a new field needs its
// default in this place.
struct State {
    int depth = 32;
    int screenW = 1920, screenH = 1080;
    plat::Rect workArea{0, 0, 1920, 1040};
    uint32_t ticks = 1000;
    uint32_t frameStep = 16;
    uint32_t unixTime = 1'700'000'000;
    uint8_t keys[256] = {};
    uint32_t buttons = 0;
    bool focus = true;
    std::function<void(uint32_t)> frameScript;
    uint32_t keyboardReads = 0;
    bool keyboardOpen = false;
    std::deque<plat::Event> events;
    std::function<void()> idle;
    uint32_t idleWaits = 0;
    // Equal to the starting clock, so the first wheel timer comes after 50 ms and not at the first
    // poll.
    uint32_t lastWheelTick = 1000;
    std::deque<int> answers;
    std::vector<headless::Box> boxes;
    std::vector<std::string> debugLines;
    bool otherInstance = false;
    bool otherRaised = false;
    bool classRegistered = false;
    bool window = false;
    bool windowed = true;
    int windowX = 0, windowY = 0;
    bool minimised = false;
    int creations = 0;
    bool display = false;
    plat::PixelLayout layout = plat::PixelLayout::Bgrx32;
    uint32_t presented = 0;
    headless::Frame frame;
    bool surfacesLost = false;
    std::vector<std::string> pages;
    bool textInput = false;
    std::deque<plat::TextEvent> textEvents;
    uint32_t unansweredDialogs = 0;
};

// Never destroyed: global objects of the game (the node pool's leak report,
// the task slots' exit routines) still report through it at program end.
State& S() {
    static State* state = new State;
    return *state;
}

int BytesPerPixel(plat::PixelLayout layout) {
    switch (layout) {
        case plat::PixelLayout::Rgb565:
        case plat::PixelLayout::Rgb555: return 2;
        case plat::PixelLayout::Bgr24: return 3;
        case plat::PixelLayout::Bgrx32: return 4;
    }
    return 4;
}

}  // namespace

namespace headless {

void Reset() {
    ResetSound();
    // Replaces every field at once, the scripted callbacks included. It must not be called from
    // inside an OnFrame or OnIdle script, whose function object would be destroyed while running.
    S() = State{};
    plat::ClearFaults();
}
void ClearRecords() {
    S().boxes.clear();
    S().debugLines.clear();
    S().pages.clear();
}
void SetDesktopDepth(int bitsPerPixel) { S().depth = bitsPerPixel; }
void SetScreenSize(int width, int height) {
    S().screenW = width;
    S().screenH = height;
}
void SetWorkArea(plat::Rect area) { S().workArea = area; }
void SetFrameStep(uint32_t ms) { S().frameStep = ms; }
void AdvanceClock(uint32_t ms) { S().ticks += ms; }
void SetTicks(uint32_t ticks) { S().ticks = ticks; }
void SetUnixTime(uint32_t seconds) { S().unixTime = seconds; }
// ReadKeyboard hands these bytes over unchanged: 0x80 for a held key, 0 for a released one.
void SetKey(uint8_t code, bool down) { S().keys[code] = down ? 0x80 : 0; }
void SetMouseButtons(uint32_t buttons) { S().buttons = buttons; }
void SetFocus(bool hasFocus) { S().focus = hasFocus; }
void OnFrame(std::function<void(uint32_t)> script) { S().frameScript = std::move(script); }
uint32_t KeyboardReads() { return S().keyboardReads; }
void PushEvent(plat::Event event) { S().events.push_back(event); }
void OnIdle(std::function<void()> idle) { S().idle = std::move(idle); }
uint32_t IdleWaits() { return S().idleWaits; }
void QueueBoxAnswer(int answer) { S().answers.push_back(answer); }
// This is the live list: it grows with later boxes and is emptied by ClearRecords and Reset.
const std::vector<Box>& Boxes() { return S().boxes; }

std::string BoxTextUtf8(size_t index) {
    if (index >= S().boxes.size()) return {};
    return plat::SjisToUtf8(S().boxes[index].text);
}

const std::vector<std::string>& DebugLines() { return S().debugLines; }
void SetOtherInstance(bool running) { S().otherInstance = running; }
bool OtherInstanceRaised() { return S().otherRaised; }
bool WindowExists() { return S().window; }
bool Windowed() { return S().windowed; }
int WindowCreations() { return S().creations; }
void SetWindowPosition(int x, int y) {
    S().windowX = x;
    S().windowY = y;
}
uint32_t PresentedFrames() { return S().presented; }
const Frame& LastFrame() { return S().frame; }
void MarkSurfacesLost() { S().surfacesLost = true; }
const std::vector<std::string>& OpenedPages() { return S().pages; }

bool TextInputOn() { return S().textInput; }
void QueueTextEvent(plat::TextEvent event) { S().textEvents.push_back(std::move(event)); }
void QueueTextInput(const std::string& utf8) {
    QueueTextEvent({plat::TextEventKind::Commit, plat::Utf8ToSjis(utf8)});
}
void QueueComposition(const std::string& utf8) {
    QueueTextEvent({plat::TextEventKind::Composition, plat::Utf8ToSjis(utf8)});
}
void QueueTextAnswer(const std::string& utf8) {
    // One answer adds 18 events in all: 16 Backspaces, the text and Enter.
    for (int i = 0; i < TEXT_ANSWER_CLEARS; ++i) QueueTextEvent({plat::TextEventKind::Backspace, {}});
    QueueTextInput(utf8);
    QueueTextEvent({plat::TextEventKind::Enter, {}});
}
size_t PendingTextEvents() { return S().textEvents.size(); }
uint32_t UnansweredTextDialogs() { return S().unansweredDialogs; }

}  // namespace headless

namespace plat {

bool Initialise() { return true; }
void Shutdown() {}

bool RaiseExistingInstance(const char*) {
    if (!S().otherInstance) return false;
    S().otherRaised = true;
    return true;
}

int DesktopDepth() { return S().depth; }
void ScreenSize(int& width, int& height) {
    width = S().screenW;
    height = S().screenH;
}
Rect WorkArea() { return S().workArea; }

bool RegisterWindowClass(const char*) {
    if (FaultActive("window.class")) return false;
    S().classRegistered = true;
    return true;
}

bool CreateMainWindow(const char*, bool windowed, int x, int y) {
    if (FaultActive("window.create")) return false;
    State& s = S();
    s.window = true;
    s.windowed = windowed;
    // A full-screen window sits at the origin whatever position was asked for.
    s.windowX = windowed ? x : 0;
    s.windowY = windowed ? y : 0;
    s.minimised = false;
    ++s.creations;
    // The program receives these two in this order, behind anything a test queued earlier.
    s.events.push_back({EventKind::Activate});
    s.events.push_back({EventKind::Moved});
    return true;
}

void DestroyMainWindow() { S().window = false; }
bool MainWindowExists() { return S().window; }

bool SetWindowMode(bool windowed, int x, int y) {
    if (FaultActive("window.mode")) return false;
    State& s = S();
    s.windowed = windowed;
    s.windowX = windowed ? x : 0;
    s.windowY = windowed ? y : 0;
    return true;
}

void GetWindowPosition(int& x, int& y) {
    x = S().windowX;
    y = S().windowY;
}
bool IsMinimised() { return S().minimised; }
void Minimise() { S().minimised = true; }
void SetTextInput(bool on) {
    // Scripted text waits for the box that takes it: only the real device
    // drops what nobody took.
    S().textInput = on;
}

bool PollTextEvent(TextEvent& event) {
    State& s = S();
    // Queued text stays in place while text input is off and is delivered once a box turns it on.
    if (!s.textInput || s.textEvents.empty()) return false;
    event = std::move(s.textEvents.front());
    s.textEvents.pop_front();
    return true;
}

bool PollEvent(Event& event) {
    State& s = S();
    // The wheel timer goes ahead of queued events. Recording the current time makes a long jump
    // give one timer, not several: going from 1000 to 1200 reports once, and the next poll reaches
    // the queue.
    if (s.window && s.ticks - s.lastWheelTick >= 50) {
        s.lastWheelTick = s.ticks;
        event = {EventKind::WheelTimer};
        return true;
    }
    if (s.events.empty()) return false;
    event = s.events.front();
    s.events.pop_front();
    return true;
}

void WaitEvent() {
    State& s = S();
    ++s.idleWaits;
    if (s.idle) {
        // Runs before the checks below so that it can supply the missing event or text. If it
        // queues an event, the wait ends without moving the clock.
        s.idle();
        if (!s.events.empty()) return;
    }
    if (s.textInput && s.textEvents.empty()) {
        // A text box waits for typing that no test scripted: it would wait
        // for ever, so the window is closed and the miss is counted.
        ++s.unansweredDialogs;
        s.debugLines.emplace_back("headless: a text dialog waits for input that was not scripted\n");
        s.events.push_back({EventKind::Close});
        return;
    }
    // As long as the wheel interval, so a program with a window gets a wheel timer at its next
    // poll.
    s.ticks += 50;
    // With an idle script no Close is added, so the script itself has to bring a waiting program
    // to its end.
    if (s.events.empty() && !s.idle) s.events.push_back({EventKind::Close});
}

uint32_t Ticks() { return S().ticks; }
void SleepMs(uint32_t ms) {
    // A sleep of 1 ms stands for a whole frame: with the default step it adds 16, while a sleep of
    // 5 adds 5.
    S().ticks += ms == 1 ? S().frameStep : ms;
    // Sound plays along with virtual time: what the frames let pass is mixed.
    if (headless::SoundDeviceOpen()) headless::PumpSoundToClock();
}
uint32_t UnixTimeSeconds() { return S().unixTime; }

bool ReadKeyboard(uint8_t keys[256]) {
    State& s = S();
    // Counted even when the read then fails; the first read has number 0.
    uint32_t frame = s.keyboardReads++;
    // Runs before the focus test and the copy, so keys or focus set by the script already apply to
    // this read.
    if (s.frameScript) s.frameScript(frame);
    // On failure the caller's buffer is left untouched.
    if (!s.focus || !s.keyboardOpen) return false;
    std::memcpy(keys, s.keys, 256);
    return true;
}

int OpenKeyboard() {
    // Returns the number of the first failing step, or 0 on success: the fault "keyboard.2" gives
    // 2 and leaves the keyboard closed.
    for (int step = 1; step <= 4; ++step)
        if (FaultActive(("keyboard." + std::to_string(step)).c_str())) return step;
    S().keyboardOpen = true;
    return 0;
}
void CloseKeyboard() { S().keyboardOpen = false; }
uint32_t MouseButtons() { return S().buttons; }

bool OpenDisplay(bool, PixelLayout layout) {
    if (FaultActive("display")) return false;
    S().display = true;
    S().layout = layout;
    return true;
}
void CloseDisplay() { S().display = false; }
bool DisplayOpen() { return S().display; }

bool Present(const uint8_t* pixels, int pitch) {
    State& s = S();
    if (!s.display || !pixels) return false;
    // The kept frame has no padding: a row of 640 pixels takes 1280 bytes at 16 bits, 1920 in
    // Bgr24 and 2560 in Bgrx32.
    int rowBytes = 640 * BytesPerPixel(s.layout);
    s.frame.layout = s.layout;
    s.frame.pitch = rowBytes;
    s.frame.pixels.resize(static_cast<size_t>(rowBytes) * 480);
    // Copied row by row because the caller's pitch may differ from the kept one. The signed offset
    // also allows a negative pitch, with the pointer at the top row.
    for (int y = 0; y < 480; ++y)
        std::memcpy(&s.frame.pixels[static_cast<size_t>(y) * rowBytes], pixels + static_cast<ptrdiff_t>(y) * pitch,
                    rowBytes);
    ++s.presented;
    return true;
}

bool TakeSurfaceLoss() {
    bool lost = S().surfacesLost;
    // Reading clears the mark, so each loss is reported once.
    S().surfacesLost = false;
    return lost;
}

int ShowMessageBox(const char* text, const char* caption, uint32_t type, bool owned) {
    State& s = S();
    // Recorded before an answer is chosen, so boxes with and without a scripted answer are both
    // listed; null texts are kept as empty.
    s.boxes.push_back({text ? text : "", caption ? caption : "", type, owned});
    if (!s.answers.empty()) {
        int answer = s.answers.front();
        s.answers.pop_front();
        return answer;
    }
    // The low four bits of the type tell which buttons the box has; the other bits do not affect
    // the answer.
    return (type & 0xF) == BOX_YESNO ? ANSWER_YES : ANSWER_OK;
}

void DebugOutput(const char* text) {
    // Long runs (fuzzing, long games) keep only the recent lines.
    std::vector<std::string>& lines = S().debugLines;
    // Drops the older half in one go, so the cost of moving lines is not paid on each call.
    // Positions in DebugLines shift by 4096 when this happens.
    if (lines.size() >= 8192) lines.erase(lines.begin(), lines.begin() + 4096);
    lines.emplace_back(text ? text : "");
}

bool OpenWebPage(const char* address) {
    // The address is only recorded, and the call reports success.
    S().pages.emplace_back(address ? address : "");
    return true;
}

}  // namespace plat
