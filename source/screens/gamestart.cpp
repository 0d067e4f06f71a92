#include "screens/gamestart.h"

#include "battle/party.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "graphics/drawsurfaces.h"
#include "graphics/transition.h"
#include "game/saveheader.h"
#include "screens/screen.h"
#include "script/background.h"
#include "script/backlog.h"
#include "script/interpreter.h"
#include "game/stagestate.h"
#include "shell/readflags.h"
#include "sound/players.h"

void StopMusic() { StopBgm(); }

void StopVoice() {
    if (VoiceStream.ThreadRunning()) VoiceStream.Stop();
    VoiceStream.WaitThread();
}

int32_t StartNewGame(CTask* task) {
    // Fresh scene objects; a running game's are freed first.
    CreateBattleScene();
    StopMusic();
    StopVoice();
    CurrentScriptNo = FIRST_SCENARIO;
    SaveHeader.Clear();
    StageState.Reset(0);
    GameSetting = 2;
    InitParty();
    ResetBattleStatics();
    PartyMoney = 0;
    VictoryResult = VICTORY_FIRST;
    SaveHeader.CurrentScene = NEW_GAME_SCENE;
    SceneRoutine = DispatchScriptCommand;
    if (ScreenCovered) {
        task->Routine = ResumeScenario;
        task->Next = nullptr;
        return 1;
    }
    return AwaitTransition(task, FadeBlack(FADE_OUT, PAGE_FADE_MS, &ScreenSurface, nullptr), ResumeScenario);
}

int32_t ResumeScenario(CTask* task) {
    Backlog.Clear();
    if (ScriptContext.LoadScript(static_cast<int32_t>(CurrentScriptNo)) != 0) return 0;
    ScriptMode = StageState.SavedMode;
    ScriptContext.Pc = StageState.ResumePosition;
    ReadFlags.Select(static_cast<int32_t>(CurrentScriptNo), StageState.ResumePosition);
    task->Routine = SceneRoutine;
    task->Next = nullptr;
    return 1;
}
