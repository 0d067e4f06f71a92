// The enemy list: placing by a script's parameters, the free-cell scan, the
// list order, the shared character sheets, the cursor, the range view and
// what a removal leaves behind.
#include "enemy_fixture.h"

#include "battle/unitsprites.h"
#include "shell/input.h"
#include "shell/systemdata.h"

namespace {

class EnemyListTest : public EnemyTest {};

TEST_F(EnemyListTest, HpScalesWithTheDifficultyAndTheOtherParametersHaveTheirFloors) {
    struct Case {
        int difficulty, baseHp, mp, tactic, spell1, spell2;
        int hp, storedDifficulty, maxMp, type, spellCount;
    };
    // The expected HP fit base * (difficulty / 10) / 6 in whole numbers: 75 gives 100 * 7 / 6 =
    // 116 and 19 gives 100 * 1 / 6 = 16. Difficulty 150 is cut to 100 first, so 60 becomes 60 * 10
    // / 6 = 100. HP, MP and tactic do not go below 1.
    const Case cases[] = {
        {75, 100, 5, 3, 1, 4, 116, 75, 5, 3, 2},
        {75, 0, 0, 0, 0, 7, 1, 75, 1, 1, 0},   // spell 2 alone is no spell
        {150, 60, 1, 2, 9, 0, 100, 100, 1, 2, 1},
        {60, 100, -4, 1, 0, 0, 100, 60, 1, 1, 0},
        {19, 100, 3, 1, -3, 0, 16, 19, 3, 1, 1},
    };
    int column = 0;
    // Each case gets its own column, because an occupied cell would move the enemy elsewhere. The
    // difficulty is set again each time since placing may write the limited value back.
    for (const Case& c : cases) {
        SystemData.Difficulty = c.difficulty;
        EnemySetup setup;
        setup.column = column++;
        setup.hp = c.baseHp;
        setup.mp = c.mp;
        setup.tactic = c.tactic;
        setup.spell1 = c.spell1;
        setup.spell2 = c.spell2;
        CEnemy* e = Place(setup);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Hp, c.hp) << c.difficulty << " " << c.baseHp;
        EXPECT_EQ(e->MaxHp, c.hp);
        EXPECT_EQ(SystemData.Difficulty, c.storedDifficulty);
        EXPECT_EQ(e->Mp, c.maxMp);
        EXPECT_EQ(e->MaxMp, c.maxMp);
        EXPECT_EQ(e->TacticType, c.type);
        EXPECT_EQ(e->SpellCount, c.spellCount);
        if (c.spellCount > 0) {
            // The spell list is closed by an end marker right after its last spell, so readers
            // need not know the count.
            EXPECT_EQ(e->Spells[c.spellCount], SPELL_END);
        }
    }
    // A spell id is the script word's low byte, signed.
    EXPECT_EQ(enemies.Enemies.First()->Spells[0], -3);
}

TEST_F(EnemyListTest, APlacedEnemyStandsOnItsFootPointAndMarksItsCell) {
    EnemySetup setup;
    setup.column = 3;
    setup.row = 2;
    setup.a = 7;
    setup.b = 9;
    setup.reward = 55;
    setup.facing = 3;
    CEnemy* e = Place(setup);
    ASSERT_NE(e, nullptr);
    // Cells are 56 by 48 pixels and the foot point lies 28 right and 29 down within the cell: (3,
    // 2) gives X 196 and Y 125.
    EXPECT_EQ(e->X, 3 * 56 + 28);
    EXPECT_EQ(e->Y, 2 * 48 + 29);
    // An enemy adds 10 to the terrain value of its cell. Open terrain 1 reads 11, and the original
    // value can be had back when the enemy leaves.
    EXPECT_EQ(map.TerrainTable.Get(3, 2), 11);
    EXPECT_EQ(e->Facing, 3);
    EXPECT_EQ(e->TacticA, 7);
    EXPECT_EQ(e->TacticB, 9);
    EXPECT_EQ(e->RewardMoney, 55);
    EXPECT_EQ(e->ShakeDirection, 1);
    EXPECT_EQ(e->Placed, 1);
    EXPECT_DOUBLE_EQ(e->IdleSpeed, 0.004);
}

