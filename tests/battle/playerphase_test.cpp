// The turn flow: the end of the player's turn with and without confused
// characters, the phase banners, the next turn, a decided battle, and a turn
// played through by clicks.
#include "pc_fixture.h"

#include "battle/playerphase.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "shell/input.h"

namespace {

class PhaseTest : public PcTest {
protected:
    // A blow between the sides that neither misses nor is answered: the
    // critical roll, the damage factor, the miss roll and the counter roll.
    static void ScriptBlow() { ScriptedDraws::Script({0, 1, 0, 0}); }

    // A party member without its weapon, so that its blows draw no weapon
    // status.
    CUnit& Member(int type, int column, int row) {
        CUnit& unit = Place(type, column, row);
        unit.Items[0] = 0;
        return unit;
    }

    // Runs frames until `done` holds (at most `limit`); the frames it took.
    template <class F>
    int FramesUntil(F done, int limit = 400, const FrameInput& input = {}) {
        for (int i = 1; i <= limit; ++i) {
            Frame(input);
            if (done()) return i;
        }
        ADD_FAILURE() << "not reached in " << limit << " frames";
        return limit;
    }
};

TEST_F(PhaseTest, F10WithoutConfusedCharactersPassesThroughTheAlliesToTheEnemyBanner) {
    CUnit& a = Place(0, 2, 2);
    CUnit& b = Place(4, 4, 4);
    AddEnemy(30, 12, 8);
    pcs.Current = &a;
    map.RangeOverlay = 1;
    map.RangePattern = 2;
    ui.HoveredUnit = &b;
    ui.MenuUnit = &a;
    BannerTimer = 777;
    Frame({.keys = {DIK_F10}});
    // No ally acts: the allies' phase passes at once.
    EXPECT_EQ(BattlePhase, PHASE_ENEMY_BANNER);
    EXPECT_EQ(ui.State, UI_BANNER);
    EXPECT_EQ(map.RangeOverlay, 0u);
    EXPECT_EQ(map.RangePattern, 0u);
    EXPECT_EQ(pcs.Current, nullptr);
    EXPECT_EQ(ui.HoveredUnit, nullptr);
    EXPECT_EQ(ui.MenuUnit, nullptr);
    EXPECT_EQ(BannerTimer, 0);

    // Still held when the next player phase begins: that turn goes on.
    BattlePhase = PHASE_PLAYER;
    ui.State = UI_MAP;
    Frames(3, {.keys = {DIK_F10}});
    EXPECT_EQ(BattlePhase, PHASE_PLAYER);
}

TEST_F(PhaseTest, ConfusedCharactersActOneAfterTheOtherBeforeTheTurnEnds) {
    CUnit& first = Member(0, 5, 5);
    CUnit& second = Member(4, 10, 8);
    CUnit& normal = Member(11, 1, 13);
    first.Status = second.Status = STATUS_CONFUSION;
    CEnemy& enemy = AddEnemy(30, 8, 5);
    enemy.Hp = enemy.MaxHp = 1000;
    ScriptBlow();
    ScriptBlow();

    Frame({.keys = {DIK_F10}});
    EXPECT_EQ(pcs.Current, &first);
    EXPECT_EQ(first.State, UNIT_WALKING);
    EXPECT_EQ(first.DestColumn, 7);
    EXPECT_EQ(first.DestRow, 5);
    EXPECT_EQ(normal.Acted, 1);  // at once
    EXPECT_EQ(second.Acted, 0);
    EXPECT_EQ(BattlePhase, PHASE_PLAYER);

    // Held down, or pressed again while the first still walks: nothing more.
    Frames(5, {.keys = {DIK_F10}});
    Frame();
    Frame({.keys = {DIK_F10}});
    EXPECT_EQ(second.State, UNIT_IDLE);
    EXPECT_EQ(second.Acted, 0);

    const int struck = FramesUntil([&] { return first.State == UNIT_COMPUTER_ATTACK; });
    EXPECT_GT(struck, 0);
    EXPECT_EQ(first.Column, 7);
    FramesUntil([&] { return first.State == UNIT_IDLE; });
    EXPECT_LT(enemy.Hp, 1000);
    EXPECT_EQ(second.State, UNIT_IDLE);
    EXPECT_EQ(BattlePhase, PHASE_PLAYER);

    FramesUntil([&] { return second.State != UNIT_IDLE; }, 3);
    EXPECT_EQ(pcs.Current, &second);
    FramesUntil([&] { return BattlePhase == PHASE_ENEMY_BANNER; });
    EXPECT_EQ(second.Acted, 1);
    EXPECT_LT(enemy.Hp, 1000 - 1);
}

TEST_F(PhaseTest, AConfusedCharacterWithoutMeleeStillLetsTheTurnEnd) {
    CUnit& healer = Member(14, 5, 5);  // never fights in melee
    Member(0, 1, 1).Acted = 1;
    healer.Status = STATUS_CONFUSION;
    AddEnemy(30, 6, 5);
    Frame({.keys = {DIK_F10}});
    EXPECT_EQ(healer.Acted, 1);
    EXPECT_EQ(healer.State, UNIT_IDLE);
    EXPECT_EQ(pcs.Current, nullptr);
    FramesUntil([&] { return BattlePhase == PHASE_ENEMY_BANNER; }, 3);
}

TEST_F(PhaseTest, TheBannerIgnoresClicksForItsFirst500ms) {
    // The enemy phase after its banner: one enemy that has done its part
    // this turn, so that the phase passes at once to the next player banner.
    const struct {
        uint8_t banner, phase, state;
        int turns;
    } cases[] = {{PHASE_START, PHASE_PLAYER, UI_MAP, 0}, {PHASE_ENEMY_BANNER, PHASE_START, UI_BANNER, 1}};
    CUnit& a = Place(0, 5, 5);
    AddEnemy(30, 12, 8).Acted = 1;
    frameMs = 100;
    for (const auto& c : cases) {
        BattlePhase = c.banner;
        ui.State = UI_BANNER;
        ui.HoldTimer = 50;
        BannerTimer = 0;
        const int32_t turn = ui.Turn;
        PointAtUnit(a);  // a click that ends the banner selects nothing beneath
        Frame({.left = true});  // 100 ms
        Frames(3);
        Frame({.left = true});  // 500 ms: not yet
        EXPECT_EQ(BattlePhase, c.banner);
        EXPECT_EQ(ui.State, UI_BANNER);
        Frame();
        Frame({.keys = {DIK_SPACE}});  // 700 ms
        EXPECT_EQ(BattlePhase, c.phase);
        EXPECT_EQ(ui.State, c.state);
        EXPECT_EQ(ui.Turn, turn + c.turns);
        EXPECT_EQ(ui.HoldTimer, 0);
        EXPECT_EQ(pcs.Current, nullptr);
    }
}

TEST_F(PhaseTest, TheEnemiesEndStartsTheNextTurnAtThePlayerBanner) {
    map.Width = 2000;
    map.Height = 1500;
    CUnit& a = Place(0, 12, 10);
    CEnemy& e = AddEnemy(30, 2, 2);
    e.Acted = 1;
    a.Acted = 1;
    a.MoveStartColumn = 11;
    a.Dp = 26;
    a.Timed[TIMED_DP] = {2, 6};
    BattlePhase = PHASE_ENEMY;
    ui.Turn = 1;
    StageState.ResumeTurn = 2;
    ScriptMode = SCRIPT_MODE_BATTLE;
    ui.NextPhase();
    EXPECT_EQ(BattlePhase, PHASE_START);
    EXPECT_EQ(ui.Turn, 2);
    EXPECT_EQ(ui.State, UI_BANNER);
    EXPECT_EQ(a.Acted, 0);
    EXPECT_EQ(a.MoveStartColumn, 12);
    EXPECT_EQ(a.Dp, 20);
    EXPECT_EQ(a.Timed[TIMED_DP].Expiry, 0);
    EXPECT_EQ(e.Acted, 0);
    EXPECT_EQ(BattleRequest, REQUEST_GLIDE);
    EXPECT_EQ(map.ScrollTargetX, 12 * 56 + 28 - 320);
    EXPECT_EQ(map.ScrollTargetY, 10 * 48 + 29 - 30 - 240);
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_RUN);  // the script's mid-battle scene

