/*
 * Tests start-up, screen-mode changes and shut-down against the headless platform. Faults, desktop
 * depths and message-box answers are set before the program starts, and the tests then look at the
 * boxes shown, the windows made and the program's flags. Tests of a whole failed run call AppMain,
 * which returns the exit code. Tests that need the program alive call StartUp and then send window
 * events directly.
 */
#include "shell/program.h"
#include "support/harness.h"

#include "shell/diagnostics.h"
#include "app/startup.h"
#include "shell/tasks.h"
#include "shell/window.h"
#include "graphics/drawsurfaces.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using StartupTest = HeadlessTest;

// windowMade separates failures before the window exists from those after it, which must also
// destroy it.
struct FailureCase {
    const char* fault;
    const char* message;
    bool windowMade;
};

TEST_F(StartupTest, EachStartupFailureShowsItsMessageAndExitsWithZero) {
    const FailureCase cases[] = {
        {"window.class", "ウィンドウクラスを登録出来ませんでした。\n終了します", false},
        {"window.create", "ウィンドウを作成出来ませんでした。\n終了します", false},
        {"display", "DDCreate 関数が失敗しました。\n終了します。", true},
        {"keyboard.1", "IDirectInput の取得に失敗しました。", true},
        {"keyboard.2", "キーボードデバイスの取得に失敗しました。", true},
        {"keyboard.3", "キーボードデータのフォーマットに失敗しました。", true},
        {"keyboard.4", "キーボードの強調レベルの設定が失敗しました。", true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.fault);
        // Several runs share one test, so boxes, window counts and the posted quit are reset
        // before each, or the counts below would add up.
        headless::Reset();
        plat::OverrideProgramFolder(folder_);
        ResetQuit();
        plat::InjectFault(c.fault);
        EXPECT_EQ(AppMain(), 0);
        ASSERT_EQ(headless::Boxes().size(), 1u);
        EXPECT_EQ(headless::BoxTextUtf8(0), c.message);
        EXPECT_EQ(headless::Boxes()[0].caption, "Palisan");
        // The mask keeps the icon bits and drops the button bits, so only the icon is compared.
        EXPECT_EQ(headless::Boxes()[0].type & 0xF0, 16u) << "the stop icon";
        EXPECT_EQ(headless::WindowCreations(), c.windowMade ? 1 : 0);
        EXPECT_FALSE(headless::WindowExists()) << "a failure after the window exists destroys it";
    }
}

// A depth of -1 stands for a desktop that cannot be read, which is an error and not a low-colour
// case: no question is asked.
TEST_F(StartupTest, UnreadableDesktopEndsBeforeAnyWindow) {
    headless::SetDesktopDepth(-1);
    EXPECT_EQ(AppMain(), 0);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "モニタの情報を取得できませんでした。\n終了します");
    EXPECT_EQ(headless::WindowCreations(), 0);
}

TEST_F(StartupTest, LowColourDesktopAsksAndNoEnds) {
    headless::SetDesktopDepth(8);
    // Queued beforehand, because AppMain shows the box and takes its answer within the one call
    // below.
    headless::QueueBoxAnswer(plat::ANSWER_NO);
    EXPECT_EQ(AppMain(), 0);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::BoxTextUtf8(0),
              "現在のカラーモードがハイカラー（16 bit）以上でない為、フルスクリーンで起動します。");
    EXPECT_EQ(headless::Boxes()[0].type, 4u | 32u) << "Yes/No with the question icon";
    EXPECT_EQ(headless::WindowCreations(), 0);
}

// Answering Yes forces full screen for the run. Both ways back to a window, the toggle command and
// the maximise event, must then do nothing, and the stored mode must stay 0.
TEST_F(StartupTest, LowColourDesktopYesStartsFullScreenWithoutTheSwitch) {
    headless::SetDesktopDepth(8);
    headless::QueueBoxAnswer(plat::ANSWER_YES);
    ASSERT_EQ(StartUp(), 1);
    EXPECT_FALSE(headless::Windowed());
    EXPECT_EQ(ForcedFullScreen, 1u);
    HandleWindowEvent({plat::EventKind::Command, plat::COMMAND_TOGGLE_SCREEN});
    HandleWindowEvent({plat::EventKind::Maximise});
    EXPECT_FALSE(headless::Windowed());
    EXPECT_EQ(Windowed, 0u);
}

