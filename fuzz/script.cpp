// The script loader and interpreter over any file, in a program started on
// the demo data set, so that scene, picture, text and sound commands find
// their pictures and sounds and run the code behind them. The first byte
// picks the interpreter mode and whether the screen is covered; the rest is
// the script file.
#include "app/startup.h"
#include "builders/demo_data.h"
#include "fuzz_support.h"
#include "game/stagestate.h"
#include "graphics/transition.h"
#include "platform/headless/headless.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "script/message.h"
#include "shell/input.h"
#include "shell/readflags.h"
#include "shell/tasks.h"
#include "shell/window.h"
#include "sound/players.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Steps per input. A command that loads a picture, renders text or opens a
// sound costs as many steps as its time is worth (a 640 x 480 picture takes
// about 2.5 ms under the sanitizers, a variable command a microsecond): an
// input runs at most eight of them, and loops of cheap commands the whole
// budget.
constexpr int STEP_BUDGET = 4000;
constexpr int HEAVY_STEP_COST = 500;

// Scenes and backgrounds, fades, text pages and choices, music and sounds,
// the screens a script opens, the automatic save.
constexpr uint16_t HEAVY_COMMANDS[] = {1,   6,   12,  13,  22,  24,  32,  125, 126, 127, 138, 140, 141, 153, 154,
                                       155, 166, 170, 171, 172, 174, 175, 176, 183, 184, 185, 188, 189, 194, 195};

bool Heavy(uint16_t code) {
    for (uint16_t heavy : HEAVY_COMMANDS)
        if (code == heavy) return true;
    return false;
}

void StopSounds() {
    for (COggStream* player : {&BgmStream, &VoiceStream, &ScenarioSeStream}) {
        if (player->ThreadRunning()) {
            player->Stop();
            player->WaitThread();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Reset();
    const std::string& folder = FuzzFolder("script");
    std::string error;
    if (!builders::WriteDemoData(folder, &error)) {
        std::fprintf(stderr, "demo data set: %s\n", error.c_str());
        std::abort();
    }
    std::filesystem::current_path(folder);
    plat::OverrideProgramFolder(folder);
    if (StartUp() != 1) std::abort();
    AppActive = 1;
    UpdateKeyboardAcquire();
    VoiceEnabled = 1;
    // What the start-up screen loads while the logo shows.
    for (int32_t set = 0; set <= 90; ++set) LoadBattleSE(set);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const uint32_t MODES[] = {SCRIPT_MODE_RUN, SCRIPT_MODE_TO_BATTLEEND, SCRIPT_MODE_TO_SCENE,
                                     SCRIPT_MODE_WAIT};
    CloseMessageWindow();
    StageState = CStageState{};
    ScriptMode = MODES[data[0] & 3];
    ScreenCovered = (data[0] >> 2) & 1;
    CurrentScriptNo = builders::DEMO_SCENARIO;
    SceneRoutine = DispatchScriptCommand;
    SceneTask.Routine = DispatchScriptCommand;
    SceneTask.Next = nullptr;
    if (ScriptContext.LoadFromBytes({data + 1, size - 1}) != 0) return 0;
    ReadFlags.Select(builders::DEMO_SCENARIO, 0);
    for (int spent = 0; spent < STEP_BUDGET && ScriptContext.Loaded();) {
        const std::span<const uint8_t> code = ScriptContext.Code();
        if (code.size() < 2) break;  // no command to run, however often asked
        const uint32_t pc = ScriptContext.Pc < code.size() ? ScriptContext.Pc : 0;
        const uint16_t command = code.size() - pc >= 2 ? GetU16(code, pc) : 0;
        spent += Heavy(command) ? HEAVY_STEP_COST : 1;
        DispatchScriptCommand(&SceneTask);
    }
    ScriptContext.FreeScript();
    StopSounds();
    headless::ClearRecords();
    return 0;
}
