/*
 * The tables give a 16-bit script code its name, operand string and handler; the functions find a
 * command by code or name and measure its operands. The codes form three runs, 1 to 14, 20 to 33
 * and 100 to 196, and a code outside them yields null. A search by code returns a row of one of
 * these tables, a search by name a row of the joined copy, so compare results by Code and not by
 * address. MeasureOperands walks the operand string over the script bytes to tell how many the
 * command takes.
 */
#include "script/commands.h"

#include <cstring>

namespace {

// In an operand string a letter is one operand and a number repeats the letter after it.
// SCOM_ADDENEMY's wwbb15w is therefore 2 + 2 + 1 + 1 + 30 = 36 bytes.
constexpr ScriptCommand TABLE_1[] = {
    {1, "SCOM_SCENE", "i", ScomScene},
    {2, "SCOM_ADDPC", "wwbb", ScomAddPc},
    {3, "SCOM_ADDENEMY", "wwbb15w", ScomAddEnemy},
    {4, "SCOM_ADDNPC", "wwbb15w", ScomAddNpc},
    {5, "SCOM_CAMERA", "wwb", ScomCamera},
    {6, "SCOM_MSG", "dbbbt", ScomMsg},
    {7, "SCOM_ACTOR", "wwbb", ScomActor},
    {8, "SCOM_ACTORWALK", "wwbwwb", ScomActorWalk},
    {9, "SCOM_ACTORPOSE", "wwbbb", ScomActorPose},
    {10, "SCOM_SYSSE", "b", ScomSysSe},
    {11, "SCOM_SPARKLE", "w", ScomSparkle},
    {12, "SCOM_BGM", "w", ScomBgm},
    {13, "SCOM_MSGEX", "dbbbbbt", ScomMsgEx},
    {14, "SCOM_QUESTSELECT", "b3b", ScomQuestSelect},
};

// Rows without a handler keep their place because the row number is derived from the code: without
// 27 to 29, code 30 would miss its row.
constexpr ScriptCommand TABLE_20[] = {
    {20, "SCOM_MODE20", "", ScomMode20},
    {21, "SCOM_WAIT", "w", ScomWait},
    {22, "SCOM_SHOW", "", ScomShow},
    {23, "SCOM_BATTLE", "w", ScomBattle},
    {24, "SCOM_FADEOUT", "", ScomFadeOut},
    {25, "SCOM_WAITACTORS", "", ScomWaitActors},
    {26, "SCOM_OBJECTIVES", "", ScomObjectives},
    {27, "SCOM_NOP", "", nullptr},
    {28, "SCOM_NOP", "", nullptr},
    {29, "SCOM_NOP", "", nullptr},
    {30, "SCOM_BATTLEEND", "", ScomBattleEnd},
    {31, "SCOM_BATTLEEND2", "", ScomBattleEnd},
    {32, "SCOM_RESET", "", ScomReset},
    {33, "SCOM_MODE22", "", ScomMode22},
};

// Codes 158 and 159 have no handler but still carry one operand byte, so their operand string must
// stay for the measured size to be right.
constexpr ScriptCommand TABLE_100[] = {
    {100, "SCOM_NOP", "", nullptr},
    {101, "SCOM_GOTO", "L", ScomGoto},
    {102, "SCOM_IFEQ", "vkL", ScomIfEq},
    {103, "SCOM_IFEQV", "vvL", ScomIfEqV},
    {104, "SCOM_IFNE", "vkL", ScomIfNe},
    {105, "SCOM_IFNEV", "vvL", ScomIfNeV},
    {106, "SCOM_IFGE", "vkL", ScomIfGe},
    {107, "SCOM_IFGEV", "vvL", ScomIfGeV},
    {108, "SCOM_IFLT", "vkL", ScomIfLt},
    {109, "SCOM_IFLTV", "vvL", ScomIfLtV},
    {110, "SCOM_SET", "vk", ScomSet},
    {111, "SCOM_SETV", "vv", ScomSetV},
    {112, "SCOM_ADD", "vk", ScomAdd},
    {113, "SCOM_ADDV", "vv", ScomAddV},
    {114, "SCOM_SUBV", "vv", ScomSubV},
    {115, "SCOM_MUL", "vk", ScomMul},
    {116, "SCOM_MULV", "vv", ScomMulV},
    {117, "SCOM_DIV", "vk", ScomDiv},
    {118, "SCOM_DIVV", "vv", ScomDivV},
    {119, "SCOM_AND", "vk", ScomAnd},
    {120, "SCOM_ANDV", "vv", ScomAndV},
    {121, "SCOM_OR", "vk", ScomOr},
    {122, "SCOM_PICK", "P", ScomPick},
    {123, "SCOM_PICKADD", "P", ScomPickAdd},
    {124, "SCOM_PICKOR", "P", ScomPickOr},
    {125, "SCOM_CHOICE", "hhbt", ScomChoice},
    {126, "SCOM_CHOICE", "hhbt", ScomChoice},
    {127, "SCOM_SE", "h", ScomSe},
    {128, "SCOM_SEWAIT", "", ScomSeWait},
    {129, "SCOM_CONDCLEAR", "", ScomCondClear},
    {130, "SCOM_WINDEFEAT", "h", ScomWinDefeat},
    {131, "SCOM_WINALL", "", ScomWinAll},
    {132, "SCOM_WINTURNS", "h", ScomWinTurns},
    {133, "SCOM_WINAREA", "4b", ScomWinArea},
    {134, "SCOM_LOSECHR", "h", ScomLoseChr},
    {135, "SCOM_LOSEALL", "", ScomLoseAll},
    {136, "SCOM_BGMSTOP", "", ScomBgmStop},
    {137, "SCOM_UNLOCK", "h", ScomUnlock},
    {138, "SCOM_BG", "i", ScomBg},
    {139, "SCOM_SESTOP", "", ScomSeStop},
    {140, "SCOM_FADEOUTW", "", ScomFadeOutW},
    {141, "SCOM_FADEINW", "", ScomFadeInW},
    {142, "SCOM_NOP", "", nullptr},
    {143, "SCOM_JUMPSCRIPT", "h", ScomJumpScript},
    {144, "SCOM_IFEQ_SCRIPT", "vkh", ScomIfEqScript},
    {145, "SCOM_IFNE_SCRIPT", "vkh", ScomIfNeScript},
    {146, "SCOM_IFGE_SCRIPT", "vkh", ScomIfGeScript},
    {147, "SCOM_IFLT_SCRIPT", "vkh", ScomIfLtScript},
    {148, "SCOM_IFEQV_SCRIPT", "vvh", ScomIfEqVScript},
    {149, "SCOM_IFNEV_SCRIPT", "vvh", ScomIfNeVScript},
    {150, "SCOM_IFGEV_SCRIPT", "vvh", ScomIfGeVScript},
    {151, "SCOM_IFLTV_SCRIPT", "vvh", ScomIfLtVScript},
    {152, "SCOM_QUESTDONE", "", ScomQuestDone},
    {153, "SCOM_PARTYMENU", "", ScomPartyMenu},
    {154, "SCOM_TOWNMENU", "dhh", ScomTownMenu},
    {155, "SCOM_NIGHTWALK", "dhh", ScomNightWalk},
    {156, "SCOM_STAGE", "b11b", ScomStage},
    {157, "SCOM_SETQUEST", "b", ScomSetQuest},
    {158, "SCOM_SKIP1", "b", nullptr},
    {159, "SCOM_SKIP1", "b", nullptr},
    {160, "SCOM_TESTMEMBER", "b", ScomTestMember},
    {161, "SCOM_ADDPCVAR", "hhvbb", ScomAddPcVar},
    {162, "SCOM_NIGHTWALKNEXT", "h", ScomNightWalkNext},
    {163, "SCOM_TESTCHAR", "h", ScomTestChar},
    {164, "SCOM_STAGEBANNER", "bbb", ScomStageBanner},
    {165, "SCOM_CAPTION", "C", ScomCaption},
    {166, "SCOM_WORLDMAP", "hhh", ScomWorldMap},
    {167, "SCOM_ACTORVAR", "hhvbb", ScomActorVar},
    {168, "SCOM_ACTORWALKVAR", "hhvhhbb", ScomActorWalkVar},
    {169, "SCOM_ACTORPOSEVAR", "hhvbbbb", ScomActorPoseVar},
    {170, "SCOM_MSGVAR", "dbbbbbt", ScomMsgVar},
    {171, "SCOM_AUTOSAVE", "", ScomAutoSave},
    {172, "SCOM_BGANIM", "h", ScomBgAnim},
    {173, "SCOM_BGANIMSTOP", "", ScomBgAnimStop},
    {174, "SCOM_BGSLIDE", "hhi", ScomBgSlide},
    {175, "SCOM_BGSLIDE2", "hhi", ScomBgSlide2},
    {176, "SCOM_WINPIC", "h", ScomWinPic},
    {177, "SCOM_WINPICOFF", "", ScomWinPicOff},
    {178, "SCOM_LEVELUP", "hh", ScomLevelUp},
    {179, "SCOM_LEVELUPVAR", "vh", ScomLevelUpVar},
    {180, "SCOM_LOAD", "vhh", ScomLoad},
    {181, "SCOM_LOADIDX", "vhv", ScomLoadIdx},
    {182, "SCOM_HAVEGOLD", "i", ScomHaveGold},
    {183, "SCOM_PAIDCHOICE", "", ScomPaidChoice},
    {184, "SCOM_OUTFIT", "h10b", ScomOutfit},
    {185, "SCOM_MAGIC", "h10b", ScomMagic},
    {186, "SCOM_NOP", "", nullptr},
    {187, "SCOM_GETITEM", "hh", ScomGetItem},
    {188, "SCOM_STAFFROLL", "", ScomStaffRoll},
    {189, "SCOM_TOTITLE", "", ScomToTitle},
    {190, "SCOM_ROUTE", "", ScomRoute},
    {191, "SCOM_TESTCLEARED", "", ScomTestCleared},
    {192, "SCOM_SEWAIT2", "", ScomSeWait2},
    {193, "SCOM_BTLSEWAIT", "", ScomBtlSeWait},
    {194, "SCOM_OPENING", "", ScomOpening},
    {195, "SCOM_BGTRANS3", "di", ScomBgTrans3},
    {196, "SCOM_ENDREPLAY", "", ScomEndReplay},
};

// Each table is indexed by code minus its first code.
template <size_t N>
constexpr bool Contiguous(const ScriptCommand (&table)[N]) {
    // Lookup does not compare the code of the row it returns, so a missing or swapped row would
    // give another command; the assertions below stop the build instead.
    for (size_t i = 0; i < N; ++i)
        if (table[i].Code != table[0].Code + i) return false;
    return true;
}
static_assert(Contiguous(TABLE_1) && TABLE_1[0].Code == 1 && std::size(TABLE_1) == 14);
static_assert(Contiguous(TABLE_20) && TABLE_20[0].Code == 20 && std::size(TABLE_20) == 14);
static_assert(Contiguous(TABLE_100) && TABLE_100[0].Code == 100 && std::size(TABLE_100) == 97);

// All three in code order, for the name lookup and the tools.
struct AllCommands {
    ScriptCommand rows[std::size(TABLE_1) + std::size(TABLE_20) + std::size(TABLE_100)];
    constexpr AllCommands() : rows{} {
        size_t n = 0;
        for (const ScriptCommand& c : TABLE_1) rows[n++] = c;
        for (const ScriptCommand& c : TABLE_20) rows[n++] = c;
        for (const ScriptCommand& c : TABLE_100) rows[n++] = c;
    }
};
constexpr AllCommands ALL_COMMANDS;

template <size_t N>
const ScriptCommand* Lookup(const ScriptCommand (&table)[N], uint16_t code) {
    uint16_t first = table[0].Code;
    // The lower bound is tested before the subtraction, so it cannot go negative. Code 102 gives
    // row 2 of TABLE_100, SCOM_IFEQ; code 15 is one past the end of TABLE_1 and gives null.
    return code >= first && code < first + N ? &table[code - first] : nullptr;
}

}  // namespace

