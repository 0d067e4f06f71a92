// A whole battle on a builder-made stage: an ally of each tactic family, and
// one that leaves at its exit, fight their phases beside two player
// characters against enemies that walk, strike and cast, through the battle
// scene's frames, until the battle is decided. The player ends every turn at
// once and clicks the banners away. The same seed plays the same battle
// frame by frame.
#include "ally_fixture.h"
#include "enemy_fixture.h"
#include "scene_fixture.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/allyai.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/number.h"
#include "battle/outcome.h"
#include "battle/party.h"
#include "battle/playerphase.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "builders/archive_builder.h"
#include "builders/grid_builder.h"
#include "game/saveheader.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "shell/input.h"
#include "shell/random.h"
#include "shell/systemdata.h"
#include "shell/tasks.h"

namespace {

using namespace builders;

constexpr int STAGE = 1;  // Backgrd00 entry 0
constexpr int COLUMNS = 18, ROWS = 12;
constexpr int FRAME_MS = 16;
constexpr int MAX_FRAMES = 80000;

void WriteStage() {
    ArchiveBuilder background;
    background.Add(RawEntry(PatternPicture(COLUMNS * 56, ROWS * 48)));
    ASSERT_TRUE(background.Write(".\\HD\\Backgrd00.aif"));
    ASSERT_TRUE(WriteStageGrids(STAGE, COLUMNS * 56, ROWS * 48));
    // A wall with two gaps between the sides, heavy ground before it.
    GridImage terrain(COLUMNS, ROWS, 1);
    for (uint32_t r = 0; r < ROWS; ++r)
        if (r != 3 && r != 8) terrain.At(9, r) = 0;
    for (uint32_t r = 2; r < 10; ++r) terrain.At(7, r) = 2;
    ASSERT_TRUE(WriteGrid(StageGridPath(STAGE, "map").c_str(), terrain));
}

struct Outcome {
    uint8_t result = RESULT_UNDECIDED;
    std::vector<uint64_t> frames;  // a hash of what every frame left
    bool allyStates[23] = {};
    int allyCasts = 0, enemyCasts = 0, escaped = 0;
    bool enemyWalked = false;
    std::vector<int> tacticsThatActed;  // by the type each was placed with
};

class AllyBattleTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        WriteStage();
        WriteCharacterSheets();
        WriteMagicPictures();
        SystemData.Difficulty = 60;
        SaveHeader.MapScrollSpeed = 0.5;
        MouseX = 320;
        MouseY = 240;
    }
    void TearDown() override {
        EndBattle();
        MouseLeft = MouseLeftPrev = 0;
        DrawingTest::TearDown();
    }

    Outcome Play(uint32_t seed) {
        SeedRandom(seed);
        ScriptMode = SCRIPT_MODE_BATTLE;
        StageState = CStageState{};
        BattleRequest = REQUEST_NONE;
        BattleResult = RESULT_UNDECIDED;
        ForcedVictoryRequest = 0;  // a skipped battle an earlier test asked for
        VictoryFlag = 0;
        HandOverWait = 0;
        UnitAnimating = 0;
        FreezeViewRequest = 0;
        CloseUpState = CLOSE_UP_NONE;
        LastFrameMs = 0;
        BannerTimer = 0;
        InitParty();
        CreateBattleScene();
        BattleMap->LoadStage(STAGE);
        BattleUi->Turn = 1;

        PlacePc(0, 1, 5);
        PlacePc(4, 1, 7);
        PlaceAlly(45, 2, 2, 1, 0, 0, 0);            // a flyer that fights in melee
        PlaceAlly(26, 3, 4, 3, 0, 0, 27);           // strike, else cast
        PlaceAlly(26, 2, 9, 5, 8, 8, 0);            // to its goal at the gap, then strike
        PlaceAlly(58, 11, 6, 6, 0, 0, 0);           // a shooter at the front: an enemy within four
        PlaceAlly(33, 3, 7, 7, 5, 6, 27, 4);        // a caster that cannot fight in melee
        PlaceAlly(26, 4, 3, 8, 0, 0, 27);           // the healers' family
        PlaceAlly(26, 12, 3, 9, 0, 0, 27);          // watches, then casts from its spell's range
        PlaceAlly(65, 0, 0, 4, 0, 11, 0);           // leaves at its exit in the corner below
        for (const CUnit* a = NpcList->Allies.First(); a; a = NpcList->Allies.After(a))
            placedTactic_[a] = a->TacticType;
        PlaceEnemy(26, 14, 3, 1, 0);    // walks in and strikes
        PlaceEnemy(26, 15, 6, 3, 27);   // strikes, else casts
        PlaceEnemy(33, 14, 8, 7, 27);   // a caster that cannot fight in melee

        Outcome outcome;
        std::vector<int> tactics;
        BattlePhase = PHASE_PLAYER;
        for (int frame = 0; frame < MAX_FRAMES && BattleResult == RESULT_UNDECIDED; ++frame) {
            // The player: F10 as soon as nothing plays, a click on each banner.
            const bool banner = BattleUi->State == UI_BANNER && BannerTimer > 500;
            MouseLeft = banner ? 1 : 0;
            MouseLeftPrev = 0;
            if (BattlePhase == PHASE_PLAYER && BattleUi->State == UI_MAP && SpellEffect->Idle != 0 &&
                BattleRequest == REQUEST_NONE)
                PcList->EndTurn();
            LastFrameMs = FRAME_MS;
            UpdateScene();
            DrawStageScene(&DrawTask);
            for (const CEnemy* e = EnemyList->Enemies.First(); e; e = EnemyList->Enemies.After(e)) {
                if (e->State == ENEMY_CASTING && !wasCasting_.count(e)) ++outcome.enemyCasts;
                if (e->State == ENEMY_WALKING) outcome.enemyWalked = true;
            }
            wasCasting_.clear();
            for (const CEnemy* e = EnemyList->Enemies.First(); e; e = EnemyList->Enemies.After(e))
                if (e->State == ENEMY_CASTING) wasCasting_.insert(e);
            for (const CUnit* a = NpcList->Allies.First(); a; a = NpcList->Allies.After(a)) {
                if (a->State < std::size(outcome.allyStates)) outcome.allyStates[a->State] = true;
                if (a->State == UNIT_CASTING && a != lastCaster_) ++outcome.allyCasts;
                if (a->State != UNIT_IDLE) tactics.push_back(placedTactic_[a]);
            }
            lastCaster_ = nullptr;
            for (const CUnit* a = NpcList->Allies.First(); a; a = NpcList->Allies.After(a))
                if (a->State == UNIT_CASTING) lastCaster_ = a;
            outcome.frames.push_back(Hash());
        }
        outcome.result = BattleResult;
        outcome.escaped = NpcList->EscapedAllyCount;
        std::sort(tactics.begin(), tactics.end());
        tactics.erase(std::unique(tactics.begin(), tactics.end()), tactics.end());
        outcome.tacticsThatActed = tactics;
        EndBattle();
        return outcome;
    }

