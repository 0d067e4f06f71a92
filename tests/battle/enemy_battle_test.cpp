// A whole battle on a builder-made stage: three enemies of different tactic
// types and a boss take their phases against player characters that a
// simple player plays, until the battle is decided. The same seed plays the
// same battle frame by frame.
#include "enemy_fixture.h"
#include "magic_pictures.h"
#include "scene_fixture.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/battle_random.h"
#include "battle/combat.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/number.h"
#include "battle/outcome.h"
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
constexpr int COLUMNS = 16, ROWS = 11;
constexpr int FRAME_MS = 16;
// Bounds a battle that never gets decided: the loop then ends with RESULT_UNDECIDED and the test
// fails instead of hanging.
constexpr int MAX_FRAMES = 60000;

// Writes the stage's files, which must exist before Play loads the stage. The picture is 896 x
// 528, 16 by 11 cells of 56 x 48. The terrain grid comes last because it replaces the "map" grid
// that WriteStageGrids has just written.
void WriteStage() {
    ArchiveBuilder background;
    background.Add(RawEntry(PatternPicture(COLUMNS * 56, ROWS * 48)));
    ASSERT_TRUE(background.Write(".\\HD\\Backgrd00.aif"));
    ASSERT_TRUE(WriteStageGrids(STAGE, COLUMNS * 56, ROWS * 48));
    // A wall with a gap, and a patch of heavy ground before it.
    GridImage terrain(COLUMNS, ROWS, 1);
    // Column 8 is closed except in row 5, so all ways between the two sides lead through that one
    // cell. The value 2 in column 6 still counts as free for the simple player, whose search takes
    // every cell as one step.
    for (uint32_t r = 0; r < ROWS; ++r)
        if (r != 5) terrain.At(8, r) = 0;
    for (uint32_t r = 3; r < 8; ++r) terrain.At(6, r) = 2;
    ASSERT_TRUE(WriteGrid(StageGridPath(STAGE, "map").c_str(), terrain));
}

class EnemyBattleTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        WriteStage();
        WriteCharacterSheets();
        WriteMagicPictures();  // the spells' effects and names
        SystemData.Difficulty = 60;
        SaveHeader.MapScrollSpeed = 0.5;
        // The middle of the screen, away from the edges that ask for scrolling; a pending scroll
        // request would make Busy hold the player back.
        MouseX = 320;
        MouseY = 240;
    }
    void TearDown() override {
        EndBattle();
        DrawingTest::TearDown();
    }

    // What one battle leaves for comparison: its result, one text line per frame, and which enemy
    // states occurred at least once.
    struct Outcome {
        uint8_t result;
        std::vector<std::string> log;
        std::vector<bool> seenStates;
    };

    // Plays one battle from a full reset. The globals of the battle are set back first, because
    // anything carried over from the run before could make the second battle differ in spite of
    // the same seed.
    Outcome Play(uint32_t seed) {
        SeedRandom(seed);
        SetBattleRandomSource(nullptr);
        ScriptMode = SCRIPT_MODE_BATTLE;
        StageState = CStageState{};
        BattleRequest = REQUEST_NONE;
        BattleResult = RESULT_UNDECIDED;
        HandOverWait = 0;
        UnitAnimating = 0;
        FreezeViewRequest = 0;
        ForcedVictoryRequest = 0;
        CloseUpState = CLOSE_UP_NONE;
        CreateBattleScene();
        BattleMap->LoadStage(STAGE);
        BattleUi->Turn = 1;
        PlacePc(0, 1, 3);
        PlacePc(4, 1, 5);
        PlacePc(23, 2, 7);
        PlaceEnemy(26, 12, 4, 1, 0, 0, 0);     // walks in and strikes
        PlaceEnemy(58, 13, 7, 6, 0, 0, 0);     // a shooter that waits for a target
        PlaceEnemy(45, 11, 2, 11, 5, 0, 0);    // a flyer that watches five cells
        PlaceEnemy(41, 14, 5, 10, 0, 0, 3);    // the boss, with a spell

        Outcome outcome;
        // Indexed by enemy state. The loop skips states beyond the end, but the test reads its
        // ENEMY_ entries unchecked, so those must stay below 22.
        outcome.seenStates.assign(22, false);
        BattlePhase = PHASE_PLAYER;
        for (int frame = 0; frame < MAX_FRAMES && BattleResult == RESULT_UNDECIDED; ++frame) {
            // The player moves only when nothing is in progress, one character per quiet frame, so
            // a strike and the answer to it are over before the next character acts.
            if (BattlePhase == PHASE_PLAYER && !Busy()) PlayerStep();
            if (BattlePhase == PHASE_ENEMY_BANNER) BattlePhase = PHASE_ENEMY;  // the banner's click
            if (BattlePhase == PHASE_START) BattlePhase = PHASE_PLAYER;
            // A fixed frame time instead of the clock; the frame by frame comparison of two runs
            // depends on it.
            LastFrameMs = FRAME_MS;
            UpdateScene();
            DrawStageScene(&DrawTask);
            // Runs after the update that may have struck a character down and before the log line,
            // so the line shows the lists as the next frame finds them.
            RemoveFallenCharacters();
            outcome.log.push_back(Line(frame));
            for (const CEnemy* e = EnemyList->Enemies.First(); e; e = EnemyList->Enemies.After(e))
                if (e->State < outcome.seenStates.size()) outcome.seenStates[e->State] = true;
        }
        outcome.result = BattleResult;
        EndBattle();
        return outcome;
    }

