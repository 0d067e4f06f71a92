// The ally list: placing, rebuilding, removing, the cursor and the range view.
#include "ally_fixture.h"

#include <vector>

#include "battle/unitsprites.h"
#include "shell/input.h"
#include "shell/nodepool.h"
#include "shell/systemdata.h"

namespace {

class NpcListTest : public AllyTest {};

// From 60 on, the parameter is multiplied by the difficulty's whole tens and divided by 6. At 60
// the factor is 6 / 6 = 1, so the scaled values join the plain ones without a jump.
TEST_F(NpcListTest, DefenceGrowsWithTheDifficultyFromSixtyOn) {
    struct Case {
        int difficulty, dp, expected, stored;
    };
    const Case cases[] = {
        {59, 30, 30, 59},     // below 60 the parameter as it is
        {60, 30, 30, 60},     // 6 x 30 / 6
        {75, 31, 36, 75},     // 7 x 31 / 6, truncated
        {100, 31, 51, 100},   // 10 x 31 / 6
        {150, 31, 51, 100},   // kept at 100, and written back
        {100, 0, 1, 100},     // at least 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        // Set before Place, because placing reads the difficulty and also writes the limited value
        // back, as the 150 case shows.
        SystemData.Difficulty = c.difficulty;
        AllySetup setup;
        setup.dp = c.dp;
        CUnit* a = Place(setup);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->Dp, c.expected);
        EXPECT_EQ(SystemData.Difficulty, c.stored);
        allies.RemoveNpc(a);
        // Placing raised the cell, so it goes back to 1, the value of a bare cell, before the next
        // case stands on it.
        map.TerrainTable.Set(0, 0, 1);
    }
}

// Hit points and magic points below 1 are raised to 1, for the current value and the maximum
// alike: 0 and -5 both end as 1.
TEST_F(NpcListTest, PlacingSetsTheRecordFromTheScriptParameters) {
    AllySetup setup;
    setup.column = 3;
    setup.row = 4;
    setup.hp = 0;
    setup.mp = -5;
    setup.tactic = 0;
    // The low byte alone counts: 0x1B is 1 x 16 + 11 = 27.
    setup.spell1 = 0xFF1B;  // a signed byte of 27
    setup.spell2 = 5;
    setup.a = 7;
    setup.b = 9;
    setup.facing = 3;
    CUnit* a = Place(setup);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Side, SIDE_ALLY);
    EXPECT_EQ(a->Facing, 3);
    EXPECT_DOUBLE_EQ(a->IdleSpeed, 0.004);
    EXPECT_EQ(a->Hp, 1);
    EXPECT_EQ(a->MaxHp, 1);
    EXPECT_EQ(a->Mp, 1);
    EXPECT_EQ(a->MaxMp, 1);
    EXPECT_EQ(a->TacticType, 4);  // tactic 0 holds the goal
    EXPECT_EQ(a->TacticA, 7);
    EXPECT_EQ(a->TacticB, 9);
    EXPECT_EQ(a->SpellCount, 2);
    EXPECT_EQ(a->Spells[0], 27);
    EXPECT_EQ(a->Spells[1], 5);
    EXPECT_EQ(a->Spells[2], SPELL_END);
    // Cells are 56 wide and 48 high, and a unit's point lies 28 right and 29 down in its cell: (3,
    // 4) gives 196 and 221.
    EXPECT_DOUBLE_EQ(a->X, 3 * 56 + 28);
    EXPECT_DOUBLE_EQ(a->Y, 4 * 48 + 29);
    // An ally adds 30 to its cell's terrain value: a bare 1 becomes 31.
    EXPECT_EQ(map.TerrainTable.Get(3, 4), 31);
    EXPECT_EQ(a->Name, nullptr);
    ASSERT_NE(a->Sheet, nullptr);
    EXPECT_EQ(a->Sheet->CellCount(), uint32_t(EnemyTest::SHEET_CELLS));

    // The second spell is only read with the first.
    setup.column = 5;
    // spell2 still holds 5 from the first placement, so a count of 0 shows that it was passed
    // over.
    setup.spell1 = 0;
    CUnit* b = Place(setup);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->SpellCount, 0);
    EXPECT_EQ(b->Spells[0], 0);
}

