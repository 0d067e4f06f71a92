// Enemy tactics: whom an enemy approaches and strikes, the rings it stands
// on, detours, the tactic types that wait, hold, cast or use a super move,
// and a confused enemy's blow.
#include "enemy_fixture.h"

#include "battle/combat.h"
#include "game/tables.h"

namespace {

class EnemyAiTest : public EnemyTest {
protected:
    // MaxHp is left as AddPc set it; just the current HP varies, which is what the target scoring
    // tests play with.
    CUnit& Pc(int column, int row, int hp = 100) {
        CUnit& pc = AddPc(0, column, row);
        pc.Hp = hp;
        pc.MaxMp = pc.Mp = 10;
        return pc;
    }
    // The enemy's turn starts: what it decides.
    void StartTurn(CEnemy* e) {
        // The phase loop normally picks the enemy and marks it as acted. Doing both by hand and
        // calling Think directly leaves the bare decision to look at, before a frame has moved
        // anything.
        enemies.Current = e;
        e->Acted = 1;
        enemies.Think(1);
    }
    bool PhaseOver() const { return BattlePhase != PHASE_ENEMY; }
};

TEST_F(EnemyAiTest, AnApproachKeepsTheEarlierOfEqualTargetsAndAStrikeTakesTheLater) {
    // Both characters are four cells from the enemy at (5, 5), one straight below and one straight
    // to the right, so distance cannot decide between them. The list order does, and the approach
    // keeps the first one.
    Pc(5, 9);
    Pc(9, 5);
    EnemySetup setup;
    setup.column = 5;
    setup.row = 5;
    CEnemy* e = Place(setup);
    StartTurn(e);
    EXPECT_EQ(e->State, ENEMY_WALKING);
    EXPECT_EQ(e->DestColumn, 5);
    EXPECT_EQ(e->DestRow, 8);  // next to the first character, nearest the enemy
    RemoveEnemy(e);
    map.TerrainTable.Set(5, 5, 1);

    // The striker at (7, 5) has one character above it and one to its left, with equal HP. A
    // strike scans the same way but lets a later equal candidate replace the earlier one, hence
    // the second. The two characters from the first half are still on the map, but out of melee
    // reach.
    CUnit& first = Pc(7, 4);
    CUnit& second = Pc(6, 5);
    setup.column = 7;
    CEnemy* striker = Place(setup);
    StartTurn(striker);
    EXPECT_EQ(striker->State, ENEMY_ATTACKING);
    EXPECT_EQ(enemies.TargetUnit, &second);
    EXPECT_EQ(striker->Facing, FACE_LEFT);
    (void)first;
}

TEST_F(EnemyAiTest, TheUnitThatStruckTheEnemyLastIsStruckBeforeASlightlyWeakerOne) {
    for (const bool struckLast : {true, false}) {
        SCOPED_TRACE(struckLast ? "struck last" : "not struck");
        CUnit& attacker = Pc(4, 5, 100);
        CUnit& weaker = Pc(6, 5, 98);
        // The enemy remembers a blow as the direction it was shaken in. A neighbour whose facing
        // equals ShakeDirection counts as the one that struck it, and that outweighs the 2 HP by
        // which the other is weaker. Facing down breaks the match, and the plain comparison of 98
        // with 100 decides.
        attacker.Facing = struckLast ? FACE_RIGHT : FACE_DOWN;
        EnemySetup setup;
        setup.column = 5;
        setup.row = 5;
        CEnemy* e = Place(setup);
        e->ShakeDirection = FACE_RIGHT;
        StartTurn(e);
        EXPECT_EQ(enemies.TargetUnit, struckLast ? &attacker : &weaker);
        RemoveEnemy(e);
        Remove(attacker);
        Remove(weaker);
        // The three cells must be open again, or marks left from this pass would change the next
        // placement.
        for (int c = 4; c <= 6; ++c) map.TerrainTable.Set(c, 5, 1);
    }
}

TEST_F(EnemyAiTest, AShooterApproachesToItsReachAndTriesTheNextRingInWhenOneIsShut) {
    Pc(12, 7);
    struct Case {
        int shutRings;
        int destination;
    };
    for (const Case c : {Case{0, 8}, Case{1, 9}, Case{2, 10}}) {
        for (int r = 0; r < map.Rows; ++r)
            for (int col = 0; col < map.Columns; ++col) {
                // Shuts the outermost rings of the shooter's reach, counted in steps from the
                // character at (12, 7). With one ring shut, cells at distance 4 become 0 and
                // distance 3 stays open, so the goal moves from column 8 to column 9. A shut ring
                // also encloses those inside it, so the test checks the chosen destination and not
                // an arrival.
                const int d = std::abs(col - 12) + std::abs(r - 7);
                // The character's own cell keeps its occupied mark.
                if (d == 0) continue;
                map.TerrainTable.Set(col, r, d > 4 - c.shutRings && d <= 4 ? 0 : 1);
            }
        EnemySetup setup;
        setup.type = 58;  // range class 1: four cells
        setup.column = 2;
        setup.row = 7;
        CEnemy* e = Place(setup);
        StartTurn(e);
        EXPECT_EQ(e->DestColumn, c.destination) << c.shutRings << " rings shut";
        EXPECT_EQ(e->DestRow, 7);
        map.TerrainTable.Set(e->Column, e->Row, 1);
        RemoveEnemy(e);
    }
}

TEST_F(EnemyAiTest, AWalkerGoesAroundItsOwnSideWhenThereIsAWay) {
    // Walls on rows 3 and 6 leave a lane two cells wide, rows 4 and 5. The blocker holds (3, 5),
    // so row 4 is the way past it.
    for (int c = 0; c < map.Columns; ++c) {
        map.TerrainTable.Set(c, 3, 0);
        map.TerrainTable.Set(c, 6, 0);
    }
    Pc(8, 5);
    EnemySetup blocker;
    blocker.column = 3;
    blocker.row = 5;
    blocker.tactic = 4;
    blocker.a = 3;
    blocker.b = 5;
    Place(blocker);
    EnemySetup walker;
    walker.column = 1;
    walker.row = 5;
    walker.sp = 4;
    CEnemy* e = Place(walker);
    ASSERT_TRUE(RunUntil([&] { return PhaseOver(); }));
    // Four steps of cost 1 use up SP 4, for example (2, 5), (2, 4), (3, 4), (4, 4). The walker was
    // placed last and therefore acts first, while the blocker is still waiting for its turn.
    EXPECT_EQ(e->Column, 4);
    EXPECT_EQ(e->Row, 4);
    EXPECT_EQ(map.TerrainTable.Get(3, 5), 11);  // the unit taken out of the way is back
}

TEST_F(EnemyAiTest, AHolderOnItsGoalOrWithAGoalOffTheMapNeitherMovesNorStrikes) {
    Pc(4, 4);
    struct Case {
        int a, b;
    };
    // The first goal is the enemy's own cell, the other two lie off the map to the left and below.
    // A character stands right beside it, so a missing strike shows that this tactic does not look
    // for targets here. Current going back to null means the turn was given up.
    for (const Case c : {Case{5, 4}, Case{-1, 4}, Case{5, 99}}) {
        EnemySetup setup;
        setup.column = 5;
        setup.row = 4;
        setup.tactic = 4;
        setup.a = c.a;
        setup.b = c.b;
        CEnemy* e = Place(setup);
        StartTurn(e);
        EXPECT_EQ(enemies.Current, nullptr);
        EXPECT_EQ(e->State, ENEMY_IDLE);
        EXPECT_EQ(enemies.TargetUnit, nullptr);
        RemoveEnemy(e);
        map.TerrainTable.Set(5, 4, 1);
    }
}

TEST_F(EnemyAiTest, AWaiterWaitsUntilItsTurnUnlessHurtAndThenFightsForGood) {
    Pc(9, 4);
    EnemySetup setup;
    setup.column = 2;
    setup.row = 4;
    setup.tactic = 12;
    // For this tactic the first parameter is the turn on which the waiting ends.
    setup.a = 3;
    CEnemy* e = Place(setup);
    for (const int turn : {1, 2}) {
        ui.Turn = turn;
        StartTurn(e);
        EXPECT_EQ(enemies.Current, nullptr) << "turn " << turn;
        EXPECT_EQ(e->TacticType, 12);
    }
    ui.Turn = 2;
    // A single lost hit point is enough to end the waiting a turn early. The tactic itself is
    // rewritten to 1, so the enemy does not go back to waiting on later turns.
    e->Hp -= 1;
    StartTurn(e);
    EXPECT_EQ(e->TacticType, 1);
    EXPECT_EQ(e->State, ENEMY_WALKING);
    EXPECT_EQ(enemies.Current, e);

    // Another that reaches its turn unhurt.
    EnemySetup other = setup;
    other.column = 2;
    other.row = 8;
    CEnemy* o = Place(other);
    ui.Turn = 3;
    StartTurn(o);
    EXPECT_EQ(o->TacticType, 1);
    EXPECT_EQ(o->State, ENEMY_WALKING);
}

TEST_F(EnemyAiTest, ASpellFirstEnemyCastsItsSecondSpellOnlyOnLowMpAndFightsWhenItCannotPay) {
    Pc(6, 5);
    struct Case {
        int mp;
        int spell;  // the spell cast, or 0: it fights as a melee enemy from now on
        int mpAfter;
    };
    // Spell 1 costs 6, spell 4 costs 3, both reach four cells; maximum MP 20.
    const Case cases[] = {
        {20, 1, 14},
        {5, 0, 5},  // 25 % is not below a quarter: spell 1, which 5 MP cannot pay
        {4, 4, 1},
        {2, 0, 2},
    };
    // The character stands four cells away, just within reach of both spells. Of 20 maximum MP, 4
    // is 20 %, so the second spell is chosen and 4 - 3 = 1 remains. With 2 MP the second spell is
    // chosen too, but its cost of 3 cannot be paid, so the tactic turns to 1 and the MP stay
    // untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mp);
        EnemySetup setup;
        setup.column = 2;
        setup.row = 5;
        setup.tactic = 14;
        setup.mp = 20;
        setup.spell1 = 1;
        setup.spell2 = 4;
        CEnemy* e = Place(setup);
        // Placing sets current and maximum MP to the same value, so the current value is lowered
        // afterwards to get a percentage below 100.
        e->Mp = c.mp;
        // Cleared so that a spell left from the previous pass cannot satisfy the check.
        magic.Spell = 0;
        StartTurn(e);
        if (c.spell != 0) {
            EXPECT_EQ(e->State, ENEMY_CASTING);
            EXPECT_EQ(magic.Spell, c.spell);
            EXPECT_EQ(e->TacticType, 14);
        } else {
            EXPECT_EQ(e->State, ENEMY_WALKING);
            EXPECT_EQ(e->TacticType, 1);
        }
        EXPECT_EQ(e->Mp, c.mpAfter);
        map.TerrainTable.Set(e->Column, e->Row, 1);
        RemoveEnemy(e);
    }
}

