// A player character's actions frame by frame: selection on the map, walks,
// attacks, items, super moves, the shake of a hit and a knock-out.
#include "pc_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "battle/combat.h"
#include "battle/drawlist.h"
#include "battle/party.h"
#include "battle/pcactions.h"
#include "battle/scene.h"
#include "game/fixed_tables.h"
#include "shell/input.h"

namespace {

using PcActionTest = PcTest;

constexpr int POTION = 0;        // HP + 100
constexpr int HERO_TOKEN = 19;   // a level
constexpr int BLOW_DRAWS_DODGE_FREE[4] = {0, 1, 0, 0};  // critical, factor, miss, counter

// Queues the four draws of one ordinary blow in the order they are taken. A strike that hits two
// enemies needs two calls.
void ScriptBlow() {
    ScriptedDraws::Script({BLOW_DRAWS_DODGE_FREE[0], BLOW_DRAWS_DODGE_FREE[1], BLOW_DRAWS_DODGE_FREE[2],
                           BLOW_DRAWS_DODGE_FREE[3]});
}

TEST_F(PcActionTest, AClickOutsideTheRangeDoesNothingAndOnTheOwnCellOpensTheMenu) {
    CUnit& a = Place(0, 5, 5);
    PointAtUnit(a);
    Click();
    ASSERT_EQ(pcs.Current, &a);
    EXPECT_EQ(map.RangeOverlay, 1u);
    // A nonzero entry marks a cell the character can walk to: (5, 4) is one step away, while (15,
    // 5), ten columns off, stays 0.
    EXPECT_NE(map.RouteTable.Get(5, 4), 0);
    EXPECT_EQ(map.RouteTable.Get(15, 5), 0);

    // The refused click must keep the selection too, because the next click, on the character's
    // own cell, relies on it still being current.
    PointAt(15, 5);
    Click();
    EXPECT_EQ(a.State, UNIT_IDLE);
    EXPECT_EQ(a.Column, 5);
    EXPECT_EQ(pcs.Current, &a);
    EXPECT_EQ(ui.State, UI_MAP);

    PointAt(5, 5);
    Click();
    EXPECT_EQ(a.State, UNIT_IDLE);
    EXPECT_EQ(ui.State, UI_UNIT_MENU);
    EXPECT_EQ(ui.MenuUnit, &a);
    EXPECT_EQ(map.RangeOverlay, 0u);
}

TEST_F(PcActionTest, ConfusedFrozenAndPetrifiedCharactersCannotBeSelected) {
    CUnit& a = Place(0, 5, 5);
    Place(4, 9, 9);  // someone still to act keeps the turn going
    // One unit serves all three statuses. A selection that got through would stay in pcs.Current,
    // so the null check covers each round on its own.
    for (uint8_t status : {STATUS_CONFUSION, STATUS_FROZEN, STATUS_PETRIFIED}) {
        a.Status = status;
        PointAtUnit(a);
        Click();
        EXPECT_EQ(pcs.Current, nullptr) << int(status);
        EXPECT_EQ(map.RangeOverlay, 0u) << int(status);
    }
    // The cursor still rests on the unit from the last round, so only the status has changed.
    // Poison does not bar selection, which shows that the refusals above came from the status and
    // not from the aim.
    a.Status = STATUS_POISON;
    Click();
    EXPECT_EQ(pcs.Current, &a);
}

TEST_F(PcActionTest, AWalkGoesCellByCellAlongItsRouteThenOpensTheMenu) {
    CUnit& a = Place(0, 2, 2);
    PointAtUnit(a);
    Click();
    PointAt(4, 3);
    // Only the press is sent, without the release that Click would add, so the state can be
    // checked in the very frame in which the walk begins.
    Frame({.left = true});
    EXPECT_EQ(a.State, UNIT_WALKING);
    EXPECT_EQ(a.DestColumn, 4);
    EXPECT_EQ(a.DestRow, 3);
    EXPECT_EQ(map.RangeOverlay, 0u);
    int cells = 0, lastColumn = a.Column, lastRow = a.Row;
    // The count of 60 frames, 960 ms at 16 ms each, only keeps a walk that never ends from hanging
    // the test.
    for (int i = 0; i < 60 && a.State == UNIT_WALKING; ++i) {
        Frame();
        if (a.Column != lastColumn || a.Row != lastRow) {
            // One cell at a time, standing on it at once.
            EXPECT_EQ(std::abs(a.Column - lastColumn) + std::abs(a.Row - lastRow), 1);
            // A unit standing on a cell adds 20 to its terrain value: open ground of 1 reads 21
            // while occupied and goes back to 1 once left. Both checks together show that the mark
            // moves with the unit.
            EXPECT_EQ(map.TerrainTable.Get(a.Column, a.Row), 21);
            EXPECT_EQ(map.TerrainTable.Get(lastColumn, lastRow), 1);
            lastColumn = a.Column;
            lastRow = a.Row;
            ++cells;
        }
    }
    // From (2, 2) to (4, 3) is two columns and one row, so the route has three cells.
    EXPECT_EQ(cells, 3);
    EXPECT_EQ(a.State, UNIT_IDLE);
    EXPECT_EQ(a.X, 4 * 56 + 28);
    EXPECT_EQ(a.Y, 3 * 48 + 29);
    EXPECT_EQ(a.MoveStartColumn, 2);
    EXPECT_EQ(a.MoveStartRow, 2);
    EXPECT_EQ(ui.State, UI_UNIT_MENU);
    EXPECT_EQ(ui.MenuUnit, &a);
    EXPECT_FALSE(services.sounds.empty());
    EXPECT_EQ(services.sounds.front(), CHAR_TYPE_TABLE[0].stepSe);
}

TEST_F(PcActionTest, ARouteLongerThanThirtyTwoStepsIsWalkedFromItsFirstStep) {
    // Row 0 is rock but for the start: the way goes down first, then 35
    // cells to the right.
    map.ResizeCells(40, 2);
    for (int c = 0; c < 40; ++c) map.TerrainTable.Set(c, 1, 1);
    map.TerrainTable.Set(0, 0, 1);
    CUnit& a = Place(0, 0, 0);
    // The route is 1 step down and 35 to the right, 36 in all, so the range has to be raised to
    // cover it.
    a.Sp = 40;
    PointAtUnit(a);
    Click();
    PointAt(35, 1);
    Frame({.left = true});
    // Row 0 is blocked to the right, so facing down proves that the walk took the first step of
    // the route and not a later one.
    EXPECT_EQ(a.Facing, FACE_DOWN);
    frameMs = 60;
    for (int i = 0; i < 200 && a.State == UNIT_WALKING; ++i) {
        Frame();
        // The remainder by 20 strips the mark of the unit standing there: 21 gives 1 for open
        // ground, while rock gives 0 whether it reads 0 or 20.
        EXPECT_NE(map.TerrainTable.Get(a.Column, a.Row) % 20, 0) << "walked into rock at " << a.Column;
    }
    EXPECT_EQ(a.Column, 35);
    EXPECT_EQ(a.Row, 1);
    EXPECT_EQ(ui.State, UI_UNIT_MENU);
}

// The walk is set up by hand with a destination four columns away but no route behind it. The step
// already begun is finished on column 3, and the unit then goes idle and opens its menu there,
// just as after a full walk.
TEST_F(PcActionTest, AWalkWhoseRouteRunsOutEndsOnTheCellReached) {
    CUnit& a = Place(0, 2, 2);
    pcs.Current = &a;
    a.State = UNIT_WALKING;
    a.DestColumn = 6;
    a.DestRow = 2;
    SetWalkStep(a, FACE_RIGHT);
    a.Facing = FACE_RIGHT;
    map.RouteLength = 0;
    Frames(10);
    EXPECT_EQ(a.Column, 3);
    EXPECT_EQ(a.State, UNIT_IDLE);
    EXPECT_EQ(a.Vx, 0);
    EXPECT_EQ(a.Facing, FACE_RIGHT);
    EXPECT_EQ(ui.State, UI_UNIT_MENU);

    // A facing of 0 names no cell of the sheet: nothing of the unit is drawn.
    a.Acted = 1;
    pcs.Draw();
    EXPECT_EQ(DrawListCount, 2u);  // the sprite and the acted sign
    // Flushing empties the list, so the count of 0 below belongs to the second Draw alone.
    FlushDrawList();
    a.Facing = 0;
    pcs.Draw();
    EXPECT_EQ(DrawListCount, 0u);
}

TEST_F(PcActionTest, AStrikeAtLongFramesStillPlaysFrameByFrame) {
    CUnit& a = AddPc(0, 5, 5);
    CEnemy& e = AddEnemy(30, 6, 5);
    a.State = UNIT_ATTACKING;
    a.Acted = 1;
    pcs.Current = &a;
    pcs.TargetEnemy = &e;
    // A frame of 250 ms moves the animation on by only 0.8, the same as one of 100 ms, so a slow
    // frame cannot jump past the striking point or the end.
    frameMs = 250;
    ScriptBlow();
    int struckAt = 0, endedAt = 0;
    for (int frame = 1; frame <= 12 && endedAt == 0; ++frame) {
        Frame();
        // Enemies from AddEnemy start with 100 HP here, and the test for 0 keeps the first frame
        // in which some of it is gone.
        if (struckAt == 0 && e.Hp < 100) struckAt = frame;
        if (a.State == UNIT_IDLE) endedAt = frame;
    }
    EXPECT_EQ(struckAt, 6);   // 0.8 a frame: 4.8 is the first above 4
    EXPECT_EQ(endedAt, 11);   // ten steps of 0.8 add up to just below 8.0 in doubles
    EXPECT_EQ(pcs.Current, nullptr);
    EXPECT_EQ(pcs.TargetEnemy, nullptr);
}

TEST_F(PcActionTest, AThrustTwoCellsAwayStrikesTheEnemyInBetweenFirstThenTheOneBehind) {
    CUnit& lancer = AddPc(7, 5, 5);  // range class 2
    CEnemy& near = AddEnemy(30, 6, 5);
    CEnemy& far = AddEnemy(31, 7, 5);
    ChooseCommand(lancer, ATTACK);
    EXPECT_EQ(lancer.State, UNIT_CHOOSING_ATTACK_TARGET);
    EXPECT_EQ(ui.State, UI_COMMAND);
    // The click goes to the far enemy's cell, yet the near one becomes TargetEnemy, because the
    // thrust passes through its cell first.
    PointAt(7, 5);
    Frame({.left = true});
    EXPECT_EQ(lancer.State, UNIT_ATTACKING);
    EXPECT_EQ(lancer.Facing, FACE_RIGHT);
    EXPECT_EQ(lancer.Acted, 1);
    EXPECT_EQ(pcs.TargetEnemy, &near);
    // One blow is scripted for each enemy. With a single script the second blow would find no
    // draws left.
    ScriptBlow();
    ScriptBlow();
    frameMs = 100;
    for (int i = 0; i < 12 && lancer.State != UNIT_IDLE; ++i) Frame();
    EXPECT_LT(near.Hp, 100);
    EXPECT_LT(far.Hp, 100);
    std::vector<double> struckAt;
    // Popups are recorded in the order they appear, so the x positions 364 and then 420 show that
    // the near enemy was struck before the far one.
    for (const PopupRecord& p : services.popups)
        if (p.type == POPUP_NUMBER) struckAt.push_back(p.x);
    // Where they stood when struck: the enemies shake afterwards.
    EXPECT_EQ(struckAt, (std::vector<double>{6 * 56 + 28, 7 * 56 + 28}));
}

TEST_F(PcActionTest, CancellingATargetChoiceRestoresTheUnitAndReopensTheMenu) {
    // Set before Place, because the unit takes its spells from this table when it is added.
    LearnedSpells[0][0] = SPELL_FIRST_SUPER_MOVE;
    CUnit& a = Place(0, 5, 5, FACE_LEFT);
    a.Mp = 50;
    AddEnemy(30, 6, 5);
    ChooseCommand(a, SPELL, 1);
    ASSERT_EQ(a.State, UNIT_CHOOSING_ATTACK_TARGET);
    EXPECT_EQ(pcs.SuperMoveSpell, SPELL_FIRST_SUPER_MOVE);
    // The unit was placed facing left; turning it by hand makes sure that the facing checked below
    // was really restored and not merely left alone.
    a.Facing = FACE_UP;
    Frame({.right = true});
    EXPECT_EQ(a.State, UNIT_IDLE);
    EXPECT_EQ(a.Facing, FACE_LEFT);
    EXPECT_EQ(a.Acted, 0);
    EXPECT_EQ(pcs.SuperMoveSpell, 0);
    EXPECT_EQ(pcs.MapSelection, 1);
    EXPECT_EQ(map.RangeOverlay, 0u);
    // Frame itself stores only 0 or 0x80, so a 1 here was written by the scene during the update.
    // With the previous state nonzero, the button still held no longer looks like a new press.
    EXPECT_EQ(MouseRightPrev, 1u);  // swallowed
    EXPECT_EQ(ui.State, UI_UNIT_MENU);
}

TEST_F(PcActionTest, AnItemHealsItsTargetAndTheLastOfAKindLeavesTheList) {
    CUnit& a = Place(0, 5, 5);
    CUnit& b = Place(4, 5, 6);
    // 150 HP are missing and the item gives 100, so the full amount counts and the target ends 50
    // short of its maximum.
    b.Hp = b.MaxHp - 150;
    // ItemCounts holds the number of each item and KindsHeld the number of different ones, so a
    // test that fills the bag by hand sets both.
    pcs.ItemCounts[POTION] = 1;
    pcs.KindsHeld = 1;
    ChooseCommand(a, ITEM, 1);
    EXPECT_EQ(a.State, UNIT_CHOOSING_ITEM_TARGET);
    EXPECT_EQ(a.ChosenItem, POTION);
    EXPECT_EQ(pcs.MapSelection, 0);
    PointAt(5, 6);
    Frame({.left = true});
    EXPECT_EQ(b.Hp, b.MaxHp - 50);
    EXPECT_EQ(a.State, UNIT_USING_ITEM);
    EXPECT_EQ(a.Facing, FACE_DOWN);
    EXPECT_EQ(a.Acted, 1);
    EXPECT_EQ(pcs.ItemCounts[POTION], 0);
    EXPECT_EQ(pcs.KindsHeld, 0);
    ASSERT_FALSE(services.popups.empty());
    EXPECT_EQ(services.popups.back(), (PopupRecord{b.X, b.Y, NUMBER_HEALING + 100, 23}));
    EXPECT_EQ(services.sounds.back(), 61);
    Frame();
    EXPECT_EQ(a.State, UNIT_IDLE);
    EXPECT_EQ(pcs.Current, nullptr);
}

TEST_F(PcActionTest, TheLevelItemIsRefusedOnATargetAboveNinetyEight) {
    CUnit& a = Place(0, 5, 5);
    CUnit& b = Place(4, 5, 6);
    pcs.ItemCounts[HERO_TOKEN] = 2;
    pcs.KindsHeld = 1;
    b.Level = 99;
    ChooseCommand(a, ITEM, 1);
    ASSERT_EQ(a.ChosenItem, HERO_TOKEN);
    PointAt(5, 6);
    Frame({.left = true});
    // A refused item costs nothing: the count stays at 2 and the user keeps choosing, so the same
    // choice can go on with another target.
    EXPECT_EQ(a.State, UNIT_CHOOSING_ITEM_TARGET);
    EXPECT_EQ(b.Level, 99);
    EXPECT_EQ(pcs.ItemCounts[HERO_TOKEN], 2);
    b.Level = 98;
    // The empty frame releases the button. Without it the next frame would only continue the old
    // press and no second click would be seen.
    Frame();
    Frame({.left = true});
    EXPECT_EQ(b.Level, 99);
    EXPECT_EQ(pcs.ItemCounts[HERO_TOKEN], 1);
    // One of the two is left, so the kind still counts as held.
    EXPECT_EQ(pcs.KindsHeld, 1);
}

TEST_F(PcActionTest, AKnockOutClearsEveryReferenceToTheRecord) {
    CUnit& a = Place(0, 5, 5);
    CUnit& b = Place(4, 7, 7);
    AddEnemy(30, 10, 10);
    pcs.Current = &a;
    pcs.TargetUnit = &a;
    enemies.TargetUnit = &a;
    allies.SameSideTarget = &a;
    ui.HoveredUnit = &a;
    ui.MenuUnit = &a;
    ui.RangeAlly = &a;
    a.State = UNIT_DOWN;
    // Just short of 3, so that a single frame ends the fall and the record is removed within the
    // one Frame call below.
    a.Frame = 2.99;
    a.Hp = 0;
    // Cleared first, so that the 1 found later can only come from the removal.
    PartyRecords[0].WrittenBack = 0;
    Frame();
    EXPECT_EQ(pcs.Units.Count(), 1);
    EXPECT_EQ(pcs.Units.First(), &b);
    EXPECT_EQ(pcs.Current, nullptr);
    EXPECT_EQ(pcs.TargetUnit, nullptr);
    EXPECT_EQ(enemies.TargetUnit, nullptr);
    EXPECT_EQ(allies.SameSideTarget, nullptr);
    EXPECT_EQ(ui.HoveredUnit, nullptr);
    EXPECT_EQ(ui.MenuUnit, nullptr);
    EXPECT_EQ(ui.RangeAlly, nullptr);
    EXPECT_EQ(map.TerrainTable.Get(5, 5), 1);
    EXPECT_EQ(PartyRecords[0].WrittenBack, 1);
    // The scene goes on with nothing left pointing at the freed block.
    Frames(3);
    pcs.Draw();
}

TEST_F(PcActionTest, AHitShakesAlongTheTableAndEndsWhereItStood) {
    struct Case {
        uint8_t state, after;
        int sound;
    };
    const Case cases[] = {
        {UNIT_HIT, UNIT_IDLE, CHAR_TYPE_TABLE[0].hitSe},
        {UNIT_DODGING, UNIT_IDLE, 18},
        {UNIT_HIT_THEN_COUNTER, UNIT_COUNTER, CHAR_TYPE_TABLE[0].hitSe},
    };
    frameMs = 10;
    for (const Case& c : cases) {
        // Each case gets a unit of its own on the same cell and removes it at the end, so no shake
        // state carries over.
        CUnit& a = AddPc(0, 5, 5);
        a.Acted = 1;
        a.State = c.state;
        a.ShakeDirection = FACE_RIGHT;
        services.sounds.clear();
        double farthest = 0;
        for (int i = 0; i < 40 && a.State == c.state; ++i) {
            Frame();
            // Keeps the largest distance from the resting x of 308 in either direction; the shake
            // reaches exactly 10 pixels.
            farthest = std::max(farthest, std::abs(a.X - (5 * 56 + 28)));
        }
        EXPECT_EQ(a.State, c.after) << int(c.state);
        EXPECT_EQ(a.X, 5 * 56 + 28) << int(c.state);
        EXPECT_EQ(a.Y, 5 * 48 + 29) << int(c.state);
        EXPECT_EQ(farthest, 10) << int(c.state);
        // The whole list is compared, so the sound must play exactly once although the shake lasts
        // several frames.
        EXPECT_EQ(services.sounds, std::vector<int>{c.sound}) << int(c.state);
        EXPECT_EQ(a.ShakeIndex, 0);
        EXPECT_EQ(a.ActionTimer, 0);
        a.State = UNIT_IDLE;
        Remove(a);
    }
}

TEST_F(PcActionTest, ASuperMoveWaitsForTheCloseUpThenStrikesHitByHit) {
    LearnedSpells[0][0] = SPELL_FIRST_SUPER_MOVE;
    CUnit& a = Place(0, 5, 5);
    a.Items[0] = 0;  // no weapon, so no weapon status is drawn for
    a.Mp = 50;
    CEnemy& e = AddEnemy(30, 6, 5);
    // Enough HP to outlive every hit, so the move runs its full length.
    e.Hp = e.MaxHp = 5000;
    e.Dp = 0;
    ChooseCommand(a, SPELL, 1);
    ASSERT_EQ(a.State, UNIT_CHOOSING_ATTACK_TARGET);
    PointAt(6, 5);
    Frame({.left = true});
    EXPECT_EQ(a.State, UNIT_CHARGING);
    EXPECT_EQ(a.Mp, 50 - SPELL_TABLE[SPELL_FIRST_SUPER_MOVE].mpCost);
    EXPECT_EQ(pcs.SuperMoveNumber, 0);
    EXPECT_EQ(CloseUpState, CLOSE_UP_CENTRING);
    // While the close-up is still centring the character goes on charging; the strike starts only
    // after the state set below.
    Frames(3);
    EXPECT_EQ(a.State, UNIT_CHARGING);

    BattleRequest = REQUEST_NONE;  // the glide to the character has ended
    CloseUpState = CLOSE_UP_ZOOM_IN;
    ScriptedDraws::Script({1});  // the forecast's damage factor
    Frame();
    EXPECT_EQ(a.State, UNIT_SUPER_MOVE);
    // The damage is fixed when the move begins, before the enemy loses any HP, and is then shared
    // out among the hits.
    const int total = pcs.SuperMoveDamage;
    EXPECT_GT(total, 0);
    EXPECT_EQ(e.Hp, 5000);

    services.popups.clear();
    services.sounds.clear();
    frameMs = 100;  // 0.8 of a frame each
    ScriptedDraws::Script({1, 0, 0});  // the blow itself: factor, miss, counter
    for (int i = 0; i < 30 && a.State == UNIT_SUPER_MOVE; ++i) Frame();
    const int32_t* row = SUPER_MOVE_HITS[0];
    // Each hit: the row's popup at the attacker, then its share of the
    // damage over the enemy, which the hits before have set shaking.
    const double restX = 6 * 56 + 28, restY = 5 * 48 + 29;
    // Each hit leaves two popups, the move's own at even indices and the number at odd ones. For k
    // = 1 these are popups 2 and 3, with the type of the first read from row[5].
    ASSERT_GE(services.popups.size(), size_t(2 * row[0]));
    for (int k = 0; k < row[0]; ++k) {
        EXPECT_EQ(services.popups[2 * k], (PopupRecord{a.X, a.Y, a.Facing, row[2 + 2 * k + 1]})) << k;
        const PopupRecord& number = services.popups[2 * k + 1];
        EXPECT_EQ(number.type, POPUP_NUMBER) << k;
        // Integer division drops the remainder: a total of 100 over 3 hits would show 33 each
        // time.
        EXPECT_EQ(number.value, total / row[0]) << k;
        EXPECT_EQ(number.y, restY - services.enemyHeight + 14) << k;
        EXPECT_LE(std::abs(number.x - restX), 10) << k;
    }
    EXPECT_EQ(std::count(services.sounds.begin(), services.sounds.end(), 8), row[0]);
    EXPECT_LT(e.Hp, 5000);
    EXPECT_EQ(a.State, UNIT_IDLE);
    EXPECT_EQ(CloseUpState, CLOSE_UP_ZOOM_OUT);
    EXPECT_EQ(pcs.SuperMoveSpell, 0);
    EXPECT_EQ(pcs.SuperMoveSheet, nullptr);
    EXPECT_EQ(pcs.TargetEnemy, nullptr);
    EXPECT_EQ(pcs.Current, nullptr);
    // The move ends with the view still zooming out, and PcTest::TearDown does not reset this
    // state.
    CloseUpState = CLOSE_UP_NONE;
}

}  // namespace
