// The victory and defeat check and the rewards of a won battle.
#include "battle_fixture.h"

#include "game/fixed_tables.h"
#include "battle/notices.h"
#include "battle/outcome.h"
#include "battle/party.h"
#include "script/interpreter.h"
#include "game/stagestate.h"

namespace {

// The tests place units and conditions in the global battle state, run CheckBattleOutcome and read
// what it left in BattleResult, VictoryResult and the stage variables. The reward tests go on to
// FinishBattle, which chooses the reward block by the kind of victory the check stored, so the
// check has to come first wherever that kind matters. Once a battle is decided the check answers
// 0, so the loops over cases clear the request and the stage state before the next call.
class OutcomeTest : public BattleTest {
protected:
    // Slots 0 and 1 hold victory conditions and slot 2 a defeat condition, so the slot decides
    // which way a met condition ends the battle.
    void Condition(int slot, uint8_t type, uint8_t param) { StageState.Conditions[slot] = {type, param}; }
    int Variable(int n) const { return StageState.Variables[n]; }
};

TEST_F(OutcomeTest, EachConditionTypeWithBothListsEmpty) {
    struct Case {
        int slot;
        uint8_t type, param;
        uint8_t result;
    };
    // With nobody left, a condition that is met decides by its slot; one that
    // is not leaves the default, a defeat (the player list is tested first).
    const Case cases[] = {
        {0, CONDITION_ALL_ENEMIES, 0, RESULT_DEFEAT},   {0, CONDITION_DEFEAT_CHARACTER, 26, RESULT_VICTORY},
        {0, CONDITION_SURVIVE_TURNS, 5, RESULT_DEFEAT}, {0, CONDITION_REACH_AREA, 0, RESULT_DEFEAT},
        {2, CONDITION_ALL_DOWN, 0, RESULT_DEFEAT},      {2, CONDITION_CHARACTER_DOWN, 0, RESULT_DEFEAT},
        {0, 0, 0, RESULT_DEFEAT},                        {0, 9, 0, RESULT_DEFEAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type));
        // The whole stage state is replaced before Condition writes to it, so no condition or
        // variable of the previous case carries over.
        StageState = CStageState{};
        Condition(c.slot, c.type, c.param);
        BattleRequest = REQUEST_NONE;
        EXPECT_EQ(CheckBattleOutcome(0), 1);
        EXPECT_EQ(BattleResult, c.result);
    }
}

TEST_F(OutcomeTest, ADefaultVictoryReportsSlotZeroAndTheFirstKind) {
    AddPc(0, 1, 1);
    // The overlay, the pattern, the phase and the conditions variable start at values other than
    // the expected ones, so the checks below see that the decision itself resets them.
    map.RangeOverlay = 1;
    map.RangePattern = 3;
    BattlePhase = PHASE_ENEMY;
    ui.Turn = 7;
    StageState.Variables[VAR_CONDITIONS_SET] = 1;
    ASSERT_EQ(CheckBattleOutcome(0), 1);
    EXPECT_EQ(BattleResult, RESULT_VICTORY);
    EXPECT_EQ(VictoryResult, VICTORY_FIRST);
    // On a victory this variable takes the turn number, here 7, and not the result code.
    EXPECT_EQ(Variable(VAR_RESULT), 7);
    EXPECT_EQ(Variable(VAR_DECIDING_SLOT), 0);
    EXPECT_EQ(Variable(VAR_CONDITIONS_SET), 0);
    EXPECT_EQ(Variable(VAR_VICTORY_KIND), 1);
    EXPECT_EQ(VictoryFlag, 1);
    EXPECT_EQ(BattleRequest, REQUEST_DECIDED);
    EXPECT_EQ(HandOverWait, HAND_OVER_MS);
    EXPECT_EQ(BattlePhase, PHASE_PLAYER);
    EXPECT_EQ(map.RangeOverlay, 0u);
    EXPECT_EQ(map.RangePattern, 0u);
    EXPECT_EQ(services.interfaceResets, 1);
    // A decided battle is never tested again.
    EXPECT_EQ(CheckBattleOutcome(0), 0);
    EXPECT_EQ(CheckBattleOutcome(3), 0);
}

TEST_F(OutcomeTest, NothingIsDecidedOutsideABattleOrWhileBothSidesStand) {
    AddPc(0, 1, 1);
    AddEnemy(26, 5, 5);
    EXPECT_EQ(CheckBattleOutcome(0), 0);
    EXPECT_EQ(BattleRequest, REQUEST_NONE);
    // A running script blocks even a forced victory: force 1 would otherwise decide the battle at
    // once.
    ScriptMode = SCRIPT_MODE_RUN;
    EXPECT_EQ(CheckBattleOutcome(1), 0);
    EXPECT_EQ(BattleResult, RESULT_UNDECIDED);
}

