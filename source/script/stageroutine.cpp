/*
 * Runs the scenario on battle stages: in a frame ScriptMainRoutine serves a pending BattleRequest,
 * waits for script actors or a battle, or dispatches a command, then updates the scene and looks
 * at BattleResult. Hand-overs work by rewriting the task record, with Routine as what runs and
 * Next as what a wait leads to. SceneRoutine holds the routine that ReturnToStageScene puts back
 * on the task.
 */
#include "script/stageroutine.h"

#include "battle/Back.h"
#include "battle/actors.h"
#include "battle/drawlist.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "game/scriptmode.h"
#include "graphics/drawsurfaces.h"
#include "graphics/transition.h"
#include "script/commands_scene.h"
#include "script/interpreter.h"
#include "shell/diagnostics.h"

StageExits StageExitRoutines;

namespace {

// The routine that follows a request's fade, or false (the request dropped)
// when its screen is not installed.
bool FadeThen(CTask* task, TaskRoutine next, const char* what, int32_t& result) {
    // Tested before the fade starts, so a dropped request leaves the screen and the task's
    // routines as they were. Result 1 lets the program go on.
    if (next == nullptr) {
        DebugPrintf("ScriptMainRoutine( no %s to go to )\n", what);
        result = 1;
        return false;
    }
    if (!FadeBlack(FADE_OUT, REQUEST_FADE_MS, &ScreenSurface, nullptr)) {
        result = 0;
        return false;
    }
    // Set only once the fade has started; a fade that fails leaves the routines unchanged and
    // gives 0 as the frame's result.
    task->Routine = WaitTransitionTask;
    task->Next = next;
    result = 1;
    return true;
}

int32_t OpenMenu(CTask* task, TaskRoutine open, const char* what) {
    // Both slots point back to the script before the menu's opening routine runs, so that routine
    // may overwrite them, and a menu that is not installed simply lets the script go on.
    task->Routine = ScriptMainRoutine;
    task->Next = ScriptMainRoutine;
    if (open == nullptr) {
        DebugPrintf("ScriptMainRoutine( no %s to open )\n", what);
        return 1;
    }
    return open(task);
}

// A system request of the command interface: true when the frame ends here.
bool ServeRequest(CTask* task, int32_t& result) {
    switch (BattleRequest) {
        case REQUEST_SAVE:
            // Cleared before serving, here and in the other cases: a request left standing would
            // be served again next frame and keep holding the script.
            BattleRequest = REQUEST_NONE;
            result = OpenMenu(task, StageExitRoutines.OpenSaveMenu, "save menu");
            return true;
        case REQUEST_LOAD:
            BattleRequest = REQUEST_NONE;
            result = OpenMenu(task, StageExitRoutines.OpenLoadMenu, "load menu");
            return true;
        case REQUEST_TITLE:
            BattleRequest = REQUEST_NONE;
            FadeThen(task, StageExitRoutines.EnterTitle, "title", result);
            return true;
        case REQUEST_RETRY:
            BattleRequest = REQUEST_NONE;
            FadeThen(task, StageExitRoutines.RetryScenario, "retry", result);
            return true;
        case REQUEST_FIELD_MENU: {
            BattleRequest = REQUEST_NONE;
            if (StageExitRoutines.EnterFieldUnits == nullptr) {
                DebugPrintf("ScriptMainRoutine( no field menu to go to )\n");
                result = 1;
                return true;
            }
            // The field menu gives both slots back when it closes.
            task->SavedRoutine = task->Routine;
            // The slots must be copied before FadeThen below, which replaces Routine and Next.
            task->SavedNext = task->Next;
            task->SavedExit = task->Exit;
            task->SavedObject = task->Object;
            DrawTask.SavedRoutine = DrawTask.Routine;
            DrawTask.SavedNext = DrawTask.Next;
            DrawTask.SavedExit = DrawTask.Exit;
            DrawTask.SavedObject = DrawTask.Object;
            ScreenSurface.Draw(ScratchScreens[0], 0, 0, nullptr);
            FadeThen(task, StageExitRoutines.EnterFieldUnits, "field menu", result);
            return true;
        }
        default: return false;
    }
}

}  // namespace

int32_t ScriptMainRoutine(CTask* task) {
    if (BattleRequest != REQUEST_NONE) {
        int32_t result = 1;
        if (ServeRequest(task, result)) return result;
        // Any other request (a camera move, a lock) holds the script.
    } else if (ScriptMode == SCRIPT_MODE_WAITACTORS) {
        // The frame that finds the actors idle only switches the mode; the next command is
        // dispatched in the following frame at the earliest.
        if (ScriptActors == nullptr || ScriptActors->AllIdle()) {
            ScriptMode = SCRIPT_MODE_RUN;
            ScreenSurface.Draw(ScratchScreens[0], 0, 0, nullptr);
        }
    } else if (ScriptMode != SCRIPT_MODE_BATTLE) {
        // On battle stages a failed command loses only its effect.
        DispatchScriptCommand(task);
    }

    // Reached also while a request, the actors or a battle hold the script; only a frame that
    // served a request skips it.
    UpdateScene();

    if (BattleResult == RESULT_DEFEAT || BattleResult == RESULT_VICTORY) {
        SceneRoutine = DispatchScriptCommand;
        // The wait moves into the task's timer and HandOverWait is zeroed below, so that it is not
        // carried over to a later battle.
        task->Timer = HandOverWait;
        task->Routine = ScriptWaitRoutine;
        task->Next = BattleResult == RESULT_DEFEAT ? StageExitRoutines.EnterGameOverMenu
                                                   : StageExitRoutines.EnterVictoryScreen;
        if (task->Next == nullptr) DebugPrintf("ScriptMainRoutine( no result screen to hand the battle to )\n");
        HandOverWait = 0;
    }
    return 1;
}

int ShowStageMap(int32_t stage) {
    // Set even when there is no battle map and 0 is returned.
    SceneRoutine = ScriptMainRoutine;
    if (BattleMap == nullptr) return 0;
    BattleMap->LoadStage(stage);
    DrawTask.Routine = DrawStageScene;
    DrawTask.Next = nullptr;
    return 1;
}

int32_t ReturnToStageScene(CTask* task) {
    task->Routine = SceneRoutine;
    task->Next = nullptr;
    DrawTask.Routine = DrawStageScene;
    DrawTask.Next = nullptr;
    return 1;
}

// Missing layers are skipped, so this can run while only part of the battle scene exists. The
// flush must stay last, after the layers have drawn.
void DrawBattleLayers() {
    if (BattleMap != nullptr) BattleMap->Draw();
    if (PcList != nullptr) PcList->Draw();
    if (NpcList != nullptr) NpcList->Draw();
    if (EnemyList != nullptr) EnemyList->Draw();
    if (ScriptActors != nullptr) ScriptActors->Draw();
    if (SpellEffect != nullptr) SpellEffect->Draw();
    FlushDrawList();
}
