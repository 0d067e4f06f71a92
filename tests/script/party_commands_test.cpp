// The story's party, item, screen and save commands.
#include "script_fixture.h"

#include "battle/party.h"
#include "game/quests.h"
#include "game/tables.h"
#include "script/commands_party.h"
#include "script/scenarioexits.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"
#include "shell/systemdata.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace {

// Gives each test a freshly reset stage state and party, and no installed screen or save routine.
// Scripts run against global game state, so a test sets that state directly, runs commands, and
// reads the same globals back.
class PartyCommandsTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        StageState.Reset(0);
        InitParty();
        // With no entry set, a screen command has nothing to install; a test that needs a screen
        // or a save puts its own routine here.
        ScenarioExitRoutines = {};
        SceneTask.Routine = nullptr;
        SceneTask.Next = nullptr;
    }
    void TearDown() override {
        // The table is global and may still point at this file's fakes, so it is emptied again for
        // whatever runs next.
        ScenarioExitRoutines = {};
        ScriptTest::TearDown();
    }

    // Runs one command of a one-command script.
    int32_t Run(const std::string& command) {
        // Each call replaces the loaded script but leaves the game state alone, so consecutive
        // calls in a test build on one another. The result is that of the single step, which the
        // tests expect to be 1 even for refused commands.
        Load(command);
        return Step();
    }
    // Points into the live equipment table, so a test that wants to show "nothing changed" must
    // copy the slots before it runs the command.
    static int32_t* Slots(int partyIndex) { return EquipmentSlots[partyIndex]; }
    // Leaves the worn slots below FIRST_CARRIED_SLOT as they are. With ten slots and the first
    // carried one at 4, this fills six.
    static void FillCarried(int partyIndex, int item) {
        for (int s = FIRST_CARRIED_SLOT; s < EQUIPMENT_SLOTS; ++s) Slots(partyIndex)[s] = item;
    }
    // Taken before a command, the count is also the index of the next box, which is how the tests
    // find the text of the box they caused.
    size_t Boxes() const { return headless::Boxes().size(); }
};

// The roster is asked by member id, which starts at 1, while party indexes start at 0: member 1 is
// party index 0.
const int HERO = RosterCharacter(1);    // party index 0
const int SECOND = RosterCharacter(2);  // party index 1

// An equipment item that party index `member` may or may not wear in `slot`'s kind.
int FindItem(int first, int last, int member, bool wearable) {
    // Both ends of the range are included, and the lowest matching id wins.
    for (int id = first; id <= last; ++id)
        if (Item(id).Equippable(member) == wearable) return id;
    // Callers assert a result above 0, so a table without a fitting item stops the test there and
    // -1 never reaches a script.
    return -1;
}

// Expected texts are written here in UTF-8, while the game holds its texts in Shift-JIS, so they
// are converted before comparing.
std::string Sjis(const char* utf8) { return plat::Utf8ToSjis(utf8); }

// The tests compare this routine's address with SceneTask.Routine to see whether a command has
// installed a screen.
int32_t FakeScreen(CTask*) { return 1; }
// The result the next save reports: 0 for a failure, 1 for a success. It and the counter outlive a
// test, so the test that uses them sets both first.
int fakeSaveResult = 1;
int fakeSaves = 0;
int FakeAutoSave() {
    ++fakeSaves;
    return fakeSaveResult;
}