TEST_F(EnemyAiTest, SpellsAThirdPartyCannotNameAreNeverCast) {
    Pc(6, 5);
    // One id below the valid range and two above it. The enemy must treat them like a spell it
    // cannot cast and change to melee, instead of using the id as a table index.
    for (const int spell : {-3, 61, 100}) {
        EnemySetup setup;
        setup.column = 3;
        setup.row = 5;
        setup.tactic = 14;
        setup.spell1 = spell;
        CEnemy* e = Place(setup);
        e->Spells[0] = spell;  // a save may hold any value
        StartTurn(e);
        EXPECT_EQ(e->TacticType, 1) << spell;
        EXPECT_NE(e->State, ENEMY_CASTING);
        map.TerrainTable.Set(e->Column, e->Row, 1);
        RemoveEnemy(e);
    }
}

TEST_F(EnemyAiTest, ASuperMoveHitsSevenTimesAndDealsItsDamageAtTheEnd) {
    CUnit& pc = Pc(5, 6);
    pc.Facing = FACE_UP;  // facing the enemy, before and after the hits turn it
    EnemySetup setup;
    setup.type = 2;
    setup.column = 5;
    setup.row = 5;
    setup.tactic = 2;
    setup.mp = 40;
    CEnemy* e = Place(setup);
    // The draw of 1 is the one that picks the super move. Its MP are paid at the decision, before
    // any hit, and the enemy then waits for the close-up.
    ScriptedDraws::Script({1});  // one time in three
    StartTurn(e);
    ASSERT_EQ(e->State, ENEMY_SUPER_MOVE_WAIT);
    EXPECT_EQ(e->Mp, 40 - Spell(55).mpCost);
    EXPECT_EQ(enemies.SuperMoveNumber, 6);
    EXPECT_EQ(e->ActionCode, 2);
    EXPECT_EQ(CloseUpState, CLOSE_UP_CENTRING);

    // The test sets the close-up stage itself instead of waiting for the camera. The next frame
    // leaves the waiting state and fixes the damage for the whole move.
    CloseUpState = CLOSE_UP_ZOOM_IN;
    ScriptedDraws::Script({1});  // the forecast's factor
    Frame();
    ASSERT_EQ(e->State, ENEMY_SUPER_MOVE);
    const int damage = enemies.SuperMoveDamage;
    EXPECT_GT(damage, 0);
    // Emptied so that the count below sees just the numbers of this move.
    services.popups.clear();
    const int hp = pc.Hp;
    ScriptedDraws::Script({1, 0, 0});  // the blow: factor, miss, counter roll
    ASSERT_TRUE(RunUntil([&] { return e->State != ENEMY_SUPER_MOVE; }));
    int hits = 0;
    for (const PopupRecord& p : services.popups)
        if (p.type == POPUP_NUMBER && p.value == damage / 7) ++hits;
    EXPECT_EQ(hits, 7);
    // The numbers shown are whole sevenths, while the HP drop by the full damage in one go at the
    // end. With a damage of 30, seven popups of 4 would add up to 28, yet 30 HP would be lost. HP
    // stop at 0.
    EXPECT_EQ(pc.Hp, std::max(hp - damage, 0));
    EXPECT_EQ(CloseUpState, CLOSE_UP_ZOOM_OUT);
    EXPECT_EQ(enemies.SuperMoveSpell, 0);
}

