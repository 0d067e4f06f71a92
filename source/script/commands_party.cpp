// Party, items, screens and saves. The screens these commands open belong to
// the layers above; they come in through ScenarioExitRoutines, and a screen
// that is not installed there leaves the script running past its command.
#include "script/commands_party.h"

#include "battle/party.h"
#include "game/members.h"
#include "game/quests.h"
#include "game/saveheader.h"
#include "game/stagestate.h"
#include "game/tables.h"
#include "graphics/drawsurfaces.h"
#include "graphics/transition.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "script/scenarioexits.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"
#include "shell/systemdata.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

// Carries out the script commands that change the party and its progress (members, levels,
// equipment, spells, items, quests) or hand the game over to a screen. Scripts name people by
// member id or by character number, and RosterCharacter, FindRosterIndex and PartyIndexOf
// translate these to and from the party index that PartyRecords, EquipmentSlots and LearnedSpells
// share. Commands that open a screen first store what goes with it in StageState or the task's
// parameters, then let OpenScreen switch the routine. The tests leave their answer in the
// VAR_RESULT variable for later commands. ScomNightWalkNext depends on the walk state that
// ScomNightWalk set up.
int32_t NightWalkStep = 0;

namespace {

constexpr uint32_t TOWN_SCENE = 400501;
constexpr int32_t MAX_LEVEL = 99;
constexpr int32_t MAX_CONSUMABLE_COUNT = 99;
constexpr int HUB_MODE_FROM_SCRIPT = 3;
constexpr uint8_t HOME_QUEST_GROUP = 3;
constexpr int32_t REPLAY_END_FADE_MS = 1200;

// Stored as UTF-8, so each use passes it through SJ() first; it takes one %d, the character
// number.
constexpr const char* BAD_CHARACTER_TEXT = "キャラクタ番号が無効です。戦闘キャラクタ番号 = %d";

// Does no range check: a number that comes from the script must pass ValidVariable first.
int16_t& Var(int n) { return StageState.Variables[n]; }

bool ValidVariable(int32_t n) {
    if (n >= 0 && n < SCRIPT_VARIABLES) return true;
    ScriptRefuse("variable number %d is outside 0 to %d", n, SCRIPT_VARIABLES - 1);
    return false;
}

// The screen's entry takes SceneTask over; without one the script goes on.
int32_t OpenScreen(CTask* task, TaskRoutine entry, const char* screen) {
    if (!entry) {
        DebugPrintf("\tDispatchScriptCommand() - %s: no %s yet, the script goes on.\n", ScriptCommandName(), screen);
        return 1;
    }
    task->Routine = entry;
    task->Next = nullptr;
    return 1;
}

// The party record of a roster index; levels stay at most 99 and never wrap.
void AddLevels(int partyIndex, int32_t levels) {
    int32_t& level = PartyRecords[partyIndex].Lv;
    // The sum is taken in 64 bits so that it cannot overflow before the clamp: level 97 plus 5
    // gives 102, stored as 99. A negative operand lowers the level.
    const int64_t sum = static_cast<int64_t>(level) + levels;
    level = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, MAX_LEVEL));
}

// The party indexes of the party list in its order; entries that name no
// member are passed over.
int PartyIndexes(int (&out)[PARTY_SIZE]) {
    int count = 0;
    for (int k = 0; k < PARTY_SIZE; ++k) {
        const int id = StageState.PartyList()[k];
        if (id >= 1 && id <= PARTY_MEMBERS) out[count++] = PartyIndexOf(id);
    }
    return count;
}

}  // namespace

// Returns -1 for an id outside 1 to PARTY_MEMBERS; ScomAddPcVar relies on that to refuse a bad
// member before placing a unit.
int RosterCharacter(int memberId) {
    if (memberId < 1 || memberId > PARTY_MEMBERS) return -1;
    return MemberCharType(PartyIndexOf(memberId));
}

int FindRosterIndex(int character) {
    const int index = MemberPartyIndex(character);
    // The index is accepted only if it maps back to the same character, so a character that merely
    // shares a member's index yields -1.
    return index >= 0 && MemberCharType(index) == character ? index : -1;
}

