// What a save carries of the battle: the party arrays, the unit lists and
// the counters, and how a load treats the nodes it reads back.
#include <cstddef>  // battle/Back.h uses size_t without it

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/lists.h"
#include "battle/party.h"
#include "battle/state.h"
#include "game/tables.h"
#include "save/save-load.h"
#include "save/savefile.h"
#include "game/stagestate.h"
#include "shell/fileio.h"
#include "shell/nodepool.h"
#include "shell/tasks.h"
#include "support/harness.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace {

class SaveBattleTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        StageState = CStageState{};
        SaveHeader = CSaveHeader{};
        InitParty();
        map_.ResizeCells(20, 15);
        BattleMap = &map_;
        BattleUi = &ui_;
        PcList = &pcs_;
        NpcList = &npcs_;
        EnemyList = &enemies_;
        GameSetting = 2;
    }
    void TearDown() override {
        ClearEnemies();
        // The characters a load placed; the fixture's own go with the fixture.
        std::vector<CUnit*> loaded;
        for (CUnit* u = pcs_.Units.First(); u; u = pcs_.Units.After(u))
            if (std::none_of(units_.begin(), units_.end(), [u](const CUnit& own) { return &own == u; }))
                loaded.push_back(u);
        for (CUnit* u : loaded) pcs_.RemoveUnit(u);
        BattleMap = nullptr;
        BattleUi = nullptr;
        PcList = nullptr;
        NpcList = nullptr;
        EnemyList = nullptr;
        StageState = CStageState{};
        HeadlessTest::TearDown();
    }

    // Placed in list order: the newest stands first.
    CUnit& AddPc(uint8_t type, int column, int row) {
        CUnit& u = units_.emplace_back();
        u.Type = type;
        u.Side = SIDE_PLAYER;
        u.Column = column;
        u.Row = row;
        u.Facing = FACE_LEFT;
        u.Level = 5;
        u.MaxHp = u.Hp = 120;
        u.MaxMp = u.Mp = 30;
        for (int32_t& s : u.Spells) s = 61;
        pcs_.Units.PushFront(&u);
        return u;
    }
    // Enemies are the list's own, freed with RemoveEnemy.
    CEnemy& AddEnemy(uint8_t type, int column, int row) {
        CEnemy& e = *new CEnemy;
        e.Type = type;
        e.Column = column;
        e.Row = row;
        e.Facing = 2;
        e.MaxHp = e.Hp = 50;
        e.MaxMp = e.Mp = 1;
        for (int32_t& s : e.Spells) s = 61;
        enemies_.Enemies.PushFront(&e);
        return e;
    }
    // As a load finds them: the scene made anew, the lists empty.
    void ClearEnemies() {
        while (CEnemy* e = enemies_.Enemies.First()) RemoveEnemy(e);
    }

    CBack map_;
    CMouse ui_;
    CPcList pcs_;
    CNpcList npcs_;
    CEnemyList enemies_;
    std::deque<CUnit> units_;
};