// The first instance is brought forward, and this one ends with neither a box nor a window.
TEST_F(StartupTest, SecondInstanceRaisesTheFirstAndMakesNothing) {
    headless::SetOtherInstance(true);
    EXPECT_EQ(AppMain(), 0);
    EXPECT_TRUE(headless::OtherInstanceRaised());
    EXPECT_EQ(headless::WindowCreations(), 0);
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(StartupTest, AltEnterSwitchesModesAndKeepsTheWindowedCorner) {
    ASSERT_EQ(StartUp(), 1);
    // Moved before the switch: the corner is recorded on leaving windowed mode and must come back
    // unchanged after full screen.
    headless::SetWindowPosition(120, 80);
    HandleWindowEvent({plat::EventKind::Command, plat::COMMAND_TOGGLE_SCREEN});
    EXPECT_FALSE(headless::Windowed());
    EXPECT_EQ(WindowX, 120);
    EXPECT_EQ(WindowY, 80);
    // Comparing with the whole mask requires each of its bits to be set, not just one.
    EXPECT_EQ(AppFlags & APP_RUNNING, APP_RUNNING);
    // In full screen a maximise event switches back to the window.
    HandleWindowEvent({plat::EventKind::Maximise});
    EXPECT_TRUE(headless::Windowed());
    int x = 0, y = 0;
    plat::GetWindowPosition(x, y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 80);
}

TEST_F(StartupTest, FailedSwitchEndsTheProgramWithoutKeepingTheNewMode) {
    ASSERT_EQ(StartUp(), 1);
    // Injected after StartUp, so that the first mode set-up succeeds and the later switch fails.
    plat::InjectFault("window.mode");
    HandleWindowEvent({plat::EventKind::Command, plat::COMMAND_TOGGLE_SCREEN});
    EXPECT_FALSE(headless::WindowExists());
    EXPECT_TRUE(QuitPosted());
    EXPECT_EQ(Windowed, 1u) << "the mode that failed must not reach the settings";
}

// A change to 16 bits clears the depth flag and minimises the window. Restoring it at the wrong
// depth shows the message, and only the return to 32 bits makes the running mask complete again.
TEST_F(StartupTest, ChangedDesktopDepthStopsFramesUntilItIsBack) {
    ASSERT_EQ(StartUp(), 1);
    HandleWindowEvent({plat::EventKind::DisplayChange, 16});
    EXPECT_EQ(AppFlags & APP_DEPTH_OK, 0u);
    EXPECT_TRUE(plat::IsMinimised());
    HandleWindowEvent({plat::EventKind::Restored});
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "32 ビットカラーにしてから実行してください。");
    HandleWindowEvent({plat::EventKind::DisplayChange, 32});
    EXPECT_EQ(AppFlags & APP_RUNNING, APP_RUNNING);
}

TEST_F(StartupTest, StartupHandsTheLogoToTheSceneSlot) {
    ASSERT_EQ(StartUp(), 1);
    EXPECT_NE(SceneTask.Routine, nullptr);
    // No scene is left waiting: the logo is already the current routine.
    EXPECT_EQ(SceneTask.Next, nullptr);
    EXPECT_EQ(AppFlags & APP_RUNNING, APP_RUNNING);
}

// An overlay parks the covered screen's exit routine and object; closing the
// window while it shows ends both screens, the covered one with its own
// object, before the graphics they free are released.
TEST_F(StartupTest, ShutDownEndsAScreenParkedUnderAnOverlay) {
    ASSERT_EQ(StartUp(), 1);
    // Static, because the exit lambdas capture nothing. They keep their values if the test is
    // repeated in one process, hence the clear below.
    static std::vector<std::pair<std::string, void*>> ended;
    static bool canvasAlive = false;
    ended.clear();
    int overlay = 0, covered = 0;
    SceneTask.Exit = [](CTask* task) {
        ended.emplace_back("overlay", task->Object);
        canvasAlive = CanvasSurface.Surface != nullptr;
    };
    SceneTask.Object = &overlay;
    SceneTask.SavedExit = [](CTask* task) {
        ended.emplace_back("covered", task->Object);
        // Combined with the first result, so the final check holds only if the canvas existed
        // during both exits.
        canvasAlive = canvasAlive && CanvasSurface.Surface != nullptr;
    };
    SceneTask.SavedObject = &covered;
    CloseMainWindow();
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0], std::make_pair(std::string("overlay"), static_cast<void*>(&overlay)));
    EXPECT_EQ(ended[1], std::make_pair(std::string("covered"), static_cast<void*>(&covered)));
    EXPECT_TRUE(canvasAlive) << "both ran before the drawing surfaces were released";
    // Cleared once it has run, so a later shut-down step cannot end the covered screen twice.
    EXPECT_EQ(SceneTask.SavedExit, nullptr);
}

using StartupDeathTest = HeadlessTest;

// A fork of a test program whose start-up runs sound threads can copy a lock
// one of them holds, and the child then waits on it for ever in the
// shut-down that the fatal error runs. Death tests therefore run in a fresh
// run of the test program instead of a fork.
TEST_F(StartupDeathTest, DeathTestsRunInAFreshProcessNotAFork) {
    EXPECT_EQ(std::string(GTEST_FLAG_GET(death_test_style)), "threadsafe");
}

// In the threadsafe style the child process runs this test again from its start, so it calls
// StartUp itself before the fatal error. The empty pattern accepts any error output; the exit code
// is what is checked.
TEST_F(StartupDeathTest, FatalInternalErrorShowsFileAndLineThenExitsWithOne) {
    ASSERT_EQ(StartUp(), 1);
    EXPECT_EXIT(
        {
            AssertFail("Fail to load map file.", "Back.cpp", 321);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(MessageBoxFormat, CutsAtTheFormatterLimitWithoutSplittingACharacter) {
    headless::Reset();
    // 1022 bytes and a two-byte character make 1024. Cutting at 1023 would leave the lead byte
    // 0x82 alone, so the whole character goes and 1022 bytes remain.
    std::string text(1022, 'a');
    text += "\x82\xA0";  // a double-byte character across the 1023-byte limit
    MessageBoxf(false, MB_NONE, "c", "%s", text.c_str());
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text, std::string(1022, 'a'));
    // Follows the first argument of MessageBoxf, which is false here.
    EXPECT_FALSE(headless::Boxes()[0].owned);
}

}  // namespace