TEST_F(EnemyAiTest, ASuperMoveEnemyOfATypeWithoutOneSometimesOnlyWalks) {
    CUnit& pc = Pc(4, 5);
    EnemySetup setup;
    setup.column = 1;
    setup.row = 5;
    setup.tactic = 2;
    CEnemy* e = Place(setup);
    // The same draw that starts a super move for a type that has one. Here it leaves action code 2
    // with nothing to perform, so the enemy walks two cells from column 1 to column 3, has
    // movement points left, and still ends its turn without a blow.
    ScriptedDraws::Script({1});
    Frame();
    EXPECT_EQ(e->ActionCode, 2);
    ASSERT_TRUE(RunUntil([&] { return PhaseOver(); }));
    EXPECT_EQ(e->Column, 3);  // beside the character, which it never struck
    EXPECT_EQ(pc.Hp, 100);
}

TEST_F(EnemyAiTest, AConfusedEnemyStrikesTheNearestUnitWhateverItsSide) {
    Pc(5, 7);
    // The other enemy is one cell away and the character two, so the nearest unit belongs to the
    // enemy's own side. The target goes into TargetEnemy and TargetUnit stays null, since the two
    // are kept apart by type.
    EnemySetup near;
    near.column = 6;
    near.row = 5;
    near.tactic = 4;
    near.a = 6;
    near.b = 5;
    CEnemy* other = Place(near);
    EnemySetup setup;
    setup.column = 5;
    setup.row = 5;
    CEnemy* e = Place(setup);
    e->Status = STATUS_CONFUSION;
    Frame();
    ASSERT_EQ(e->State, ENEMY_CONFUSED_ATTACK);
    EXPECT_EQ(enemies.TargetEnemy, other);
    EXPECT_EQ(enemies.TargetUnit, nullptr);
    EXPECT_EQ(e->Facing, FACE_RIGHT);
    ScriptedDraws::Script({1, 0});  // factor, miss: no critical between the same side
    ASSERT_TRUE(RunUntil([&] { return e->State == ENEMY_IDLE; }));
    EXPECT_LT(other->Hp, other->MaxHp);
}

TEST_F(EnemyAiTest, RecordsWithoutMaximaAreScoredWithoutDividingByThem) {
    CUnit& pc = Pc(5, 6);
    pc.MaxHp = -1;
    pc.MaxMp = -1;
    EnemySetup setup;
    setup.column = 5;
    setup.row = 5;
    setup.tactic = 14;
    setup.spell1 = 1;
    setup.spell2 = 4;
    CEnemy* e = Place(setup);
    e->MaxHp = 0;
    e->MaxMp = 0;
    // One MP pays for neither spell (they cost 6 and 3), so the enemy has to go through the spell
    // choice, which compares MP with the maximum, and then through target scoring, which looks at
    // the character's maxima. Both must survive zero and negative maxima and still end in an
    // ordinary blow.
    e->Mp = 1;
    ScriptLandingBlow();
    ASSERT_TRUE(RunUntil([&] { return PhaseOver(); }));
    EXPECT_LT(pc.Hp, 100);
}

}  // namespace