private:
    void PlacePc(int type, int column, int row) {
        CUnit& u = pcs_.emplace_back();
        u.Type = static_cast<uint8_t>(type);
        u.Side = SIDE_PLAYER;
        u.Column = column;
        u.Row = row;
        // The unit stands near the middle of its cell: column 1, row 3 gives X 84 and Y 173.
        // PlayerStep uses the same formula when it moves a character.
        u.X = column * 56 + 28;
        u.Y = row * 48 + 29;
        u.Level = 5;
        u.MaxHp = u.Hp = 160;
        u.MaxMp = u.Mp = 10;
        u.Ap = 48;
        u.Dp = 12;
        u.Qp = 14;
        u.Facing = FACE_RIGHT;
        // Adding 20 marks the cell as occupied while keeping its terrain: 1 becomes 21. Each
        // change of place and each removal has to take the 20 off again, or the cell stays
        // blocked.
        BattleMap->TerrainTable.Set(column, row, static_cast<uint8_t>(BattleMap->TerrainTable.Get(column, row) + 20));
        PcList->Units.PushBack(&u);
    }
    void PlaceEnemy(int type, int column, int row, int tactic, int a, int b, int spell) {
        // The values go by position: the tactic type is entry 12, its two settings are entries 10
        // and 11, and the spell is entry 13. Only type 41, the boss, gets 300 in entry 2 where the
        // others get 5.
        const int32_t parameters[ENEMY_PARAMETERS] = {3, 90, type == 41 ? 300 : 5, 4, 34, 10, 20, 10, 12,
                                                      50, a, b, tactic, spell, 0};
        ASSERT_NE(::AddEnemy(column, row, type, FACE_LEFT, parameters), nullptr);
    }

    // True while an enemy is doing something, a spell plays or a request is pending.
    bool Busy() const {
        for (const CEnemy* e = EnemyList->Enemies.First(); e; e = EnemyList->Enemies.After(e))
            if (e->State != ENEMY_IDLE) return true;
        return SpellEffect->Idle == 0 || BattleRequest != REQUEST_NONE;
    }

    // Free means 1 to 9, which leaves out walls at 0 and occupied cells at 20 and above.
    // StepToward also asks about cells just off the grid and relies on Get answering those with a
    // value outside this range.
    static bool FreeCell(int column, int row) {
        const uint8_t t = BattleMap->TerrainTable.Get(column, row);
        return t >= 1 && t <= 9;
    }

    // The first step of a shortest way over free cells to a cell beside the
    // enemy; false when there is none.
    static bool StepToward(const CEnemy& enemy, int& column, int& row) {
        static constexpr int STEPS[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        // Holds, for each cell reached, the index of the first step that led there, and -1 for
        // cells not reached yet. Each new cell inherits the entry of the cell it was found from,
        // so the answer can be read at the goal without walking back. The starting cell needs no
        // mark, since the character on it makes it not free.
        std::vector<int> first(COLUMNS * ROWS, -1);
        std::deque<std::pair<int, int>> open;
        for (int i = 0; i < 4; ++i) {
            const int c = column + STEPS[i][0], r = row + STEPS[i][1];
            if (!FreeCell(c, r)) continue;
            first[r * COLUMNS + c] = i;
            open.push_back({c, r});
        }
        while (!open.empty()) {
            const auto [c, r] = open.front();
            open.pop_front();
            // Cells come out of the queue in order of distance, so the first one beside the enemy
            // ends a shortest way. If its entry is 3, the character goes one column right.
            if (std::abs(c - enemy.Column) + std::abs(r - enemy.Row) == 1) {
                column += STEPS[first[r * COLUMNS + c]][0];
                row += STEPS[first[r * COLUMNS + c]][1];
                return true;
            }
            for (const auto& s : STEPS) {
                const int nc = c + s[0], nr = r + s[1];
                if (!FreeCell(nc, nr) || first[nr * COLUMNS + nc] >= 0) continue;
                first[nr * COLUMNS + nc] = first[r * COLUMNS + c];
                open.push_back({nc, nr});
            }
        }
        return false;
    }

    // The simple player: one character after the other strikes a
    // neighbouring enemy, or else steps toward the nearest one; then the turn
    // ends.
    void PlayerStep() {
        CUnit* u = PcList->Units.First();
        while (u != nullptr && u->Acted) u = PcList->Units.After(u);
        if (u == nullptr) {
            // Everyone has acted: the marks are cleared now, ready for the next player phase.
            for (CUnit* pc = PcList->Units.First(); pc; pc = PcList->Units.After(pc)) pc->Acted = 0;
            BattleUi->NextPhase();  // to the allies, who have nothing to do
            BattleUi->NextPhase();  // to the enemy banner
            return;
        }
        // Set before anything is tried, so a character with no enemy left or no free way still
        // uses up its turn; otherwise it would be picked again forever.
        u->Acted = 1;
        {
            CEnemy* nearest = nullptr;
            int best = 1000;
            for (CEnemy* e = EnemyList->Enemies.First(); e; e = EnemyList->Enemies.After(e)) {
                const int d = std::abs(e->Column - u->Column) + std::abs(e->Row - u->Row);
                // Enemies that are down but still in the list are passed over. At equal distance
                // the one earlier in the list is kept.
                if (d < best && e->Hp > 0) {
                    best = d;
                    nearest = e;
                }
            }
            if (nearest == nullptr) return;
            const int dc = nearest->Column - u->Column, dr = nearest->Row - u->Row;
            if (best == 1) {
                // At distance 1 exactly one of dc and dr is not 0, so the order of these checks
                // cannot pick a wrong side: dc 0 and dr -1 gives FACE_UP.
                u->Facing = dc > 0 ? FACE_RIGHT : dc < 0 ? FACE_LEFT : dr > 0 ? FACE_DOWN : FACE_UP;
                AttackEnemyByPc(u, nearest, ATTACK_NORMAL);
                return;
            }
            int c = u->Column, r = u->Row;
            if (!StepToward(*nearest, c, r)) return;
            // The old cell is released while Column and Row still name it; the new one is claimed
            // once they have changed.
            BattleMap->TerrainTable.Set(u->Column, u->Row,
                                        static_cast<uint8_t>(BattleMap->TerrainTable.Get(u->Column, u->Row) - 20));
            u->Column = c;
            u->Row = r;
            u->X = c * 56 + 28;
            u->Y = r * 48 + 29;
            BattleMap->TerrainTable.Set(c, r, static_cast<uint8_t>(BattleMap->TerrainTable.Get(c, r) + 20));
        }
    }

    // What the player characters' own down state does for them.
    void RemoveFallenCharacters() {
        for (CUnit* u = PcList->Units.First(); u;) {
            // Fetched before the removal, because u is no longer in the list afterwards.
            CUnit* next = PcList->Units.After(u);
            if (u->Hp <= 0) {
                BattleMap->TerrainTable.Set(u->Column, u->Row,
                                            static_cast<uint8_t>(BattleMap->TerrainTable.Get(u->Column, u->Row) - 20));
                PcList->RemoveUnit(u);
                // Asked only once the character has left the list and its cell. The object itself
                // stays in pcs_ until the battle ends.
                CheckBattleOutcome(0);
            }
            u = next;
        }
    }

    // The state of the battle as text, for comparing two runs. A character of type 0 in column 1,
    // row 3 with 160 hit points adds " u0:1,3,160". For enemies the X in whole pixels is added, so
    // a walk that differs between two cells shows up too.
    static std::string Line(int frame) {
        char text[64];
        std::snprintf(text, sizeof text, "%d p%d r%d", frame, BattlePhase, BattleRequest);
        std::string line = text;
        for (const CEnemy* e = EnemyList->Enemies.First(); e; e = EnemyList->Enemies.After(e)) {
            std::snprintf(text, sizeof text, " e%d:%d,%d,%d,%d,%d", e->Type, e->State, e->Column, e->Row, e->Hp,
                          static_cast<int>(e->X));
            line += text;
        }
        for (const CUnit* u = PcList->Units.First(); u; u = PcList->Units.After(u)) {
            std::snprintf(text, sizeof text, " u%d:%d,%d,%d", u->Type, u->Column, u->Row, u->Hp);
            line += text;
        }
        return line;
    }

    // Does nothing without a scene, so TearDown can call it whether or not a battle is still up.
    // The units leave the lists before the scene goes and before pcs_ is emptied, since PcList
    // only points to the characters stored there.
    void EndBattle() {
        if (BattleMap == nullptr) return;
        ClearAllUnits();
        DestroyBattleScene();
        pcs_.clear();
        BattleRequest = REQUEST_NONE;
        BattleResult = RESULT_UNDECIDED;
        CloseUpState = CLOSE_UP_NONE;
        ScriptMode = 0;
    }

    // A deque, because adding at its end leaves the earlier elements where they are; PcList holds
    // pointers to them, which a growing vector would break.
    std::deque<CUnit> pcs_;
};

