// The running spell: choosing spells and targets, laying effect nodes, their
// frames and the hits they hand on.
#include "ally_fixture.h"

#include <algorithm>
#include <map>
#include <vector>

#include "battle/combat.h"
#include "battle/drawlist.h"
#include "battle/party.h"
#include "game/fixed_tables.h"
#include "shell/input.h"
#include "shell/tasks.h"

namespace {

constexpr int ATTACK = 27;   // the ids the tests give their own rows
constexpr int SUPPORT = 5;

SpellRow MakeSpell(int area, int range, int cost, int spellClass = SPELL_ATTACK) {
    SpellRow row = Spell(ATTACK);
    row.areaType = area;
    row.range = range;
    row.mpCost = cost;
    row.spellClass = spellClass;
    row.status = 0;
    row.pictureCount = 1;
    row.pictures[0] = {1, 0};
    row.sound = 46;
    return row;
}

class MagicTest : public AllyTest {
protected:
    void SetUp() override {
        AllyTest::SetUp();
        BattlePhase = PHASE_PLAYER;
    }
    // The cells that got nodes, with how many.
    std::map<std::pair<int, int>, int> NodeCells() const {
        std::map<std::pair<int, int>, int> cells;
        for (MagicEffect* n = magic.Nodes.First(); n != nullptr; n = magic.Nodes.After(n))
            ++cells[{(n->X - 28) / 56, (n->Y - 29) / 48}];
        return cells;
    }
    int NodeCount() const { return magic.Nodes.Count(); }
    // Updates of 16 ms until the spell is idle again.
    int PlayOut(int frames = 2000) {
        int n = 0;
        LastFrameMs = 16;
        while (!magic.Idle && n < frames) {
            magic.Update();
            ++n;
        }
        EXPECT_EQ(magic.Idle, 1u);
        return n;
    }
    int PopupsOf(int type, double x) const {
        return static_cast<int>(std::count_if(services.popups.begin(), services.popups.end(),
                                              [&](const PopupRecord& p) { return p.type == type && p.x == x; }));
    }
    void PointAt(int column, int row) {
        ui.CursorX = column * 56 + 20 - static_cast<int>(map.CameraX);
        ui.CursorY = row * 48 + 20 - static_cast<int>(map.CameraY);
    }
};

TEST_F(MagicTest, SelectingASpellSetsItsAreaItsRangeAndTheSideItActsFor) {
    struct Case {
        int area, count, wholeMap;
    };
    const Case cases[] = {{0, 0, 0}, {1, 8, 0}, {2, 24, 0}, {3, 48, 0}, {4, 0, 100}, {5, 0, 200}, {6, 0, 0}, {-1, 0, 0}};
    AddPc(0, 5, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        OverrideSpell(ATTACK, MakeSpell(c.area, 3, 1));
        magic.SelectSpell(ATTACK, 5, 5);
        EXPECT_EQ(SpellAreaCount, c.count);
        EXPECT_EQ(SpellWholeMap, c.wholeMap);
    }
    EXPECT_NE(map.RouteTable.Get(8, 5), ROUTE_NONE);
    EXPECT_EQ(map.RouteTable.Get(9, 5), ROUTE_NONE);

    AddAlly(26, 2, 2);
    AddEnemy(26, 8, 8);
    OverrideSpell(SUPPORT, MakeSpell(0, 3, 1, SPELL_HEAL));
    struct SideCase {
        int spell, column, row, side;
    };
    const SideCase sides[] = {{ATTACK, 5, 5, SPELL_SIDE_PLAYER_ATTACK}, {SUPPORT, 2, 2, SPELL_SIDE_PLAYER_SUPPORT},
                              {ATTACK, 8, 8, SPELL_SIDE_ENEMY_ATTACK}, {SUPPORT, 8, 8, SPELL_SIDE_ENEMY_SUPPORT}};
    for (const SideCase& c : sides) {
        magic.SelectSpell(c.spell, c.column, c.row);
        EXPECT_EQ(magic.Side, c.side) << c.spell << " at " << c.column;
    }
}

TEST_F(MagicTest, TheCursorRefusesAFreeCellForASingleTargetButTakesOneBesideAnEnemyForAnArea) {
    CUnit& caster = AddPc(0, 5, 5);
    caster.Mp = 30;
    caster.Facing = caster.StartFacing = FACE_DOWN;
    caster.State = UNIT_CHOOSING_SPELL_TARGET;
    AddEnemy(26, 7, 5);
    MouseLeft = 1;

    // A single-target spell aimed at the free cell beside the enemy: nothing
    // happens, and nothing is shown or heard.
    OverrideSpell(ATTACK, MakeSpell(0, 4, 8));
    magic.SelectSpell(ATTACK, 5, 5);
    PointAt(6, 5);
    EXPECT_EQ(magic.ChooseTargetByCursor(&caster), 1);
    EXPECT_EQ(caster.State, UNIT_CHOOSING_SPELL_TARGET);
    EXPECT_EQ(caster.Mp, 30);
    EXPECT_EQ(caster.Facing, FACE_DOWN);
    EXPECT_TRUE(services.sounds.empty());
    // A cell of a player character is no target for an attack either.
    AddPc(4, 5, 7);
    PointAt(5, 7);
    EXPECT_EQ(magic.ChooseTargetByCursor(&caster), 1);
    EXPECT_EQ(caster.State, UNIT_CHOOSING_SPELL_TARGET);

    // An area spell aimed there reaches the enemy: the cast starts.
    OverrideSpell(ATTACK, MakeSpell(1, 4, 8));
    magic.SelectSpell(ATTACK, 5, 5);
    PointAt(6, 9);  // out of range: nothing
    EXPECT_EQ(magic.ChooseTargetByCursor(&caster), 1);
    EXPECT_EQ(caster.State, UNIT_CHOOSING_SPELL_TARGET);
    PointAt(6, 5);
    map.RangeOverlay = 1;
    pcs.MapSelection = 0;
    EXPECT_EQ(magic.ChooseTargetByCursor(&caster), 1);
    EXPECT_EQ(caster.State, UNIT_CASTING);
    EXPECT_EQ(caster.Mp, 22);
    EXPECT_EQ(caster.Facing, FACE_RIGHT);
    EXPECT_EQ(caster.StartFacing, FACE_RIGHT);
    EXPECT_EQ(caster.Acted, 1);
    EXPECT_EQ(map.RangeOverlay, 0u);
    EXPECT_EQ(pcs.MapSelection, 1);
    EXPECT_EQ(magic.TargetColumn, 6);
    EXPECT_EQ(magic.TargetRow, 5);

    // Short of MP: 0, turned toward the cell but not casting.
    caster.State = UNIT_CHOOSING_SPELL_TARGET;
    caster.Mp = 7;
    PointAt(5, 4);  // beside nothing: refused before the MP counts
    EXPECT_EQ(magic.ChooseTargetByCursor(&caster), 1);
    PointAt(7, 5);
    EXPECT_EQ(magic.ChooseTargetByCursor(&caster), 0);
    EXPECT_EQ(caster.State, UNIT_CHOOSING_SPELL_TARGET);
    EXPECT_EQ(caster.Mp, 7);

    // A whole-map spell takes any cell in range.
    OverrideSpell(ATTACK, MakeSpell(4, 4, 1));
    magic.SelectSpell(ATTACK, 5, 5);
    PointAt(5, 3);
    EXPECT_EQ(magic.ChooseTargetByCursor(&caster), 1);
    EXPECT_EQ(caster.State, UNIT_CASTING);
    MouseLeft = 0;
}

TEST_F(MagicTest, TheRightButtonCancelsTheChoiceAndIsUsedUp) {
    CUnit& caster = AddPc(0, 5, 5);
    caster.StartFacing = FACE_LEFT;
    caster.Facing = FACE_UP;
    caster.State = UNIT_CHOOSING_SPELL_TARGET;
    caster.Acted = 1;
    OverrideSpell(ATTACK, MakeSpell(0, 4, 8));
    magic.SelectSpell(ATTACK, 5, 5);
    map.RangeOverlay = 1;
    MouseRight = 1;
    MouseRightPrev = 0;
    EXPECT_EQ(magic.ChooseTargetByCursor(&caster), 0);
    EXPECT_EQ(caster.State, UNIT_IDLE);
    EXPECT_EQ(caster.Acted, 0);
    EXPECT_EQ(caster.Facing, FACE_LEFT);
    EXPECT_EQ(map.RangeOverlay, 0u);
    EXPECT_FALSE(RightClicked());
    MouseRight = 0;
    // Nothing pressed: still choosing.
    caster.State = UNIT_CHOOSING_SPELL_TARGET;
    EXPECT_EQ(magic.ChooseTargetByCursor(&caster), 1);
    EXPECT_EQ(caster.State, UNIT_CHOOSING_SPELL_TARGET);
}

TEST_F(MagicTest, AnAllyCastsAtTheNearestEnemyInRangePassingOverTheFrozen) {
    OverrideSpell(ATTACK, MakeSpell(0, 4, 2));
    AllySetup setup;
    setup.spell1 = ATTACK;
    setup.column = 5;
    setup.row = 5;
    CUnit* ally = Place(setup);
    CEnemy& near = AddEnemy(26, 7, 5);   // 112 pixels
    CEnemy& far = AddEnemy(26, 5, 8);    // 144
    AddEnemy(26, 5, 10);                 // out of range
    struct Case {
        uint8_t nearStatus, farStatus;
        const CEnemy* target;
    };
    const Case cases[] = {{STATUS_NONE, STATUS_NONE, &near},
                          {STATUS_FROZEN, STATUS_NONE, &far},
                          {STATUS_PETRIFIED, STATUS_POISON, &far},
                          // Every one frozen: the last passed over is the target.
                          {STATUS_FROZEN, STATUS_PETRIFIED, &far}};
    for (const Case& c : cases) {
        near.Status = c.nearStatus;
        far.Status = c.farStatus;
        ally->State = UNIT_IDLE;
        ally->Mp = 10;
        EXPECT_EQ(magic.ChooseTargetForNpc(ally, 0), 1);
        EXPECT_EQ(magic.TargetColumn, c.target->Column);
        EXPECT_EQ(magic.TargetRow, c.target->Row);
        EXPECT_EQ(ally->State, UNIT_CASTING);
        EXPECT_EQ(ally->Mp, 8);
        EXPECT_EQ(magic.Side, SPELL_SIDE_PLAYER_ATTACK);
    }
    // Not enough MP: turned toward it, but no cast.
    ally->State = UNIT_IDLE;
    ally->Mp = 1;
    ally->Facing = FACE_UP;
    EXPECT_EQ(magic.ChooseTargetForNpc(ally, 0), 0);
    EXPECT_EQ(ally->State, UNIT_IDLE);
    EXPECT_EQ(ally->Facing, FACE_DOWN);
    // A slot without a spell, or with one outside the table, casts nothing.
    EXPECT_EQ(magic.ChooseTargetForNpc(ally, 1), 0);
    for (int bad : {-5, 0, SPELL_END, 200}) {
        ally->Spells[0] = bad;
        ally->Mp = 10;
        EXPECT_EQ(magic.ChooseTargetForNpc(ally, 0), 0) << bad;
        EXPECT_EQ(ally->Mp, 10);
    }
}

TEST_F(MagicTest, ATargetOnTheTopLeftCellIsNoTargetForTheComputer) {
    OverrideSpell(ATTACK, MakeSpell(0, 4, 2));
    AllySetup setup;
    setup.spell1 = ATTACK;
    setup.column = 2;
    CUnit* ally = Place(setup);
    AddEnemy(26, 0, 0);
    EXPECT_EQ(magic.ChooseTargetForNpc(ally, 0), 0);
    EXPECT_EQ(ally->Mp, 10);
    EXPECT_EQ(ally->State, UNIT_IDLE);
}

TEST_F(MagicTest, AnAllysSupportSpellGoesToTheNearestBadlyHurtFriendItselfIncluded) {
    OverrideSpell(SUPPORT, MakeSpell(0, 3, 2, SPELL_HEAL));
    AllySetup setup;
    setup.spell1 = SUPPORT;
    setup.column = 5;
    setup.row = 5;
    CUnit* healer = Place(setup);
    CUnit& pc = AddPc(0, 7, 5);
    CUnit& far = AddPc(4, 5, 9);  // out of range
    far.Hp = 10;
    EXPECT_EQ(magic.ChooseTargetForNpc(healer, 0), 0);  // nobody below a third
    pc.Hp = 32;
    EXPECT_EQ(magic.ChooseTargetForNpc(healer, 0), 1);
    EXPECT_EQ(magic.TargetColumn, 7);
    EXPECT_EQ(magic.Side, SPELL_SIDE_PLAYER_SUPPORT);
    healer->State = UNIT_IDLE;
    healer->Hp = 30;
    EXPECT_EQ(magic.ChooseTargetForNpc(healer, 0), 1);
    EXPECT_EQ(magic.TargetColumn, 5);
    EXPECT_EQ(magic.TargetRow, 5);
}

TEST_F(MagicTest, AnEnemysSupportSpellTargetsTheHurtCasterItself) {
    OverrideSpell(SUPPORT, MakeSpell(0, 3, 2, SPELL_HEAL));
    CEnemy& caster = AddEnemy(26, 5, 5);
    AddEnemy(26, 6, 5).Hp = 10;  // hurt too, but farther from the caster than itself
    caster.Spells[0] = SUPPORT;
    caster.SpellCount = 1;
    caster.Mp = caster.MaxMp = 10;
    caster.Facing = FACE_UP;
    EXPECT_EQ(magic.ChooseTargetForEnemy(&caster, 0), 0);  // healthy: it keeps the spell
    caster.Hp = 32;
    EXPECT_EQ(magic.ChooseTargetForEnemy(&caster, 0), 1);
    EXPECT_EQ(magic.TargetColumn, 5);
    EXPECT_EQ(magic.TargetRow, 5);
    EXPECT_EQ(caster.Facing, FACE_UP);
    EXPECT_EQ(caster.State, ENEMY_CASTING);
    EXPECT_EQ(caster.Mp, 8);
    EXPECT_EQ(magic.Side, SPELL_SIDE_ENEMY_SUPPORT);
}

TEST_F(MagicTest, AnEnemyCastsAtTheNearestUnitTheLaterOnATieAndPassesOverTheFrozen) {
    OverrideSpell(ATTACK, MakeSpell(0, 4, 2));
    CEnemy& caster = AddEnemy(26, 5, 5);
    caster.Spells[0] = ATTACK;
    caster.SpellCount = 1;
    caster.Mp = caster.MaxMp = 50;
    CUnit& pc = AddPc(0, 7, 5);
    CUnit& ally = AddAlly(26, 3, 5);  // as near, and later: it is taken
    CUnit& far = AddPc(4, 5, 8);
    EXPECT_EQ(magic.ChooseTargetForEnemy(&caster, 0), 1);
    EXPECT_EQ(magic.TargetColumn, 3);
    ally.Status = STATUS_FROZEN;
    pc.Status = STATUS_PETRIFIED;
    EXPECT_EQ(magic.ChooseTargetForEnemy(&caster, 0), 1);
    EXPECT_EQ(magic.TargetColumn, far.Column);
    EXPECT_EQ(magic.TargetRow, far.Row);
    EXPECT_EQ(magic.Side, SPELL_SIDE_ENEMY_ATTACK);

    // Nobody in range: a whole-map spell aims below the caster, any other
    // casts nothing.
    for (CUnit* u : {&pc, &ally, &far}) Remove(*u);
    EXPECT_EQ(magic.ChooseTargetForEnemy(&caster, 0), 0);
    OverrideSpell(ATTACK, MakeSpell(4, 1, 2));
    EXPECT_EQ(magic.ChooseTargetForEnemy(&caster, 0), 1);
    EXPECT_EQ(magic.TargetColumn, 5);
    EXPECT_EQ(magic.TargetRow, 6);
}

TEST_F(MagicTest, TheLargestRingTakesHalfItsFreeCellsAtRandomAndEveryOccupiedOne) {
    OverrideSpell(ATTACK, MakeSpell(3, 5, 1));
    AddPc(0, 8, 2);
    magic.SelectSpell(ATTACK, 8, 2);
    CEnemy& a = AddEnemy(26, 9, 7);   // ring 1
    CEnemy& b = AddEnemy(26, 8, 10);  // ring 3
    AddPc(4, 7, 7);                   // never struck by the player's attack
    map.TerrainTable.Set(10, 7, 0);   // impassable
    magic.TargetColumn = 8;
    magic.TargetRow = 7;
    // 24 cells around: two enemies, a player character, an impassable cell
    // and 20 free cells, each of which draws; 5 or more takes it.
    std::vector<int> draws;
    for (int i = 0; i < 20; ++i) draws.push_back(i % 2 == 0 ? 5 : 14);
    for (int d : draws) ScriptedDraws::Script({d});
    ScriptedDraws::Script({3});  // the first step's time
    magic.StartEffect(0, 0);
    EXPECT_EQ(ScriptedDraws::Left(), 0u);
    const auto cells = NodeCells();
    EXPECT_EQ(cells.size(), 1u + 2u + 10u);
    EXPECT_EQ(cells.count({9, 7}), 1u);
    EXPECT_EQ(cells.count({8, 10}), 1u);
    EXPECT_EQ(cells.count({7, 7}), 0u);
    EXPECT_EQ(cells.count({10, 7}), 0u);
    EXPECT_EQ(SpellStepTotal, 13);
    EXPECT_EQ(SpellStepTime, 3);
    EXPECT_EQ(a.State, ENEMY_PAUSED);
    EXPECT_EQ(b.State, ENEMY_PAUSED);
    while (MagicEffect* n = magic.Nodes.First()) magic.FreeEffect(n);

    // Draws below 5 leave the free cells out.
    for (int i = 0; i < 20; ++i) ScriptedDraws::Script({i < 10 ? 4 : 5});
    ScriptedDraws::Script({0});
    magic.StartEffect(0, 0);
    EXPECT_EQ(NodeCells().size(), 1u + 2u + 10u);
}

TEST_F(MagicTest, ThreePicturesLayThreeNodesPerCellAndStrikeEachUnitOnce) {
    SpellRow row = MakeSpell(1, 4, 1);
    row.pictureCount = 3;
    row.pictures[0] = {1, 0};
    row.pictures[1] = {100, 20};  // entry 0's picture again, 20 hundredths later
    row.pictures[2] = {2, 0};
    OverrideSpell(ATTACK, row);
    CUnit& caster = AddPc(0, 5, 5);
    caster.Kp = 30;
    pcs.Current = &caster;
    magic.SelectSpell(ATTACK, 5, 5);
    CEnemy& centre = AddEnemy(26, 8, 5);
    CEnemy& beside = AddEnemy(26, 9, 5);
    centre.Hp = centre.MaxHp = beside.Hp = beside.MaxHp = 500;
    magic.TargetColumn = 8;
    magic.TargetRow = 5;
    DrawZeros();
    magic.StartEffect(0, 0);
    EXPECT_EQ(magic.Pictures[1], magic.Pictures[0]);
    EXPECT_NE(magic.Pictures[2], magic.Pictures[0]);
    std::map<int, int> kinds;
    std::vector<int> pictures;
    for (MagicEffect* n = magic.Nodes.First(); n != nullptr; n = magic.Nodes.After(n)) {
        if ((n->X - 28) / 56 != 8 || (n->Y - 29) / 48 != 5) continue;
        ++kinds[n->Kind];
        pictures.push_back(n->Picture);
        EXPECT_EQ(n->EnemyHit, n->Kind == 1 ? &centre : nullptr);
    }
    EXPECT_EQ(kinds, (std::map<int, int>{{1, 1}, {3, 1}, {5, 1}}));
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(pictures, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(NodeCount(), 5 * 3);  // the centre and the four cells beside it

    // While a started node is young the quake runs on.
    LastFrameMs = 16;
    BattleRequest = REQUEST_NONE;
    magic.Update();
    EXPECT_EQ(BattleRequest, REQUEST_QUAKE);
    PlayOut();
    EXPECT_EQ(PopupsOf(POPUP_NUMBER, centre.X), 1);
    EXPECT_EQ(PopupsOf(POPUP_NUMBER, beside.X), 1);
    EXPECT_LT(centre.Hp, 500);
    EXPECT_EQ(centre.Hp, beside.Hp);
    EXPECT_EQ(magic.TargetColumn, 0);
    EXPECT_EQ(magic.Pictures[0], nullptr);
}

TEST_F(MagicTest, RepeatedWholeMapCellsStrikeAgainButAKnockedOutEnemyPaysOnce) {
    OverrideSpell(ATTACK, MakeSpell(4, 4, 1));
    CUnit& caster = AddPc(0, 9, 9);
    caster.Kp = 10;
    pcs.Current = &caster;
    magic.SelectSpell(ATTACK, 9, 9);
    CEnemy& tough = AddEnemy(26, 3, 3);
    tough.Hp = tough.MaxHp = 1000;
    CEnemy& weak = AddEnemy(26, 4, 4);
    weak.Hp = 1;
    weak.RewardMoney = 50;
    map.TerrainTable.Set(0, 9, 0);
    // The 20 random cells, column then row: each enemy's cell twice, the
    // rest on an impassable cell.
    std::vector<int> draws = {3, 3, 4, 4, 3, 3, 4, 4};
    while (draws.size() < 40) {
        draws.push_back(0);
        draws.push_back(9);
    }
    for (int d : draws) ScriptedDraws::Script({d});
    ScriptedDraws::Script({0});  // the first step's time
    magic.TargetColumn = 9;
    magic.TargetRow = 9;
    magic.StartEffect(0, 0);
    EXPECT_EQ(ScriptedDraws::Left(), 0u);
    auto cells = NodeCells();
    EXPECT_EQ(cells[std::make_pair(3, 3)], 3);
    EXPECT_EQ(cells[std::make_pair(4, 4)], 3);
    DrawZeros();
    const int32_t money = PartyMoney;
    PlayOut();
    EXPECT_EQ(PopupsOf(POPUP_NUMBER, tough.X), 3);
    EXPECT_EQ(weak.Hp, 0);
    EXPECT_EQ(weak.State, ENEMY_DOWN);
    EXPECT_EQ(PartyMoney, money + 50);
    EXPECT_EQ(services.notices.size(), 1u);
    EXPECT_EQ(PopupsOf(POPUP_KNOCK_OUT, weak.X), 1);
}

TEST_F(MagicTest, PicturesOutsideTheTableDrawAndStrikeNothing) {
    struct Case {
        int count;
        SpellPicture first;
    };
    const Case cases[] = {{1, {18, 0}},    // no magic image 18
                          {1, {-3, 0}},    //
                          {1, {104, 0}},   // a reuse of an entry it does not have
                          {0, {1, 0}},     // no pictures at all
                          {-2, {1, 0}}};
    CUnit& caster = AddPc(0, 5, 5);
    pcs.Current = &caster;
    CEnemy& enemy = AddEnemy(26, 6, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.picture);
        SpellRow row = MakeSpell(0, 4, 1);
        row.pictureCount = c.count;
        row.pictures[0] = c.first;
        OverrideSpell(ATTACK, row);
        magic.SelectSpell(ATTACK, 5, 5);
        magic.TargetColumn = 6;
        magic.TargetRow = 5;
        DrawZeros();
        magic.StartEffect(0, 0);
        EXPECT_EQ(NodeCount(), 0);
        EXPECT_EQ(enemy.State, ENEMY_IDLE);
        PlayOut();
        EXPECT_EQ(enemy.Hp, 100);
    }
    // A spell id outside the table has no row: no pictures, no nodes.
    magic.SelectSpell(70, 5, 5);
    magic.StartEffect(6, 5);
    EXPECT_EQ(NodeCount(), 0);
    PlayOut();
}

TEST_F(MagicTest, TheTargetCellItselfIsLeftOutWhenItHoldsNothingTheSpellIsFor) {
    OverrideSpell(SUPPORT, MakeSpell(1, 4, 1, SPELL_HEAL));
    OverrideSpell(ATTACK, MakeSpell(1, 4, 1));
    CUnit& caster = AddPc(0, 5, 5);
    pcs.Current = &caster;
    AddPc(4, 8, 6);
    AddEnemy(26, 9, 5);
    DrawZeros();
    struct Case {
        int spell, column, row;
        bool centre;
    };
    const Case cases[] = {{SUPPORT, 8, 5, false}, {SUPPORT, 8, 6, true}, {ATTACK, 8, 6, false}, {ATTACK, 8, 5, true}};
    for (const Case& c : cases) {
        magic.SelectSpell(c.spell, 5, 5);
        magic.TargetColumn = c.column;
        magic.TargetRow = c.row;
        magic.StartEffect(0, 0);
        EXPECT_EQ(NodeCells().count({c.column, c.row}), c.centre ? 1u : 0u) << c.spell << " " << c.row;
        while (MagicEffect* n = magic.Nodes.First()) magic.FreeEffect(n);
        magic.Idle = 1;
    }
}

TEST_F(MagicTest, TheWholeViewSpellsOfTheOwnSideAndTheOtherSideAct) {
    CUnit& pc = AddPc(0, 2, 2);
    pc.Hp = 40;
    CUnit& ally = AddAlly(26, 3, 3);
    ally.Hp = 150;
    ally.MaxHp = 300;
    CEnemy& enemy = AddEnemy(26, 8, 8);
    enemies.Current = &enemy;

    // Spell 2 for the own side: every friend back to full HP, nodes on every
    // friend in the view but the target cell.
    magic.SelectSpell(SPELL_RESTORE_ALL_HP, 2, 2);
    ASSERT_EQ(SpellWholeMap, 200);
    magic.TargetColumn = 2;
    magic.TargetRow = 2;
    DrawZeros();
    magic.StartEffect(0, 0);
    EXPECT_EQ(pc.Hp, pc.MaxHp);
    EXPECT_EQ(ally.Hp, 300);
    auto cells = NodeCells();
    EXPECT_EQ(cells.count({3, 3}), 1u);
    EXPECT_EQ(cells.count({8, 8}), 0u);
    while (MagicEffect* n = magic.Nodes.First()) magic.FreeEffect(n);

    // Spell 14 against the other side: 100 to 199 damage on every player
    // character and ally at once, before its random cells.
    magic.SelectSpell(SPELL_DAMAGE_ALL, 8, 8);
    ASSERT_EQ(SpellWholeMap, 100);
    ASSERT_EQ(magic.Side, SPELL_SIDE_ENEMY_ATTACK);
    magic.TargetColumn = 8;
    magic.TargetRow = 7;
    services.popups.clear();
    DrawThenZeros({99, 20});
    magic.StartEffect(0, 0);
    EXPECT_EQ(pc.Hp, 0);
    EXPECT_EQ(pc.State, UNIT_DOWN);
    EXPECT_EQ(ally.Hp, 300 - 120);
    EXPECT_EQ(PopupsOf(POPUP_NUMBER, ally.X), 1);
    // Spell 6 drains every friend's MP.
    while (MagicEffect* n = magic.Nodes.First()) magic.FreeEffect(n);
    pc.Mp = ally.Mp = 9;
    magic.SelectSpell(SPELL_DRAIN_ALL_MP, 8, 8);
    magic.StartEffect(0, 0);
    EXPECT_EQ(pc.Mp, 0);
    EXPECT_EQ(ally.Mp, 0);
}

TEST_F(MagicTest, NodesAreDrawnAdditivelyWhileTheirFrameIsWithinTheirCells) {
    OverrideSpell(ATTACK, MakeSpell(0, 4, 1));
    CUnit& caster = AddPc(0, 5, 5);
    pcs.Current = &caster;
    AddEnemy(26, 6, 5);
    magic.SelectSpell(ATTACK, 5, 5);
    map.CameraX = 56;
    map.CameraY = 0;
    magic.TargetColumn = 6;
    magic.TargetRow = 5;
    DrawZeros();
    magic.StartEffect(0, 0);
    CreateDrawList();
    magic.Draw();
    EXPECT_EQ(DrawListCount, 0u);  // frame 0: not yet
    LastFrameMs = 100;             // 1.5 frames
    magic.Update();
    magic.Draw();
    ASSERT_EQ(DrawListCount, 1u);
    const DrawItem& item = *DrawList->Next;
    EXPECT_EQ(item.Mode, BLIT_ADDITIVE);
    EXPECT_EQ(item.Frame, 1);
    EXPECT_EQ(item.X, 6 * 56 + 28 - 56);
    EXPECT_EQ(item.Y, 5 * 48 + 29);
    EXPECT_EQ(item.Key, uint32_t(5 * 48 + 28 + 10 + 200));
    FreeDrawList();

    // An effect started while nodes of the last one still play replaces
    // them: they would draw pictures that are gone.
    magic.StartEffect(0, 0);
    ASSERT_EQ(NodeCount(), 1);
    EXPECT_EQ(magic.Nodes.First()->Sheet, magic.Pictures[0]);
    EXPECT_EQ(magic.Nodes.First()->Frame, 0.0);
}

}  // namespace