// What the quest and night-walk commands and their screens rely on.
TEST(QuestContent, RowsKeepTheirRanges) {
    EXPECT_EQ(QUEST_TABLE[0].group, 0) << "row 0 is no stage";
    for (int stage = 1; stage < STAGE_ROWS; ++stage) {
        SCOPED_TRACE(stage);
        const QuestRow& q = QUEST_TABLE[stage];
        EXPECT_GE(q.group, 1);
        EXPECT_LE(q.group, 3);
        EXPECT_GE(q.sortieSize, 1);
        EXPECT_LE(q.sortieSize, PARTY_SIZE);
        // Forced members are members, each once, none after the list's end.
        bool ended = false;
        // The insert reports whether the id was new, which is how a member listed twice is caught.
        std::set<uint8_t> forced;
        for (uint8_t id : q.forced) {
            if (id == 0) {
                // Once a 0 has been met, a later id fails: {3, 0, 5} is reported at 5, while {3,
                // 5, 0} passes.
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << "member " << int(id) << " after the end of the list";
            EXPECT_GE(id, 1);
            EXPECT_LE(id, MEMBER_COUNT);
            EXPECT_TRUE(forced.insert(id).second) << "member " << int(id) << " twice";
        }
        // All forced members must fit in the sortie together, or the quest could not be started
        // with its own list.
        EXPECT_LE(int(forced.size()), int(q.sortieSize));
        EXPECT_NE(q.title[0], '\0');
        // The texts as the board and the card show them: a title of at most
        // eight characters, one to three lines of at most nineteen, each
        // ended by "#".
        EXPECT_LE(std::strlen(SJ(q.title)), 16u);
        const std::string text = SJ(q.description);
        int lines = 0;
        size_t lineStart = 0;
        // Steps by whole characters, one or two bytes each, so "#" is looked for only where a
        // character starts.
        for (size_t i = 0; i < text.size(); i += SjisCharLength(text.c_str(), i, text.size())) {
            if (text[i] != '#') continue;
            // The length is in bytes and leaves out the "#" itself: nineteen double-byte
            // characters make 38.
            EXPECT_LE(i - lineStart, 38u) << "line " << lines;
            ++lines;
            // Points just past the "#". For "AB#CD#" it becomes 3 and then 6, the size of the
            // text; for "AB#CD" it would stay at 3 and the check after the loop would fail.
            lineStart = i + 1;
        }
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, 3);
        EXPECT_EQ(lineStart, text.size()) << "text after the last line's end";
        // A client's quest is a side quest with a reward; the story's own
        // stages have neither.
        const bool client = q.client[0] != '\0';
        // Client and reward go together: both are absent in group 1 and both are present in groups
        // 2 and 3.
        EXPECT_EQ(client, q.group != 1);
        EXPECT_EQ(client, q.reward > 0);
    }
    static_assert(STAGE_ROWS == STAGE_COUNT + 1, "a row for every stage");
    // Numbers just outside the table on either side must give a row of group 0, which no real
    // stage has, so a lookup with a bad number reads as no stage.
    EXPECT_EQ(Quest(-1).group, 0);
    EXPECT_EQ(Quest(STAGE_ROWS).group, 0);
    EXPECT_EQ(NIGHT_WALK_SPOTS[0].count, 0) << "set 1 has no spots";
    // Script commands count walk sets from 1 and the tables from 0, so the trace prints the number
    // a script would use.
    for (int set = 0; set < NIGHT_WALK_SETS; ++set) {
        SCOPED_TRACE(set + 1);
        const NightWalkSpots& spots = NIGHT_WALK_SPOTS[set];
        EXPECT_LE(spots.count, NIGHT_WALK_SPOT_POSITIONS);
        for (int p = 0; p < spots.count; ++p) {
            EXPECT_LT(spots.spots[p], NIGHT_WALK_SPOT_POSITIONS);
            // Each spot in use needs a scenario number at the same position of the parallel table.
            EXPECT_GT(NIGHT_WALK_SCENARIOS[set][p], 0);
            // One label per place on the map.
            for (int q = 0; q < p; ++q) EXPECT_NE(spots.spots[q], spots.spots[p]) << p;
        }
    }
}

