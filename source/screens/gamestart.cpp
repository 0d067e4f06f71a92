#include "screens/gamestart.h"

#include "battle/party.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "game/saveheader.h"
#include "game/stagestate.h"
#include "game/tables.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "save/autosave.h"
#include "save/save-load.h"
#include "save/savebattle.h"
#include "save/saveloadscreen.h"
#include "screens/credits.h"
#include "screens/fieldmenu.h"
#include "screens/gameover.h"
#include "screens/nightwalk.h"
#include "screens/paidchoice.h"
#include "screens/partyhub.h"
#include "screens/popupmenu.h"
#include "screens/questselect.h"
#include "screens/screen.h"
#include "screens/title.h"
#include "screens/townmenu.h"
#include "screens/victory.h"
#include "script/background.h"
#include "script/backlog.h"
#include "script/interpreter.h"
#include "script/message.h"
#include "script/scenarioexits.h"
#include "script/stageroutine.h"
#include "shell/diagnostics.h"
#include "shell/readflags.h"
#include "shell/sjis.h"
#include "sound/players.h"

namespace {

constexpr uint32_t FIRST_BACKGROUND = 1000;

// How every start ends: at once on a covered screen, else after a fade to
// black of what shows.
int32_t FadeOutInto(CTask* task, TaskRoutine next) {
    if (ScreenCovered) {
        task->Routine = next;
        task->Next = nullptr;
        return 1;
    }
    return AwaitTransition(task, FadeBlack(FADE_OUT, PAGE_FADE_MS, &ScreenSurface, nullptr), next);
}

// What a new game and a replay share once the scenario state is as the
// caller wants it.
void ResetForStart() {
    // Fresh scene objects; a running game's are freed first.
    CreateBattleScene();
    StopMusic();
    StopVoice();
    SaveHeader.Clear();
}

void ResetPartyForStart() {
    GameSetting = 2;
    InitParty();
    ResetBattleStatics();
    PartyMoney = 0;
    VictoryResult = VICTORY_FIRST;
    // The state's reset keeps the mode a save stamped; a battle save would
    // start the new story in the battle's mode.
    StageState.SavedMode = SCRIPT_MODE_RUN;
    // A battle decided before the game over leaves its lock; kept, it would
    // hold the next stage's script for ever.
    BattleRequest = REQUEST_NONE;
    SceneRoutine = DispatchScriptCommand;
}

// The hero's plate anew: the name entry may have changed the name.
void RenderHeroPlate() {
    if (!GlyphFont14.BindDC(1)) return;
    RenderTextMask(GlyphFont14, CharTypeName(0), NamePlateMasks[0]);
    GlyphFont14.ReleaseDC();
}

// A slot that the list accepted but that cannot be read now (it changed on
// disk during the fade): the game is half rebuilt, so it goes to the title
// instead of ending the program.
int32_t LoadFailed(CTask* task, bool shown) {
    if (!shown) MessageBoxf(true, MB_EXCLAMATION, WINDOW_TITLE, SJ(SAVE_DAMAGED_TEXT), PendingLoadSlot + 1);
    task->Routine = EnterTitle;
    task->Next = nullptr;
    return 1;
}

}  // namespace

void StopMusic() { StopBgm(); }

void StopVoice() {
    if (VoiceStream.ThreadRunning()) VoiceStream.Stop();
    VoiceStream.WaitThread();
}

int32_t StartNewGame(CTask* task) {
    ResetForStart();
    CurrentScriptNo = FIRST_SCENARIO;
    StageState.Reset(0);
    ResetPartyForStart();
    SaveHeader.CurrentScene = NEW_GAME_SCENE;
    return FadeOutInto(task, ResumeScenario);
}

int32_t StartReplayScenario(CTask* task) {
    ResetForStart();
    ResetPartyForStart();
    return FadeOutInto(task, ResumeScenario);
}

int32_t RetryScenario(CTask* task) {
    StopMusic();
    ClearAllUnits();
    DestroyBattleScene();
    CreateBattleScene();
    ResetBattleStatics();
    RestoreParty();
    if (!LoadScriptOrReport(static_cast<int32_t>(CurrentScriptNo))) return 0;
    StageState.ResumeTurn = 0;
    ReadFlags.Select(static_cast<int32_t>(CurrentScriptNo), ScriptContext.Pc);
    CopyItemCountsToBattle();
    VictoryResult = VICTORY_FIRST;
    BattleRequest = REQUEST_NONE;
    SceneRoutine = DispatchScriptCommand;
    return FadeOutInto(task, SceneRoutine);
}

