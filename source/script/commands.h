// The scenario command set: every command code with its name and operand
// layout, in three handler tables (codes 1-14, 20-33, 100-196).
//
// A handler runs one command. When it is called the interpreter has already
// checked that the whole operand block lies inside the code and has moved pc
// past it, so a handler reads its operands through ScriptOperands() and only
// sets pc when it jumps. It returns 1 to go on and 0 after a failure.
//
// Adding a handler: define it in your subsystem's file, declare it in the
// group below that names your subsystem, and put its name in the command's
// row of commands.cpp. A row without a handler consumes its operands and does
// nothing, so scripts step over the codes that have no effect (SCOM_NOP).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/tasks.h"

using ScriptHandler = int32_t (*)(CTask* task);

// Operand kinds, one letter each, in file order. A decimal count before a
// letter repeats it ("wwbb15w" is two u16, two u8, fifteen u16).
//   b u8    w u16   h i16   d u32   i i32
//   v i16 variable number   k i16 constant   L i16 label number
//   t text: u8 length n, n bytes of Shift-JIS, one NUL (n + 2 bytes)
//   P i16 count n, then n i16 words (the selection commands)
//   C i16 count n, then n bytes of text (the caption command)
struct ScriptCommand {
    uint16_t Code;
    const char* Name;
    const char* Operands;
    ScriptHandler Handler;  // null: operands consumed, nothing done
};

// The command of a code, or null for a code that is not a command.
const ScriptCommand* FindScriptCommand(uint16_t code);
// The first command of that name (names such as SCOM_NOP stand for several
// codes), or null.
const ScriptCommand* FindScriptCommand(const char* name);
// Every command in code order (for tools that walk the whole set).
std::span<const ScriptCommand> AllScriptCommands();

// How a code's operand block lies in the code.
enum class OperandCheck { Ok, PastEnd, NegativeCount };
struct OperandExtent {
    OperandCheck Check;
    size_t Size;  // bytes of the operand block when Check is Ok
};
// The extent of the operand block of `command` that starts at `pos` in
// `code`; every length field it needs is read from the code.
OperandExtent MeasureOperands(const ScriptCommand& command, std::span<const uint8_t> code, size_t pos);

// Calls `visit(kind)` once per operand kind of a layout, repeats expanded.
template <typename Visit>
void ForEachOperandKind(const char* layout, Visit&& visit) {
    for (const char* p = layout; *p;) {
        int repeat = 0;
        while (*p >= '0' && *p <= '9') repeat = repeat * 10 + (*p++ - '0');
        if (!*p) break;
        char kind = *p++;
        for (int i = 0; i < (repeat ? repeat : 1); ++i) visit(kind);
    }
}

// Variables, jumps, script switching, mode and route commands.
int32_t ScomMode20(CTask* task);
int32_t ScomMode22(CTask* task);
int32_t ScomGoto(CTask* task);
int32_t ScomIfEq(CTask* task);
int32_t ScomIfEqV(CTask* task);
int32_t ScomIfNe(CTask* task);
int32_t ScomIfNeV(CTask* task);
int32_t ScomIfGe(CTask* task);
int32_t ScomIfGeV(CTask* task);
int32_t ScomIfLt(CTask* task);
int32_t ScomIfLtV(CTask* task);
int32_t ScomSet(CTask* task);
int32_t ScomSetV(CTask* task);
int32_t ScomAdd(CTask* task);
int32_t ScomAddV(CTask* task);
int32_t ScomSubV(CTask* task);
int32_t ScomMul(CTask* task);
int32_t ScomMulV(CTask* task);
int32_t ScomDiv(CTask* task);
int32_t ScomDivV(CTask* task);
int32_t ScomAnd(CTask* task);
int32_t ScomAndV(CTask* task);
int32_t ScomOr(CTask* task);
int32_t ScomPick(CTask* task);
int32_t ScomPickAdd(CTask* task);
int32_t ScomPickOr(CTask* task);
int32_t ScomJumpScript(CTask* task);
int32_t ScomIfEqScript(CTask* task);
int32_t ScomIfNeScript(CTask* task);
int32_t ScomIfGeScript(CTask* task);
int32_t ScomIfLtScript(CTask* task);
int32_t ScomIfEqVScript(CTask* task);
int32_t ScomIfNeVScript(CTask* task);
int32_t ScomIfGeVScript(CTask* task);
int32_t ScomIfLtVScript(CTask* task);
int32_t ScomLoad(CTask* task);
int32_t ScomLoadIdx(CTask* task);
int32_t ScomRoute(CTask* task);
int32_t ScomTestCleared(CTask* task);