TEST_F(EnemyListTest, AnOccupiedCellMovesTheEnemyToTheFirstFreeCellFromTheUpperLeft) {
    // The wanted cell already carries an enemy's mark. The scan covers the block around it
    // starting at (4, 4), which is open, so the wall at (6, 4) is not even reached.
    map.TerrainTable.Set(5, 5, 11);
    map.TerrainTable.Set(6, 4, 0);
    EnemySetup setup;
    setup.column = 5;
    setup.row = 5;
    CEnemy* e = Place(setup);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Column, 4);
    EXPECT_EQ(e->Row, 4);
    EXPECT_EQ(map.TerrainTable.Get(4, 4), 11);

    // The corner cell's block reaches off the map; what lies on it is all
    // taken, so nothing is placed.
    map.TerrainTable.Set(0, 0, 0);
    map.TerrainTable.Set(1, 0, 21);
    map.TerrainTable.Set(0, 1, 0);
    map.TerrainTable.Set(1, 1, 31);
    setup.column = 0;
    setup.row = 0;
    EXPECT_EQ(Place(setup), nullptr);
    // A failed placement must leave no trace: the list still holds just the first enemy and the
    // marks on the cells are as they were.
    EXPECT_EQ(enemies.Enemies.Count(), 1);
    EXPECT_EQ(map.TerrainTable.Get(1, 0), 21);
}

TEST_F(EnemyListTest, TheNewestStandsFirstAndActsFirst) {
    for (int i = 0; i < 3; ++i) {
        EnemySetup setup;
        setup.column = i;
        setup.tactic = 4;  // its goal is its own cell: the turn ends at once
        Place(setup);
    }
    std::vector<int> order;
    // Walks the list as the phase does, from the front. Columns 0, 1, 2 were placed in that order
    // and come out reversed.
    for (const CEnemy* e = enemies.Enemies.First(); e; e = enemies.Enemies.After(e)) order.push_back(e->Column);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
}

TEST_F(EnemyListTest, EnemiesOfOneTypeShareOneSheetThatGoesWithTheLastOfThem) {
    EnemySetup setup;
    CEnemy* first = Place(setup);
    setup.column = 1;
    CEnemy* second = Place(setup);
    setup.column = 2;
    setup.type = 31;
    CEnemy* other = Place(setup);
    // The cache is indexed by type and counts its users. Two enemies of type 26 hold one sheet
    // twice; type 31 has its own. The sheet must outlast the first removal and go with the second,
    // or the remaining enemy would draw from a freed sheet.
    CSpriteSheet* sheet = UnitSprite(26);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->CellCount(), uint32_t(SHEET_CELLS));
    EXPECT_EQ(UnitSpriteCache[26].References, 2);
    EXPECT_NE(UnitSprite(31), sheet);

    RemoveEnemy(first);
    EXPECT_EQ(UnitSprite(26), sheet);
    EXPECT_EQ(UnitSpriteCache[26].References, 1);
    RemoveEnemy(second);
    EXPECT_EQ(UnitSprite(26), nullptr);
    EXPECT_EQ(UnitSpriteCache[26].References, 0);
    EXPECT_NE(UnitSprite(31), nullptr);
    RemoveEnemy(other);
}

TEST_F(EnemyListTest, ATypeWithoutAKeyedSheetIsPlacedWithItsMessageAndNotDrawn) {
    EnemySetup setup;
    setup.type = 105;
    CEnemy* e = Place(setup);
    // The bad type is reported in one message box, but the enemy still joins the battle. Its cache
    // entry exists with no surface and a cell height of 0, so code asking for the sprite must be
    // ready for an empty sheet.
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "Char(ch) の番号が不正です。\nindex : 105");
    ASSERT_NE(UnitSprite(105), nullptr);
    EXPECT_EQ(UnitSprite(105)->Surface, nullptr);
    EXPECT_EQ(UnitSpriteCellHeight(105), 0);
}