private:
    static void PlacePc(int type, int column, int row) {
        ASSERT_NE(PcList->AddUnit(column, row, type, FACE_RIGHT), nullptr);
    }
    static void PlaceAlly(int type, int column, int row, int tactic, int a, int b, int spell1, int spell2 = 0) {
        const int32_t parameters[NPC_PARAMETERS] = {4, 120, 24, 5, 36, 12, 30, 10, 12, 0, a, b, tactic, spell1, spell2};
        ASSERT_NE(NpcList->AddNpc(column, row, type, FACE_RIGHT, parameters), nullptr);
    }
    static void PlaceEnemy(int type, int column, int row, int tactic, int spell) {
        const int32_t parameters[ENEMY_PARAMETERS] = {4, 140, 12, 4, 30, 10, 34, 8, 10, 30, 0, 0, tactic, spell, 0};
        ASSERT_NE(::AddEnemy(column, row, type, FACE_LEFT, parameters), nullptr);
    }
    static uint64_t Mix(uint64_t h, int64_t v) { return (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; }
    static uint64_t Hash() {
        uint64_t h = 1469598103934665603ull;
        h = Mix(h, BattlePhase);
        h = Mix(h, BattleRequest);
        h = Mix(h, SpellEffect->Nodes.Count());
        h = Mix(h, static_cast<int64_t>(BattleMap->CameraX));
        for (const CUnit* a = NpcList->Allies.First(); a; a = NpcList->Allies.After(a))
            for (int64_t v : {int64_t(a->Type), int64_t(a->State), int64_t(a->Column), int64_t(a->Row), int64_t(a->Hp),
                              int64_t(a->Mp), static_cast<int64_t>(a->X), static_cast<int64_t>(a->Y)})
                h = Mix(h, v);
        for (const CEnemy* e = EnemyList->Enemies.First(); e; e = EnemyList->Enemies.After(e))
            for (int64_t v : {int64_t(e->State), int64_t(e->Hp), int64_t(e->Mp)}) h = Mix(h, v);
        for (const CUnit* u = PcList->Units.First(); u; u = PcList->Units.After(u)) h = Mix(h, u->Hp);
        return h;
    }

    void EndBattle() {
        if (BattleMap == nullptr) return;
        ClearAllUnits();
        DestroyBattleScene();
        placedTactic_.clear();
        wasCasting_.clear();
        BattleRequest = REQUEST_NONE;
        BattleResult = RESULT_UNDECIDED;
        CloseUpState = CLOSE_UP_NONE;
        ScriptMode = 0;
    }

    const CUnit* lastCaster_ = nullptr;
    std::set<const CEnemy*> wasCasting_;
    std::map<const CUnit*, int> placedTactic_;
};

TEST_P(AllyBattleTest, AlliesOfEveryFamilyFightTheirPhasesToADecidedBattleTheSameWayForTheSameSeed) {
    const Outcome first = Play(20261219);
    ASSERT_NE(first.result, RESULT_UNDECIDED);
    EXPECT_TRUE(first.allyStates[UNIT_WALKING]);
    EXPECT_TRUE(first.allyStates[UNIT_ATTACKING]);
    EXPECT_TRUE(first.allyStates[UNIT_TAKING_OFF]);
    EXPECT_GT(first.allyCasts, 0);
    EXPECT_GT(first.enemyCasts, 0);
    EXPECT_TRUE(first.enemyWalked);
    EXPECT_EQ(first.escaped, 1);
    for (int tactic : {1, 3, 4, 5, 6, 7, 8, 9})
        EXPECT_NE(std::find(first.tacticsThatActed.begin(), first.tacticsThatActed.end(), tactic),
                  first.tacticsThatActed.end())
            << "tactic " << tactic;
    const Outcome second = Play(20261219);
    EXPECT_EQ(second.result, first.result);
    ASSERT_EQ(second.frames.size(), first.frames.size());
    for (size_t i = 0; i < first.frames.size(); ++i) ASSERT_EQ(second.frames[i], first.frames[i]) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Depth, AllyBattleTest, ::testing::Values(DEPTHS[1]), DepthName);

}  // namespace
