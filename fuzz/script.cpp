// The script loader and interpreter over arbitrary files: the first byte
// picks the interpreter mode, the rest is the script file.
#include "platform/headless/headless.h"
#include "script/interpreter.h"
#include "game/stagestate.h"
#include "shell/readflags.h"
#include "shell/tasks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool flagsReady = [] {
        InitReadFlags();
        return true;
    }();
    (void)flagsReady;
    if (size < 1) return 0;
    headless::Reset();  // drops the debug lines the last run recorded
    static const uint32_t MODES[] = {SCRIPT_MODE_RUN, SCRIPT_MODE_TO_BATTLEEND, SCRIPT_MODE_TO_SCENE,
                                     SCRIPT_MODE_WAIT};
    StageState = CStageState{};
    ScriptMode = MODES[data[0] & 3];
    CurrentScriptNo = 10;
    if (ScriptContext.LoadFromBytes({data + 1, size - 1}) != 0) return 0;
    ReadFlags.Select(10, 0);
    for (int step = 0; step < 4000 && ScriptContext.Loaded(); ++step) DispatchScriptCommand(&SceneTask);
    ScriptContext.FreeScript();
    return 0;
}