TEST_F(SaveBattleTest, PartyArraysAndCountersGoThroughTheFile) {
    PartyMoney = 0x01020304;
    PartyBackup.Money = 777;
    ConsumableCounts[0] = 99;
    ConsumableCounts[19] = 3;
    PartyBackup.Consumables[5] = 8;
    pcs_.ItemCounts[7] = 42;
    pcs_.KindsHeld = 4;
    npcs_.EscapedAllyCount = 2;
    StageTreasures.count = 2;
    StageTreasures.entries[0] = {3, 4, -1};  // picked up
    StageTreasures.entries[1] = {5, 6, 1500};
    PartyRecords[0].Whp = 321;
    PartyRecords[14].Qp = -9;
    PartyBackup.Records[6].Exp = 55;
    EquipmentSlots[2][3] = 33;
    EquipmentSlots[12][9] = 176;
    PartyBackup.Equipment[14][0] = 41;
    LearnedSpells[10][9] = 60;
    PartyBackup.Spells[0][0] = 12;
    ui_.Turn = 6;
    GameSetting = 3;
    ASSERT_EQ(SaveData(0), 1);
    EXPECT_EQ(SaveHeader.BattleTurn, 6u);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(SaveSlotPath(0).c_str(), bytes));
    EXPECT_EQ(bytes[715], 4);   // money byte 0 ...
    EXPECT_EQ(bytes[739], 2);   // ... byte 2 behind the empty ally list
    EXPECT_EQ(bytes[5274], 1);  // byte 3 behind the empty enemy list
    EXPECT_EQ(bytes[5276], 4);  // kinds held
    EXPECT_EQ(bytes[5277], 2);  // escaped allies
    EXPECT_EQ(bytes[5278], 3);  // game setting

    InitParty();
    PartyMoney = 0;
    PartyBackup = PartyArrays{};
    StageTreasures = TreasureRow{};
    pcs_.ItemCounts[7] = 0;
    pcs_.KindsHeld = 0;
    npcs_.EscapedAllyCount = 0;
    GameSetting = 2;
    ASSERT_EQ(LoadData(0), 1);
    EXPECT_EQ(PartyMoney, 0x01020304);
    EXPECT_EQ(PartyBackup.Money, 777);
    EXPECT_EQ(ConsumableCounts[0], 99);
    EXPECT_EQ(ConsumableCounts[19], 3);
    EXPECT_EQ(PartyBackup.Consumables[5], 8);
    EXPECT_EQ(pcs_.ItemCounts[7], 42);
    EXPECT_EQ(pcs_.KindsHeld, 4);
    EXPECT_EQ(npcs_.EscapedAllyCount, 2);
    EXPECT_EQ(StageTreasures.count, 2);
    EXPECT_EQ(StageTreasures.entries[0].item, -1);
    EXPECT_EQ(StageTreasures.entries[1].item, 1500);
    EXPECT_EQ(PartyRecords[0].Whp, 321);
    EXPECT_EQ(PartyRecords[14].Qp, -9);
    EXPECT_EQ(PartyBackup.Records[6].Exp, 55);
    EXPECT_EQ(EquipmentSlots[2][3], 33);
    EXPECT_EQ(EquipmentSlots[12][9], 176);
    EXPECT_EQ(PartyBackup.Equipment[14][0], 41);
    EXPECT_EQ(LearnedSpells[10][9], 60);
    EXPECT_EQ(PartyBackup.Spells[0][0], 12);
    EXPECT_EQ(GameSetting, 3);
}

TEST_F(SaveBattleTest, ListsAreStoredOldestFirstAndADamagedNodeAloneIsReported) {
    AddPc(0, 1, 1);
    AddPc(4, 2, 2).Hp = -7;  // down to poison, not yet removed
    AddPc(11, 3, 3).Bonus[BONUS_DP] = -4;
    // Types with sheets in the key table: a sheet the data lacks loads nothing
    // without a box.
    const uint8_t enemyTypes[5] = {21, 23, 25, 26, 31};
    for (int i = 0; i < 5; ++i) AddEnemy(enemyTypes[i], 10 + i, 5);
    ASSERT_EQ(SaveData(1), 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(SaveSlotPath(1).c_str(), bytes));
    const size_t pcCount = 2692, enemyCount = 2692 + 1 + 3 * 433 + 2 + 18 + 1760 + 800;
    ASSERT_EQ(bytes[738], 0);
    ASSERT_EQ(bytes[pcCount], 3);
    ASSERT_EQ(bytes[enemyCount], 5);
    // Oldest first: the first placed character leads.
    const uint8_t types[3] = {0, 4, 11};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bytes[pcCount + 1 + 433 * i + 17 + 12], types[i]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bytes[enemyCount + 1 + 301 * i + 11 + 8], enemyTypes[i]);

    // The second character's HP changed in the file: it alone is reported.
    PutU32(bytes, pcCount + 1 + 433 + 17 + 280, static_cast<uint32_t>(-6));
    // The fourth enemy's HP likewise.
    PutU32(bytes, enemyCount + 1 + 301 * 3 + 11 + 204, 49);
    ASSERT_TRUE(WriteFileReplace(SaveSlotPath(1).c_str(), bytes));
    ClearEnemies();
    ASSERT_EQ(LoadData(1), 1);
    ASSERT_EQ(headless::Boxes().size(), 2u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "LoadData( 「PC node」が壊れています。(Index = 1)");
    EXPECT_EQ(headless::BoxTextUtf8(1), "LoadData( 「Enemy node」が壊れています。(Index = 3)");
    EXPECT_EQ(headless::Boxes()[0].type, 0u);
    // The enemies left stand in the order they were placed in, newest first.
    std::vector<int> linked;
    for (const CEnemy* e = enemies_.Enemies.First(); e; e = enemies_.Enemies.After(e)) linked.push_back(e->Type);
    EXPECT_EQ(linked, (std::vector<int>{31, 25, 23, 21}));
}

TEST_F(SaveBattleTest, UnitsOffTheMapAreDroppedWithTheirKindsMessage) {
    AddPc(0, 19, 14);
    AddPc(1, 20, 14);  // one column past the map
    AddEnemy(30, 0, 15);
    ASSERT_EQ(SaveData(2), 1);
    ClearEnemies();
    ASSERT_EQ(LoadData(2), 1);
    ASSERT_EQ(headless::Boxes().size(), 2u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "LoadData( 「PC node」が壊れています。(Index = 1)");
    EXPECT_EQ(headless::BoxTextUtf8(1), "LoadData( 「Enemy node」が壊れています。(Index = 0)");
}

