/*
 * Defines the exit table and the two return routines, null at first, and the replay check and
 * clean-up: both the marker and a way back must be present.
 */
#include "script/scenarioexits.h"

#include "battle/scene.h"
#include "game/stagestate.h"
#include "script/background.h"
#include "script/message.h"
#include "sound/players.h"

ScenarioExits ScenarioExitRoutines;
TaskRoutine PopupReturnRoutine = nullptr;
TaskRoutine ReplayReturnRoutine = nullptr;

bool InReplay() { return ReplayMode() != 0 && ReplayReturnRoutine != nullptr; }

void EndReplayCleanUp() {
    CloseMessageWindow();
    ClearAllUnits();
    DestroyBattleScene();
    if (BgmStream.ThreadRunning()) StopBgm();
}
