// The demo's battle played to its end and beyond: a won battle through the
// victory screen into the hub and on to the scenario, a lost one into the
// game-over menu, and an item put on between battles kept by the next save.
#include "script/demo_battle_fixture.h"

#include "game/fixed_tables.h"
#include "screens/equipment.h"
#include "screens/gameover.h"
#include "screens/membermenu.h"
#include "screens/memberpages.h"
#include "screens/partyhub.h"
#include "screens/screen.h"
#include "screens/victory.h"
#include "sound/players.h"

namespace {

using DemoAfterBattleTest = DemoBattleTest;

bool At(TaskRoutine routine) { return SceneTask.Routine == routine; }

TEST_F(DemoAfterBattleTest, AWonBattleShowsTheVictoryScreenThenTheHubAndASaveKeepsWhatWasPutOn) {
    StartBattleScript(1234);
    for (int i = 0; i < 6000 && ScriptMode != SCRIPT_MODE_BATTLE; ++i) PlayFrame();
    ASSERT_EQ(PlayBattle(true), RESULT_VICTORY) << BattleState();
    const int32_t money = PartyMoney;

    // The hand-over after its wait, the rewards, a click.
    ASSERT_TRUE(WaitFor([] { return At(RunVictoryStep1); }, 400));
    ASSERT_TRUE(WaitFor([] { return At(RunVictoryWait); }, 1000));
    ClickAt(320, 240);
    EXPECT_EQ(PartyMoney, money + STAGE_REWARDS[builders::DEMO_STAGE].first.money);
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_TO_BATTLEEND);

    // The script goes on from its battle end: a page, then the hub.
    for (int i = 0; i < 3000 && !At(PartyMenuInput); ++i) PlayFrame();
    ASSERT_TRUE(At(PartyMenuInput));
    EXPECT_EQ(StageState.HubMode, uint32_t(HUB_FROM_SCRIPT));
    EXPECT_EQ(MessageWindow(), nullptr) << "the page does not stay over the hub";
    EXPECT_TRUE(headless::Boxes().empty());

    // Leaving it, the scenario goes on with its next page.
    headless::SetMouseButtons(plat::MOUSE_RIGHT);
    RunFrame();
    headless::SetMouseButtons(0);
    ASSERT_TRUE(WaitFor([] { return At(MessageWaitRoutine); }, 600));
    EXPECT_NE(MessageWindow(), nullptr);
    EXPECT_EQ(SceneTask.Exit, nullptr) << "the hub is gone";
    EXPECT_EQ(CurrentScriptNo, uint32_t(builders::DEMO_BATTLE_SCENARIO));

    // The hub as the town will open it (the town is not there yet), into the
    // hero's equipment page: a ring goes on.
    constexpr int RING = 21;
    EquipmentSlots[0][4] = RING;
    StageState.HubMode = HUB_FROM_TOWN;
    SceneTask.Routine = EnterPartyMenu;
    ASSERT_TRUE(WaitFor([] { return At(PartyMenuInput); }, 200));
    const HitRect equip = HubButtonRect(HUB_VIEW_ROSTER, 1);
    ClickAt((equip.left + equip.right) / 2, (equip.top + equip.bottom) / 2);
    ASSERT_TRUE(WaitFor([] { return At(MemberEquipInput); }, 200));
    const HitRect carried = CARRIED_SLOT_RECTS[0];
    ClickAt((carried.left + carried.right) / 2, (carried.top + carried.bottom) / 2);
    ClickAt((carried.left + carried.right) / 2, (carried.top + carried.bottom) / 2);
    ASSERT_EQ(EquipmentSlots[0][3], RING);
    headless::SetMouseButtons(plat::MOUSE_RIGHT);
    RunFrame();
    headless::SetMouseButtons(0);
    ASSERT_TRUE(WaitFor([] { return At(PartyMenuInput); }, 200));

    ASSERT_EQ(SaveData(5), 1);
    InitParty();
    ASSERT_EQ(LoadData(5), 1);
    EXPECT_EQ(EquipmentSlots[0][3], RING);
}

TEST_F(DemoAfterBattleTest, ALostBattleShowsTheGameOverMenu) {
    StartBattleScript(1234);
    for (int i = 0; i < 6000 && ScriptMode != SCRIPT_MODE_BATTLE; ++i) PlayFrame();
    ASSERT_EQ(PlayBattle(false), RESULT_DEFEAT) << BattleState();
    ASSERT_TRUE(WaitFor([] { return At(RunGameOverMenu); }, 400));
    EXPECT_EQ(CurrentBgmNumber, GAME_OVER_BGM);
    EXPECT_EQ(BattleResult, RESULT_UNDECIDED);
    EXPECT_TRUE(PcList->Units.Empty() && EnemyList->Enemies.Empty()) << "the units are cleared";
    EXPECT_EQ(DrawTask.Routine, DrawGameOverMenu);
}

}  // namespace