TEST_F(PartyCommandsTest, RosterNamesEachMemberByItsFirstCharacterType) {
    EXPECT_EQ(HERO, 0);
    EXPECT_EQ(FindRosterIndex(HERO), 0);
    EXPECT_EQ(FindRosterIndex(SECOND), 1);
    // Character numbers are not member ids: 1 is a valid member id, but no member has it as first
    // character type.
    EXPECT_EQ(FindRosterIndex(1), -1) << "a character of no party";
    EXPECT_EQ(FindRosterIndex(-5), -1);
    // Member ids start at 1, so 0 lies below the roster and 12 beyond it; both give -1, the same
    // answer as a failed search.
    EXPECT_EQ(RosterCharacter(0), -1);
    EXPECT_EQ(RosterCharacter(12), -1);
}

TEST_F(PartyCommandsTest, GetItemCountsConsumablesUpTo99AndRefusesWhatIsNoItemKind) {
    // Starting at 98, the first item reaches the limit and the second shows that the count does
    // not pass it.
    ConsumableCounts[5] = 98;
    EXPECT_EQ(Run("SCOM_GETITEM 5, 0"), 1);
    EXPECT_EQ(ConsumableCounts[5], 99);
    EXPECT_EQ(Run("SCOM_GETITEM 5, 0"), 1);
    EXPECT_EQ(ConsumableCounts[5], 99) << "a count of 99 stays";

    // Item 20 is not counted (the counts end at 19), 208 and up is money,
    // negative numbers are nothing: each is refused with its box.
    for (int item : {20, 208, -1}) {
        SCOPED_TRACE(item);
        const size_t boxes = Boxes();
        // The hero's slots are kept to show that a refused number does not end up among the
        // equipment either.
        int32_t before[EQUIPMENT_SLOTS];
        std::copy(Slots(0), Slots(0) + EQUIPMENT_SLOTS, before);
        EXPECT_EQ(Run("SCOM_GETITEM " + std::to_string(item) + ", 0"), 1) << "codes from 100 never end the program";
        ASSERT_EQ(Boxes(), boxes + 1);
        EXPECT_EQ(headless::BoxTextUtf8(boxes), "アイテム番号が無効です。(" + std::to_string(item) + ")");
        EXPECT_EQ(headless::Boxes().back().caption, "getitem");
        EXPECT_EQ(headless::Boxes().back().type, MB_NONE);
        EXPECT_TRUE(std::equal(before, before + EQUIPMENT_SLOTS, Slots(0)));
    }
    // Here the item is valid and the character is not: character 1 belongs to no member, so the
    // command complains about the character.
    const size_t boxes = Boxes();
    Run("SCOM_GETITEM 100, 1");
    ASSERT_EQ(Boxes(), boxes + 1);
    EXPECT_EQ(headless::BoxTextUtf8(boxes), "キャラクタ番号が無効です。戦闘キャラクタ番号 = 1");
}

TEST_F(PartyCommandsTest, GetItemFillsTheCharacterThenThePartyThenReplacesTheCheapestCarriedItem) {
    // The party list holds member ids from 1, so these two entries stand for party indexes 0 and
    // 1.
    StageState.Variables[VAR_PARTY] = 1;
    StageState.Variables[VAR_PARTY + 1] = 2;
    StageState.PartyCount = 2;
    const int item = 100, cheap = 150, dear = 199;
    // The replacement rule goes by price, so the test first makes sure that the table still orders
    // its two filler items this way.
    ASSERT_LT(Item(cheap).price, Item(dear).price);
    std::fill(Slots(0) + FIRST_CARRIED_SLOT, Slots(0) + EQUIPMENT_SLOTS, 0);
    Run("SCOM_GETITEM 100, 0");
    EXPECT_EQ(Slots(0)[FIRST_CARRIED_SLOT], item);

    // The named character is now full while the second member has room, so the item must pass on
    // to that member.
    FillCarried(0, dear);
    std::fill(Slots(1) + FIRST_CARRIED_SLOT, Slots(1) + EQUIPMENT_SLOTS, 0);
    Run("SCOM_GETITEM 100, 0");
    EXPECT_EQ(Slots(1)[FIRST_CARRIED_SLOT], item) << "the first member in party order with room";

    // Everyone full: the cheapest carried item (the first on a tie, members
    // in party order) goes, the later ones move up, the new one comes last.
    FillCarried(1, dear);
    // Two equally cheap items, in slots 6 and 8, show which one a tie gives up.
    Slots(1)[6] = cheap;
    Slots(1)[8] = cheap;
    Run("SCOM_GETITEM 100, 0");
    // Slots 4 to 9 held dear, dear, cheap, dear, cheap, dear. Slot 6 is taken out, slots 7 to 9
    // move up by one, and the new item lands in slot 9; the second cheap item survives, now in
    // slot 7.
    const int32_t expected[6] = {dear, dear, dear, cheap, dear, item};
    EXPECT_TRUE(std::equal(expected, expected + 6, Slots(1) + FIRST_CARRIED_SLOT));
    // The hero, whom the command named, keeps all six items, because the cheapest one was found on
    // the other member.
    EXPECT_EQ(std::count(Slots(0) + FIRST_CARRIED_SLOT, Slots(0) + EQUIPMENT_SLOTS, dear), 6);
}