TEST_F(NpcListTest, AlliesStandNewestFirstAndShareTheirTypesSheet) {
    AllySetup setup;
    std::vector<CUnit*> placed;
    for (int c = 0; c < 3; ++c) {
        setup.column = c;
        placed.push_back(Place(setup));
    }
    std::vector<CUnit*> order;
    for (CUnit* a = allies.Allies.First(); a != nullptr; a = allies.Allies.After(a)) order.push_back(a);
    EXPECT_EQ(order, (std::vector<CUnit*>{placed[2], placed[1], placed[0]}));
    EXPECT_EQ(placed[0]->Sheet, placed[2]->Sheet);
    // The cache counts one reference for each ally of the type. The sheet stays while one of the
    // three is left and goes with the last, whatever the order of removal.
    EXPECT_EQ(UnitSpriteCache[26].References, 3);
    allies.RemoveNpc(placed[0]);
    allies.RemoveNpc(placed[1]);
    EXPECT_NE(UnitSprite(26), nullptr);
    allies.RemoveNpc(placed[2]);
    EXPECT_EQ(UnitSprite(26), nullptr);
    EXPECT_EQ(UnitSpriteCache[26].References, 0);
}

// Each ally on a cell adds its own 30, so two on one cell give 1 + 30 + 30 = 61. A refused
// placement leaves the terrain and the block pool as they were.
TEST_F(NpcListTest, AnAllyIsPlacedOnAnOccupiedCellButNeverOffTheMapOrPastTheByte) {
    AllySetup setup;
    setup.column = 2;
    ASSERT_NE(Place(setup), nullptr);
    ASSERT_NE(Place(setup), nullptr);  // placed there all the same
    EXPECT_EQ(map.TerrainTable.Get(2, 0), 61);

    // Taken after the first two placements. Of the calls up to the next check one succeeds, so a
    // refusal that kept its block would show in the count.
    const uint32_t blocks = UnitNodePool.Count();
    setup.column = 20;  // the map has 20 columns
    EXPECT_EQ(Place(setup), nullptr);
    setup.column = 0;
    setup.type = CHAR_TYPE_COUNT;
    EXPECT_EQ(Place(setup), nullptr);
    // A cell that could not carry one more unit passing over it.
    setup.type = 26;
    map.TerrainTable.Set(0, 0, 196);
    EXPECT_EQ(Place(setup), nullptr);
    EXPECT_EQ(map.TerrainTable.Get(0, 0), 196);
    // The limit leaves room for two more units in the byte: 195 + 30 + 30 = 255 still fits, while
    // 196 would reach 256.
    map.TerrainTable.Set(0, 0, 195);
    EXPECT_NE(Place(setup), nullptr);
    EXPECT_EQ(map.TerrainTable.Get(0, 0), 225);
    EXPECT_EQ(UnitNodePool.Count(), blocks + 1);

    // With the pool used up the placement is refused.
    std::vector<void*> taken;
    while (void* block = UnitNodePool.Push()) taken.push_back(block);
    // The cell is bare, so the empty pool is the one reason left for a refusal. The terrain must
    // still read 1 afterwards: no unit may be marked on a cell without a record for it.
    setup.column = 5;
    EXPECT_EQ(Place(setup), nullptr);
    EXPECT_EQ(map.TerrainTable.Get(5, 0), 1);
    for (void* block : taken) UnitNodePool.Pull(block);
}

