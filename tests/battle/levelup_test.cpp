// Level-ups by victories: every third won battle a member finishes on the
// map gives it a level; the hero and those who went down count nothing.
#include "pc_fixture.h"

#include <cstring>

#include "battle/levelup.h"
#include "game/stagestate.h"

namespace {

using LevelUpTest = PcTest;

TEST_F(LevelUpTest, EveryThirdVictoryOnTheMapGivesAMemberOneLevel) {
    CUnit& hero = Place(0, 1, 1);
    CUnit& b = Place(4, 2, 1);    // party index 1
    CUnit& c = Place(11, 3, 1);   // party index 9
    StageState.VictoryCounters[0] = 2;
    StageState.VictoryCounters[1] = 2;
    StageState.VictoryCounters[3] = 1;  // a member who went down: not on the map
    b.Level = 99;
    c.Level = 7;
    const int heroLevel = hero.Level;

    ui.StartLevelUpNotice();
    EXPECT_EQ(b.Level, 100);  // no limit of its own
    EXPECT_EQ(StageState.VictoryCounters[1], 0);
    EXPECT_EQ(StageState.Variables[VAR_LEVEL_UPS + 1], 1);
    EXPECT_EQ(StageState.VictoryCounters[9], 1);
    EXPECT_EQ(StageState.VictoryCounters[0], 2);
    EXPECT_EQ(hero.Level, heroLevel);
    EXPECT_EQ(StageState.Variables[VAR_LEVEL_UPS], 0);
    EXPECT_EQ(StageState.VictoryCounters[3], 1);
    ASSERT_EQ(ui.LevelUpCount, 1);
    EXPECT_EQ(ui.LevelUps[0], 1);

    ui.StartLevelUpNotice();
    ui.StartLevelUpNotice();
    EXPECT_EQ(c.Level, 8);  // three in a row: exactly one
    EXPECT_EQ(StageState.VictoryCounters[9], 0);
    EXPECT_EQ(StageState.Variables[VAR_LEVEL_UPS + 9], 1);
    EXPECT_EQ(b.Level, 100);
    EXPECT_EQ(StageState.VictoryCounters[1], 2);
    EXPECT_EQ(StageState.VictoryCounters[0], 2);
}

TEST_F(LevelUpTest, ACharacterThatIsNoMemberCountsNothing) {
    CUnit& stranger = AddPc(30, 4, 4);  // party index 99
    stranger.Level = 5;
    const CStageState before = StageState;
    for (int i = 0; i < 3; ++i) ui.StartLevelUpNotice();
    EXPECT_EQ(stranger.Level, 5);
    EXPECT_EQ(std::memcmp(&before, &StageState, sizeof StageState), 0);
    EXPECT_EQ(ui.LevelUpCount, 0);
}

}  // namespace