TEST_F(SaveBattleTest, MoreUnitsThanThePoolHoldsRefuseTheFile) {
    // The pool holds 100 blocks; the lists' sentinels may take some of them.
    for (int i = 0; i < 101; ++i) AddPc(static_cast<uint8_t>(i % 11), i % 20, i / 20);
    ASSERT_EQ(SaveData(3), 1);
    PartyMoney = 5;
    EXPECT_EQ(LoadData(3), 0);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "データファイル 4 が壊れています。");
    EXPECT_EQ(PartyMoney, 5);
}

TEST_F(SaveBattleTest, LoadedEnemiesActInTheOrderTheyWerePlacedInAndStartAtRest) {
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 20; ++c) map_.TerrainTable.Set(c, r, 1);
    AddPc(0, 8, 8);
    const int32_t parameters[ENEMY_PARAMETERS] = {1, 60, 1, 3, 10, 10, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    for (const int type : {21, 23, 25}) ASSERT_NE(::AddEnemy(2 * type - 40, 2, type, 2, parameters), nullptr);
    enemies_.Enemies.First()->State = ENEMY_CASTING;  // saved in the middle of something
    ASSERT_EQ(SaveData(4), 1);
    ClearEnemies();
    for (int c = 0; c < 20; ++c) map_.TerrainTable.Set(c, 2, 1);
    ASSERT_EQ(LoadData(4), 1);
    EXPECT_TRUE(headless::Boxes().empty());

    std::vector<int> linked, acted;
    for (const CEnemy* e = enemies_.Enemies.First(); e; e = enemies_.Enemies.After(e)) {
        linked.push_back(e->Type);
        EXPECT_EQ(e->State, ENEMY_IDLE);
        EXPECT_EQ(map_.TerrainTable.Get(e->Column, e->Row), 11);
    }
    EXPECT_EQ(linked, (std::vector<int>{25, 23, 21}));

    // Each walks toward the character in its turn, one after the other.
    BattlePhase = PHASE_ENEMY;
    LastFrameMs = 16;
    for (int frame = 0; frame < 5000 && BattlePhase == PHASE_ENEMY; ++frame) {
        enemies_.Update();
        if (enemies_.Current && (acted.empty() || acted.back() != enemies_.Current->Type))
            acted.push_back(enemies_.Current->Type);
    }
    EXPECT_EQ(acted, (std::vector<int>{25, 23, 21}));
    BattlePhase = PHASE_START;
}

TEST_F(SaveBattleTest, AMidBattleSaveLoadsBackTheSameCharactersOnTheSameCells) {
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 15; ++r) map_.TerrainTable.Set(c, r, 1);
    CUnit* hero = pcs_.AddUnit(2, 3, 0, FACE_RIGHT);
    CUnit* poisoned = pcs_.AddUnit(5, 6, 4, FACE_UP);
    CUnit* acted = pcs_.AddUnit(9, 1, 11, FACE_LEFT);
    ASSERT_TRUE(hero && poisoned && acted);
    poisoned->Status = STATUS_POISON;
    poisoned->StatusEndTurn = 4;
    poisoned->Hp -= 30;
    poisoned->Timed[TIMED_AP] = {3, 5};
    poisoned->Ap += 5;
    acted->Acted = 1;
    acted->Mp -= 4;
    acted->Items[6] = 60;
    hero->Exp = 77;
    hero->Level = 9;
    std::vector<UnitImage> before;
    for (const CUnit* u = pcs_.Units.First(); u; u = pcs_.Units.After(u)) {
        CUnit still = *u;
        // The animation's phases start again on a load; nothing else does.
        still.Frame = still.StatusPhase = still.ActedPhase = 0;
        before.push_back(EncodeUnit(still));
    }
    std::vector<uint8_t> terrain;
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 20; ++c) terrain.push_back(map_.TerrainTable.Get(c, r));
    const uint32_t blocks = UnitNodePool.Count();
    ASSERT_EQ(SaveData(4), 1);

    // As a load does: the scene anew, its map without characters.
    while (CUnit* u = pcs_.Units.First()) pcs_.RemoveUnit(u);
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 15; ++r) map_.TerrainTable.Set(c, r, 1);
    ASSERT_EQ(LoadData(4), 1);
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_EQ(UnitNodePool.Count(), blocks);
    std::vector<UnitImage> after;
    for (const CUnit* u = pcs_.Units.First(); u; u = pcs_.Units.After(u)) {
        after.push_back(EncodeUnit(*u));
        EXPECT_NE(u->Sheet, nullptr);
        EXPECT_STREQ(u->Name, CharTypeName(u->Type));
    }
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        for (size_t offset = 0; offset < UNIT_IMAGE_SIZE; ++offset) {
            if (before[i][offset] != after[i][offset]) {
                ADD_FAILURE() << "character " << i << " differs at offset " << offset;
                break;
            }
        }
    }
    std::vector<uint8_t> reloaded;
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 20; ++c) reloaded.push_back(map_.TerrainTable.Get(c, r));
    EXPECT_EQ(reloaded, terrain);
}