// ------------------------------------------------------------ stages and quests

int32_t ScomStage(CTask*) {
    ByteReader operands = ScriptOperands();
    SaveHeader.SetStage(operands.U8());
    for (int i = 0; i < MEMBER_COUNT; ++i) {
        const uint8_t offset = operands.U8();
        PartyRecords[i].LevelOffset = offset;
        StageState.SetMemberState(i + 1, offset != 0 ? MEMBER_AVAILABLE : MEMBER_ABSENT);
    }
    return 1;
}

// The quest's three forced members replace the whole party list, so whatever party was set before
// is lost.
int32_t ScomSetQuest(CTask*) {
    const uint8_t stage = ScriptOperands().U8();
    StageState.CurrentStage = stage;
    const QuestRow& quest = Quest(stage);
    StageState.SetParty(quest.forced[0], quest.forced[1], quest.forced[2]);
    return 1;
}

int32_t ScomQuestDone(CTask*) {
    const int stage = StageState.CurrentStage;
    // Done and closed exclude each other: finishing a stage also removes a closed mark it may have
    // had from an earlier choice.
    StageState.SetStageFlag(stage, static_cast<uint8_t>((StageState.StageFlag(stage) | STAGE_DONE) & ~STAGE_CLOSED));
    const uint8_t group = Quest(stage).group;
    // Finishing one quest closes the other candidates of its group and empties the list up to its
    // first 0. With stage 4 done and candidates 4, 5, 6, where only 5 shares the group of 4, stage
    // 5 is closed, 6 keeps its flags, and all three entries become 0.
    for (uint8_t& candidate : StageState.QuestCandidates) {
        if (candidate == 0) break;
        if (candidate != stage && Quest(candidate).group == group)
            StageState.SetStageFlag(candidate, StageState.StageFlag(candidate) | STAGE_CLOSED);
        candidate = 0;
    }
    return 1;
}

int32_t ScomQuestSelect(CTask* task) {
    ByteReader operands = ScriptOperands();
    StageState.QuestKind = operands.U8();
    for (uint8_t& candidate : StageState.QuestCandidates) candidate = operands.U8();
    return OpenScreen(task, ScenarioExitRoutines.EnterQuestSelect, "quest selection");
}

// ------------------------------------------------------------ members

int32_t ScomTestMember(CTask*) {
    // Takes a member id and answers only 0 or 1, whereas ScomTestChar takes a character number and
    // answers with the member state itself.
    Var(VAR_RESULT) = StageState.MemberState(ScriptOperands().U8()) != MEMBER_ABSENT ? 1 : 0;
    return 1;
}

int32_t ScomTestChar(CTask*) {
    const int index = FindRosterIndex(ScriptOperands().I16());
    Var(VAR_RESULT) = index < 0 ? 0 : StageState.MemberState(MemberIdOf(index));
    return 1;
}

// A character outside the roster is passed over silently and the script goes on; ScomLevelUpVar
// refuses a bad member id instead.
int32_t ScomLevelUp(CTask*) {
    ByteReader operands = ScriptOperands();
    const int16_t character = operands.I16();
    const int16_t levels = operands.I16();
    const int index = FindRosterIndex(character);
    if (index >= 0) AddLevels(index, levels);
    return 1;
}

int32_t ScomLevelUpVar(CTask*) {
    ByteReader operands = ScriptOperands();
    const int16_t v = operands.I16();
    const int16_t levels = operands.I16();
    if (!ValidVariable(v)) return 0;
    const int id = Var(v);
    if (id < 1 || id > PARTY_MEMBERS) return ScriptRefuse("variable %d holds %d, not a member id", v, id);
    AddLevels(PartyIndexOf(id), levels);
    return 1;
}

// ------------------------------------------------------------ equipment, spells, items, money

