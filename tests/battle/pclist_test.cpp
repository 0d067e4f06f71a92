// The player characters' list: placing from party records, the list order,
// refusals, rebuilding a saved record, treasure, the cursor, the facing rule
// and the super move's preparation.
#include "pc_fixture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "battle/enemyai.h"
#include "battle/party.h"
#include "battle/pcactions.h"
#include "game/fixed_tables.h"
#include "platform/headless/headless.h"
#include "shell/nodepool.h"

namespace {

using PcListTest = PcTest;

// Follows the list from First through After until null, so the result shows the order the list
// really has, not the order of placing.
std::vector<int> TypesInOrder(const CPcList& list) {
    std::vector<int> types;
    for (const CUnit* u = list.Units.First(); u != nullptr; u = list.Units.After(u)) types.push_back(u->Type);
    return types;
}

TEST(PcListOrder, ACharacterFollowsTheNearestLowerTypeWithinFourteen) {
    // 4 into the empty list; 0 has no lower neighbour; 11 follows 4 (7 beats
    // 11); 30 is more than 14 above everyone.
    UnitRing<CUnit> units;
    // The list links these records themselves, not copies. They are destroyed before units, being
    // declared after it, so the loop at the end unlinks them while both still exist.
    std::array<CUnit, 4> records{};
    const int types[4] = {4, 0, 11, 30};
    for (int i = 0; i < 4; ++i) {
        records[i].Type = static_cast<uint8_t>(types[i]);
        LinkByCharType(units, &records[i]);
    }
    std::vector<int> order;
    for (const CUnit* u = units.First(); u != nullptr; u = units.After(u)) order.push_back(u->Type);
    // A type without a close enough lower neighbour goes to the front: 0 lands ahead of 4, and
    // later 30, which is 19 above 11, lands ahead of 0. Type 11 goes right behind 4.
    EXPECT_EQ(order, (std::vector<int>{30, 0, 4, 11}));
    while (CUnit* u = units.First()) units.Unlink(u);
}

// The members are placed as 4, 0, 11 and must come out as 0, 4, 11, so First is the one placed
// second, on column 3.
TEST_F(PcListTest, PlacedMembersStandInTypeOrderOnTheirCells) {
    Place(4, 2, 2);
    Place(0, 3, 2);
    Place(11, 4, 2);
    EXPECT_EQ(TypesInOrder(pcs), (std::vector<int>{0, 4, 11}));
    const CUnit& first = *pcs.Units.First();
    EXPECT_EQ(first.X, 3 * 56 + 28);
    EXPECT_EQ(first.Y, 2 * 48 + 29);
    EXPECT_EQ(map.TerrainTable.Get(3, 2), 21);
    EXPECT_EQ(first.Side, SIDE_PLAYER);
    EXPECT_EQ(first.ShakeDirection, 1);
    EXPECT_EQ(first.MoveStartColumn, 3);
    EXPECT_DOUBLE_EQ(first.IdleSpeed, 0.004);  // the scripted draw 0
}

TEST_F(PcListTest, LevelIsTheRecordsLevelPlusItsOffsetWithGrowthAndTheRecordAdded) {
    // Type 4 is party index 1.
    CPartyRecord& record = PartyRecords[1];
    // The unit's level is 3 + 2 = 5, and growth is multiplied by that 5, not by the stored 3. With
    // a Whp of 40 the maximum HP is five times the growth plus 40.
    record.Lv = 3;
    record.LevelOffset = 2;
    record.Whp = 40;
    record.Wmp = 7;
    record.Hp = record.Mp = 1;  // never read
    record.Sp = 5;
    record.Ap = 10;
    record.Exp = 33;
    EquipmentSlots[1][4] = 60;   // carried
    const CUnit& unit = Place(4, 5, 5, FACE_LEFT);
    EXPECT_EQ(unit.Level, 5);
    EXPECT_EQ(unit.MaxHp, Growth(1, GROW_HP) * 5 + 40);
    EXPECT_EQ(unit.Hp, unit.MaxHp);
    EXPECT_EQ(unit.MaxMp, Growth(1, GROW_MP) * 5 + 7);
    EXPECT_EQ(unit.Mp, unit.MaxMp);
    EXPECT_EQ(unit.Ap, Growth(1, GROW_AP) * 5 + 10);
    EXPECT_EQ(unit.Sp, 5);  // no growth
    EXPECT_EQ(unit.Exp, 33);
    EXPECT_EQ(unit.Facing, FACE_LEFT);
    EXPECT_EQ(unit.StartFacing, FACE_LEFT);
    EXPECT_EQ(unit.Items[0], EquipmentSlots[1][0]);  // worn from the party's slots
    EXPECT_EQ(unit.Items[1], EquipmentSlots[1][1]);
    EXPECT_EQ(unit.Items[4], 60);
    EXPECT_EQ(unit.Spells[0], LearnedSpells[1][0]);
    // The record, then the unit with its growth, then with the record added.
    const std::vector<std::string>& lines = headless::DebugLines();
    const auto heading = std::find(lines.begin(), lines.end(),
                                   "Lv, HP  , MP  , SP  , AP  , DP  , KP  , AMP , QP  , WHP , WMP ,\n");
    // The heading and the three lines after it must all be there before they are indexed.
    ASSERT_LE(heading + 4, lines.end());
    // The first line shows the record as stored, with level 3 and without the offset; the next one
    // already has level 5.
    EXPECT_EQ(heading[1].substr(0, 20), "3 , 1   , 1   , 5   ");
    EXPECT_EQ(heading[2].substr(0, 4), "5 , ");
    char last[128];
    // The widths have to match the logged line exactly, since whole strings are compared: each
    // number is left-aligned and padded to 2 or 4 places.
    std::snprintf(last, sizeof last, "%-2d, %-4d, %-4d, %-4d, %-4d, %-4d, %-4d, %-4d, %-4d, %-4d, %-4d,\n", unit.Level,
                  unit.Hp, unit.Mp, unit.Sp, unit.Ap, unit.Dp, unit.Kp, unit.Amp, unit.Qp, unit.MaxHp, unit.MaxMp);
    EXPECT_EQ(heading[3], last);
}

TEST_F(PcListTest, AMaximumOfZeroOrLessStartsAtOne) {
    // Far below anything growth can add back, so the sum is negative and the lower limit of 1 has
    // to take effect.
    PartyRecords[0].Whp = -100000;
    PartyRecords[0].Wmp = -5000;
    const CUnit& unit = Place(0, 1, 1);
    EXPECT_EQ(unit.MaxHp, 1);
    EXPECT_EQ(unit.Hp, 1);
    EXPECT_EQ(unit.MaxMp, 1);
    EXPECT_EQ(unit.Mp, 1);
}

TEST_F(PcListTest, NonMembersCellsOffTheMapAndAnEmptyPoolAreRefused) {
    struct Case {
        int type, column, row;
    };
    // Types 1, 99 and 200 are no party members; the other three name a member but a cell outside
    // the map, to the right, to the left and below.
    for (const Case c : {Case{1, 2, 2}, Case{99, 2, 2}, Case{200, 2, 2}, Case{0, 20, 2}, Case{0, -1, 2},
                         Case{0, 2, 15}}) {
        EXPECT_EQ(pcs.AddUnit(c.column, c.row, c.type, FACE_DOWN), nullptr) << c.type << " at " << c.column;
    }
    EXPECT_TRUE(pcs.Units.Empty());
    // A refusal must leave no trace: the cell still reads 1, not the 21 of an occupied one.
    EXPECT_EQ(map.TerrainTable.Get(2, 2), 1);

    // Takes blocks until the pool has none left. Type 0 on (2, 2) would otherwise be accepted, so
    // the refusal that follows comes from the empty pool alone.
    std::vector<void*> taken;
    while (void* block = UnitNodePool.Push()) taken.push_back(block);
    EXPECT_EQ(pcs.AddUnit(2, 2, 0, FACE_DOWN), nullptr);
    // Every block goes back, because the pool is shared and later placements need it.
    for (void* block : taken) UnitNodePool.Pull(block);
    EXPECT_TRUE(pcs.Units.Empty());
    EXPECT_EQ(map.TerrainTable.Get(2, 2), 1);
}

// The saved record mixes two kinds of values. Status, level, HP, items, timed effects and the
// acted flag must survive, while position, height, motion and shake are given odd values here to
// show that they are rebuilt.
TEST_F(PcListTest, AReloadedRecordKeepsItsStateAndIsStoodOnItsCellAgain) {
    CUnit saved;
    saved.Type = 0;
    saved.Column = 7;
    saved.Row = 3;
    saved.X = 1;           // rebuilt from the cell
    saved.Height = 40;
    saved.State = UNIT_WALKING;
    saved.Vx = 0.15;
    saved.Facing = FACE_RIGHT;
    // Differs from Facing on purpose: the reloaded unit takes its facing as the new start facing,
    // so this value must disappear.
    saved.StartFacing = FACE_UP;
    saved.Status = STATUS_POISON;
    saved.Acted = 1;
    saved.Level = 12;
    saved.Hp = 17;
    saved.MaxHp = 90;
    saved.Items[5] = 3;
    saved.Timed[TIMED_DP] = {4, 6};
    saved.ShakeIndex = 6;
    saved.ShakeDirection = 3;
    saved.ActionTimer = 99;
    // The spells come from the party's table, not from the saved record, whose own list is left
    // unset.
    LearnedSpells[0][0] = 12;
    CUnit* unit = pcs.ReloadUnit(saved);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->X, 7 * 56 + 28);
    EXPECT_EQ(unit->Y, 3 * 48 + 29);
    EXPECT_EQ(unit->Height, 0);
    EXPECT_EQ(unit->State, UNIT_IDLE);
    EXPECT_EQ(unit->Vx, 0);
    EXPECT_EQ(unit->StartFacing, FACE_RIGHT);
    EXPECT_EQ(unit->Status, STATUS_POISON);
    EXPECT_EQ(unit->Acted, 1);
    EXPECT_EQ(unit->Level, 12);
    EXPECT_EQ(unit->Hp, 17);
    EXPECT_EQ(unit->Items[5], 3);
    EXPECT_EQ(unit->Timed[TIMED_DP].Amount, 6);
    EXPECT_EQ(unit->ShakeIndex, 0);
    EXPECT_EQ(unit->ShakeDirection, 1);
    EXPECT_EQ(unit->ActionTimer, 0);
    EXPECT_EQ(unit->Spells[0], 12);
    EXPECT_EQ(unit->SpellCount, 1);
    EXPECT_NE(unit->Sheet, nullptr);
    EXPECT_EQ(map.TerrainTable.Get(7, 3), 21);
    // This unit was never handed to Adopt, so the test removes it itself.
    pcs.RemoveUnit(unit);