// Scenes, pictures, sound and actors (story scenes; commands_scene.cpp).
int32_t ScomScene(CTask* task);
int32_t ScomBg(CTask* task);
int32_t ScomBgSlide(CTask* task);
int32_t ScomBgSlide2(CTask* task);
int32_t ScomBgTrans3(CTask* task);
int32_t ScomWorldMap(CTask* task);
int32_t ScomWinPic(CTask* task);
int32_t ScomWinPicOff(CTask* task);
int32_t ScomBgAnim(CTask* task);
int32_t ScomBgAnimStop(CTask* task);
int32_t ScomShow(CTask* task);
int32_t ScomFadeOut(CTask* task);
int32_t ScomReset(CTask* task);
int32_t ScomFadeOutW(CTask* task);
int32_t ScomFadeInW(CTask* task);
int32_t ScomWait(CTask* task);
int32_t ScomMsg(CTask* task);
int32_t ScomMsgEx(CTask* task);
int32_t ScomMsgVar(CTask* task);
int32_t ScomChoice(CTask* task);
int32_t ScomBgm(CTask* task);
int32_t ScomBgmStop(CTask* task);
int32_t ScomSe(CTask* task);
int32_t ScomSeWait(CTask* task);
int32_t ScomSeWait2(CTask* task);
int32_t ScomSeStop(CTask* task);
int32_t ScomBtlSeWait(CTask* task);
int32_t ScomSysSe(CTask* task);
// The battle stage's camera, sparkles and script actors (commands_scene.cpp).
int32_t ScomCamera(CTask* task);
int32_t ScomSparkle(CTask* task);
int32_t ScomActor(CTask* task);
int32_t ScomActorWalk(CTask* task);
int32_t ScomActorPose(CTask* task);
int32_t ScomActorVar(CTask* task);
int32_t ScomActorWalkVar(CTask* task);
int32_t ScomActorPoseVar(CTask* task);
int32_t ScomWaitActors(CTask* task);
// Battle set-up, conditions and flow (commands_battle.cpp).
int32_t ScomAddPc(CTask* task);
int32_t ScomAddPcVar(CTask* task);
int32_t ScomAddEnemy(CTask* task);
int32_t ScomAddNpc(CTask* task);
int32_t ScomCondClear(CTask* task);
int32_t ScomWinDefeat(CTask* task);
int32_t ScomWinAll(CTask* task);
int32_t ScomWinTurns(CTask* task);
int32_t ScomWinArea(CTask* task);
int32_t ScomLoseChr(CTask* task);
int32_t ScomLoseAll(CTask* task);
int32_t ScomObjectives(CTask* task);
int32_t ScomBattle(CTask* task);
int32_t ScomBattleEnd(CTask* task);
int32_t ScomStageBanner(CTask* task);
// The objectives' strip wipe, then the objectives banner.
int32_t ShowObjectivesTask(CTask* task);
// Party, items, screens and saves: none yet.
// Party, items, screens and saves (commands_party.cpp).
int32_t ScomQuestSelect(CTask* task);
int32_t ScomQuestDone(CTask* task);
int32_t ScomPartyMenu(CTask* task);
int32_t ScomTownMenu(CTask* task);
int32_t ScomNightWalk(CTask* task);
int32_t ScomStage(CTask* task);
int32_t ScomSetQuest(CTask* task);
int32_t ScomTestMember(CTask* task);
int32_t ScomNightWalkNext(CTask* task);
int32_t ScomTestChar(CTask* task);
int32_t ScomCaption(CTask* task);
int32_t ScomAutoSave(CTask* task);
int32_t ScomUnlock(CTask* task);
int32_t ScomLevelUp(CTask* task);
int32_t ScomLevelUpVar(CTask* task);
int32_t ScomHaveGold(CTask* task);
int32_t ScomPaidChoice(CTask* task);
int32_t ScomOutfit(CTask* task);
int32_t ScomMagic(CTask* task);
int32_t ScomGetItem(CTask* task);
int32_t ScomStaffRoll(CTask* task);
int32_t ScomToTitle(CTask* task);
int32_t ScomEndReplay(CTask* task);
int32_t ScomOpening(CTask* task);