// Restoring links a saved record into the list again. Health, status, timed effects and tactic are
// kept; animation, speed, bonuses and the marks of the turn start afresh; position and sheet are
// worked out anew.
TEST_F(NpcListTest, ARestoredAllyKeepsItsRecordAndStandsOnItsCellAgain) {
    AllySetup setup;
    setup.column = 4;
    setup.row = 2;
    CUnit* placed = Place(setup);
    ASSERT_NE(placed, nullptr);
    // Copied before RemoveNpc, which gives the block back to the pool; reading through placed
    // after that would be reading a released record.
    CUnit saved = *placed;
    allies.RemoveNpc(placed);
    map.TerrainTable.Set(4, 2, 1);

    // The copy still carries the links and the sheet pointer of its time in the list. They are
    // cleared because RemoveNpc has unlinked the ally and dropped its sheet reference.
    saved.Next = saved.Prev = nullptr;
    saved.Sheet = nullptr;
    saved.Hp = 37;
    saved.Status = STATUS_POISON;
    saved.StatusEndTurn = 6;
    saved.Timed[TIMED_DP] = {5, 3};
    saved.TacticType = 7;
    saved.Frame = 2.5;
    saved.Vx = 0.15;
    saved.Bonus[BONUS_AP] = 9;
    saved.MovePointsUsed = 3;
    saved.NpcActed = 1;
    saved.Acted = 1;
    // Wrong on purpose: the right position afterwards can only come from the column and the row.
    saved.X = saved.Y = 0;
    void* block = UnitNodePool.Push();
    // Built in place in a pool block, since RemoveNpc hands an ally's memory back to that pool.
    CUnit* ally = new (block) CUnit(saved);
    ASSERT_TRUE(allies.RestoreNpc(ally));
    EXPECT_EQ(allies.Allies.First(), ally);
    EXPECT_EQ(ally->Hp, 37);
    EXPECT_EQ(ally->Status, STATUS_POISON);
    EXPECT_EQ(ally->StatusEndTurn, 6);
    EXPECT_EQ(ally->Timed[TIMED_DP].Amount, 3);
    EXPECT_EQ(ally->TacticType, 7);
    EXPECT_EQ(ally->Frame, 0.0);
    EXPECT_EQ(ally->Vx, 0.0);
    EXPECT_EQ(ally->Bonus[BONUS_AP], 0);
    EXPECT_EQ(ally->MovePointsUsed, 0);
    EXPECT_EQ(ally->NpcActed, 0);
    EXPECT_EQ(ally->Acted, 0);
    EXPECT_DOUBLE_EQ(ally->X, 4 * 56 + 28);
    EXPECT_EQ(map.TerrainTable.Get(4, 2), 31);
    EXPECT_NE(ally->Sheet, nullptr);

    // States its update could not finish without what the record lost
    // (speeds, the spell) stand idle; the others go on.
    struct Case {
        uint8_t saved, restored;
    };
    const Case cases[] = {{UNIT_WALKING, UNIT_IDLE},       {UNIT_TAKING_OFF, UNIT_IDLE}, {UNIT_CASTING, UNIT_IDLE},
                          {UNIT_CHARGING, UNIT_IDLE},      {UNIT_PAUSED, UNIT_PAUSED},   {UNIT_DOWN, UNIT_DOWN},
                          {UNIT_HIT_THEN_COUNTER, UNIT_HIT_THEN_COUNTER}};
    for (const Case& c : cases) {
        // The same record is used for each case with just the state changed, on column 6, away
        // from the ally restored above.
        saved.State = c.saved;
        saved.Column = 6;
        CUnit* other = new (UnitNodePool.Push()) CUnit(saved);
        ASSERT_TRUE(allies.RestoreNpc(other));
        EXPECT_EQ(other->State, c.restored) << int(c.saved);
        allies.RemoveNpc(other);
        map.TerrainTable.Set(6, 2, 1);
    }

    // Off the map it is refused, and the block stays the caller's.
    saved.Column = 40;
    // The map has 20 columns, so 40 is outside. The null link and the successful Pull show that
    // the block was neither listed nor released by the refusal.
    CUnit* off = new (UnitNodePool.Push()) CUnit(saved);
    EXPECT_FALSE(allies.RestoreNpc(off));
    EXPECT_EQ(off->Next, nullptr);
    EXPECT_TRUE(UnitNodePool.Pull(off));
}

// Units are held by plain pointers in several places, and the block can be handed out again after
// the removal. A pointer left behind would then lead to a different unit.
TEST_F(NpcListTest, ARemovedAllyLeavesNothingPointingAtIt) {
    CUnit* a = Place(AllySetup{});
    CUnit& pc = AddPc(0, 5, 5);
    CEnemy& enemy = AddEnemy(26, 6, 6);
    allies.Current = a;
    allies.SameSideTarget = a;
    ui.HoveredUnit = a;
    ui.RangeAlly = a;
    pcs.TargetUnit = a;
    enemies.TargetUnit = a;
    magic.Side = SPELL_SIDE_ENEMY_ATTACK;
    MagicEffect* node = magic.AddEffectNode(nullptr, 0, 1, 0, 0, 1, 0);
    // Checked before the removal, so that the null found at the end proves a clearing and not a
    // field that was empty from the start.
    EXPECT_EQ(node->UnitHit, a);
    const uint32_t blocks = UnitNodePool.Count();
    allies.RemoveNpc(a);
    EXPECT_EQ(UnitNodePool.Count(), blocks - 1);
    EXPECT_TRUE(allies.Allies.Empty());
    for (void* p : {static_cast<void*>(allies.Current), static_cast<void*>(allies.SameSideTarget),
                    static_cast<void*>(ui.HoveredUnit), static_cast<void*>(ui.RangeAlly),
                    static_cast<void*>(pcs.TargetUnit), static_cast<void*>(enemies.TargetUnit),
                    static_cast<void*>(node->UnitHit)})
        EXPECT_EQ(p, nullptr);
    (void)pc;
    (void)enemy;
}