    // The same record is refused once for its type and once for its column, each time with the
    // other value valid.
    saved.Type = 30;  // no party member
    EXPECT_EQ(pcs.ReloadUnit(saved), nullptr);
    saved.Type = 0;
    saved.Column = 25;
    EXPECT_EQ(pcs.ReloadUnit(saved), nullptr);
    EXPECT_TRUE(pcs.Units.Empty());
}

TEST_F(PcListTest, PickingUpTakesEveryTreasureOfTheCellThatFits) {
    CUnit& unit = Place(0, 4, 4);
    StageTreasures.count = 5;
    StageTreasures.entries[0] = {4, 4, 1500};  // money
    // A row holds column, row and item. An item number of this size stands for money, so 1500 is
    // added to the 10 already held.
    StageTreasures.entries[1] = {4, 4, 2};     // a consumable at its limit
    StageTreasures.entries[2] = {4, 4, 7};     // a consumable
    StageTreasures.entries[3] = {4, 4, 60};    // equipment
    StageTreasures.entries[4] = {5, 4, 8};     // another cell
    // Item 2 is already at its limit of 99, so it stays on the ground while the other treasures of
    // the cell are still taken.
    pcs.ItemCounts[2] = 99;
    PartyMoney = 10;
    pcs.PickUpTreasure(&unit);
    EXPECT_EQ(PartyMoney, 1510);
    EXPECT_EQ(pcs.ItemCounts[2], 99);
    EXPECT_EQ(pcs.ItemCounts[7], 1);
    EXPECT_EQ(unit.Items[FIRST_CARRIED_SLOT], 60);
    // A treasure that was taken is marked with -1 in its place and the rows do not move up; those
    // left behind keep their item number.
    EXPECT_EQ(StageTreasures.entries[0].item, -1);
    EXPECT_EQ(StageTreasures.entries[1].item, 2);
    EXPECT_EQ(StageTreasures.entries[2].item, -1);
    EXPECT_EQ(StageTreasures.entries[3].item, -1);
    EXPECT_EQ(StageTreasures.entries[4].item, 8);
    // One notice for each treasure taken, in row order: 6 with the amount for money, 5 with the
    // item number for the rest.
    EXPECT_EQ(services.notices, (std::vector<std::pair<int, int>>{{6, 1500}, {5, 7}, {5, 60}}));

    // A full carried list leaves equipment where it lies.
    for (int slot = FIRST_CARRIED_SLOT; slot < EQUIPMENT_SLOTS; ++slot) unit.Items[slot] = 50;
    StageTreasures.entries[3].item = 61;
    StageTreasures.entries[4] = {4, 4, -7};  // nothing a save should hold
    pcs.PickUpTreasure(&unit);
    EXPECT_EQ(StageTreasures.entries[3].item, 61);
    // Still the three notices from before, so the second call took nothing and announced nothing.
    EXPECT_EQ(services.notices.size(), 3u);
}