TEST_F(EnemyListTest, TheCursorHitsAnEnemyUpToTwoPixelsBelowItsFootPoint) {
    EnemySetup setup;
    setup.column = 2;
    setup.row = 2;
    CEnemy* e = Place(setup);
    map.CameraX = 40;
    map.CameraY = 30;
    // The cursor is in screen pixels and the enemy in map pixels, so the camera position is taken
    // off.
    const int footX = static_cast<int>(e->X) - 40, footY = static_cast<int>(e->Y) - 30;
    struct Case {
        int dx, dy;
        bool hit;
    };
    // Pairs on both sides of each limit: 2 below the foot hits and 3 misses, 47 above hits and 48
    // misses, 14 to the side hits and 15 to the right misses.
    const Case cases[] = {{0, 2, true},  {0, 3, false},  {14, 0, true},   {15, 0, false},
                          {-14, -47, true}, {0, -48, false}, {0, 0, true}};
    for (const Case& c : cases) {
        ui.CursorX = footX + c.dx;
        ui.CursorY = footY + c.dy;
        EXPECT_EQ(enemies.FindNearCursor() == e, c.hit) << c.dx << ", " << c.dy;
    }
}

TEST_F(EnemyListTest, TheRangeViewShowsTheEnemysMovesWhileTheButtonIsDown) {
    EnemySetup setup;
    setup.column = 5;
    setup.row = 5;
    setup.sp = 2;
    CEnemy* e = Place(setup);
    BattlePhase = PHASE_PLAYER;
    ui.CursorX = static_cast<int>(e->X);
    ui.CursorY = static_cast<int>(e->Y);

    EXPECT_EQ(enemies.SelectAtCursor(), nullptr);  // nothing held
    // The view lasts as long as the left button is held. SP 2 from row 5 reaches row 3 but not row
    // 2. Once the left button is up, the next call clears both Current and the range pattern.
    MouseLeft = 1;
    EXPECT_EQ(enemies.SelectAtCursor(), e);
    EXPECT_EQ(enemies.Current, e);
    EXPECT_EQ(map.RangePattern, 3u);
    EXPECT_NE(map.RouteTable.Get(5, 3), 0);
    EXPECT_EQ(map.RouteTable.Get(5, 2), 0);  // three cells of cost 1 with SP 2

    MouseLeft = 0;
    MouseRight = 1;
    EXPECT_EQ(enemies.SelectAtCursor(), nullptr);
    EXPECT_EQ(enemies.Current, nullptr);
    EXPECT_EQ(map.RangePattern, 0u);

    // A confused enemy shows no range.
    MouseRight = 0;
    MouseLeft = 1;
    e->Status = STATUS_CONFUSION;
    EXPECT_EQ(enemies.SelectAtCursor(), nullptr);
    EXPECT_EQ(enemies.Current, nullptr);
    MouseLeft = 0;
}

TEST_F(EnemyListTest, ARemovedEnemyIsForgottenByEveryoneWhoPointedAtIt) {
    EnemySetup setup;
    CEnemy* e = Place(setup);
    // RemoveEnemy frees the record, so a pointer kept anywhere would dangle. Each holder is
    // pointed at the enemy first, to prove that the removal itself clears it.
    enemies.Current = enemies.TargetEnemy = e;
    pcs.TargetEnemy = e;
    allies.TargetEnemy = e;
    ui.HoveredEnemy = ui.RangeEnemy = e;
    RemoveEnemy(e);
    EXPECT_EQ(enemies.Current, nullptr);
    EXPECT_EQ(enemies.TargetEnemy, nullptr);
    EXPECT_EQ(pcs.TargetEnemy, nullptr);
    EXPECT_EQ(allies.TargetEnemy, nullptr);
    EXPECT_EQ(ui.HoveredEnemy, nullptr);
    EXPECT_EQ(ui.RangeEnemy, nullptr);

    // And a player character removed is no enemy's target any more.
    CUnit& pc = AddPc(0, 3, 3);
    enemies.TargetUnit = &pc;
    pcs.RemoveUnit(&pc);
    EXPECT_EQ(enemies.TargetUnit, nullptr);
}

TEST_F(EnemyListTest, FindUnitAtTakesAPlayerCharacterBeforeAnAlly) {
    // The ally is added first and found while alone. The character then goes onto the same cell
    // and wins, so the answer follows the side and not the order of arrival.
    CUnit& ally = AddAlly(4, 2, 2);
    EXPECT_EQ(FindUnitAt(2, 2), &ally);
    CUnit& pc = AddPc(0, 2, 2);
    EXPECT_EQ(FindUnitAt(2, 2), &pc);
    EXPECT_EQ(FindUnitAt(3, 2), nullptr);
}

}  // namespace