TEST_F(PartyCommandsTest, GetItemWithAFullCharacterAndNoPartyTakesNothingAway) {
    // The hero has no free slot, and this test puts nobody in the party list, so there is no
    // member to search for room or for an item to replace.
    FillCarried(0, 199);
    int32_t before[EQUIPMENT_SLOTS];
    std::copy(Slots(0), Slots(0) + EQUIPMENT_SLOTS, before);
    // Without a weapon in slot 0 the comparison below could pass although the slot had been
    // overwritten with 0.
    ASSERT_NE(before[0], 0) << "the hero has a weapon to lose";
    const size_t lines = headless::DebugLines().size();
    Run("SCOM_GETITEM 100, 0");
    EXPECT_TRUE(std::equal(before, before + EQUIPMENT_SLOTS, Slots(0))) << "the weapon stays";
    EXPECT_TRUE(DebugSince(lines, "party list is empty"));
}

TEST_F(PartyCommandsTest, OutfitRefusesWhatTheMemberMayNotWearWithItsBoxAndChangesNothing) {
    // A weapon the hero may not use, one he may, and an armour he may, picked from the table so
    // the test does not depend on fixed item numbers.
    const int foreign = FindItem(FIRST_WEAPON, FIRST_ARMOUR - 1, 0, false);
    const int weapon = FindItem(FIRST_WEAPON, FIRST_ARMOUR - 1, 0, true);
    const int armour = FindItem(FIRST_ARMOUR, ITEM_COUNT - 1, 0, true);
    ASSERT_GT(foreign, 0);
    ASSERT_GT(weapon, 0);
    ASSERT_GT(armour, 0);
    int32_t before[EQUIPMENT_SLOTS];
    std::copy(Slots(0), Slots(0) + EQUIPMENT_SLOTS, before);

    size_t boxes = Boxes();
    // Only the first of the two is forbidden, hence the 1 in the box's text. The armour would be
    // allowed, yet it is not put on either: one refused item rejects the whole outfit.
    const std::string items = std::to_string(foreign) + ", " + std::to_string(armour);
    EXPECT_EQ(Run("SCOM_OUTFIT 0, " + items + ", 0, 0, 0, 0, 0, 0, 0, 0"), 1);
    ASSERT_EQ(Boxes(), boxes + 1);
    EXPECT_EQ(headless::BoxTextUtf8(boxes), "装備できないアイテムです。bitfiled = 0x(1)");
    EXPECT_EQ(headless::Boxes().back().caption, "outfit");
    EXPECT_TRUE(std::equal(before, before + EQUIPMENT_SLOTS, Slots(0)));

    boxes = Boxes();
    // The same items for a character of no party: the box is now about the character, not about
    // the items.
    Run("SCOM_OUTFIT 1, " + items + ", 0, 0, 0, 0, 0, 0, 0, 0");
    ASSERT_EQ(Boxes(), boxes + 1);
    EXPECT_EQ(headless::BoxTextUtf8(boxes), "キャラクタ番号が無効です。戦闘キャラクタ番号 = 1");

    // Carried items need only be wearable by someone; they are packed into
    // the first free slots.
    Run("SCOM_OUTFIT 0, " + std::to_string(weapon) + ", " + std::to_string(armour) + ", 0, 0, 0, " +
        std::to_string(foreign) + ", 0, " + std::to_string(weapon) + ", 0, 0");
    // The first four operands are worn slots and keep their gaps, so slots 2 and 3 stay 0. The six
    // carried operands 0, foreign, 0, weapon, 0, 0 close up to foreign and weapon in slots 4 and
    // 5.
    const int32_t expected[EQUIPMENT_SLOTS] = {weapon, armour, 0, 0, foreign, weapon, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(expected, expected + EQUIPMENT_SLOTS, Slots(0)));
}