// The sides win up to and including a slope of 0.8511: with dx 10000, a dy of 8511 still faces
// right and 8512 faces down. With dx 0 there is no slope, and only a positive dy gives down.
TEST(PcFacing, TheSlopeDecidesAtItsExactBoundary) {
    struct Case {
        int dx, dy, facing;
    };
    const Case cases[] = {
        {0, -5, FACE_UP},          {0, 5, FACE_DOWN},         {0, 0, FACE_UP},  // straight above or below
        {10000, 8511, FACE_RIGHT}, {-10000, 8511, FACE_LEFT}, // exactly the slope: sideways
        {10000, 8512, FACE_DOWN},  {-10000, -8512, FACE_UP},  {7, 0, FACE_RIGHT},
        {-7, 1, FACE_LEFT},
    };
    for (const Case& c : cases) EXPECT_EQ(FacingTowardCell(0, 0, c.dx, c.dy), c.facing) << c.dx << ", " << c.dy;
}

TEST_F(PcListTest, TheCursorFindsTheNearestCharacterThatMayAct) {
    CUnit& a = Place(0, 3, 3);
    CUnit& b = Place(4, 3, 4);
    ui.CursorX = static_cast<int>(a.X) + 14;
    // High enough to be above the sprite of b, whose foot point is one row of 48 pixels lower, so
    // only a can be found here.
    ui.CursorY = static_cast<int>(a.Y) - 20;
    EXPECT_EQ(pcs.FindNearCursor(0), &a);
    ui.CursorX = static_cast<int>(a.X) + 15;  // 15 pixels off is too far
    EXPECT_EQ(pcs.FindNearCursor(0), nullptr);
    ui.CursorX = static_cast<int>(a.X);
    ui.CursorY = static_cast<int>(a.Y) + 2;   // just below the foot point
    EXPECT_EQ(pcs.FindNearCursor(0), &a);
    ui.CursorY = static_cast<int>(a.Y) + 3;   // only b's sprite reaches here
    EXPECT_EQ(pcs.FindNearCursor(0), &b);
    // Here the foot point of a is 2 pixels away and that of b 50, so a wins although both sprites
    // cover the spot.
    ui.CursorY = static_cast<int>(a.Y) - 2;   // in both sprites: the nearer foot point
    EXPECT_EQ(pcs.FindNearCursor(0), &a);
    ui.CursorY = static_cast<int>(b.Y) - 30;
    EXPECT_EQ(pcs.FindNearCursor(0), &b);
    b.Acted = 1;
    EXPECT_EQ(pcs.FindNearCursor(0), nullptr);
    // An argument of 1 also accepts characters that cannot act, whether they have already acted or
    // are petrified; 0 leaves them out.
    EXPECT_EQ(pcs.FindNearCursor(1), &b);
    b.Acted = 0;
    b.Status = STATUS_PETRIFIED;
    EXPECT_EQ(pcs.FindNearCursor(0), nullptr);
    EXPECT_EQ(pcs.FindNearCursor(1), &b);
    // Two on one spot: the first in list order.
    b.Status = STATUS_NONE;
    // Stands on the cell of b, so both are equally near. Type 6 comes after type 4 in the list,
    // and the earlier one wins the tie.
    CUnit& c = Place(6, 3, 4);
    EXPECT_EQ(pcs.FindNearCursor(0), &b);
    (void)c;
}

