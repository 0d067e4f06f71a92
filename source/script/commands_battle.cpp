// Commands that prepare and run a battle: placing the player characters,
// enemies and allies, the victory and defeat conditions with their slots,
// icons and texts, the objectives, the start of the battle and of each
// mid-battle pause, its end marker, and the stage intro banner.
#include <cstdio>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/lists.h"
#include "battle/party.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "game/conditionicons.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "game/tables.h"
#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/pixelroutines.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "script/banners.h"
#include "script/commands.h"
#include "script/commands_party.h"
#include "script/interpreter.h"
#include "script/message.h"
#include "script/stageroutine.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"

namespace {

constexpr int32_t WIPE_MS = 1200;
constexpr int OBJECTIVES_FILTER = 9;  // every channel halved
constexpr int MAX_TURNS = 99;

bool Skipping() { return ScriptMode >= SCRIPT_MODE_TO_BATTLEEND; }

bool ValidVariable(int32_t n) {
    if (n >= 0 && n < SCRIPT_VARIABLES) return true;
    ScriptRefuse("variable number %d is outside 0 to %d", n, SCRIPT_VARIABLES - 1);
    return false;
}

void Warn(const char* utf8) { MessageBoxf(true, MB_EXCLAMATION, WINDOW_TITLE, "%s", SJ(utf8)); }

// ------------------------------------------------------------ conditions

enum class Kind { Victory, Defeat };

// The slot a new condition of the kind goes to: the first, else the second
// when the first is taken; -1 (after the box) when both are.
int FreeSlot(Kind kind) {
    const int first = kind == Kind::Victory ? 0 : 2;
    if (StageState.Conditions[first].Type == 0) return first;
    if (StageState.Conditions[first + 1].Type == 0) return first + 1;
    Warn(kind == Kind::Victory ? "勝利条件は２個まで。" : "敗戦（敗退）条件は２個まで。");
    return -1;
}

// The text goes to the first text of its kind while that one is empty.
void SetConditionText(Kind kind, const char* sjis) {
    const int first = kind == Kind::Victory ? 0 : 2;
    char* text = ConditionTexts[ConditionTexts[first][0] == '\0' ? first : first + 1];
    SjisCopy(text, CONDITION_TEXT_BYTES, sjis);
}

void SetCondition(int slot, uint8_t type, uint8_t param, uint8_t icon) {
    StageState.Conditions[slot] = {type, param};
    StageState.ConditionIcons[slot] = icon;
}

int32_t AddCondition(Kind kind, uint8_t type, uint8_t param, uint8_t icon, const char* sjisText) {
    const int slot = FreeSlot(kind);
    if (slot < 0) return 1;
    SetCondition(slot, type, param, icon);
    SetConditionText(kind, sjisText);
    return 1;
}

int32_t AddCharacterCondition(Kind kind, uint8_t type, const char* utf8Format) {
    const uint8_t character = static_cast<uint8_t>(ScriptOperands().I16());
    char text[512];
    std::snprintf(text, sizeof text, SJ(utf8Format), CharTypeName(character));
    return AddCondition(kind, type, character, ConditionIcon(character), text);
}

// ------------------------------------------------------------ placing

constexpr int PLACE_PARAMETERS = 15;
static_assert(PLACE_PARAMETERS == ENEMY_PARAMETERS && PLACE_PARAMETERS == NPC_PARAMETERS);

void ReadParameters(ByteReader& operands, int32_t (&parameters)[PLACE_PARAMETERS]) {
    for (int32_t& p : parameters) p = operands.U16();
}

}  // namespace

// ------------------------------------------------------------ placing

int32_t ScomAddPc(CTask*) {
    ByteReader operands = ScriptOperands();
    const uint16_t x = operands.U16(), y = operands.U16();
    const uint8_t character = operands.U8(), direction = operands.U8();
    if (Skipping()) return 1;
    if (PcList != nullptr) PcList->AddUnit(x, y, character, direction);
    return 1;
}

