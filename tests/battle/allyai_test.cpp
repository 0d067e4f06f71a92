// Ally tactics: what an ally does at its turn's start and after its walk.
#include "ally_fixture.h"

#include "battle/allyai.h"

namespace {

class AllyAiTest : public AllyTest {
protected:
    CUnit& PlaceAt(AllySetup setup, int column, int row) {
        setup.column = column;
        setup.row = row;
        CUnit* a = Place(setup);
        EXPECT_NE(a, nullptr);
        return *a;
    }
};

TEST_F(AllyAiTest, HoldingTheGoalTheAllyNeverMovesOrStrikesThere) {
    AllySetup setup;
    setup.tactic = 4;
    setup.a = 5;
    setup.b = 5;
    CUnit& ally = PlaceAt(setup, 5, 5);
    AddEnemy(26, 6, 5);
    StartTurn(ally);
    EXPECT_EQ(allies.Current, nullptr);
    EXPECT_EQ(ally.State, UNIT_IDLE);
    EXPECT_EQ(allies.TargetEnemy, nullptr);
    // After a walk it only stands still, whatever is in reach.
    StartTurn(ally, 0);
    EXPECT_EQ(allies.Current, nullptr);
    EXPECT_EQ(ally.State, UNIT_IDLE);
}

TEST_F(AllyAiTest, HoldingTheGoalTheAllyFindsItsWayOverThirtyCells) {
    // A goal 19 cells down a corridor of row 0: the ordinary fill reaches
    // 17 cells, the goal holder's 30.
    for (int c = 0; c < 20; ++c)
        for (int r = 1; r < 15; ++r) map.TerrainTable.Set(c, r, 0);
    AllySetup setup;
    setup.a = 19;
    setup.b = 0;
    setup.tactic = 4;
    CUnit& holder = PlaceAt(setup, 0, 0);
    StartTurn(holder);
    EXPECT_EQ(holder.State, UNIT_WALKING);
    EXPECT_EQ(holder.Facing, FACE_RIGHT);
    EXPECT_EQ(holder.DestColumn, 19);
    EXPECT_EQ(allies.Current, &holder);

    allies.RemoveNpc(&holder);
    map.TerrainTable.Set(0, 0, 1);
    setup.tactic = 5;
    CUnit& striker = PlaceAt(setup, 0, 0);
    StartTurn(striker);
    EXPECT_EQ(striker.State, UNIT_IDLE);
    EXPECT_EQ(allies.Current, nullptr);
}

TEST_F(AllyAiTest, TypeSixStrikesWhatIsBesideItAndWalksUpToWhatIsNear) {
    AllySetup setup;
    setup.tactic = 6;
    CUnit& ally = PlaceAt(setup, 5, 5);
    CEnemy& beside = AddEnemy(26, 6, 5);
    StartTurn(ally);
    EXPECT_EQ(ally.State, UNIT_ATTACKING);
    EXPECT_EQ(allies.TargetEnemy, &beside);
    EXPECT_EQ(ally.Column, 5);
    EXPECT_EQ(ally.Facing, FACE_RIGHT);

    Remove(beside);
    map.TerrainTable.Set(6, 5, 1);
    ally.State = UNIT_IDLE;
    CEnemy& near = AddEnemy(26, 5, 8);
    StartTurn(ally);
    EXPECT_EQ(ally.State, UNIT_WALKING);
    EXPECT_EQ(ally.DestColumn, 5);
    EXPECT_EQ(ally.DestRow, 7);
    EXPECT_EQ(ally.Facing, FACE_DOWN);
    // Once it stands beside the enemy, it strikes.
    map.TerrainTable.Set(5, 5, 1);
    ally.Row = 7;
    map.TerrainTable.Set(5, 7, 31);
    StartTurn(ally, 0);
    EXPECT_EQ(ally.State, UNIT_ATTACKING);
    EXPECT_EQ(allies.TargetEnemy, &near);

    // Nothing within four cells: the turn ends where it stands.
    Remove(near);
    map.TerrainTable.Set(5, 8, 1);
    AddEnemy(26, 5, 12);
    ally.State = UNIT_IDLE;
    StartTurn(ally);
    EXPECT_EQ(ally.State, UNIT_IDLE);
    EXPECT_EQ(allies.Current, nullptr);
}

TEST_F(AllyAiTest, OfTwoEnemiesAsNearTheEarlierInTheListIsStruck) {
    CUnit& ally = PlaceAt(AllySetup{}, 5, 5);
    CEnemy& right = AddEnemy(26, 6, 5);
    CEnemy& left = AddEnemy(26, 4, 5);  // added last: first in the list
    StartTurn(ally, 0);
    EXPECT_EQ(allies.TargetEnemy, &left);
    EXPECT_EQ(ally.Facing, FACE_LEFT);
    (void)right;
}

TEST_F(AllyAiTest, TypeSevenNeedsMoreThanTheCostWhereTypeThreeCastsWithIt) {
    AddEnemy(26, 8, 5);
    AllySetup setup;
    setup.spell1 = 27;  // 2 MP, range 4
    setup.mp = 2;
    setup.tactic = 3;
    CUnit& three = PlaceAt(setup, 5, 5);
    StartTurn(three);
    EXPECT_EQ(three.State, UNIT_CASTING);
    EXPECT_EQ(three.Mp, 0);

    allies.RemoveNpc(&three);
    map.TerrainTable.Set(5, 5, 1);
    setup.tactic = 7;
    CUnit& seven = PlaceAt(setup, 5, 5);
    StartTurn(seven);
    EXPECT_EQ(seven.Mp, 2);
    EXPECT_EQ(seven.TacticType, 1);  // it fights in melee from now on
    EXPECT_EQ(seven.State, UNIT_WALKING);
    // One more MP and it casts, from its spell's whole range.
    allies.RemoveNpc(&seven);
    map.TerrainTable.Set(5, 5, 1);
    setup.mp = 3;
    CUnit& caster = PlaceAt(setup, 4, 5);
    StartTurn(caster);
    EXPECT_EQ(caster.State, UNIT_CASTING);
    EXPECT_EQ(caster.Mp, 1);
}

TEST_F(AllyAiTest, TypeThreeApproachesToOneCellShortOfItsSpellsRange) {
    CEnemy& enemy = AddEnemy(26, 12, 5);
    AllySetup setup;
    setup.spell1 = 27;  // range 4
    setup.tactic = 3;
    setup.sp = 10;
    CUnit& ally = PlaceAt(setup, 2, 5);
    StartTurn(ally);
    EXPECT_EQ(ally.State, UNIT_WALKING);
    EXPECT_EQ(ally.DestColumn, 9);
    EXPECT_EQ(ally.DestRow, 5);
    EXPECT_EQ(ally.ActionCode, 3);
    // After the walk, in range, it casts.
    map.TerrainTable.Set(2, 5, 1);
    ally.Column = 9;
    map.TerrainTable.Set(9, 5, 31);
    ally.X = 9 * 56 + 28;
    StartTurn(ally, 0);
    EXPECT_EQ(ally.State, UNIT_CASTING);
    EXPECT_EQ(magic.TargetColumn, enemy.Column);
}

TEST_F(AllyAiTest, ASpellsRangeOfOneIsNotTakenForTheTypesOwnReach) {
    // A shooter's own reach is 4; a range of 2 less one is a real reach of 1.
    OverrideSpell(27, [] {
        SpellRow row = Spell(27);
        row.range = 2;
        return row;
    }());
    AddEnemy(26, 12, 5);
    AllySetup setup;
    setup.type = 58;
    setup.spell1 = 27;
    setup.tactic = 3;
    setup.sp = 12;
    CUnit& ally = PlaceAt(setup, 2, 5);
    StartTurn(ally);
    EXPECT_EQ(ally.State, UNIT_WALKING);
    EXPECT_EQ(ally.DestColumn, 11);
    EXPECT_EQ(ally.ActionCode, 1);
}

TEST_F(AllyAiTest, AHealerWalksTowardTheNearestBadlyHurtFriendNotTheHealthyOnes) {
    AddEnemy(26, 19, 14);
    CUnit& healthy = AddPc(0, 6, 5);
    CUnit& hurt = AddPc(4, 12, 5);
    hurt.Hp = 32;  // 32 of 100: below a third
    AllySetup setup;
    setup.spell1 = 27;  // held by the healers, range 4
    setup.tactic = 8;
    setup.sp = 10;
    CUnit& healer = PlaceAt(setup, 2, 5);
    StartTurn(healer);
    EXPECT_EQ(healer.State, UNIT_WALKING);
    // The nearest cell of the square of four around the hurt one.
    EXPECT_EQ(healer.DestColumn, 8);
    EXPECT_EQ(healer.DestRow, 5);
    // At 33 nobody needs it: with nothing to cast at either, it goes for
    // the enemy as a fighter does.
    healer.State = UNIT_IDLE;
    hurt.Hp = 33;
    StartTurn(healer);
    EXPECT_EQ(healer.DestColumn, 18);
    EXPECT_EQ(healer.DestRow, 14);
    (void)healthy;
}

TEST_F(AllyAiTest, AConfusedAllyStrikesTheAllyBesideItBeforeTheEnemyTwoCellsOff) {
    CUnit& other = PlaceAt(AllySetup{}, 6, 5);
    CUnit& confused = PlaceAt(AllySetup{}, 5, 5);
    confused.Status = STATUS_CONFUSION;
    AddEnemy(26, 3, 5);
    allies.Current = &confused;
    EXPECT_EQ(ConfusedAllyMove(confused), 0);  // nothing to walk to: the ally beside it is nearest
    EXPECT_EQ(ConfusedAllyAttack(confused), 1);
    EXPECT_EQ(allies.SameSideTarget, &other);
    EXPECT_EQ(allies.TargetEnemy, nullptr);
    EXPECT_EQ(confused.State, UNIT_COMPUTER_ATTACK);
    EXPECT_EQ(confused.Facing, FACE_RIGHT);
}

TEST_F(AllyAiTest, WithEveryEnemyGoneAnApproachHeadsForTheTopLeftCell) {
    AddPc(0, 19, 14);
    CUnit& ally = PlaceAt(AllySetup{}, 5, 5);
    StartTurn(ally);
    EXPECT_EQ(ally.State, UNIT_WALKING);
    // The nearer of the two cells beside (0, 0).
    EXPECT_EQ(ally.DestColumn + ally.DestRow, 1);
    EXPECT_EQ(ally.DestColumn, 1);
}

TEST_F(AllyAiTest, ATacticOutsideTheTableEndsTheTurnAtOnce) {
    AddEnemy(26, 6, 5);
    AllySetup setup;
    setup.tactic = 12;
    CUnit& ally = PlaceAt(setup, 5, 5);
    StartTurn(ally);
    EXPECT_EQ(allies.Current, nullptr);
    EXPECT_EQ(ally.State, UNIT_IDLE);
}

}  // namespace
