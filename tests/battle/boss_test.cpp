// The bosses: their choice each turn, the sweep striking every pattern cell
// in one frame, the cast, and one effect sheet at a time.
#include "enemy_fixture.h"

#include "battle/battle_random.h"
#include "battle/boss.h"

namespace {

class BossTest : public EnemyTest {
protected:
    CEnemy* Boss(int type, int mp = 300) {
        EnemySetup setup;
        setup.type = type;
        setup.column = 8;
        setup.row = 6;
        setup.tactic = 10;
        setup.mp = mp;
        setup.spell1 = 3;
        return Place(setup);
    }
    // The choice of a turn after the first, as the state it leads to.
    uint8_t Choose(CEnemy& boss, std::initializer_list<int> draws) {
        boss.State = ENEMY_IDLE;
        boss.Height = 1.0;
        ScriptedDraws::Script(draws);
        ChooseBossAction(boss);
        return boss.State;
    }
    void Frame16AndDraw() {
        Frame(16);
        enemies.Draw();
    }
};

TEST_F(BossTest, TheFirstTurnCastsWhateverHpAndMpSayAndLowMpThenSweeps) {
    CEnemy* boss = Boss(40, 50);
    boss->Hp = boss->MaxHp / 10;
    EXPECT_EQ(ChooseBossAction(*boss), 1);  // no draw
    EXPECT_EQ(boss->State, ENEMY_BOSS_CAST);
    EXPECT_EQ(boss->Height, 1.0);
    EXPECT_EQ(magic.Spell, 3);
    for (int draw : {0, 1, 2}) EXPECT_EQ(Choose(*boss, {draw}), ENEMY_BOSS_SWEEP) << draw;
    EXPECT_EQ(boss->Facing, 1);  // the sweep's first phase
    EXPECT_EQ(magic.FilterMode, 1);
    EXPECT_EQ(magic.QuakeRow, 1);
}

TEST_F(BossTest, ABadlyHurtBossWithMpCastsEveryTurn) {
    CEnemy* boss = Boss(40);
    boss->Hp = boss->MaxHp * 30 / 100;
    for (int draw : {0, 1, 2}) EXPECT_EQ(Choose(*boss, {draw}), ENEMY_BOSS_CAST) << draw;
    // Unhurt and unthreatened, type 40 does nothing only on a 0.
    boss->Hp = boss->MaxHp;
    EXPECT_EQ(Choose(*boss, {0}), ENEMY_IDLE);
    EXPECT_EQ(Choose(*boss, {1}), ENEMY_BOSS_CAST);
    EXPECT_EQ(Choose(*boss, {2}), ENEMY_BOSS_CAST);  // its 2 is a cast
}

TEST_F(BossTest, TheThirdBossNeverSweepsAndIsNeverThreatened) {
    CEnemy boss;
    boss.Type = 105;
    boss.Column = 8;
    boss.Row = 6;
    boss.MaxHp = boss.Hp = 100;
    boss.Mp = 300;
    boss.SpellCount = 1;
    boss.Spells[0] = 3;
    for (int column : {7, 9, 8}) AddPc(0, column, column == 8 ? 7 : 6);
    EXPECT_EQ(Choose(boss, {0}), ENEMY_IDLE);
    EXPECT_EQ(Choose(boss, {1}), ENEMY_BOSS_CAST);
    EXPECT_EQ(Choose(boss, {2}), ENEMY_IDLE);
    EXPECT_EQ(boss.Facing, 2);  // its pattern names no facing
    // Low MP asks for a sweep, which is drawn again.
    boss.Mp = 10;
    EXPECT_EQ(Choose(boss, {2, 0}), ENEMY_IDLE);
    EXPECT_EQ(Choose(boss, {2, 1}), ENEMY_BOSS_CAST);
}

TEST_F(BossTest, AThreatenedSecondBossChoosesACastNothingOrASweep) {
    CEnemy* boss = Boss(41);
    EXPECT_EQ(Choose(*boss, {0}), ENEMY_IDLE);  // not threatened: 0 is nothing
    AddPc(0, 10, 7);                            // two columns right, one row down
    EXPECT_EQ(Choose(*boss, {0}), ENEMY_BOSS_CAST);
    EXPECT_EQ(Choose(*boss, {1}), ENEMY_IDLE);
    EXPECT_EQ(Choose(*boss, {2}), ENEMY_BOSS_SWEEP);
}

TEST_F(BossTest, ASweepStrikesEveryUnitOnItsPatternInOneFrame) {
    CEnemy* boss = Boss(40, 50);
    boss->Height = 1.0;  // past its first choice
    CUnit* units[3] = {&AddPc(0, 9, 6), &AddPc(4, 8, 7), &AddPc(11, 7, 6)};
    for (CUnit* u : units) u->MaxMp = u->Mp = 10;
    ScriptedDraws::Script({0});
    Frame16AndDraw();  // its turn: the sweep
    ASSERT_EQ(boss->State, ENEMY_BOSS_SWEEP);
    ASSERT_EQ(enemies.Current, boss);
    int frames = 0;
    while (units[0]->Hp == 100 && frames++ < 2000) {
        for (int i = 0; i < 3; ++i) ScriptLandingBlow();
        Frame16AndDraw();
        if (units[0]->Hp == 100) ScriptedDraws::Discard();
    }
    for (CUnit* u : units) EXPECT_LT(u->Hp, 100);
    // Each was struck from its own side: it turned to face the boss.
    EXPECT_EQ(units[0]->Facing, FACE_LEFT);
    EXPECT_EQ(units[1]->Facing, FACE_UP);
    EXPECT_EQ(units[2]->Facing, FACE_RIGHT);
    EXPECT_EQ(boss->Facing, 3);
    ASSERT_TRUE(RunUntil([&] {
        enemies.Draw();
        return boss->State == ENEMY_IDLE;
    }));
    EXPECT_EQ(enemies.Current, nullptr);
    EXPECT_EQ(boss->Facing, 1);
}

TEST_F(BossTest, ACastPlaysItsSpellAndEndsTheTurn) {
    CEnemy* boss = Boss(41);
    AddPc(0, 1, 1);
    Frame16AndDraw();
    EXPECT_EQ(boss->State, ENEMY_BOSS_CAST);  // held while the camera glides to it
    // The effect and the blows it lands draw what they draw; 0 each time.
    SetBattleRandomSource([] { return 0; });
    Frame16AndDraw();
    EXPECT_EQ(magic.Spell, 3);
    EXPECT_EQ(magic.Idle, 0u);
    EXPECT_EQ(magic.TargetColumn, 8);
    EXPECT_EQ(magic.TargetRow, 8);  // two rows below the boss
    // The cast is over once the effect has played.
    for (int i = 0; i < 2000 && boss->State != ENEMY_IDLE; ++i) Frame16AndDraw();  // its cast steps as it is drawn
    ASSERT_EQ(boss->State, ENEMY_IDLE);
    EXPECT_EQ(magic.Idle, 1u);
    EXPECT_EQ(enemies.Current, nullptr);
    EXPECT_EQ(boss->Height, 1.0);
}

TEST_F(BossTest, ASecondSweepingBossReplacesTheFirstOnesEffectSheet) {
    Boss(40);
    CSpriteSheet* first = enemies.BossEffectSheet.get();
    ASSERT_NE(first, nullptr);
    EnemySetup setup;
    setup.type = 41;
    setup.column = 2;
    setup.row = 2;
    setup.tactic = 10;
    Place(setup);
    EXPECT_NE(enemies.BossEffectSheet.get(), nullptr);
    EXPECT_NE(enemies.BossEffectSheet.get(), first);
    EXPECT_EQ(enemies.Enemies.Count(), 2);
}

TEST_F(BossTest, ABossTacticOnAnOrdinaryTypeDoesNothing) {
    AddPc(0, 5, 6);
    EnemySetup setup;
    setup.column = 5;
    setup.row = 5;
    setup.tactic = 10;
    CEnemy* e = Place(setup);
    Frame16AndDraw();
    EXPECT_EQ(e->State, ENEMY_IDLE);
    EXPECT_EQ(BattlePhase, PHASE_START);
}

}  // namespace