TEST_F(PcListTest, ASuperMoveIsFixedByCharacterTypeAndPicksItsState) {
    struct Case {
        int type, listNumber, number;
        int32_t expectedNumber;
        uint8_t state;
    };
    // For type 0 a 1 in either the list number or the argument gives move 1, while 0 with 7 gives
    // move 0. For types 3 and 91 the result, 13 and 8, matches neither input.
    const Case cases[] = {
        {0, 0, 1, 1, UNIT_SUPER_MOVE},  {0, 0, 7, 0, UNIT_SUPER_MOVE},   {0, 1, 0, 1, UNIT_SUPER_MOVE},
        {3, 0, 2, 13, UNIT_SPELL_MOVE}, {91, 0, 0, 8, UNIT_SPELL_MOVE_8}, {6, 0, 4, 4, UNIT_SUPER_MOVE},
    };
    for (const Case& c : cases) {
        CUnit& unit = AddPc(c.type, 2, 2);
        // Set before the call because LoadSuperMove reads it as well as replacing it.
        pcs.SuperMoveNumber = c.listNumber;
        pcs.LoadSuperMove(&unit, c.number);
        EXPECT_EQ(pcs.SuperMoveNumber, c.expectedNumber) << c.type << ", " << c.number;
        EXPECT_EQ(unit.State, c.state) << c.type << ", " << c.number;
        ASSERT_NE(pcs.SuperMoveSheet, nullptr);
        Remove(unit);
    }
    CUnit& masked = AddPc(93, 2, 2);
    // The cases above left a sheet loaded; clearing it lets the null check at the end show that
    // type 93 loads none. Its number and state stay untouched as well.
    pcs.SuperMoveSheet.reset();
    pcs.SuperMoveNumber = 3;
    pcs.LoadSuperMove(&masked, 5);
    EXPECT_EQ(pcs.SuperMoveNumber, 3);
    EXPECT_EQ(masked.State, UNIT_IDLE);
    EXPECT_EQ(pcs.SuperMoveSheet, nullptr);
}

}  // namespace
