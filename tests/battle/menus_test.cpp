// The command menus: the row hit test, the field menu with its system
// column, the unit menu with its spell and item lists.
#include "command_fixture.h"

#include "battle/Mouse.h"
#include "battle/menus.h"
#include "game/stagestate.h"
#include "shell/input.h"
#include "sound/soundtables.h"

namespace {

class MenuTest : public CommandTest {
protected:
    // The field menu opened at (x, y) and fully unrolled.
    void OpenFieldMenuAt(int x, int y) {
        Point(x, y);
        RightClick();
        ASSERT_EQ(ui.State, UI_FIELD_MENU);
        for (int i = 0; i < 10; ++i) Frame();
        ClearSounds();
    }
    // The unit command menu of `unit`, fully unrolled, the cursor on its row.
    void OpenUnitMenuOf(CUnit& unit) {
        ui.OpenUnitMenu(&unit);
        ASSERT_EQ(ui.State, UI_UNIT_MENU);
        for (int i = 0; i < 10; ++i) Frame();
        ClearSounds();
    }
    // The centre of row r of the field menu, the system column or the unit menu.
    void PointAtFieldRow(int r) { Point(ui.MenuX + 30, ui.MenuY + 11 + 21 * r + 10); }
    void PointAtSystemRow(int r) { Point(ui.SystemX + 30, ui.SystemY + 11 + 21 * r + 10); }
    void PointAtUnitRow(int r) { Point(ui.MenuX + 30, ui.MenuY + 11 + 21 * r + 10); }
};

TEST_F(MenuTest, RowHitTestAtEveryEdge) {
    struct Case {
        int cursorX, cursorY;
        int height, rows, base;
        int id;
    };
    // A list at (100, 100); rows of 21.
    const Case cases[] = {
        {100, 100, 84, 4, 9, 10},    // first pixel of the first row
        {100, 120, 84, 4, 9, 10},    // its last row of pixels
        {100, 121, 84, 4, 9, 11},
        {100, 183, 84, 4, 9, 13},    // the last row's last pixel
        {100, 184, 84, 4, 9, 0},     // the bottom edge is outside
        {99, 100, 84, 4, 9, 0},
        {100, 99, 84, 4, 9, 0},
        {154, 100, 84, 4, 9, 10},    // 54 wide, right edge inside
        {155, 100, 84, 4, 9, 0},
        {230, 110, 42, 2, 28, 29},   // the spell list is 130 wide
        {231, 110, 42, 2, 28, 0},
        {100, 141, 42, 2, 28, 30},   // the last spell's last row of pixels
        {100, 142, 42, 2, 28, 0},    // the closing row answers no spell
        {202, 110, 21, 1, 29, 30},   // the item list is 102 wide
        {203, 110, 21, 1, 29, 0},
        {100, 121, 21, 1, 29, 0},    // below a one-kind list
        {100, 100, 0, 0, 28, 0},     // no spells: no rows at all
        {100, 100, 0, 0, 29, 0},
    };
    for (const Case& c : cases) {
        ui.StickyItem = 0;
        ui.CursorX = c.cursorX;
        ui.CursorY = c.cursorY;
        EXPECT_EQ(ui.HitTestMenu(100, 100, c.height, c.rows, c.base), c.id)
            << c.cursorX << "," << c.cursorY << " base " << c.base << " rows " << c.rows;
    }
}

TEST_F(MenuTest, SystemColumnStaysOpenWhileTheCursorMovesIntoIt) {
    OpenFieldMenuAt(100, 100);
    PointAtFieldRow(5);
    Frame();
    EXPECT_EQ(ui.StickyItem, MENU_SYSTEM);
    EXPECT_TRUE(Shows(ui.SystemX + 1, ui.SystemY + 1, 1, 255));  // the column's picture
    EXPECT_EQ(Played(SE_CURSOR), 1);

    // Off the first column and onto the column's third row (settings).
    PointAtSystemRow(2);
    Frame();
    EXPECT_EQ(ui.StickyItem, MENU_SYSTEM);
    EXPECT_TRUE(Shows(ui.SystemX + 1, ui.SystemY + 10 + 42 + 1, 67, 264 + 42 + 1));  // lit row
    EXPECT_EQ(Played(SE_CURSOR), 2);
    ClickAt(ui.SystemX + 30, ui.SystemY + 11 + 42 + 10);
    EXPECT_EQ(ui.State, UI_SETTINGS);
    EXPECT_EQ(Played(SE_DECIDE), 1);

    // Back in the menu, another first-column row closes the column.
    ui.State = UI_FIELD_MENU;
    PointAtFieldRow(5);
    Frame();
    PointAtFieldRow(1);
    Frame();
    EXPECT_EQ(ui.StickyItem, 0);
    EXPECT_FALSE(Shows(ui.SystemX + 1, ui.SystemY + 1, 1, 255));
    EXPECT_TRUE(Shows(ui.MenuX + 7, ui.MenuY + 11 + 21 + 1, 73, 11 + 21 + 1));  // row 1 lit
}

TEST_F(MenuTest, FieldMenuItemsAndTheirRequests) {
    struct Case {
        int systemRow;  // -1: a row of the first column
        int row;
        uint8_t state;
        uint8_t request;
    };
    map.Width = 1120;
    map.Height = 720;
    const Case cases[] = {
        {-1, 1, UI_OBJECTIVES, REQUEST_NONE}, {-1, 2, UI_MAP, REQUEST_FIELD_MENU},
        {-1, 3, UI_OVERVIEW, REQUEST_NONE},   {-1, 4, UI_ROSTER, REQUEST_NONE},
        {0, 0, UI_FIELD_MENU, REQUEST_SAVE},  {0, 1, UI_FIELD_MENU, REQUEST_LOAD},
        {0, 3, UI_RETRY, REQUEST_NONE},       {0, 5, UI_QUIT, REQUEST_NONE},
    };
    for (const Case& c : cases) {
        ui.State = UI_MAP;
        BattleRequest = REQUEST_NONE;
        ReleaseAll();
        OpenFieldMenuAt(200, 100);
        if (c.systemRow >= 0) {
            PointAtFieldRow(5);
            Frame();
            PointAtSystemRow(c.row);
        } else {
            PointAtFieldRow(c.row);
        }
        Left(true);
        Frame();
        EXPECT_EQ(ui.State, c.state) << c.systemRow << "/" << c.row;
        EXPECT_EQ(BattleRequest, c.request) << c.systemRow << "/" << c.row;
        EXPECT_EQ(MouseLeftPrev, 1u) << "the click is swallowed";
        EXPECT_EQ(Played(SE_DECIDE), 1);
    }
}

TEST_F(MenuTest, SkipItemRefusesAStageNotClearedBeforeOrPastTheLast) {
    struct Case {
        int stage;
        uint8_t flags;
        bool opens;
    };
    const Case cases[] = {{5, 0, false}, {5, STAGE_DONE, false}, {38, 0, false}, {5, STAGE_SEEN, true},
                          {37, STAGE_SEEN, true}};
    for (const Case& c : cases) {
        StageState = CStageState{};
        StageState.CurrentStage = static_cast<uint16_t>(c.stage);
        StageState.SetStageFlag(c.stage, c.flags);
        ui.State = UI_MAP;
        ReleaseAll();
        OpenFieldMenuAt(200, 100);
        PointAtFieldRow(5);
        Frame();
        PointAtSystemRow(4);
        Frame();
        // A refused item is not lit either.
        EXPECT_EQ(Shows(ui.SystemX + 1, ui.SystemY + 10 + 84 + 1, 67, 264 + 84 + 1), c.opens) << c.stage;
        Left(true);
        Frame();
        EXPECT_EQ(ui.State, c.opens ? UI_SKIP : UI_FIELD_MENU) << c.stage;
        EXPECT_EQ(Played(SE_DECIDE), c.opens ? 1 : 0) << c.stage;
    }
}

TEST_F(MenuTest, RefusedSpellKeepsItsListOpenWithTheRefusalSound) {
    CUnit& unit = AddPc(0, 3, 3);
    unit.Spells[0] = 5;  // 3 MP
    unit.Spells[1] = 1;  // 6 MP
    unit.Spells[2] = 61;
    unit.SpellCount = 2;
    unit.Mp = 4;
    OpenUnitMenuOf(unit);
    PointAtUnitRow(2);
    Frame();
    ASSERT_EQ(ui.StickyItem, MENU_SPELL);
    // The header, two spells with their costs, the closing row.
    EXPECT_TRUE(Shows(ui.SpellX + 1, ui.SpellY + 1, 1, 1));
    EXPECT_TRUE(Shows(ui.SpellX + 1, ui.SpellY + 21 + 1, 1, 21 * 5 + 1));
    EXPECT_TRUE(Shows(ui.SpellX + 1, ui.SpellY + 63 + 1, 1, 21 * 61 + 1));
    EXPECT_TRUE(Shows(ui.SpellX + 109 + 14, ui.SpellY + 21 + 5, 100 + 9 * 3, 79));  // "3", right-aligned

    // The second spell costs more than the unit has.
    Point(ui.SpellX + 20, ui.SpellY + 42 + 10);
    Frame();
    EXPECT_TRUE(Shows(ui.SpellX + 1, ui.SpellY + 42 + 1, 143, 21 * 1 + 1));  // lit
    Left(true);
    Frame();
    EXPECT_EQ(Played(SE_REFUSE), 1);
    EXPECT_EQ(ui.State, UI_UNIT_MENU);
    EXPECT_EQ(unit.State, UNIT_IDLE);
    Left(false);
    Frame();
    EXPECT_TRUE(Shows(ui.SpellX + 1, ui.SpellY + 1, 1, 1)) << "the list is still open";

    // The first one is cast.
    Point(ui.SpellX + 20, ui.SpellY + 21 + 10);
    Frame();
    Left(true);
    Frame();
    EXPECT_EQ(Played(SE_DECIDE), 1);
    EXPECT_EQ(unit.State, UNIT_CHOOSING_SPELL_TARGET);
    EXPECT_EQ(ui.State, UI_COMMAND);
    EXPECT_EQ(pcs.MapSelection, 0);
}

TEST_F(MenuTest, AChargedSpellNeedsItsWeaponAndASuperMoveChoosesATarget) {
    CUnit& unit = AddPc(91, 3, 3);
    unit.Spells[0] = 57;
    unit.SpellCount = 1;
    unit.Mp = 999;
    OpenUnitMenuOf(unit);
    PointAtUnitRow(2);
    Frame();
    Point(ui.SpellX + 20, ui.SpellY + 21 + 10);
    Frame();
    Left(true);
    Frame();
    EXPECT_EQ(Played(SE_REFUSE), 1);
    Left(false);
    Frame();
    unit.Items[0] = 58;
    Left(true);
    Frame();
    EXPECT_EQ(unit.State, UNIT_CHOOSING_ATTACK_TARGET);
    EXPECT_EQ(pcs.SuperMoveSpell, 57);
}

TEST_F(MenuTest, ItemListShowsOnlyTheKindsHeld) {
    CUnit& unit = AddPc(0, 3, 3);
    pcs.ItemCounts[2] = 3;
    pcs.ItemCounts[7] = 12;
    OpenUnitMenuOf(unit);
    EXPECT_EQ(pcs.KindsHeld, 2);
    PointAtUnitRow(3);
    Frame();
    ASSERT_EQ(ui.StickyItem, MENU_ITEM);
    const int x = ui.ItemX + 1, y = ui.ItemY + 1;
    EXPECT_TRUE(Shows(x, y, 1, 1));                   // header
    EXPECT_TRUE(Shows(x, y + 21, 1, 21 * 3 + 1));     // item 2
    EXPECT_TRUE(Shows(x, y + 42, 1, 21 * 8 + 1));     // item 7
    EXPECT_TRUE(Shows(x, y + 63, 1, 21 * 21 + 1));    // closing row
    EXPECT_TRUE(Shows(ui.ItemX + 81 + 7, ui.ItemY + 42 + 5, 100 + 9 * 1, 79));  // "12"

    // The second visible row is the second kind held.
    Point(ui.ItemX + 20, ui.ItemY + 42 + 10);
    Frame();
    EXPECT_TRUE(Shows(x, y + 42, 115, 21 * 8 + 1));   // lit
    Left(true);
    Frame();
    EXPECT_EQ(unit.ChosenItem, 7);
    EXPECT_EQ(unit.State, UNIT_CHOOSING_ITEM_TARGET);
    EXPECT_EQ(ui.State, UI_COMMAND);
    EXPECT_EQ(MouseLeftPrev, 1u);
}

TEST_F(MenuTest, ListsOpenToTheSideThatFits) {
    struct Case {
        double x, y;
        int menuX, spellX, itemX, menuY;
    };
    const Case cases[] = {
        {400, 300, 405, 471, 471, 290},
        {430, 300, 435, 293, 501, 290},  // the spell list no longer fits on the right
        {470, 300, 475, 333, 361, 290},  // nor the item list
        {600, 300, 539, 397, 425, 290},  // the menu itself opens to the left
        {400, 400, 405, 471, 471, 284},  // low on the screen it opens higher up
    };
    CUnit& unit = AddPc(0, 3, 3);
    unit.SpellCount = 2;
    unit.Spells[0] = 5;
    unit.Spells[1] = 1;
    for (const Case& c : cases) {
        unit.X = c.x;
        unit.Y = c.y;
        ui.MenuUnit = nullptr;
        pcs.Current = nullptr;
        ui.OpenUnitMenu(&unit);
        EXPECT_EQ(ui.MenuX, c.menuX) << c.x;
        EXPECT_EQ(ui.SpellX, c.spellX) << c.x;
        EXPECT_EQ(ui.ItemX, c.itemX) << c.x;
        EXPECT_EQ(ui.MenuY, c.menuY) << c.y;
        EXPECT_EQ(ui.SpellY, c.menuY + 32);
        EXPECT_EQ(pcs.Current, &unit);
    }
    // A list that would run off the bottom ends above it.
    pcs.ItemCounts[0] = pcs.ItemCounts[1] = pcs.ItemCounts[2] = 1;
    unit.Y = 360;
    ui.MenuUnit = nullptr;
    ui.OpenUnitMenu(&unit);
    EXPECT_EQ(ui.MenuY, 350);
    EXPECT_EQ(ui.ItemY, 437 - 63);
}

TEST_F(MenuTest, CancellingTheUnitMenuUndoesTheMove) {
    CUnit& unit = AddPc(0, 4, 4);
    unit.MoveStartColumn = 2;
    unit.MoveStartRow = 3;
    unit.StartFacing = FACE_LEFT;
    unit.Facing = FACE_UP;
    OpenUnitMenuOf(unit);
    RightClick();
    EXPECT_EQ(ui.State, UI_MAP);
    EXPECT_EQ(ui.MenuUnit, nullptr);
    EXPECT_EQ(pcs.Current, nullptr);
    EXPECT_EQ(unit.Column, 2);
    EXPECT_EQ(unit.Row, 3);
    EXPECT_EQ(unit.X, 2 * 56 + 28);
    EXPECT_EQ(unit.Y, 3 * 48 + 29);
    EXPECT_EQ(unit.Facing, FACE_LEFT);
    EXPECT_EQ(map.TerrainTable.Get(4, 4), 1);
    EXPECT_EQ(map.TerrainTable.Get(2, 3), 21);
}

TEST_F(MenuTest, StandAndAttackStartTheirChoices) {
    CUnit& unit = AddPc(0, 4, 4);
    unit.Facing = FACE_RIGHT;
    OpenUnitMenuOf(unit);
    PointAtUnitRow(0);
    Frame();
    Left(true);
    Frame();
    EXPECT_EQ(unit.State, UNIT_CHOOSING_FACING);
    EXPECT_EQ(unit.StartFacing, FACE_RIGHT);
    EXPECT_EQ(ui.State, UI_COMMAND);
    EXPECT_EQ(Played(SE_DECIDE), 1);

    unit.State = UNIT_IDLE;
    ReleaseAll();
    Frame();
    ui.MenuUnit = nullptr;
    OpenUnitMenuOf(unit);
    PointAtUnitRow(1);
    Frame();
    Left(true);
    Frame();
    EXPECT_EQ(unit.State, UNIT_CHOOSING_ATTACK_TARGET);
    EXPECT_EQ(pcs.MapSelection, 0);
}

}  // namespace
