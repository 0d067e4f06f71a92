/*
 * Drives the program one loop turn at a time and notes which menu sounds each turn set off. Input
 * helpers queue mouse or key state and mostly run the frames that let the program see it; the
 * longer helpers chain these with waits on SceneTask.Routine. Start has to come first, as it also
 * takes the voice positions against which sounds are detected, and it is needed again after
 * Restart.
 */
#include "shell/program.h"
#include "screens/screens_fixture.h"

#include "builders/demo_data.h"
#include "screens/opening.h"
#include "script/message.h"
#include "screens/screen.h"
#include "screens/startup.h"
#include "screens/title.h"
#include "app/startup.h"
#include "shell/window.h"
#include "sound/players.h"

namespace {
// This table, the names below and lastNext_ share one index.
constexpr int32_t MENU_SETS[3] = {SE_CURSOR, SE_DECIDE, SE_REFUSE};
constexpr const char* MENU_SOUND_NAMES[3] = {"cursor", "decide", "refuse"};
}  // namespace

void ScreensTest::SetUp() {
    HeadlessTest::SetUp();
    std::string error;
    ASSERT_TRUE(builders::WriteDemoData(folder_, &error)) << error;
}

void ScreensTest::Start() {
    ASSERT_EQ(StartUp(), 1);
    // Taken after start-up, so that voices moved during it are not reported as sounds of the first
    // frame.
    for (int i = 0; i < 3; ++i) lastNext_[i] = BattleSeVoices[MENU_SETS[i]].Next;
}

// Yields at most one word per set and frame; sets that play in the same frame are listed in table
// order.
void ScreensTest::RecordSounds() {
    // A voice set moves on to its next voice at every play.
    for (int i = 0; i < 3; ++i) {
        const uint32_t next = BattleSeVoices[MENU_SETS[i]].Next;
        if (next != lastNext_[i]) sounds_.push_back(MENU_SOUND_NAMES[i]);
        lastNext_[i] = next;
    }
}

// Globals outlive the window within one process, so they are put back by hand.
void ScreensTest::Restart() {
    if (MainWindowAlive()) CloseMainWindow();
    headless::Reset();
    plat::OverrideProgramFolder(folder_);
    ResetQuit();
    FrameGuard = 0;
    AppFlags = 0;
    SequenceMode = 0;
    LimiterTick = 0;
    sounds_.clear();
}

bool ScreensTest::Frame() {
    const bool going = PumpOnce();
    RecordSounds();
    return going;
}

// The condition is tested after a frame, so success is at least 1 and callers check for a result
// above 0.
int ScreensTest::RunUntil(const std::function<bool()>& done, int limit) {
    for (int frames = 1; frames <= limit; ++frames) {
        if (!Frame()) return -1;
        if (done()) return frames;
    }
    return -1;
}

int ScreensTest::RunUntilRoutine(TaskRoutine routine, int limit) {
    return RunUntil([&] { return SceneTask.Routine == routine; }, limit);
}

void ScreensTest::MoveMouse(int x, int y) { headless::PushEvent({plat::EventKind::MouseMove, x, y}); }

void ScreensTest::Click(int x, int y) {
    MoveMouse(x, y);
    headless::SetMouseButtons(plat::MOUSE_LEFT);
    Frame();
    headless::SetMouseButtons(0);
    Frame();
}

void ScreensTest::ReachTitle() {
    Start();
    ASSERT_GT(RunUntilRoutine(RunLinkScreen), 0);
    Click(LINK_BUTTONS[0].left + 10, LINK_BUTTONS[0].top + 10);
    ASSERT_GT(RunUntilRoutine(TitleMenuRoutine), 0);
}

void ScreensTest::PassOpening() {
    ASSERT_GT(RunUntilRoutine(RunOpening, 400), 0);
    Click(320, 240);
}

void ScreensTest::ReachFirstPage() {
    ReachTitle();
    // Queued before the click, so that the name is ready when the new game asks for it.
    headless::QueueTextAnswer("ゆうしゃ");
    Click(TITLE_BUTTONS.Rects[0].left + 20, TITLE_BUTTONS.Rects[0].top + 10);
    PassOpening();
    ASSERT_GT(RunUntilRoutine(MessageWaitRoutine, 3000), 0);
    MoveMouse(320, 100);
    Frame();
}

void ScreensTest::RightClick(int x, int y) {
    MoveMouse(x, y);
    headless::SetMouseButtons(plat::MOUSE_RIGHT);
    Frame();
    headless::SetMouseButtons(0);
    Frame();
}

void ScreensTest::PressKey(uint8_t code) {
    headless::SetKey(code, true);
    Frame();
    headless::SetKey(code, false);
    Frame();
}

std::vector<std::string> ScreensTest::Sounds() { return sounds_; }
void ScreensTest::ForgetSounds() { sounds_.clear(); }

uint32_t ScreensTest::PresentedPixel(int x, int y) {
    const headless::Frame& frame = headless::LastFrame();
    // Pixels are four bytes, blue first: 60 40 20 in hex gives 0x204060. Rows are pitch bytes
    // apart, and x and y must lie inside the frame.
    const uint8_t* p = &frame.pixels[size_t(y) * frame.pitch + size_t(x) * 4];
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}
