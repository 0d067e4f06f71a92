// The enemy phase frame by frame: walking and its movement points, blocked
// walkers, flyers, skipped turns, shakes and counter-attacks, going down in
// either phase, the end of the phase, and the fixed step of slow frames.
#include "enemy_fixture.h"

#include "battle/combat.h"
#include "battle/drawlist.h"
#include "battle/unitsprites.h"
#include "game/fixed_tables.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"

namespace {

class EnemyPhaseTest : public EnemyTest {
protected:
    // Overwrites every cell, occupied marks included, so it has to run before units are placed.
    void Fill(uint8_t terrain) {
        for (int r = 0; r < map.Rows; ++r)
            for (int c = 0; c < map.Columns; ++c) map.TerrainTable.Set(c, r, terrain);
    }
    // A corridor along row 5, walled above and below.
    void Corridor() {
        // Terrain 0 stops walkers. Row 5 itself is left as it is.
        for (int c = 0; c < map.Columns; ++c) {
            map.TerrainTable.Set(c, 4, 0);
            map.TerrainTable.Set(c, 6, 0);
        }
    }
    CUnit& Pc(int column, int row) {
        CUnit& pc = AddPc(0, column, row);
        pc.Ap = 50;
        pc.MaxMp = pc.Mp = 10;
        pc.Facing = FACE_DOWN;
        return pc;
    }
    bool PhaseOver() const { return BattlePhase != PHASE_ENEMY; }
};

TEST_F(EnemyPhaseTest, MovementPointsAreAddedAsAStepIsTakenAndComparedBeforeTheNext) {
    // Every step now costs 2. The walk enters column 2 (2 used), column 3 (4 used, still under 5)
    // and column 4 (6 used), and there it stops. A check made before paying would have stopped it
    // at column 3.
    Fill(2);
    Pc(12, 5);
    EnemySetup setup;
    setup.column = 1;
    setup.row = 5;
    setup.sp = 5;
    CEnemy* e = Place(setup);
    ASSERT_TRUE(RunUntil([&] { return PhaseOver(); }));
    // 2 + 2 + 2 = 6 is past SP 5 only once the third cell is entered.
    EXPECT_EQ(e->Column, 4);
    EXPECT_EQ(e->Row, 5);
    EXPECT_EQ(e->X, 4 * 56 + 28);
    EXPECT_EQ(e->State, ENEMY_IDLE);
    EXPECT_EQ(e->MovePointsUsed, 0);
    EXPECT_EQ(e->Facing, FACE_RIGHT);  // toward where it was going
    // Leaving a cell gives back its plain terrain, and the cell it stands on reads terrain 2 plus
    // 10 for an enemy.
    EXPECT_EQ(map.TerrainTable.Get(1, 5), 2);
    EXPECT_EQ(map.TerrainTable.Get(4, 5), 12);
    EXPECT_EQ(BattlePhase, PHASE_START);
    EXPECT_EQ(ui.Turn, 2);
    EXPECT_EQ(e->Acted, 0);  // cleared for the next enemy phase
}

TEST_F(EnemyPhaseTest, AWalkerStopsOneCellShortOfAUnitInItsWayAndThinksAgain) {
    Corridor();
    Pc(8, 5);
    EnemySetup blocker;
    blocker.column = 4;
    blocker.row = 5;
    blocker.tactic = 4;  // holds its own cell
    blocker.a = 4;
    blocker.b = 5;
    Place(blocker);
    EnemySetup walker;
    walker.column = 1;
    walker.row = 5;
    walker.sp = 6;
    CEnemy* e = Place(walker);
    // SP 6 would carry the walker to column 7, but the corridor offers no way round the blocker at
    // column 4. It ends at column 3 with the blocker's mark unharmed, and its turn closes instead
    // of thinking again without end.
    ASSERT_TRUE(RunUntil([&] { return PhaseOver(); }));
    EXPECT_EQ(e->Column, 3);
    EXPECT_EQ(e->State, ENEMY_IDLE);
    EXPECT_EQ(map.TerrainTable.Get(3, 5), 11);
    EXPECT_EQ(map.TerrainTable.Get(4, 5), 11);
    EXPECT_EQ(map.TerrainTable.Get(1, 5), 1);
}

TEST_F(EnemyPhaseTest, AFlyerTakesOffPassesOverAUnitLandsAndStrikes) {
    Corridor();
    map.TerrainTable.Set(3, 5, 0);  // a gap no walker crosses
    CUnit& pc = Pc(6, 5);
    EnemySetup blocker;
    blocker.column = 2;
    blocker.row = 5;
    blocker.tactic = 4;
    blocker.a = 2;
    blocker.b = 5;
    Place(blocker);
    EnemySetup flyer;
    flyer.type = 45;
    flyer.column = 1;
    flyer.row = 5;
    // Placed last, so it acts before the blocker.
    CEnemy* e = Place(flyer);

    Frame();
    ASSERT_EQ(enemies.Current, e);
    EXPECT_EQ(e->State, ENEMY_TAKING_OFF);
    EXPECT_EQ(e->DestColumn, 5);
    bool landed = false, overTheGap = false;
    // Landing and the passage over column 3 last just a few frames. The condition runs before each
    // frame, so it doubles as a recorder of what was seen on the way.
    ASSERT_TRUE(RunUntil([&] {
        landed = landed || e->State == ENEMY_LANDING;
        overTheGap = overTheGap || (e->Column == 3 && e->Height > 0.0);
        return e->State == ENEMY_ATTACKING;
    }));
    EXPECT_TRUE(landed);
    EXPECT_TRUE(overTheGap);
    EXPECT_EQ(e->Column, 5);
    EXPECT_EQ(e->Height, 0.0);
    // Flying over a cell must not touch its mark: the blocker's cell still reads 11 and the gap
    // still 0. Just the landing cell gains a mark.
    EXPECT_EQ(map.TerrainTable.Get(2, 5), 11);
    EXPECT_EQ(map.TerrainTable.Get(3, 5), 0);
    EXPECT_EQ(map.TerrainTable.Get(5, 5), 11);
    // Scripted once the flight is over, right before the blow that uses up the four draws.
    ScriptLandingBlow();
    const int hp = pc.Hp;
    ASSERT_TRUE(RunUntil([&] { return PhaseOver(); }));
    EXPECT_LT(pc.Hp, hp);
}

TEST_F(EnemyPhaseTest, FrozenPetrifiedAndUnarmedConfusedEnemiesSkipTheirTurn) {
    Pc(3, 3);
    const uint8_t statuses[] = {STATUS_FROZEN, STATUS_PETRIFIED, STATUS_CONFUSION};
    for (int i = 0; i < 3; ++i) {
        EnemySetup setup;
        // The three stand on columns 2 to 4 of row 4. The petrified one at (3, 4) is directly
        // below the character, so it would have a target beside it if it could act.
        setup.column = 2 + i;
        setup.row = 4;
        setup.type = i == 2 ? 33 : 26;  // 33 never fights in melee
        CEnemy* e = Place(setup);
        e->Status = statuses[i];
    }
    // One frame is enough for the whole phase, because a skipped turn passes on to the next enemy
    // within the same update.
    Frame();
    EXPECT_EQ(BattlePhase, PHASE_START);
    for (const CEnemy* e = enemies.Enemies.First(); e; e = enemies.Enemies.After(e)) {
        EXPECT_EQ(e->State, ENEMY_IDLE);
        EXPECT_EQ(e->Row, 4);
    }
}

TEST_F(EnemyPhaseTest, ACounterAttackingEnemyShakesThenStrikesTheUnitThatHitIt) {
    BattlePhase = PHASE_PLAYER;
    CUnit& pc = Pc(5, 6);
    pc.Facing = FACE_UP;
    EnemySetup setup;
    setup.column = 5;
    setup.row = 5;
    CEnemy* e = Place(setup);
    // The blow lands and the counter roll says yes.
    ScriptedDraws::Script({0, 1, 0, 99});
    AttackEnemyByPc(&pc, e, ATTACK_NORMAL);
    ASSERT_EQ(e->State, ENEMY_HIT_THEN_COUNTER);
    ASSERT_EQ(enemies.TargetUnit, &pc);
    // The shake takes the attacker's facing, here up, away from the character below.
    EXPECT_EQ(e->ShakeDirection, FACE_UP);

    const double x = e->X, y = e->Y;
    std::vector<double> ys;
    ASSERT_TRUE(RunUntil([&] {
        // Records the height in every frame, since looking at the start and the end alone could
        // not tell a shake from standing still.
        ys.push_back(e->Y);
        return e->State == ENEMY_COUNTER;
    }));
    EXPECT_EQ(e->X, x);
    EXPECT_EQ(e->Y, y);  // the shake's offsets add up to nothing
    EXPECT_NE(*std::min_element(ys.begin(), ys.end()), y);
    EXPECT_EQ(services.sounds.front(), CharType(26).hitSe);

    // The counter-attack: factor, miss, counter roll; no critical.
    ScriptedDraws::Script({1, 0, 0});
    const int hp = pc.Hp;
    ASSERT_TRUE(RunUntil([&] { return e->State == ENEMY_IDLE; }));
    EXPECT_LT(pc.Hp, hp);
    EXPECT_EQ(enemies.TargetUnit, nullptr);
}

TEST_F(EnemyPhaseTest, AnEnemyKnockedOutInThePlayerPhaseLeavesAndTheOutcomeWaitsForARunningSpell) {
    for (const bool spellRunning : {false, true}) {
        SCOPED_TRACE(spellRunning ? "spell running" : "no spell");
        BattlePhase = PHASE_PLAYER;
        BattleRequest = REQUEST_NONE;
        BattleResult = RESULT_UNDECIDED;
        // A spell runs while it has a node to play: one whose step never comes.
        magic.Idle = spellRunning ? 0 : 1;
        // The step time of 1000000 keeps this node waiting for the length of the test, so the
        // spell counts as running without doing anything.
        if (spellRunning) magic.AddEffectNode(nullptr, 0, 1, 0, 0, 3, 1000000);
        SpellStepTime = INT32_MAX;  // and whose steps draw nothing meanwhile
        CUnit& pc = Pc(5, 6);
        EnemySetup setup;
        setup.column = 5;
        setup.row = 5;
        setup.hp = 6;  // 1 HP at difficulty 60
        CEnemy* e = Place(setup);
        // Any damage now knocks the enemy out, so the result does not hang on the damage formula.
        e->Hp = 1;
        ScriptedDraws::Script({0, 1, 0, 0});
        AttackEnemyByPc(&pc, e, ATTACK_NORMAL);
        ASSERT_EQ(e->State, ENEMY_DOWN);
        ASSERT_TRUE(RunUntil([&] { return enemies.Enemies.Empty(); }));
        EXPECT_EQ(map.TerrainTable.Get(5, 5), 1);
        // The enemy leaves either way. With a spell running the victory is held back and noted in
        // OutcomeCheckPending, because the spell may still change who is left.
        EXPECT_EQ(BattleResult, spellRunning ? RESULT_UNDECIDED : RESULT_VICTORY);
        EXPECT_EQ(enemies.OutcomeCheckPending, spellRunning ? 1 : 0);
        // The pending check, the node and the two clocks are globals that outlive this pass, so
        // they are put back by hand before the next one.
        enemies.OutcomeCheckPending = 0;
        while (MagicEffect* node = magic.Nodes.First()) magic.FreeEffect(node);
        SpellStepTime = SpellStepClock = 0;
        Remove(pc);
        map.TerrainTable.Set(5, 6, 1);
    }
    magic.Idle = 1;
}

TEST_F(EnemyPhaseTest, WithNoEnemiesLeftTheEnemyPhaseEndsAtOnce) {
    // The outcome check is off while the script runs a scene of its own.
    ScriptMode = SCRIPT_MODE_RUN;
    Pc(3, 3);
    // A value far from the expected one: the turn must go from 1 to 2 and not pick this up.
    StageState.ResumeTurn = 9;
    Frame();
    EXPECT_EQ(BattlePhase, PHASE_START);
    EXPECT_EQ(ui.Turn, 2);
}

TEST_F(EnemyPhaseTest, ASlowFrameAdvancesABlowByAFixedStep) {
    BattlePhase = PHASE_PLAYER;
    EnemySetup setup;
    CEnemy* e = Place(setup);
    struct Case {
        uint32_t ms;
        double step;
    };
    for (const Case c : {Case{150, 0.8}, Case{100, 0.8}, Case{50, 0.4}, Case{1000, 0.8}}) {
        // The blow is forced by hand in the player phase, so no enemy decision interferes, and the
        // animation starts from 0 in each case.
        e->State = ENEMY_ATTACKING;
        e->Frame = 0;
        Frame(c.ms);
        // The animation runs 0.008 cells per millisecond: 50 ms gives 0.4 and 100 ms gives 0.8.
        // Longer frames stay at 0.8, so after a hitch the animation cannot jump past the cell on
        // which something happens.
        EXPECT_DOUBLE_EQ(e->Frame, c.step) << c.ms << " ms";
    }
}

TEST_F(EnemyPhaseTest, AKnockedOutBossOfEitherSweepingTypeLeavesAndTheBattleIsWon) {
    for (const int type : {40, 41}) {
        SCOPED_TRACE(type);
        BattlePhase = PHASE_PLAYER;
        BattleRequest = REQUEST_NONE;
        BattleResult = RESULT_UNDECIDED;
        CUnit& pc = Pc(5, 6);
        EnemySetup setup;
        setup.type = type;
        setup.column = 5;
        setup.row = 5;
        setup.tactic = 10;
        CEnemy* boss = Place(setup);
        // Placing either of these types with this tactic must already have loaded the sheet for
        // the boss's effects.
        ASSERT_NE(enemies.BossEffectSheet, nullptr);
        boss->Hp = 1;
        ScriptedDraws::Script({0, 1, 0, 0});
        AttackEnemyByPc(&pc, boss, ATTACK_NORMAL);
        ASSERT_EQ(boss->State, ENEMY_DOWN);
        // An ordinary enemy simply leaves after going down. A boss first passes into a state of
        // its own, and during that time it has to stay in the list.
        Frame();
        ASSERT_FALSE(enemies.Enemies.Empty());
        EXPECT_EQ(boss->State, ENEMY_BOSS_DOWN);
        ASSERT_TRUE(RunUntil([&] { return enemies.Enemies.Empty(); }));
        EXPECT_EQ(BattleResult, RESULT_VICTORY);
        Remove(pc);
        map.TerrainTable.Set(5, 6, 1);
        map.TerrainTable.Set(5, 5, 1);
    }
}

TEST_F(EnemyPhaseTest, ALoadedEnemyComesBackAtRestWhateverItWasDoing) {
    // Built directly, as a loader would, and not through AddEnemy. ReloadSprites puts this very
    // record into the list, so from then on it belongs to the list and is freed with the other
    // enemies.
    CEnemy* record = new CEnemy;
    record->Type = 26;
    record->Column = 3;
    record->Row = 4;
    record->State = ENEMY_CASTING;
    record->Acted = 1;
    record->Height = 1.0;
    record->Vx = 0.15;
    record->Frame = 5;
    record->StepIndex = 6;
    record->Timer = 700;
    record->ShakeDirection = 3;
    record->Changes[2] = 4;
    record->Hp = 42;
    record->Status = STATUS_POISON;
    record->TacticType = 12;
    // What describes a movement or action in progress is reset, since its animation cannot be
    // resumed. HP, status and tactic are kept. The position is worked out again from the cell, the
    // cell is marked, and the sheet gains a user.
    enemies.ReloadSprites(record);
    EXPECT_EQ(enemies.Enemies.First(), record);
    EXPECT_EQ(record->State, ENEMY_IDLE);
    EXPECT_EQ(record->Acted, 0);
    EXPECT_EQ(record->Height, 0.0);
    EXPECT_EQ(record->Vx, 0.0);
    EXPECT_EQ(record->Frame, 0.0);
    EXPECT_EQ(record->StepIndex, 0);
    EXPECT_EQ(record->Timer, 0);
    EXPECT_EQ(record->ShakeDirection, 1);
    EXPECT_EQ(record->Changes[2], 0);
    EXPECT_EQ(record->X, 3 * 56 + 28);
    EXPECT_EQ(record->Y, 4 * 48 + 29);
    EXPECT_EQ(record->Hp, 42);
    EXPECT_EQ(record->Status, STATUS_POISON);
    EXPECT_EQ(record->TacticType, 12);
    EXPECT_EQ(map.TerrainTable.Get(3, 4), 11);
    EXPECT_EQ(UnitSpriteCache[26].References, 1);
    // It takes its turn like any other.
    ui.Turn = 5;
    Pc(9, 9);
    ASSERT_TRUE(RunUntil([&] { return PhaseOver(); }));
    // Folds column and row into one number, 304 at the start, so a move in either direction
    // passes.
    EXPECT_NE(record->Column * 100 + record->Row, 3 * 100 + 4);
}

}  // namespace

