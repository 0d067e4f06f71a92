/*
 * Builds the small battle that the battle tests run in, and replaces its random numbers with
 * scripted ones. SetUp fills a 20 by 15 map with terrain 1, points the battle's globals at the
 * fixture's own objects and installs the draws; TearDown undoes this and fails the test if
 * scripted draws are left over. The Add functions create records that the fixture owns, while the
 * battle's lists only link them.
 */
#include "battle_fixture.h"

#include "battle/battle_random.h"
#include "battle/party.h"
#include "script/interpreter.h"
#include "game/stagestate.h"

namespace {

std::deque<int> Draws;

// Draws come out in the order they were scripted. An unscripted one marks the test as failed but
// returns 0, so that the test can run on.
int NextDraw() {
    if (Draws.empty()) {
        ADD_FAILURE() << "a random draw was taken that the test did not script";
        return 0;
    }
    const int value = Draws.front();
    Draws.pop_front();
    return value;
}

}  // namespace

void ScriptedDraws::Install() {
    Draws.clear();
    SetBattleRandomSource(NextDraw);
}
void ScriptedDraws::Uninstall() { SetBattleRandomSource(nullptr); }
// Appends, so a test can script further draws before the earlier ones are used up.
void ScriptedDraws::Script(std::initializer_list<int> values) { Draws.insert(Draws.end(), values); }
size_t ScriptedDraws::Left() { return Draws.size(); }
void ScriptedDraws::Discard() { Draws.clear(); }

std::vector<int> RecordingServices::PopupTypes() const {
    std::vector<int> types;
    for (const PopupRecord& p : popups) types.push_back(p.type);
    return types;
}

void BattleTest::SetUp() {
    HeadlessTest::SetUp();
    map.ResizeCells(20, 15);
    for (int r = 0; r < 15; ++r) {
        for (int c = 0; c < 20; ++c) map.TerrainTable.Set(c, r, 1);
    }
    BattleMap = &map;
    BattleUi = &ui;
    PcList = &pcs;
    EnemyList = &enemies;
    NpcList = &allies;
    SpellEffect = &magic;
    BattlePhase = PHASE_PLAYER;
    BattleRequest = REQUEST_NONE;
    BattleResult = RESULT_UNDECIDED;
    VictoryResult = VICTORY_FIRST;
    HandOverWait = 0;
    VictoryFlag = 0;
    GameSetting = 2;
    StageState = CStageState{};
    ScriptMode = SCRIPT_MODE_BATTLE;
    InitParty();
    SetBattleServices(&services);
    ScriptedDraws::Install();
}

void BattleTest::TearDown() {
    // Must come before Discard, which would empty the queue and hide the leftovers.
    EXPECT_EQ(ScriptedDraws::Left(), 0u) << "scripted draws were left untaken";
    ScriptedDraws::Discard();
    ScriptedDraws::Uninstall();
    SetBattleServices(nullptr);
    BattleMap = nullptr;
    BattleUi = nullptr;
    PcList = nullptr;
    EnemyList = nullptr;
    NpcList = nullptr;
    SpellEffect = nullptr;
    HeadlessTest::TearDown();
}

namespace {

// Puts the record in the middle of its cell and adds the occupancy to the terrain code: on terrain
// 1 an enemy gives 11, a player's unit 21, an ally 31. Use a cell once only, since 1 + 10 + 20
// would read as an ally.
template <class T>
void Place(CBack& map, T& t, int type, int column, int row, int occupancy) {
    t.Type = static_cast<uint8_t>(type);
    t.Column = column;
    t.Row = row;
    t.X = column * 56 + 28;
    t.Y = row * 48 + 29;
    t.Hp = t.MaxHp = 100;
    t.Level = 1;
    map.TerrainTable.Set(column, row, static_cast<uint8_t>(map.TerrainTable.Get(column, row) + occupancy));
}

}  // namespace

CUnit& BattleTest::AddPc(int type, int column, int row) {
    units_.push_back(std::make_unique<CUnit>());
    CUnit& unit = *units_.back();
    Place(map, unit, type, column, row, 20);
    unit.Side = SIDE_PLAYER;
    pcs.Units.PushBack(&unit);
    return unit;
}

CUnit& BattleTest::AddAlly(int type, int column, int row) {
    units_.push_back(std::make_unique<CUnit>());
    CUnit& unit = *units_.back();
    Place(map, unit, type, column, row, 30);
    unit.Side = SIDE_ALLY;
    // Allies and enemies go in at the front, so the last one added comes first; player units keep
    // the order of adding.
    allies.Allies.PushFront(&unit);
    return unit;
}

CEnemy& BattleTest::AddEnemy(int type, int column, int row) {
    enemyRecords_.push_back(std::make_unique<CEnemy>());
    CEnemy& enemy = *enemyRecords_.back();
    Place(map, enemy, type, column, row, 10);
    enemies.Enemies.PushFront(&enemy);
    return enemy;
}

// Only unlinks: the record lives on in the fixture, and its cell stays marked as occupied.
void BattleTest::Remove(CUnit& unit) {
    if (unit.Side == SIDE_ALLY) {
        allies.Allies.Unlink(&unit);
    } else {
        pcs.Units.Unlink(&unit);
    }
}

void BattleTest::Remove(CEnemy& enemy) { enemies.Enemies.Unlink(&enemy); }