int32_t ScomOutfit(CTask*) {
    ByteReader operands = ScriptOperands();
    const int16_t character = operands.I16();
    uint8_t items[EQUIPMENT_SLOTS];
    for (uint8_t& item : items) item = operands.U8();
    const int index = FindRosterIndex(character);
    if (index < 0) {
        MessageBoxf(true, MB_NONE, "outfit", SJ(BAD_CHARACTER_TEXT), character);
        return 0;
    }
    // Every item is checked before any slot is touched, so a refused outfit leaves the old
    // equipment whole. Each bad slot sets its own bit: slots 0 and 2 failing show as 0x5.
    uint32_t failing = 0;
    for (int j = 0; j < EQUIPMENT_SLOTS; ++j) {
        if (items[j] == 0) continue;
        const ItemRow& row = Item(items[j]);
        // Worn slots need an item this member can equip; carried slots only need one whose low 16
        // mask bits are not all zero, whoever carries it.
        const bool fits = j < FIRST_CARRIED_SLOT ? row.Equippable(index) : (row.maskCategory & 0xFFFF) != 0;
        if (!fits) failing |= 1u << j;
    }
    if (failing != 0) {
        MessageBoxf(true, MB_NONE, "outfit", SJ("装備できないアイテムです。bitfiled = 0x(%x)"), failing);
        return 0;
    }
    int32_t* slots = EquipmentSlots[index];
    std::fill(slots, slots + EQUIPMENT_SLOTS, 0);
    // Worn items keep their slot position, and a 0 leaves that slot empty. Carried items go
    // through AddEquipEntry, which needs the slots cleared first to find room.
    for (int j = 0; j < FIRST_CARRIED_SLOT; ++j) slots[j] = items[j];
    for (int j = FIRST_CARRIED_SLOT; j < EQUIPMENT_SLOTS; ++j)
        if (items[j] != 0) AddEquipEntry(slots, items[j]);
    return 1;
}

int32_t ScomMagic(CTask*) {
    ByteReader operands = ScriptOperands();
    const int16_t character = operands.I16();
    uint8_t spells[LEARNED_SPELL_SLOTS];
    for (uint8_t& spell : spells) spell = operands.U8();
    const int index = FindRosterIndex(character);
    if (index < 0) return ScriptRefuse("character %d is not in the roster", character);
    for (uint8_t spell : spells)
        if (spell != 0 && !Spell(spell).Learnable(index))
            return ScriptRefuse("spell %d cannot be learned by party index %d", spell, index);
    uint16_t* learned = LearnedSpells[index];
    std::fill(learned, learned + LEARNED_SPELL_SLOTS, 0);
    // Zeros are squeezed out so that the learned spells stand together at the front: operands 5,
    // 0, 7 are stored as 5, 7.
    int stored = 0;
    for (uint8_t spell : spells)
        if (spell != 0) learned[stored++] = spell;
    return 1;
}

int32_t ScomGetItem(CTask*) {
    ByteReader operands = ScriptOperands();
    const int16_t item = operands.I16();
    const int16_t character = operands.I16();
    // Item 20 is neither counted (the counts end at 19) nor carried: taking
    // it as a consumable would write past the counts.
    if (item < 0 || item >= ITEM_COUNT || item == SPECIAL_ITEM) {
        MessageBoxf(true, MB_NONE, "getitem", SJ("アイテム番号が無効です。(%d)"), item);
        return 0;
    }
    // Consumables belong to the whole party, so the character operand is not even checked for
    // them. At a count of 99 the new one is dropped and the command still succeeds.
    if (item < CONSUMABLE_COUNT) {
        if (ConsumableCounts[item] < MAX_CONSUMABLE_COUNT) ++ConsumableCounts[item];
        return 1;
    }
    const int index = FindRosterIndex(character);
    if (index < 0) {
        MessageBoxf(true, MB_NONE, "getitem", SJ(BAD_CHARACTER_TEXT), character);
        return 0;
    }
    // The named character comes first, then the party members in list order; the first with room
    // gets the item.
    if (AddEquipEntry(EquipmentSlots[index], item)) return 1;
    int party[PARTY_SIZE];
    const int members = PartyIndexes(party);
    for (int k = 0; k < members; ++k)
        if (AddEquipEntry(EquipmentSlots[party[k]], item)) return 1;
    // Everyone is full: the cheapest carried item makes room. Without a
    // party there is nobody to take it from, and nothing may be dropped.
    int cheapestMember = -1, cheapestSlot = 0;
    int32_t cheapestPrice = INT32_MAX;
    for (int k = 0; k < members; ++k) {
        for (int slot = FIRST_CARRIED_SLOT; slot < EQUIPMENT_SLOTS; ++slot) {
            // Halving drops the remainder, so prices 10 and 11 both count as 5. The strict
            // comparison keeps the earliest slot found on a tie. Only party members are searched,
            // so a named character outside the party loses nothing.
            const int32_t price = Item(EquipmentSlots[party[k]][slot]).price / 2;
            if (price < cheapestPrice) {
                cheapestPrice = price;
                cheapestMember = party[k];
                cheapestSlot = slot;
            }
        }
    }
    if (cheapestMember < 0) return ScriptRefuse("item %d has nobody to go to: the party list is empty", item);
    // The slot is passed counting from 1, hence the + 1. The removal must come before the add,
    // which needs the freed place.
    RemoveEquipEntry(EquipmentSlots[cheapestMember], cheapestSlot + 1);
    AddEquipEntry(EquipmentSlots[cheapestMember], item);
    return 1;
}