TEST_F(PartyCommandsTest, MagicStoresLearnableSpellsPackedAndRefusesTheRestQuietly) {
    int learnable[2] = {}, foreign = 0, n = 0;
    // Spell ids start at 1, so 0 can mean "none found yet"; the search stops once it has two
    // learnable spells and one foreign one.
    for (int id = 1; id < SPELL_COUNT && (n < 2 || !foreign); ++id) {
        if (Spell(id).Learnable(0) && n < 2) learnable[n++] = id;
        if (!Spell(id).Learnable(0) && !foreign) foreign = id;
    }
    ASSERT_EQ(n, 2);
    ASSERT_GT(foreign, 0);
    const size_t boxes = Boxes();
    Run("SCOM_MAGIC 0, 0, " + std::to_string(learnable[0]) + ", " + std::to_string(foreign) + ", 0,0,0,0,0,0,0");
    // The learnable spell came first in the list and is still not stored: one foreign spell
    // rejects the whole command, and without a box.
    EXPECT_EQ(LearnedSpells[0][0], 0) << "nothing changes";
    EXPECT_EQ(Boxes(), boxes);
    // The 0 between the two spells is a gap that must disappear, which puts the second spell at
    // index 1.
    Run("SCOM_MAGIC 0, 0, " + std::to_string(learnable[0]) + ", 0, " + std::to_string(learnable[1]) + ", 0,0,0,0,0,0");
    EXPECT_EQ(LearnedSpells[0][0], learnable[0]);
    EXPECT_EQ(LearnedSpells[0][1], learnable[1]);
    EXPECT_EQ(LearnedSpells[0][2], 0);
}

TEST_F(PartyCommandsTest, QuestDoneMarksTheStageAndClosesItsRivals) {
    // Rivals are candidates of the same group, so the case only means something while stages 5 and
    // 7 share one.
    ASSERT_EQ(Quest(5).group, Quest(7).group);
    StageState.CurrentStage = 5;
    // Marked closed beforehand to show that finishing the stage overrides that flag.
    StageState.SetStageFlag(5, STAGE_CLOSED);
    StageState.QuestCandidates[0] = 5;
    StageState.QuestCandidates[1] = 7;
    StageState.QuestCandidates[2] = 0;
    Run("SCOM_QUESTDONE");
    EXPECT_EQ(StageState.StageFlag(5), STAGE_DONE);
    EXPECT_EQ(StageState.StageFlag(7), STAGE_CLOSED);
    EXPECT_EQ(StageState.QuestCandidates[0], 0);
    EXPECT_EQ(StageState.QuestCandidates[1], 0);

    // Another group stays open; the list ends at its first 0.
    ASSERT_NE(Quest(6).group, Quest(5).group);
    // The current stage is still 5. Candidate 6 is of another group, and candidate 7 shares the
    // group but stands behind the 0.
    StageState.QuestCandidates[0] = 6;
    StageState.QuestCandidates[1] = 0;
    StageState.QuestCandidates[2] = 7;
    // The first half left stage 7 closed; without this the check below could not tell whether the
    // second run closed it.
    StageState.SetStageFlag(7, 0);
    Run("SCOM_QUESTDONE");
    EXPECT_EQ(StageState.StageFlag(6), 0);
    EXPECT_EQ(StageState.StageFlag(7), 0);
    // Clearing the list stops at the first 0 as well, so the entry behind it is still there.
    EXPECT_EQ(StageState.QuestCandidates[2], 7);
}