TEST_F(OutcomeTest, SurviveFiveTurnsIsMetAtTheFirstCheckOfTurnSix) {
    AddPc(0, 1, 1);
    AddEnemy(26, 5, 5);
    Condition(0, CONDITION_SURVIVE_TURNS, 5);
    // The turn has to be greater than the parameter: 5 against 5 is not yet met, 6 against 5 is.
    ui.Turn = 5;
    EXPECT_EQ(CheckBattleOutcome(0), 0);
    ui.Turn = 6;
    EXPECT_EQ(CheckBattleOutcome(0), 1);
    EXPECT_EQ(BattleResult, RESULT_VICTORY);
}

TEST_F(OutcomeTest, AFallenEnemyStillInTheListKeepsItsConditionUnmet) {
    AddPc(0, 1, 1);
    CEnemy& boss = AddEnemy(40, 5, 5);
    AddEnemy(26, 6, 6);
    Condition(0, CONDITION_DEFEAT_CHARACTER, 40);
    // The condition goes by presence in the enemy list, not by State or Hp, so it stays unmet
    // until the unit is removed. The second enemy keeps the list from running empty, which would
    // bring the default victory instead.
    boss.State = ENEMY_DOWN;
    boss.Hp = 0;
    EXPECT_EQ(CheckBattleOutcome(0), 0);
    Remove(boss);
    EXPECT_EQ(CheckBattleOutcome(0), 1);
    EXPECT_EQ(Variable(VAR_DECIDING_SLOT), 0);
}

TEST_F(OutcomeTest, TheSecondVictoryConditionReportsItsKindAndKeepsItForTheReward) {
    AddPc(0, 3, 4);
    AddEnemy(26, 8, 8);
    // Character 26 is still on the map, so slot 0 is unmet and the decision falls to slot 1, whose
    // kind is reported as 2.
    Condition(0, CONDITION_DEFEAT_CHARACTER, 26);
    Condition(1, CONDITION_REACH_AREA, 0);
    // The order is first column, last column, first row, last row, with both ends included; the
    // character at column 3, row 4 stands inside.
    StageState.Area[0] = 3;  // columns 3..4, rows 4..4
    StageState.Area[1] = 4;
    StageState.Area[2] = 4;
    StageState.Area[3] = 4;
    ASSERT_EQ(CheckBattleOutcome(0), 1);
    EXPECT_EQ(Variable(VAR_DECIDING_SLOT), 1);
    EXPECT_EQ(Variable(VAR_VICTORY_KIND), 2);
    EXPECT_EQ(VictoryResult, VICTORY_SECOND);
}

TEST_F(OutcomeTest, DefeatSlotsAndTheCharacterDownCondition) {
    AddPc(0, 1, 1);
    AddAlly(65, 2, 2);
    AddEnemy(26, 5, 5);
    Condition(2, CONDITION_CHARACTER_DOWN, 65);
    EXPECT_EQ(CheckBattleOutcome(0), 0);
    // Nobody with number 66 is on the map, and an absent character counts as down. Ally 65 was
    // present, so the same condition did not hold before.
    Condition(2, CONDITION_CHARACTER_DOWN, 66);
    EXPECT_EQ(CheckBattleOutcome(0), 1);
    EXPECT_EQ(BattleResult, RESULT_DEFEAT);
    EXPECT_EQ(VictoryFlag, 0);
}

TEST_F(OutcomeTest, ForcedOutcomes) {
    struct Case {
        int force;
        uint8_t slot1Type;
        uint8_t result;
        int slot, kind;
    };
    // A forced victory reports slot 1 or 2, counted from one, while a tested condition reports 0
    // or 1. Force 2 needs a condition in slot 1; without one it falls back to the first kind.
    // Values of 3 and 9 both give a defeat.
    const Case cases[] = {
        {1, 0, RESULT_VICTORY, 1, 1},
        {2, CONDITION_REACH_AREA, RESULT_VICTORY, 2, 2},
        {2, 0, RESULT_VICTORY, 1, 1},
        {3, 0, RESULT_DEFEAT, -1, -1},
        {9, 0, RESULT_DEFEAT, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.force);
        StageState = CStageState{};
        // The -1 marks show that a forced defeat leaves both variables unwritten.
        StageState.Variables[VAR_DECIDING_SLOT] = -1;
        StageState.Variables[VAR_VICTORY_KIND] = -1;
        Condition(1, c.slot1Type, 0);
        BattleRequest = REQUEST_NONE;
        // Starting from the second kind shows that the check sets VictoryResult back to the first,
        // on a defeat as well.
        VictoryResult = VICTORY_SECOND;
        ASSERT_EQ(CheckBattleOutcome(c.force), 1);
        EXPECT_EQ(BattleResult, c.result);
        EXPECT_EQ(Variable(VAR_DECIDING_SLOT), c.slot);
        EXPECT_EQ(Variable(VAR_VICTORY_KIND), c.kind);
        EXPECT_EQ(VictoryResult, c.kind == 2 ? VICTORY_SECOND : VICTORY_FIRST);
    }
}

