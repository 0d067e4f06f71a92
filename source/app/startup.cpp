/*
 * Takes the program from launch to exit. StartUp brings up settings, window, display, input, saved
 * data and sound in turn and gives up at the first failure. It leaves EnterStartup in SceneTask,
 * which the frames run by MessageLoop then call, until a quit is posted and its code becomes the
 * result. RunShutdown ends the screens first, then writes what is kept between runs, and releases
 * graphics, input and sound after that.
 */
#include "app/startup.h"

#include "app/frame.h"
#include "app/window.h"
#include "battle/scene.h"
#include "graphics/display.h"
#include "platform/platform.h"
#include "screens/gamestart.h"
#include "screens/startup.h"
#include "script/backlog.h"
#include "script/interpreter.h"
#include "shell/diagnostics.h"
#include "shell/program.h"
#include "shell/input.h"
#include "shell/random.h"
#include "shell/readflags.h"
#include "shell/settings.h"
#include "shell/sjis.h"
#include "shell/systemdata.h"
#include "shell/tasks.h"
#include "shell/window.h"
#include "sound/soundstart.h"

namespace {
// Leaving after the window exists: destroy it (the shut-down runs) and end.
int Leave() {
    CloseMainWindow();
    return 0;
}
}  // namespace

// Returns 1 when the program is ready to run, else 0. Failures before the window exists return
// directly, as there is no window to destroy; later ones go through Leave.
int StartUp() {
    if (plat::RaiseExistingInstance(WINDOW_TITLE)) return 0;
    DetectCpuFeatures();
    if (!InitPathsAndSettings()) return 0;
    if (!CheckColourDepth()) return 0;

    AppFlags |= APP_DEPTH_OK;
    if (!plat::RegisterWindowClass(WINDOW_TITLE)) {
        plat::ShowMessageBox(SJ("ウィンドウクラスを登録出来ませんでした。\n終了します"), WINDOW_TITLE, MB_STOP, false);
        return 0;
    }
    if (!CreateMainWindow()) {
        plat::ShowMessageBox(SJ("ウィンドウを作成出来ませんでした。\n終了します"), WINDOW_TITLE, MB_STOP, false);
        return 0;
    }

    CreateGlyphFonts();
    if (!CreateDisplay(Windowed != 0, DisplayBpp)) {
        plat::ShowMessageBox(SJ("DDCreate 関数が失敗しました。\n終了します。"), WINDOW_TITLE, MB_STOP, true);
        return Leave();
    }
    AttachDisplaySurfaces();
    SelectPixelRoutines();
    CreateDrawingSurfaces();
    if (!LoadSystemImages()) return Leave();
    if (!InitKeyboard()) return Leave();

    if (!LoadReadFlagsAtStartup()) {
        MessageBoxf(true, MB_STOP, WINDOW_TITLE, "%s", SJ("スキップ情報の作成に失敗"));
        return Leave();
    }
    if (!LoadSystemDataAtStartup()) {
        MessageBoxf(true, MB_STOP, WINDOW_TITLE, "%s", SJ("システムファイルの作成に失敗"));
        return Leave();
    }
    BindHeroName();
    if (!StartSound()) return Leave();
    ResetBacklog();
    SeedRandom(plat::UnixTimeSeconds());
    InstallGameFlow();

    SceneTask.Routine = EnterStartup;
    SceneTask.Next = nullptr;
    AppFlags |= APP_STARTED | APP_NOT_SWITCHING;
    UpdateFrameClock();
    return 1;
}

bool PumpOnce() {
    plat::Event event;
    while (plat::PollEvent(event)) {
        HandleWindowEvent(event);
        // Tested after each event, so that nothing still queued is handled once a quit is posted.
        if (QuitPosted()) return false;
    }
    // The comparison asks for all bits of APP_RUNNING; a plain test of the AND would pass with
    // just one of them set.
    if ((AppActive || SequenceMode) && (AppFlags & APP_RUNNING) == APP_RUNNING)
        RunFrame();
    else
        plat::WaitEvent();
    // Asked again because a task routine can end the program inside RunFrame.
    return !QuitPosted();
}

int MessageLoop() {
    while (PumpOnce()) {
    }
    return QuitCode();
}

int AppMain() {
    if (!StartUp()) return 0;
    return MessageLoop();
}

void RunShutdown() {
    // An overlay parks the exit routine and object of the screen it covers in
    // the saved fields: that screen is ended too, after the overlay, while the
    // graphics it frees still exist.
    for (CTask* task : {&SpareTask, &SceneTask, &DrawTask, &WindowTask}) {
        if (task->Exit) {
            ExitRoutine exit = task->Exit;
            // Cleared before the call, so the routine cannot be run a second time from this slot.
            task->Exit = nullptr;
            exit(task);
        }
        if (task->SavedExit) {
            ExitRoutine exit = task->SavedExit;
            task->SavedExit = nullptr;
            // The exit routine receives only the task, so the covered screen's object has to be
            // back in place first.
            task->Object = task->SavedObject;
            task->SavedObject = nullptr;
            exit(task);
        }
    }
    DestroyBattleScene();
    FreeScript();
    WriteSystemDataAtShutdown();
    WriteReadFlagsAtShutdown();
    AppFlags = 0;
    // The position has to be taken before SaveSettings. Full screen or minimised, the earlier
    // WindowX and WindowY are kept.
    if (Windowed && !plat::IsMinimised()) {
        int x = 0, y = 0;
        plat::GetWindowPosition(x, y);
        WindowX = static_cast<int16_t>(x);
        WindowY = static_cast<int16_t>(y);
    }
    SaveSettings();
    StopMusicForShutdown();
    FreeMaskBuffers();
    ReleaseGraphics();
    ReleaseKeyboard();
    StopSoundForShutdown();
    DeleteGlyphFonts();
    FreeBacklog();
}