int32_t ScomAddPcVar(CTask*) {
    ByteReader operands = ScriptOperands();
    const int16_t x = operands.I16(), y = operands.I16(), v = operands.I16();
    const uint8_t direction = operands.U8();
    if (Skipping()) return 1;
    if (!ValidVariable(v)) return 0;
    const int16_t member = StageState.Variables[v];
    if (member <= 0) return 1;
    const int type = RosterCharacter(member);
    if (type < 0) return ScriptRefuse("member %d is not in the roster", member);
    if (PcList != nullptr) PcList->AddUnit(x, y, type, direction);
    return 1;
}

int32_t ScomAddEnemy(CTask*) {
    ByteReader operands = ScriptOperands();
    const uint16_t x = operands.U16(), y = operands.U16();
    const uint8_t character = operands.U8(), facing = operands.U8();
    int32_t parameters[PLACE_PARAMETERS];
    ReadParameters(operands, parameters);
    if (Skipping()) return 1;
    AddEnemy(x, y, character, facing, parameters);
    return 1;
}

int32_t ScomAddNpc(CTask*) {
    ByteReader operands = ScriptOperands();
    const uint16_t x = operands.U16(), y = operands.U16();
    const uint8_t character = operands.U8(), facing = operands.U8();
    int32_t parameters[PLACE_PARAMETERS];
    ReadParameters(operands, parameters);
    if (Skipping()) return 1;
    if (NpcList != nullptr) NpcList->AddNpc(x, y, character, facing, parameters);
    return 1;
}

// ------------------------------------------------------------ conditions

int32_t ScomCondClear(CTask*) {
    for (int slot = 0; slot < CONDITION_SLOT_COUNT; ++slot) {
        StageState.Conditions[slot] = {};
        ConditionTexts[slot][0] = '\0';
    }
    for (uint8_t& cell : StageState.Area) cell = 0;
    StageState.Variables[VAR_CONDITIONS_SET] = 1;
    return 1;
}

int32_t ScomWinDefeat(CTask*) { return AddCharacterCondition(Kind::Victory, CONDITION_DEFEAT_CHARACTER, "%sを倒す"); }

int32_t ScomWinAll(CTask*) {
    return AddCondition(Kind::Victory, CONDITION_ALL_ENEMIES, 0, ICON_ALL_ENEMIES, SJ("敵全滅"));
}

int32_t ScomWinTurns(CTask*) {
    int turns = static_cast<uint8_t>(ScriptOperands().I16());
    if (turns > MAX_TURNS) {
        Warn("ターン数は９９までです。");
        turns = MAX_TURNS;
    }
    char text[64];
    std::snprintf(text, sizeof text, SJ("%d ターン耐久"), turns);
    return AddCondition(Kind::Victory, CONDITION_SURVIVE_TURNS, static_cast<uint8_t>(turns), ICON_TURNS, text);
}

int32_t ScomWinArea(CTask*) {
    ByteReader operands = ScriptOperands();
    uint8_t area[4];
    for (uint8_t& cell : area) cell = operands.U8();
    // The slot is taken only once the area has been accepted: a refused area
    // would otherwise leave an active condition with the previous area.
    const int slot = FreeSlot(Kind::Victory);
    if (slot < 0) return 1;
    const int columns = BattleMap != nullptr ? BattleMap->Columns : 0;
    const int rows = BattleMap != nullptr ? BattleMap->Rows : 0;
    if (area[1] >= columns || area[3] >= rows) {
        MessageBoxf(true, MB_EXCLAMATION, WINDOW_TITLE, SJ("勝利条件のエリアは %d × %d です。"), columns, rows);
        return 1;
    }
    SetCondition(slot, CONDITION_REACH_AREA, 0, ICON_AREA);
    for (int i = 0; i < 4; ++i) StageState.Area[i] = area[i];
    SetConditionText(Kind::Victory, SJ("指定位置まで移動"));
    return 1;
}

int32_t ScomLoseChr(CTask*) { return AddCharacterCondition(Kind::Defeat, CONDITION_CHARACTER_DOWN, "%sの戦闘不能"); }