    // Not yet at the resume turn: the script stays paused.
    ScriptMode = SCRIPT_MODE_BATTLE;
    BattleRequest = REQUEST_NONE;
    BattlePhase = PHASE_ENEMY;
    ui.NextPhase();
    EXPECT_EQ(ui.Turn, 3);
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_BATTLE);
}

TEST_F(PhaseTest, NoCharacterLeftAtTheEnemiesEndDecidesTheBattleWithoutABanner) {
    AddEnemy(30, 2, 2);
    BattlePhase = PHASE_ENEMY;
    ui.Turn = 4;
    ScriptMode = SCRIPT_MODE_BATTLE;
    ui.NextPhase();
    EXPECT_EQ(BattleRequest, REQUEST_DECIDED);
    EXPECT_EQ(BattleResult, RESULT_DEFEAT);
    EXPECT_EQ(BattlePhase, PHASE_PLAYER);
    EXPECT_EQ(ui.State, UI_MAP);
    EXPECT_EQ(ui.Turn, 4);
}

TEST_F(PhaseTest, ADecidedBattleAdvancesNothing) {
    CUnit& a = Place(0, 2, 2);
    AddEnemy(30, 9, 9);
    BattleRequest = REQUEST_DECIDED;
    for (uint8_t phase : {PHASE_PLAYER, PHASE_ALLY, PHASE_ENEMY}) {
        BattlePhase = phase;
        ui.NextPhase();
        EXPECT_EQ(BattlePhase, phase);
    }
    EXPECT_EQ(ui.Turn, 1);
    BattlePhase = PHASE_PLAYER;
    a.Acted = 1;
    pcs.EndTurn();
    Frames(3, {.keys = {DIK_F10}});
    EXPECT_EQ(BattlePhase, PHASE_PLAYER);
}