TEST_F(OutcomeTest, FinishBattleGrantsTheFirstBlockAndFoldsThePartyBack) {
    StageState.CurrentStage = 1;  // items 0 and 6, 1000 money
    CUnit& hero = AddPc(0, 1, 1);
    hero.Level = 2;
    hero.MaxHp = 300;
    hero.Items[0] = 44;
    pcs.ItemCounts[0] = 3;
    pcs.ItemCounts[6] = 99;
    PartyMoney = 50;
    AddEnemy(26, 5, 5);
    Condition(0, CONDITION_REACH_AREA, 0);
    // With the other two bounds at 0 the area covers columns 0 to 5 and rows 0 to 5, so the
    // character at 1, 1 has reached it.
    StageState.Area[1] = 5;
    StageState.Area[3] = 5;
    ASSERT_EQ(CheckBattleOutcome(0), 1);
    FinishBattle();
    EXPECT_EQ(PartyMoney, 1050);
    EXPECT_EQ(services.notices, (std::vector<std::pair<int, int>>{{NOTICE_REWARD_ITEMS, 1000}}));
    // The result is the battle's count of 3 plus the reward, not the party's own count plus one.
    // Kind 6 already stands at 99 and stays there.
    EXPECT_EQ(ConsumableCounts[0], 4);
    EXPECT_EQ(ConsumableCounts[6], 99);
    EXPECT_EQ(PartyRecords[0].Whp, 300);  // no growth to take off at record level 0
    EXPECT_EQ(PartyRecords[0].Lv, 2);
    EXPECT_EQ(PartyRecords[0].WrittenBack, 1);
    EXPECT_EQ(EquipmentSlots[0][0], 44);
}

TEST_F(OutcomeTest, AVictoryByTheSecondConditionIsPaidFromTheSecondBlock) {
    StageState.CurrentStage = 1;  // the second block holds nothing
    AddPc(0, 1, 1);
    AddEnemy(26, 5, 5);
    PartyMoney = 50;
    Condition(0, CONDITION_DEFEAT_CHARACTER, 26);
    Condition(1, CONDITION_REACH_AREA, 0);
    StageState.Area[1] = 5;
    StageState.Area[3] = 5;
    ASSERT_EQ(CheckBattleOutcome(0), 1);
    FinishBattle();
    EXPECT_EQ(services.notices, (std::vector<std::pair<int, int>>{{NOTICE_NO_REWARD, 0}}));
    EXPECT_EQ(PartyMoney, 50);
    EXPECT_EQ(VictoryResult, VICTORY_FIRST) << "a later default victory counts as a first one";
}

TEST_F(OutcomeTest, RewardsWithoutItemsOrOutsideTheTable) {
    for (int stage : {0, 38, 9999}) {
        StageState.CurrentStage = static_cast<uint16_t>(stage);
        // The comparison takes the whole list, so notices of the previous stage must not remain in
        // it.
        services.notices.clear();
        FinishBattle();
        EXPECT_EQ(services.notices, (std::vector<std::pair<int, int>>{{NOTICE_NO_REWARD, 0}})) << stage;
    }
    EXPECT_EQ(PartyMoney, 0);
}

TEST_F(OutcomeTest, RewardEquipmentGoesToTheFirstPartyMemberWithRoom) {
    CUnit& hero = AddPc(0, 1, 1);
    CUnit& second = AddPc(4, 2, 1);
    // Entries 4 to 9 are the carried items; filling them all leaves the first member no room, and
    // the reward passes to the second.
    for (int i = 4; i < 10; ++i) hero.Items[i] = 1;
    StageState.MemberStates[0] = MEMBER_IN_PARTY;
    StageState.MemberStates[1] = MEMBER_IN_PARTY;
    ShowBattleNotice(NOTICE_REWARD_ITEMS, 150, 300, -1, 0);
    EXPECT_EQ(second.Items[4], 150);
    EXPECT_EQ(second.Items[5], 0);  // an id of 208 or more is no item
    // A member who is not in the party takes nothing; then the item is lost.
    StageState.MemberStates[1] = MEMBER_AVAILABLE;
    ShowBattleNotice(NOTICE_REWARD_ITEMS, 151, -1, -1, 0);
    EXPECT_EQ(second.Items[5], 0);
}

}  // namespace
