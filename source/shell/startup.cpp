/*
 * Brings the program up, runs its message loop and takes it down again. StartUp goes from paths
 * and settings to the window, display, saved data and sound, and each step relies on the ones
 * before it. A failure before the window exists just returns 0, while a later one goes through
 * Leave. AppMain enters the loop only after a full start, and PumpOnce then alternates between
 * pending events and single frames until a quit is posted. RunShutdown runs the task exits first,
 * then saves the data, then releases the devices.
 */
#include "shell/startup.h"

#include "battle/scene.h"
#include "graphics/display.h"
#include "platform/platform.h"
#include "screens/startup.h"
#include "script/backlog.h"
#include "script/interpreter.h"
#include "shell/diagnostics.h"
#include "shell/input.h"
#include "shell/random.h"
#include "shell/readflags.h"
#include "shell/settings.h"
#include "shell/sjis.h"
#include "shell/systemdata.h"
#include "shell/tasks.h"
#include "shell/window.h"
#include "sound/soundstart.h"

#include <cpuid.h>

uint32_t CpuFeatures = 0;
std::string ProgramFolder;
std::string VoiceFolder;

namespace {
// Bits that never describe this program's use of the processor.
constexpr uint32_t CLEARED_BITS = (1u << 25) | (1u << 26) | (1u << 30) | (1u << 31);

// Leaving after the window exists: destroy it (the shut-down runs) and end.
int Leave() {
    CloseMainWindow();
    return 0;
}
}  // namespace

void DetectCpuFeatures() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Returns 0 when the processor does not offer leaf 1; no feature is then reported.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        CpuFeatures = 0;
        return;
    }
    CpuFeatures = edx & ~CLEARED_BITS;
#if !defined(__x86_64__) && !defined(__i386__)
    constexpr uint32_t MMX_BIT = 1u << 23;
    CpuFeatures &= ~MMX_BIT;
#endif
}

int InitPathsAndSettings() {
    ProgramFolder = plat::ProgramFolder();
    // Must come before ReadSettings: the settings, like the system data later, are opened by bare
    // file name and so are looked up in the current folder.
    if (!plat::SetCurrentFolder(ProgramFolder)) {
        MessageBoxf(false, MB_STOP, WINDOW_TITLE, SJ("'%s' フォルダが見つかりません。"), ProgramFolder.c_str());
        return 0;
    }
    // Plain joining, so ProgramFolder has to end with a separator: "a/b/" gives "a/b/CD/".
    VoiceFolder = ProgramFolder + "CD/";
    ReadSettings();
    return 1;
}

int CheckColourDepth() {
    int depth = plat::DesktopDepth();
    if (depth < 0) {
        plat::ShowMessageBox(SJ("モニタの情報を取得できませんでした。\n終了します"), WINDOW_TITLE, MB_STOP, false);
        return 0;
    }
    DisplayBpp = static_cast<uint32_t>(depth);
    if (depth >= 16) return 1;
    // Overrides the window mode that ReadSettings loaded, so this check has to follow
    // InitPathsAndSettings. At depth 8, Windowed becomes 0 and the player is asked; any answer but
    // yes ends the start.
    ForcedFullScreen = 1;
    Windowed = 0;
    int answer = plat::ShowMessageBox(
        SJ("現在のカラーモードがハイカラー（16 bit）以上でない為、フルスクリーンで起動します。"), WINDOW_TITLE,
        plat::BOX_YESNO | plat::BOX_QUESTION, false);
    return answer == plat::ANSWER_YES ? 1 : 0;
}

int StartUp() {
    // Comes first so that a second copy ends before it touches settings, files or the screen.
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
    // From here on the window exists, so each failure leaves through Leave instead of a bare
    // return.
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

    // The scene gets its first routine only once everything above has succeeded.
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
        // Tested after each event, so events queued behind a quit are not handled and no further
        // frame runs.
        if (QuitPosted()) return false;
    }
    // A timed sequence keeps running while the program is inactive. Otherwise an inactive program
    // sleeps until the next event instead of spinning.
    if ((AppActive || SequenceMode) && (AppFlags & APP_RUNNING) == APP_RUNNING)
        RunFrame();
    else
        plat::WaitEvent();
    // Asked again because the frame itself may have posted the quit.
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
    for (CTask* task : {&SpareTask, &SceneTask, &DrawTask, &WindowTask}) {
        if (task->Exit) {
            ExitRoutine exit = task->Exit;
            // Cleared before the call, so neither a nested shut-down nor the slot's destructor
            // runs the same exit twice. This loop leaves BgmTask and any SavedExit alone.
            task->Exit = nullptr;
            exit(task);
        }
    }
    DestroyBattleScene();
    FreeScript();
    // This and the next call do nothing when their start-up load failed, so a start that broke off
    // early does not write over the files.
    WriteSystemDataAtShutdown();
    WriteReadFlagsAtShutdown();
    AppFlags = 0;
    // The position is taken only from a visible window; in full screen or minimised, the earlier
    // WindowX and WindowY are what SaveSettings writes.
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
