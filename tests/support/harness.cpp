#include "shell/program.h"
#include "support/harness.h"

#include "builders/resident_images.h"
#include "graphics/transition.h"
#include "game/messageflags.h"
#include "shell/input.h"
#include "shell/readflags.h"
#include "shell/systemdata.h"
#include "shell/tasks.h"
#include "shell/window.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace testing_support {

std::string OutputPath(const std::string& fileName) {
    const char* root = std::getenv("PALISAN_TEST_OUTPUT");
    std::filesystem::path dir = root ? root : "test-output";
    std::filesystem::create_directories(dir);
    return (dir / fileName).string();
}

std::string TestRoot() {
    return (std::filesystem::temp_directory_path() / ("palisan-test-" + std::to_string(::getpid()))).string();
}

void RemoveTestRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(TestRoot(), ignored);
}

std::string FreshFolder(const std::string& name) {
    // A test that ends the process (a fatal internal error exits) skips its
    // TearDown; the exit still takes the folder away.
    static const bool removedAtExit = std::atexit(RemoveTestRoot) == 0;
    (void)removedAtExit;
    std::filesystem::path dir = std::filesystem::path(TestRoot()) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    return dir.string() + "/";
}

}  // namespace testing_support

namespace {

// Death tests run the test program afresh up to their statement instead of
// forking it: the start-up runs sound threads, and a fork taken while one of
// them holds a lock (a static's first initialisation among them) leaves the
// child waiting on it for ever in the shut-down that the fatal error runs.
class FreshProcessDeathTests : public ::testing::Environment {
public:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
[[maybe_unused]] ::testing::Environment* const FRESH_PROCESS_DEATH_TESTS =
    ::testing::AddGlobalTestEnvironment(new FreshProcessDeathTests);

}  // namespace

void HeadlessTest::SetUp() {
    headless::Reset();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    folder_ = testing_support::FreshFolder(name);
    plat::OverrideProgramFolder(folder_);
    // Every start-up loads the resident images: each test's folder has them.
    builders::WriteResidentImages(folder_);

    for (CTask* task : {&SpareTask, &SceneTask, &DrawTask, &WindowTask, &BgmTask}) {
        task->Routine = task->SavedRoutine = task->Next = task->SavedNext = nullptr;
        task->Exit = task->SavedExit = nullptr;
        task->Timer = 0;
        task->Object = task->SavedObject = nullptr;
        std::memset(task->Param, 0, sizeof task->Param);
    }
    FrameClock = {};
    LastFrameMs = 0;
    AnimPhase = 0.0;
    SequenceMode = 0;
    FrameGuard = 0;
    LimiterTick = 0;
    std::memset(KeyState, 0, sizeof KeyState);
    std::memset(KeyStatePrev, 0, sizeof KeyStatePrev);
    MouseLeft = MouseRight = MouseLeftPrev = MouseRightPrev = 0;
    MouseX = MouseY = 0;
    WheelTotal = WheelStep = 0;
    WheelMoved = 0;
    Windowed = 1;
    WindowX = WindowY = 0;
    AppActive = 0;
    ForcedFullScreen = 0;
    AppFlags = 0;
    DisplayBpp = 0;
    MessageFade = 1;
    FreeReadFlags();
    SystemData = CSystemData{};
    SystemDataLoaded = false;
    ResetQuit();
    // A transition a previous test left running is ended by the next starter.
    TransitionActive = 0;
    ScreenCovered = 1;
    CoverColour = 0;
    SavedDrawTask = {};
    MessageFlags = 0;
}

void HeadlessTest::TearDown() {
    EXPECT_EQ(headless::UnansweredTextDialogs(), 0u) << "a text dialog waited for input the test did not script";
    if (MainWindowAlive()) CloseMainWindow();
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    testing_support::RemoveTestRoot();
}
