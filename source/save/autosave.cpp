/*
 * Two script-driven saves share the ordinary save code. The automatic one writes straight to its
 * slot, while the start-over one first rewrites the live header, stage and party state and then
 * hands its task to the save menu.
 */
#include "save/autosave.h"

#include "battle/Mouse.h"
#include "battle/party.h"
#include "battle/state.h"
#include "game/saveheader.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "save/save-load.h"
#include "save/saveloadscreen.h"
#include "script/interpreter.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"
#include "sound/players.h"
#include "sound/soundtables.h"

#include <cstdio>

int AutoSave() { return SaveData(AUTO_SAVE_SLOT); }

int32_t OfferStartOverSave(CTask* task) {
    PlaySE(SE_DECIDE);
    SaveHeader.Clear();
    SaveHeader.CurrentScene = START_OVER_SCENE;
    SaveHeader.SetStage(START_OVER_STAGE);
    SaveHeader.StartOver = 1;
    std::snprintf(SaveHeader.Caption, sizeof SaveHeader.Caption, "%s", SJ("オープニング"));
    CurrentScriptNo = START_OVER_SCENARIO;
    if (BattleUi) BattleUi->Turn = 0;
    // Every stage played becomes a seen one.
    StageState.Reset(1);
    // The party starts anew; only its money stays.
    const int32_t money = PartyMoney;
    ScriptMode = SCRIPT_MODE_20;
    BattleRequest = REQUEST_NONE;
    InitParty();
    PartyMoney = money;
    task->CursorX = 320;
    task->CursorY = 240;
    // By now the header, stages and party have already been reset; without a title to return to,
    // only the menu is left out.
    if (!SaveScreenExitRoutines.EnterTitle) {
        DebugPrintf("\tOfferStartOverSave() - No title is installed.\n");
        return 0;
    }
    // Set before the menu opens, since this is where the task goes when the menu closes.
    task->Routine = task->Next = SaveScreenExitRoutines.EnterTitle;
    return OpenSaveMenu(task);
}