TEST_P(EnemyBattleTest, TheEnemiesPlayTheirPhasesToADecidedBattleTheSameWayForTheSameSeed) {
    const Outcome first = Play(20240611);
    ASSERT_NE(first.result, RESULT_UNDECIDED);
    EXPECT_TRUE(first.seenStates[ENEMY_WALKING]);
    EXPECT_TRUE(first.seenStates[ENEMY_ATTACKING]);
    EXPECT_TRUE(first.seenStates[ENEMY_HIT] || first.seenStates[ENEMY_HIT_THEN_COUNTER]);
    EXPECT_TRUE(first.seenStates[ENEMY_BOSS_CAST]);
    // A lost battle may end without an enemy having fallen, so a defeat is accepted in place of
    // the down state.
    EXPECT_TRUE(first.seenStates[ENEMY_DOWN] || first.result == RESULT_DEFEAT);
    const Outcome second = Play(20240611);
    EXPECT_EQ(second.result, first.result);
    // Equal lengths are required first, so the loop can index both logs. It stops at the first
    // frame that differs, since all later ones would most likely differ as well.
    ASSERT_EQ(second.log.size(), first.log.size());
    for (size_t i = 0; i < first.log.size(); ++i) ASSERT_EQ(second.log[i], first.log[i]) << "frame " << i;
}

// One depth only, so the two full battles are not repeated for each entry of DEPTHS.
INSTANTIATE_TEST_SUITE_P(Depth, EnemyBattleTest, ::testing::Values(DEPTHS[1]), DepthName);

}  // namespace