TEST_F(PhaseTest, ATurnIsPlayedByClicksFromThePlayerBannerToTheEnemyBanner) {
    CUnit& a = Place(0, 3, 3);
    CUnit& b = Place(4, 6, 3);
    // An enemy that has done its part this turn: its phase passes at once.
    AddEnemy(30, 12, 8).Acted = 1;
    BattlePhase = PHASE_START;
    ui.State = UI_BANNER;
    // "Stand" in the unit command menu opened for the character.
    const auto stand = [&](CUnit& unit) {
        ASSERT_EQ(ui.State, UI_UNIT_MENU);
        ASSERT_EQ(ui.MenuUnit, &unit);
        ChooseCommand(unit, STAND);
        ASSERT_EQ(unit.State, UNIT_CHOOSING_FACING);
        ASSERT_EQ(ui.State, UI_COMMAND);
    };

    for (int i = 0; i < 40; ++i) Frame();
    Click();
    ASSERT_EQ(BattlePhase, PHASE_PLAYER);

    PointAtUnit(a);
    Click();
    ASSERT_EQ(pcs.Current, &a);
    PointAt(4, 4);
    Click();
    for (int i = 0; i < 60 && ui.State != UI_UNIT_MENU; ++i) Frame();
    EXPECT_EQ(a.Column, 4);
    EXPECT_EQ(a.Row, 4);
    stand(a);
    PointAt(4, 7);  // below: facing down
    Frame();
    EXPECT_EQ(a.Facing, FACE_DOWN);
    Click();
    EXPECT_EQ(a.Acted, 1);
    EXPECT_EQ(a.State, UNIT_IDLE);
    EXPECT_EQ(ui.State, UI_MAP);

    PointAtUnit(b);
    Click();
    ASSERT_EQ(pcs.Current, &b);
    PointAt(6, 3);  // its own cell: it acts where it stands
    Click();
    stand(b);
    PointAt(9, 3);
    Frame();
    Click();
    EXPECT_EQ(b.Facing, FACE_RIGHT);
    EXPECT_EQ(b.Acted, 1);

    for (int i = 0; i < 3 && BattlePhase != PHASE_ENEMY_BANNER; ++i) Frame();
    EXPECT_EQ(BattlePhase, PHASE_ENEMY_BANNER);
    EXPECT_EQ(ui.State, UI_BANNER);
    for (int i = 0; i < 40; ++i) Frame();
    Click();
    EXPECT_EQ(BattlePhase, PHASE_START);
    EXPECT_EQ(ui.Turn, 2);
    EXPECT_EQ(a.Acted, 0);
    EXPECT_EQ(b.Acted, 0);
}

}  // namespace