TEST_F(PartyCommandsTest, StageAndQuestCommandsSetMembersLevelsAndTheParty) {
    // The first operand is the stage, the other eleven are one level offset for each member. An
    // offset of 0 makes the member absent: members 1 and 3 get 2 and 1 and are available, member 2
    // gets 0.
    Run("SCOM_STAGE 4, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9");
    EXPECT_EQ(SaveHeader.Stage, 4);
    EXPECT_EQ(PartyRecords[0].LevelOffset, 2);
    EXPECT_EQ(PartyRecords[10].LevelOffset, 9);
    EXPECT_EQ(StageState.MemberState(1), MEMBER_AVAILABLE);
    EXPECT_EQ(StageState.MemberState(2), MEMBER_ABSENT);
    EXPECT_EQ(StageState.MemberState(3), MEMBER_AVAILABLE);

    // The quest brings its forced members into the party, in their order, so the third party entry
    // is the third forced id.
    Run("SCOM_SETQUEST 20");
    EXPECT_EQ(StageState.CurrentStage, 20);
    EXPECT_EQ(StageState.PartyCount, 3u);
    EXPECT_EQ(StageState.Variables[VAR_PARTY + 2], Quest(20).forced[2]);

    Run("SCOM_TESTMEMBER 2");
    EXPECT_EQ(Var(0), 1);
    Run("SCOM_TESTMEMBER 4");
    EXPECT_EQ(Var(0), 0);
    // This command takes a character number and answers with the member's state, whereas
    // SCOM_TESTMEMBER takes a member id and answers 1 or 0.
    Run("SCOM_TESTCHAR " + std::to_string(SECOND));
    EXPECT_EQ(Var(0), MEMBER_IN_PARTY);
    Run("SCOM_TESTCHAR 1");
    EXPECT_EQ(Var(0), 0);

    // 95 + 10 would be 105; the level stops at 99.
    PartyRecords[0].Lv = 95;
    Run("SCOM_LEVELUP 0, 10");
    EXPECT_EQ(PartyRecords[0].Lv, 99);
    // The variable holds a member id, so 2 raises record 1, from 0 to 3.
    Var(30) = 2;
    Run("SCOM_LEVELUPVAR v30, 3");
    EXPECT_EQ(PartyRecords[1].Lv, 3);
    Var(30) = 12;
    EXPECT_EQ(Run("SCOM_LEVELUPVAR v30, 3"), 1);
    EXPECT_EQ(PartyRecords[11].Lv, 0) << "no member id, no record";

    // Exactly the amount asked for is enough; one more is not.
    PartyMoney = 500;
    Run("SCOM_HAVEGOLD 500");
    EXPECT_EQ(Var(0), 1);
    Run("SCOM_HAVEGOLD 501");
    EXPECT_EQ(Var(0), 0);
}