const ScriptCommand* FindScriptCommand(uint16_t code) {
    if (const ScriptCommand* c = Lookup(TABLE_1, code)) return c;
    if (const ScriptCommand* c = Lookup(TABLE_20, code)) return c;
    return Lookup(TABLE_100, code);
}

const ScriptCommand* FindScriptCommand(const char* name) {
    // The match is exact, case included, and the first row wins for a shared name: SCOM_NOP gives
    // code 27, SCOM_CHOICE gives 125. The name must not be null.
    for (const ScriptCommand& c : ALL_COMMANDS.rows)
        if (std::strcmp(c.Name, name) == 0) return &c;
    return nullptr;
}

std::span<const ScriptCommand> AllScriptCommands() { return ALL_COMMANDS.rows; }

OperandExtent MeasureOperands(const ScriptCommand& command, std::span<const uint8_t> code, size_t pos) {
    size_t at = pos;
    OperandCheck check = OperandCheck::Ok;
    // The position is compared first, so the subtraction cannot wrap when pos lies past the end. A
    // command without operands never asks and yields Ok with size 0 at any position.
    auto fits = [&](size_t n) { return at <= code.size() && code.size() - at >= n; };
    ForEachOperandKind(command.Operands, [&](char kind) {
        // A return leaves only this call, not the walk over the letters, so the first failure is
        // kept by skipping those that follow.
        if (check != OperandCheck::Ok) return;
        size_t n = 0;
        switch (kind) {
        case 'b': n = 1; break;
        case 'w': case 'h': case 'v': case 'k': case 'L': n = 2; break;
        case 'd': case 'i': n = 4; break;
        case 't':
            // The size is the length byte, the bytes it counts and one more: a length of 10 takes
            // 12 bytes. If the length byte itself is missing, n stays 0.
            if (!fits(1)) break;
            n = 2 + size_t{code[at]};
            break;
        case 'P':
        case 'C': {
            if (!fits(2)) break;
            // The count is stored low byte first and is signed: the bytes FF FF read as -1, which
            // has to be caught before the conversion to size_t makes it huge.
            int16_t count = static_cast<int16_t>(code[at] | code[at + 1] << 8);
            if (count < 0) {
                check = OperandCheck::NegativeCount;
                return;
            }
            // The count's own two bytes come on top: a count of 3 takes 8 bytes for P and 5 for C,
            // and a count of 0 takes just the 2.
            n = 2 + size_t(count) * (kind == 'P' ? 2 : 1);
            break;
        }
        }
        // n = 0 stands for an unreadable length or count and for a letter the switch does not
        // know; no known operand is 0 bytes long.
        if (n == 0 || !fits(n)) {
            check = OperandCheck::PastEnd;
            return;
        }
        at += n;
    });
    return {check, check == OperandCheck::Ok ? at - pos : 0};
}