int32_t ScomHaveGold(CTask*) {
    // Only compares; the money is not taken.
    Var(VAR_RESULT) = PartyMoney >= ScriptOperands().I32() ? 1 : 0;
    return 1;
}

// ------------------------------------------------------------ screens

int32_t ScomPartyMenu(CTask* task) {
    StageState.HubMode = HUB_MODE_FROM_SCRIPT;
    return OpenScreen(task, ScenarioExitRoutines.EnterPartyMenu, "party hub");
}

int32_t ScomTownMenu(CTask* task) {
    ByteReader operands = ScriptOperands();
    const uint32_t picture = operands.U32();
    const int16_t shop = operands.I16();
    const int16_t third = operands.I16();
    // Records the position of this command itself, unlike ScomAutoSave, which records the one
    // after it.
    StageState.ResumePosition = ScriptCommandPosition();
    SaveHeader.CurrentScene = TOWN_SCENE;
    task->Param[1] = static_cast<int32_t>(picture);
    task->Param[2] = shop;
    task->Param[3] = third;
    SceneRoutine = DispatchScriptCommand;
    return OpenScreen(task, ScenarioExitRoutines.EnterTownMenu, "town menu");
}

int32_t ScomNightWalk(CTask* task) {
    ByteReader operands = ScriptOperands();
    const uint32_t picture = operands.U32();
    const int16_t set = operands.I16();
    const int16_t after = operands.I16();
    // Sets are numbered from 1 while the tables start at 0, so set 1 reads row 0. The check comes
    // before any state is written, so a refusal leaves an earlier walk as it was.
    if (set < 1 || set > NIGHT_WALK_SETS) return ScriptRefuse("walk set %d has no spots", set);
    StageState.ResumePosition = ScriptCommandPosition();
    StageState.NightWalkPicture = picture;
    StageState.NightWalkCounter = 0;
    StageState.NightWalkSet = set;
    StageState.NightWalkAfter = after;
    // Limits the count to the positions StageState holds, in case a set lists more spots. Every
    // night is then given the same scenarios.
    const int count = std::min<int>(NIGHT_WALK_SPOTS[set - 1].count, NIGHT_WALK_SPOT_POSITIONS);
    for (int night = 0; night < NIGHT_WALK_NIGHTS; ++night)
        for (int position = 0; position < count; ++position)
            StageState.SetNightWalkScenario(night, position, NIGHT_WALK_SCENARIOS[set - 1][position]);
    // The walk set's number read as a stage, as the walks were made.
    StageState.NightWalkFlag = SaveHeader.StartOver != 0 && Quest(set).group == HOME_QUEST_GROUP ? 1 : 0;
    SceneRoutine = DispatchScriptCommand;
    return OpenScreen(task, ScenarioExitRoutines.EnterNightWalk, "night walk");
}