TEST_F(PartyCommandsTest, NightWalkFillsItsNightsAndTheNextCommandEndsOnTheThirdNight) {
    ScenarioExitRoutines.EnterNightWalk = FakeScreen;
    // The leading command takes two bytes, so the walk command starts at offset 2 and a resume
    // position of 2 can be told from an unset 0.
    Load("SCOM_NOP\nSCOM_NIGHTWALK 1005, 3, 30");
    Step();
    Step();
    EXPECT_EQ(SceneTask.Routine, FakeScreen);
    EXPECT_EQ(StageState.ResumePosition, 2u) << "the command itself: a load opens the walk again";
    EXPECT_EQ(StageState.NightWalkPicture, 1005u);
    EXPECT_EQ(StageState.NightWalkSet, 3);
    const NightWalkSpots& spots = NIGHT_WALK_SPOTS[2];
    // Each of the three nights gets the same scenarios. A number is stored as two bytes, low byte
    // first: 0x2C and 0x01 give 300. Set 3 is row 2 of the tables.
    for (int night = 0; night < 3; ++night)
        for (int p = 0; p < spots.count; ++p)
            EXPECT_EQ(int16_t(StageState.NightWalkScripts[night][2 * p] | StageState.NightWalkScripts[night][2 * p + 1] << 8),
                      NIGHT_WALK_SCENARIOS[2][p]);
    EXPECT_EQ(StageState.NightWalkFlag, 0u) << "only in a game begun by the start-over save";

    SceneTask.Routine = nullptr;
    // The third night moves on to script 30, so a file by that number has to exist.
    ASSERT_TRUE(script_asm::WriteScriptFile(30, "SCOM_NOP"));
    StageState.NightWalkCounter = 1;
    Load("SCOM_NIGHTWALKNEXT 1");
    Step();
    EXPECT_EQ(StageState.NightWalkCounter, 2);
    EXPECT_EQ(SceneTask.Routine, FakeScreen) << "the second night walks again";
    EXPECT_EQ(NightWalkStep, 1);

    // Carries on from the counter of 2 left by the step before; the routine is emptied so that a
    // walk started by mistake would show.
    Load("SCOM_NIGHTWALKNEXT 1");
    SceneTask.Routine = nullptr;
    Step();
    EXPECT_EQ(CurrentScriptNo, 30u) << "the third night ends in the script after the walks";
    EXPECT_EQ(Pc(), 0u);
    EXPECT_EQ(SceneTask.Routine, nullptr);
    // With the walks over, their picture, counter, set and follow-up script are all cleared.
    EXPECT_EQ(StageState.NightWalkPicture, 0u);
    EXPECT_EQ(StageState.NightWalkCounter, 0);
    EXPECT_EQ(StageState.NightWalkSet, 0);
    EXPECT_EQ(StageState.NightWalkAfter, 0);

    // A set without a row changes nothing.
    const size_t lines = headless::DebugLines().size();
    Run("SCOM_NIGHTWALK 1005, 9, 30");
    EXPECT_TRUE(DebugSince(lines, "walk set 9"));
    EXPECT_EQ(StageState.NightWalkPicture, 0u);
}