TEST_F(SaveBattleTest, AlliesComeBackInTheirOrderOnTheirCellsWithTheirState) {
    for (int c = 0; c < 4; ++c) map_.TerrainTable.Set(c, 2, 2);
    const int32_t parameters[NPC_PARAMETERS] = {3, 80, 20, 4, 30, 12, 9, 7, 11, 0, 5, 6, 7, 27, 0};
    CUnit* first = npcs_.AddNpc(1, 2, 26, 3, parameters);
    CUnit* second = npcs_.AddNpc(2, 2, 65, 4, parameters);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->Hp = 41;
    first->Status = STATUS_POISON;
    first->StatusEndTurn = 9;
    first->Timed[TIMED_AP] = {8, 6};
    first->NpcActed = 1;
    second->TacticType = 1;  // changed in the battle, and kept
    second->State = UNIT_WALKING;
    npcs_.EscapedAllyCount = 1;
    ASSERT_EQ(SaveData(5), 1);

    while (CUnit* a = npcs_.Allies.First()) npcs_.RemoveNpc(a);
    for (int c = 0; c < 4; ++c) map_.TerrainTable.Set(c, 2, 2);
    const uint32_t blocks = UnitNodePool.Count();
    ASSERT_EQ(LoadData(5), 1);
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_EQ(UnitNodePool.Count(), blocks + 2);
    CUnit* a = npcs_.Allies.First();
    ASSERT_NE(a, nullptr);
    CUnit* b = npcs_.Allies.After(a);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(npcs_.Allies.After(b), nullptr);
    // Newest first, as they were placed.
    EXPECT_EQ(a->Type, 65);
    EXPECT_EQ(a->TacticType, 1);
    EXPECT_EQ(a->State, UNIT_IDLE);  // its walk could not go on
    EXPECT_EQ(b->Type, 26);
    EXPECT_EQ(b->Hp, 41);
    EXPECT_EQ(b->Dp, 12);
    EXPECT_EQ(b->Status, STATUS_POISON);
    EXPECT_EQ(b->StatusEndTurn, 9);
    EXPECT_EQ(b->Timed[TIMED_AP].Amount, 6);
    EXPECT_EQ(b->Spells[0], 27);
    EXPECT_EQ(b->TacticA, 5);
    EXPECT_EQ(b->NpcActed, 0);
    EXPECT_EQ(b->Side, SIDE_ALLY);
    EXPECT_DOUBLE_EQ(b->X, 1 * 56 + 28);
    EXPECT_EQ(map_.TerrainTable.Get(1, 2), 32);
    EXPECT_EQ(map_.TerrainTable.Get(2, 2), 32);
    EXPECT_EQ(npcs_.EscapedAllyCount, 1);

    // A cell that can take no more marks refuses the ally, and its block
    // goes back to the pool.
    while (CUnit* u = npcs_.Allies.First()) npcs_.RemoveNpc(u);
    map_.TerrainTable.Set(2, 2, 230);
    ASSERT_EQ(LoadData(5), 1);
    EXPECT_EQ(npcs_.Allies.Count(), 1);
    EXPECT_EQ(UnitNodePool.Count(), blocks + 1);
    EXPECT_EQ(map_.TerrainTable.Get(2, 2), 230);
    while (CUnit* u = npcs_.Allies.First()) npcs_.RemoveNpc(u);
}

TEST(SaveTreasures, EveryStageTreasureFitsTheFile) {
    // Treasures are stored in two bytes: every value of the table, and -1,
    // must come back as it went in.
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        const TreasureRow& row = TREASURE_TABLE[stage];
        const int32_t* values = &row.count;
        for (int i = 0; i < 25; ++i) {
            int32_t v = values[i];
            EXPECT_GE(v + SAVE_MIX.TreasureAddend, 0) << stage << ":" << i;
            EXPECT_LE(v + SAVE_MIX.TreasureAddend, 65535) << stage << ":" << i;
        }
    }
}

}  // namespace