int32_t ScomNightWalkNext(CTask* task) {
    const int16_t step = ScriptOperands().I16();
    StageState.ResumePosition = ScriptCommandPosition();
    NightWalkStep = step;
    StageState.NightWalkCounter = static_cast<uint16_t>(StageState.NightWalkCounter + step);
    // While the counter is below NIGHT_WALK_NIGHTS the walk screen opens again; once it reaches
    // that number the walks are over and the script switches to the one ScomNightWalk stored.
    if (StageState.NightWalkCounter < NIGHT_WALK_NIGHTS) {
        SceneRoutine = DispatchScriptCommand;
        return OpenScreen(task, ScenarioExitRoutines.EnterNightWalk, "night walk");
    }
    const int16_t after = StageState.NightWalkAfter;
    // The walk state is cleared only after the switch succeeds, so a script that fails to load
    // leaves it in place.
    if (!SwitchScript(after)) return ScriptRefuse("the script after the walks, %d, cannot be loaded", after);
    StageState.NightWalkPicture = 0;
    StageState.NightWalkCounter = 0;
    StageState.NightWalkSet = 0;
    StageState.NightWalkAfter = 0;
    return 1;
}

int32_t ScomPaidChoice(CTask* task) { return OpenScreen(task, ScenarioExitRoutines.EnterPaidChoice, "paid choice"); }
int32_t ScomStaffRoll(CTask* task) { return OpenScreen(task, ScenarioExitRoutines.StartStaffRoll, "staff roll"); }
int32_t ScomToTitle(CTask* task) { return OpenScreen(task, ScenarioExitRoutines.EnterTitle, "title"); }

int32_t ScomEndReplay(CTask* task) {
    // In normal play the command is a marker that does nothing.
    if (!InReplay()) return 1;
    EndReplayCleanUp();
    // With the screen already covered there is nothing to fade, so the return routine takes over
    // directly; otherwise it is queued as Next behind the white fade.
    if (ScreenCovered) {
        task->Routine = ReplayReturnRoutine;
        task->Next = nullptr;
        return 1;
    }
    if (!FadeWhite(FADE_OUT, REPLAY_END_FADE_MS, &ScreenSurface, nullptr)) return 0;
    task->Routine = WaitTransitionTask;
    task->Next = ReplayReturnRoutine;
    return 1;
}

// ------------------------------------------------------------ saves and unlocks

int32_t ScomAutoSave(CTask*) {
    // A load of this save goes on after the command.
    StageState.ResumePosition = ScriptContext.Pc;
    // Unlike a screen that is not installed, a missing or failed save stops the script with an
    // error. The system data is written only once the save has succeeded.
    if (!ScenarioExitRoutines.AutoSave) return ScriptRefuse("no automatic save is installed");
    if (!ScenarioExitRoutines.AutoSave()) return ScriptRefuse("the automatic save could not be written");
    AccessSystemData(SYSTEM_DATA_WRITE);
    return 1;
}

int32_t ScomOpening(CTask* task) {
    return OpenScreen(task, ScenarioExitRoutines.OfferStartOverSave, "start-over save");
}

int32_t ScomUnlock(CTask*) {
    const int16_t n = ScriptOperands().I16();
    // A number outside the list is ignored and the script goes on. The flag is set in memory only;
    // no write of the system data is requested here.
    if (n >= 0 && n < static_cast<int>(RECOLLECTION_COUNT)) SystemData.RecollectionUnlocked[n] = 1;
    return 1;
}

int32_t ScomCaption(CTask*) {
    ByteReader operands = ScriptOperands();
    const int16_t length = operands.I16();
    // A negative length counts as 0 and gives an empty caption. The operand bytes carry no closing
    // NUL, so the copy into a std::string supplies the one that c_str() needs.
    const std::span<const uint8_t> bytes = operands.Span(static_cast<size_t>(std::max<int16_t>(length, 0)));
    // Cut at a whole character: the list shows the caption as text.
    const std::string text(bytes.begin(), bytes.end());
    const int cut = SjisCutLength(text.c_str(), CAPTION_TEXT_BYTES);
    std::memcpy(SaveHeader.Caption, text.c_str(), static_cast<size_t>(cut));
    SaveHeader.Caption[cut] = '\0';
    return 1;
}