int32_t ScomLoseAll(CTask*) {
    return AddCondition(Kind::Defeat, CONDITION_ALL_DOWN, 0, ICON_ALL_DOWN, SJ("全員戦闘不能"));
}

// ------------------------------------------------------------ objectives and flow

int32_t ShowObjectivesTask(CTask* task) {
    ScreenSurface.Draw(ScratchScreens[0], 0, 0, nullptr);
    if (ColourFilterBlit != nullptr) ColourFilterBlit(OBJECTIVES_FILTER, &ScreenRect, &ScreenSurface, &ScratchScreens[1]);
    if (!StripWipeTo(WIPE_MS, &ScreenSurface, &ScratchScreens[1], nullptr)) return 0;
    task->Routine = WaitTransitionTask;
    task->Next = EnterObjectivesBanner;
    return 1;
}

int32_t ScomObjectives(CTask* task) {
    ScriptMode = SCRIPT_MODE_OBJECTIVES;
    if (StageState.Conditions[0].Type == 0) {
        SetCondition(0, CONDITION_ALL_ENEMIES, 0, ICON_ALL_ENEMIES);
        SjisCopy(ConditionTexts[0], CONDITION_TEXT_BYTES, SJ("敵全滅"));
    }
    if (StageState.Conditions[2].Type == 0) {
        SetCondition(2, CONDITION_ALL_DOWN, 0, ICON_ALL_DOWN);
        SjisCopy(ConditionTexts[2], CONDITION_TEXT_BYTES, SJ("全員戦闘不能"));
    }
    DrawConditionTexts();
    BackupParty();
    CopyItemCountsToBattle();
    CloseMessageWindow();
    task->Routine = ShowObjectivesTask;
    task->Next = nullptr;
    return 1;
}

namespace {

// What every start of the battle sets: the script sleeps until the turn
// flow wakes it at `turn` or the battle is decided.
void SleepUntil(uint16_t turn) {
    ScriptMode = SCRIPT_MODE_BATTLE;
    StageState.ResumeTurn = turn;
    if (BattleUi != nullptr) BattleUi->State = UI_BANNER;
    if (BattleMap != nullptr) BattleMap->GlideSelector = 0;
    StageState.ResumePosition = ScriptContext.Pc;
}

// A changed hero name shows on the battle's name plates.
void RenderHeroNamePlate() {
    if (!GlyphFont14.BindDC(1)) return;
    RenderTextMask(GlyphFont14, CharTypeName(0), NamePlateMasks[0]);
    GlyphFont14.ReleaseDC();
}

}  // namespace

int32_t ScomBattle(CTask* task) {
    const uint16_t turn = ScriptOperands().U16();
    // The window goes with every start: after a mid-battle scene its last
    // page would stay over the battle and the screens that end it.
    CloseMessageWindow();
    if (ScriptMode != SCRIPT_MODE_OBJECTIVES) {
        SleepUntil(turn);
        return 1;
    }
    // The first start of the battle.
    ClearScriptActors();
    if (BattleUi != nullptr) BattleUi->Turn = 1;
    SleepUntil(turn);
    ScreenSurface.Draw(ScratchScreens[0], 0, 0, nullptr);
    DrawBattleLayers();
    ScreenSurface.Draw(ScratchScreens[1], 0, 0, nullptr);
    RenderHeroNamePlate();
    if (!StripWipeTo(WIPE_MS, &ScratchScreens[0], &ScratchScreens[1], nullptr)) return 0;
    task->Routine = WaitTransitionTask;
    task->Next = ReturnToStageScene;
    return 1;
}

int32_t ScomBattleEnd(CTask*) {
    ScriptMode = SCRIPT_MODE_RUN;
    StageState.Variables[VAR_CONDITIONS_SET] = 0;
    if (BattleUi != nullptr) BattleUi->Turn = 0;
    return 1;
}

int32_t ScomStageBanner(CTask* task) {
    // The banner reads its three icon bytes where they stand in the code.
    task->Param[0] = static_cast<int32_t>(ScriptCommandPosition() + 2);
    task->Routine = OpenStageBanner;
    task->Next = nullptr;
    return 1;
}