int32_t ContinueGame(CTask* task) {
    if (BgmStream.ThreadRunning()) StopMusic();
    StopVoice();
    if (ProbeSaveSlot(PendingLoadSlot, SaveHeader) < 0) return LoadFailed(task, false);
    CurrentScriptNo = SaveHeader.Scenario;
    ResetBattleStatics();
    RestoreBattleView(SaveHeader.BattleTurn, SaveHeader.CameraX, SaveHeader.CameraY);
    // A battle map goes first: the units are checked against it as they are
    // read.
    const uint32_t scene = SaveHeader.CurrentScene;
    const bool battleMap = scene < FIRST_BACKGROUND;
    if (battleMap && !ShowSavedStageMap(scene)) return 0;
    if (!LoadData(PendingLoadSlot)) return LoadFailed(task, true);
    // The background animation is the loaded scene's, not the one the game
    // had before the load.
    if (StageState.BgAnimOn == 1) {
        if (!StartBgAnimation(static_cast<int32_t>(StageState.BgAnimNumber))) return 0;
    } else if (!battleMap && !LoadBackground(static_cast<int32_t>(scene))) {
        return 0;
    }
    if (StageState.WorldMap) RedrawConditionIcons();
    if (battleMap) DrawLoadedStage();
    if (StageState.RequestedBgm != 0 && StageState.RequestedBgm != CurrentBgmNumber) SetBgm(StageState.RequestedBgm, 1);
    if (StageState.WindowPictureOn == 1)
        StageState.WindowPictureOn = ShowMessagePicture(static_cast<int32_t>(StageState.WindowPictureNumber)) ? 1 : 0;
    RestoreConditionTexts();
    BattleRequest = StageState.BattleRequest;
    RenderHeroPlate();
    if (!ScreenCovered) {
        task->Routine = ResumeScenario;
        task->Next = nullptr;
        return 1;
    }
    return AwaitTransition(task, FadeBlack(FADE_IN, PAGE_FADE_MS, &ScratchScreens[0], DrawTask.Routine),
                           ResumeScenario);
}

int32_t ResumeScenario(CTask* task) {
    Backlog.Clear();
    if (!LoadScriptOrReport(static_cast<int32_t>(CurrentScriptNo))) return 0;
    ScriptMode = StageState.SavedMode;
    ScriptContext.Pc = StageState.ResumePosition;
    ReadFlags.Select(static_cast<int32_t>(CurrentScriptNo), StageState.ResumePosition);
    task->Routine = SceneRoutine;
    task->Next = nullptr;
    return 1;
}

void InstallGameFlow() {
    SaveScreenExitRoutines.ContinueGame = ContinueGame;
    SaveScreenExitRoutines.EnterTitle = EnterTitle;
    ScenarioExitRoutines.EnterTitle = EnterTitle;
    ScenarioExitRoutines.OfferStartOverSave = OfferStartOverSave;
    ScenarioExitRoutines.AutoSave = AutoSave;
    StageExitRoutines.OpenSaveMenu = OpenSaveMenu;
    StageExitRoutines.OpenLoadMenu = OpenLoadMenu;
    StageExitRoutines.EnterTitle = EnterTitle;
    StageExitRoutines.RetryScenario = RetryScenario;
    ScenarioExitRoutines.StartStaffRoll = StartStaffRoll;
    ScenarioExitRoutines.SystemMenu = SystemMenuTask;
    StageExitRoutines.EnterFieldUnits = EnterFieldUnits;
    StageExitRoutines.EnterGameOverMenu = EnterGameOverMenu;
    StageExitRoutines.EnterVictoryScreen = EnterVictoryScreen;
    ScenarioExitRoutines.EnterPartyMenu = EnterPartyMenu;
    ScenarioExitRoutines.EnterNightWalk = EnterNightWalk;
    ScenarioExitRoutines.EnterQuestSelect = EnterQuestSelect;
    ScenarioExitRoutines.EnterTownMenu = EnterTownMenu;
    ScenarioExitRoutines.EnterPaidChoice = EnterPaidChoice;
}