// The cursor is in screen coordinates and units are in map coordinates. The camera is moved off
// zero so that leaving it out of the comparison would make the cases fail.
TEST_F(NpcListTest, TheCursorFindsTheAllyWhoseBodyItIsOn) {
    AllySetup setup;
    setup.column = 2;
    setup.row = 2;
    CUnit* a = Place(setup);
    const int footX = 2 * 56 + 28, footY = 2 * 48 + 29;
    map.CameraX = 40;
    map.CameraY = 20;
    struct Case {
        int dx, dy;
        bool hit;
    };
    // The body runs from 2 pixels below the foot point up to just under the
    // height of the sheet's cell 0, and 14 pixels to either side.
    const Case cases[] = {{0, 2, true}, {0, 3, false}, {14, 0, true}, {-14, 0, true}, {15, 0, false},
                          {0, -47, true}, {0, -48, false}};
    for (const Case& c : cases) {
        // With the foot point at (140, 125) and the camera at (40, 20), the case (0, 2) puts the
        // cursor at (100, 107).
        ui.CursorX = footX + c.dx - 40;
        ui.CursorY = footY + c.dy - 20;
        EXPECT_EQ(allies.FindNearCursor(), c.hit ? a : nullptr) << c.dx << "," << c.dy;
    }
    // Of two under the cursor the nearer; on a tie the one earlier in the list.
    setup.column = 3;
    CUnit* b = Place(setup);
    // Moved by hand to 10 pixels right of the first ally, so that the two bodies overlap. At
    // offset 6 the distances are 6 and 4, at 5 they are equal, at 4 they are 4 and 6.
    b->X = footX + 10;
    ui.CursorX = footX + 6 - 40;
    ui.CursorY = footY - 20;
    EXPECT_EQ(allies.FindNearCursor(), b);
    ui.CursorX = footX + 5 - 40;
    // On the tie b wins because it was placed later and so stands first in the list.
    EXPECT_EQ(allies.FindNearCursor(), b);
    ui.CursorX = footX + 4 - 40;
    EXPECT_EQ(allies.FindNearCursor(), a);
}

TEST_F(NpcListTest, TheRangeViewShowsTheAllysMovesAndGoesOnTheRightButtonOnlyWhileShown) {
    BattlePhase = PHASE_PLAYER;
    AllySetup setup;
    setup.column = 5;
    setup.row = 5;
    setup.sp = 2;
    CUnit* a = Place(setup);
    // On the body: y is 260, 9 pixels above the foot point at 269.
    ui.CursorX = 5 * 56 + 28;
    ui.CursorY = 5 * 48 + 20;
    MouseLeft = 1;
    EXPECT_EQ(allies.UpdateHover(), a);
    EXPECT_EQ(allies.Current, a);
    EXPECT_EQ(map.RangePattern, 2u);
    // With sp 2 the ally at column 5 reaches column 7, and column 8 stays without a route.
    EXPECT_NE(map.RouteTable.Get(7, 5), ROUTE_NONE);
    EXPECT_EQ(map.RouteTable.Get(8, 5), ROUTE_NONE);
    // A view already open moves to this ally, and the enemy's goes.
    CEnemy& enemy = AddEnemy(26, 1, 1);
    ui.RangeEnemy = &enemy;
    EXPECT_EQ(allies.UpdateHover(), a);
    EXPECT_EQ(ui.RangeAlly, a);
    EXPECT_EQ(ui.RangeEnemy, nullptr);

    // The right button clears it; with nothing shown it leaves the pattern.
    MouseLeft = 0;
    MouseRight = 1;
    EXPECT_EQ(allies.UpdateHover(), nullptr);
    EXPECT_EQ(allies.Current, nullptr);
    EXPECT_EQ(map.RangePattern, 0u);
    // A pattern that belongs to something else, with no ally shown: the right button must not wipe
    // it.
    map.RangePattern = 3;
    EXPECT_EQ(allies.UpdateHover(), nullptr);
    EXPECT_EQ(map.RangePattern, 3u);
    MouseRight = 0;

    // A confused, frozen or petrified ally shows no range.
    MouseLeft = 1;
    a->Status = STATUS_CONFUSION;
    EXPECT_EQ(allies.UpdateHover(), nullptr);
    EXPECT_EQ(allies.Current, nullptr);
    // Nothing under the cursor clears the pattern.
    ui.CursorX = 10;
    EXPECT_EQ(allies.UpdateHover(), nullptr);
    EXPECT_EQ(map.RangePattern, 0u);
    MouseLeft = 0;
}

}  // namespace