namespace {

class EnemyDrawTest : public EnemyPhaseTest {
protected:
    void SetUp() override {
        EnemyPhaseTest::SetUp();
        // The list is made after the battle is set up and freed before it is taken down, so no
        // queued request outlasts the sheets it draws from.
        CreateDrawList();
    }
    void TearDown() override {
        FreeDrawList();
        EnemyPhaseTest::TearDown();
    }
    // The queued requests, oldest first.
    static std::vector<DrawItem> Queued() {
        std::vector<DrawItem> items;
        // The list is a ring with DrawList as its head. Going backwards from the head meets the
        // oldest request first and ends on returning to it. The items are copied, so the result
        // stays valid after the list is freed.
        for (DrawItem* i = DrawList->Prev; i != DrawList; i = i->Prev) items.push_back(*i);
        return items;
    }
};

TEST_F(EnemyDrawTest, AnEnemyIsQueuedFromItsFacingsCellsWithItsGaugesAndStatus) {
    EnemySetup setup;
    setup.column = 3;
    setup.row = 2;
    setup.facing = 3;
    CEnemy* e = Place(setup);
    // The fraction is dropped, leaving cell 2. Each facing has 15 cells, so facing 3 starts at 30
    // and cell 32 is expected. The status phase of 1.2 likewise gives the second icon cell.
    e->Frame = 2.5;
    e->Status = STATUS_POISON;
    e->StatusPhase = 1.2;
    e->MaxMp = 0;  // a record from elsewhere: its bar shows empty
    map.CameraX = 10;
    map.TranslucencyTable.Set(3, 2, 3);
    ui.HoldTimer = 201;
    enemies.Draw();
    const std::vector<DrawItem> items = Queued();
    ASSERT_EQ(items.size(), 6u);
    const int x = 3 * 56 + 28 - 10, y = 2 * 48 + 29;
    EXPECT_EQ(items[0].Frame, 2 + 15 * 2);  // idle cell 2 of the left-facing set
    EXPECT_EQ(items[0].Mode, BLIT_TRANSLUCENT);
    EXPECT_EQ(items[0].X, x);
    EXPECT_EQ(items[0].Y, y);
    EXPECT_EQ(items[1].Frame, 37);  // the mark over the gauges
    EXPECT_EQ(items[1].Y, y - 57);
    EXPECT_EQ(items[2].Frame, 62);
    EXPECT_EQ(items[3].Frame, 63);
    EXPECT_EQ(items[3].Adjust.right, 0);  // full HP
    EXPECT_EQ(items[4].Frame, 64);
    // The gauge is shortened from the right: 0 shows it full and -24 empty. A maximum of 0 must
    // come out as empty and not as a division by zero.
    EXPECT_EQ(items[4].Adjust.right, -24);
    EXPECT_EQ(items[5].Frame, 16 + 1);  // the poison icon
    EXPECT_EQ(items[5].Key, uint32_t(y + 50 + 200));
    EXPECT_EQ(UnitAnimating, 0u);

    // Off the screen nothing is queued; in a blow the enemy counts as busy.
    FreeDrawList();
    CreateDrawList();
    ui.HoldTimer = 0;
    e->State = ENEMY_ATTACKING;
    // Far enough to put the enemy outside the view. It must still count as animating, or the
    // battle would go on while an unseen blow is running.
    map.CameraX = 2000;
    enemies.Draw();
    EXPECT_EQ(DrawListCount, 0u);
    EXPECT_EQ(UnitAnimating, 1u);
    e->State = ENEMY_IDLE;
}

TEST_F(EnemyPhaseTest, AnEnemyKnockedOutInItsOwnTurnLeavesAndTheNextOneActs) {
    CUnit& pc = Pc(5, 6);
    EnemySetup first;
    first.column = 8;
    first.row = 8;
    first.tactic = 4;
    first.a = 8;
    first.b = 8;
    CEnemy* waiting = Place(first);
    EnemySetup setup;
    setup.column = 5;
    setup.row = 5;
    CEnemy* e = Place(setup);
    Frame();
    ASSERT_EQ(enemies.Current, e);
    ASSERT_EQ(e->State, ENEMY_ATTACKING);
    // The character's counter-attack knocks it out before its blow lands.
    e->Hp = 1;
    ScriptedDraws::Script({1, 0, 0});
    AttackEnemyByPc(&pc, e, ATTACK_COUNTER);
    ASSERT_EQ(e->State, ENEMY_DOWN);
    // The phase ends only if the turn passes on from the removed enemy to the waiting one, whose
    // goal is its own cell. The character's full HP show that the interrupted blow was dropped.
    ASSERT_TRUE(RunUntil([&] { return PhaseOver(); }));
    EXPECT_EQ(enemies.Enemies.Count(), 1);
    EXPECT_EQ(enemies.Enemies.First(), waiting);
    EXPECT_EQ(enemies.TargetUnit, nullptr);
    EXPECT_EQ(pc.Hp, 100);
}

}  // namespace