TEST_F(PartyCommandsTest, ScreenCommandsInstallTheirScreenOrLeaveTheScriptRunning) {
    struct Case {
        const char* command;
        // A pointer to the member lets one loop fill in a different entry of the routine table for
        // each command.
        TaskRoutine ScenarioExits::*entry;
    };
    const Case cases[] = {
        {"SCOM_PARTYMENU", &ScenarioExits::EnterPartyMenu},
        {"SCOM_QUESTSELECT 2, 5, 7, 0", &ScenarioExits::EnterQuestSelect},
        {"SCOM_TOWNMENU 400501, 3, 4", &ScenarioExits::EnterTownMenu},
        {"SCOM_PAIDCHOICE", &ScenarioExits::EnterPaidChoice},
        {"SCOM_STAFFROLL", &ScenarioExits::StartStaffRoll},
        {"SCOM_TOTITLE", &ScenarioExits::EnterTitle},
        {"SCOM_OPENING", &ScenarioExits::OfferStartOverSave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Drops the entry of the case before, so the first run of each command finds no screen to
        // go to.
        ScenarioExitRoutines = {};
        SceneTask.Routine = DispatchScriptCommand;
        EXPECT_EQ(Run(c.command), 1);
        EXPECT_EQ(SceneTask.Routine, DispatchScriptCommand) << "no screen yet: the script goes on";
        ScenarioExitRoutines.*c.entry = FakeScreen;
        // Given a value so that the null seen afterwards must come from the command.
        SceneTask.Next = DispatchScriptCommand;
        EXPECT_EQ(Run(c.command), 1);
        EXPECT_EQ(SceneTask.Routine, FakeScreen);
        EXPECT_EQ(SceneTask.Next, nullptr);
    }
    // Nothing resets the stage state between the cases, so the operands the commands stored can be
    // checked together here.
    EXPECT_EQ(StageState.HubMode, 3u);
    EXPECT_EQ(StageState.QuestKind, 2);
    EXPECT_EQ(StageState.QuestCandidates[1], 7);
    EXPECT_EQ(SaveHeader.CurrentScene, 400501u);
    EXPECT_EQ(SceneTask.Param[2], 3);
    EXPECT_EQ(SceneTask.Param[3], 4);
    EXPECT_EQ(SceneRoutine, DispatchScriptCommand);
}

TEST_F(PartyCommandsTest, AutoSaveResumesAfterItselfAndWritesTheSystemDataOnlyOnSuccess) {
    // Puts system data in place first, so that the later reads have something to load.
    ASSERT_EQ(AccessSystemData(SYSTEM_DATA_RESET), 1);
    ScenarioExitRoutines.AutoSave = FakeAutoSave;
    fakeSaves = 0;
    Load("SCOM_NOP\nSCOM_AUTOSAVE\nSCOM_NOP");
    Step();
    // Changed in memory only; 33 marks whether the save command writes it out.
    SystemData.Difficulty = 33;
    fakeSaveResult = 0;
    Step();
    EXPECT_EQ(fakeSaves, 1);
    EXPECT_EQ(StageState.ResumePosition, 4u) << "the next command";
    // Reading replaces the values in memory with the stored ones, so 33 would come back only if
    // the failed save had written it.
    ASSERT_EQ(AccessSystemData(SYSTEM_DATA_READ), 1);
    EXPECT_NE(SystemData.Difficulty, 33) << "a failed save writes nothing";

    Load("SCOM_AUTOSAVE");
    SystemData.Difficulty = 33;
    fakeSaveResult = 1;
    Step();
    // Overwritten after the save, so the 33 found below can only come from the stored data.
    SystemData.Difficulty = 10;
    ASSERT_EQ(AccessSystemData(SYSTEM_DATA_READ), 1);
    EXPECT_EQ(SystemData.Difficulty, 33);
}

TEST_F(PartyCommandsTest, UnlockOpensScenesZeroToTwentyOnly) {
    std::memset(SystemData.RecollectionUnlocked, 0, sizeof SystemData.RecollectionUnlocked);
    // The whole structure is compared, because a write at index 21 or -1 would land beside the
    // array rather than in it.
    const CSystemData before = SystemData;
    Run("SCOM_UNLOCK 21");
    Run("SCOM_UNLOCK -1");
    EXPECT_EQ(std::memcmp(&before, &SystemData, sizeof SystemData), 0);
    Run("SCOM_UNLOCK 20");
    Run("SCOM_UNLOCK 0");
    // Both ends of the range, 0 and 20, can be unlocked.
    EXPECT_EQ(SystemData.RecollectionUnlocked[20], 1);
    EXPECT_EQ(SystemData.RecollectionUnlocked[0], 1);
}

TEST_F(PartyCommandsTest, CaptionKeepsTwentyFourBytesOfWholeCharacters) {
    Run("SCOM_CAPTION \"Chapter one\"");
    EXPECT_STREQ(SaveHeader.Caption, "Chapter one");
    // Twelve double-byte characters fill the field exactly; an odd start
    // would split the last one, which is left out instead.
    Run("SCOM_CAPTION \"一二三四五六七八九十一二三\"");
    // Thirteen characters were given; twelve take 24 bytes, and the thirteenth is dropped.
    EXPECT_EQ(std::string(SaveHeader.Caption), Sjis("一二三四五六七八九十一二"));
    Run("SCOM_CAPTION \"a一二三四五六七八九十一二\"");
    // One single byte and eleven double ones make 23. The twelfth would end at byte 25, so the
    // last byte of the field goes unused.
    EXPECT_EQ(std::string(SaveHeader.Caption), Sjis("a一二三四五六七八九十一"));
}

}  // namespace
