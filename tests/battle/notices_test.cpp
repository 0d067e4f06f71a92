// Battle notices: what they grant, how long they show, what they hide.
#include "command_fixture.h"

#include "battle/Mouse.h"
#include "battle/notices.h"
#include "battle/party.h"
#include "game/stagestate.h"

namespace {

class NoticeTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        frameMs = 100;
    }
    // The item panel or the money panel in the middle of the screen.
    static bool ItemPanelShows() { return Shows(208 + 1, 160 + 1, 1, 72); }
    static bool MoneyPanelShows() { return Shows(208 + 1, 160 + 1, 1, 142); }
};

TEST_F(NoticeTest, TwoTreasuresOnOneCellShowTheSecondForAFull3000Ms) {
    ShowBattleNotice(NOTICE_ITEM_FOUND, -1, -1, -1, 30);
    for (int i = 0; i < 20; ++i) Frame();
    // The second pick-up of the same step replaces the first and starts the
    // time again.
    ShowBattleNotice(NOTICE_ITEM_FOUND, -1, -1, -1, 31);
    ShowBattleNotice(NOTICE_ITEM_FOUND, -1, -1, -1, 32);
    EXPECT_EQ(NoticeValue, 32);
    for (int i = 0; i < 30; ++i) {
        Frame();
        ASSERT_TRUE(ItemPanelShows()) << "frame " << i;
        ASSERT_TRUE(BattleNoticeShowing());
    }
    Frame();  // 3100 ms: the last frame it is drawn
    EXPECT_FALSE(BattleNoticeShowing());
    Frame();
    EXPECT_FALSE(ItemPanelShows());
    EXPECT_EQ(services.notices.size(), 3u);
}

TEST_F(NoticeTest, MoneyNoticeOfZeroShowsNothingButLastsAsLong) {
    ShowBattleNotice(NOTICE_MONEY, -1, -1, -1, 0);
    for (int i = 0; i < 30; ++i) {
        Frame();
        ASSERT_FALSE(MoneyPanelShows());
        ASSERT_TRUE(BattleNoticeShowing());
    }
    Frame();
    EXPECT_FALSE(BattleNoticeShowing());

    ShowBattleNotice(NOTICE_MONEY, -1, -1, -1, 120);
    Frame();
    EXPECT_TRUE(MoneyPanelShows());
    EXPECT_TRUE(Shows(208 + 68, 160 + 17, 119 + 0, 187));  // units digit
    EXPECT_TRUE(Shows(208 + 58, 160 + 17, 119 + 20, 187));
    EXPECT_TRUE(Shows(208 + 48, 160 + 17, 119 + 10, 187));
    EXPECT_FALSE(Shows(208 + 38, 160 + 17, 119, 187));
}

TEST_F(NoticeTest, RewardSkipsFullCountsAndEntriesThatAreNoItem) {
    pcs.ItemCounts[3] = 99;
    pcs.ItemCounts[4] = 5;
    PartyMoney = 1000;
    ShowBattleNotice(NOTICE_REWARD_ITEMS, 3, 4, -7, 250);
    EXPECT_EQ(pcs.ItemCounts[3], 99);
    EXPECT_EQ(pcs.ItemCounts[4], 6);
    EXPECT_EQ(PartyMoney, 1250);
    EXPECT_EQ(NoticeValue, 250);
    EXPECT_EQ(RewardIndex, 1);
    EXPECT_EQ(ui.NoticeKind, NOTICE_REWARD_ITEMS);

    ShowBattleNotice(NOTICE_REWARD_ITEMS, -1, 4, 5, 0);
    EXPECT_EQ(RewardIndex, -1);
    EXPECT_EQ(pcs.ItemCounts[4], 7);  // entries after the end still count

    // A reward of money alone is only recorded.
    ShowBattleNotice(NOTICE_REWARD_MONEY, -1, -1, -1, 500);
    EXPECT_EQ(PartyMoney, 1250);
    EXPECT_EQ(NoticeValue, 500);
    ShowBattleNotice(NOTICE_NO_REWARD, -1, -1, -1, 0);
    EXPECT_EQ(ui.NoticeKind, NOTICE_NO_REWARD);
}

TEST_F(NoticeTest, RewardEquipmentNobodyOnTheMapCanCarryIsKeptForAMemberOffIt) {
    CUnit& hero = AddPc(0, 1, 1);
    for (int i = 4; i < 10; ++i) hero.Items[i] = 1;
    StageState.SetMemberState(1, MEMBER_IN_PARTY);
    StageState.SetMemberState(2, MEMBER_IN_PARTY);  // went down: not on the map
    for (int32_t& slot : EquipmentSlots[1]) slot = 0;
    EquipmentSlots[1][4] = 60;
    ShowBattleNotice(NOTICE_REWARD_ITEMS, 150, -1, -1, 0);
    EXPECT_EQ(EquipmentSlots[1][5], 150);
    // With the hero's list free again the hero on the map takes it first.
    hero.Items[9] = 0;
    ShowBattleNotice(NOTICE_REWARD_ITEMS, 151, -1, -1, 0);
    EXPECT_EQ(hero.Items[9], 151);
    EXPECT_EQ(EquipmentSlots[1][6], 0);
}

TEST_F(NoticeTest, UnitPanelsHideWhenANoticeStarts) {
    CEnemy& enemy = AddEnemy(20, 2, 2);
    CUnit& ally = AddAlly(30, 3, 3);
    ui.RangeEnemy = &enemy;
    Frame();
    ASSERT_TRUE(Shows(350 + 1, 200 + 1, 1, 1));
    ui.HoveredUnit = &ally;
    ShowBattleNotice(NOTICE_ITEM_FOUND, -1, -1, -1, 30);
    EXPECT_EQ(ui.RangeEnemy, nullptr);
    EXPECT_EQ(ui.HoveredUnit, nullptr);
    Frame();
    EXPECT_FALSE(Shows(350 + 1, 200 + 1, 1, 1));
    EXPECT_TRUE(ItemPanelShows());
}

}  // namespace
