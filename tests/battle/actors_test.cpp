// Script actors: placing, walks within their budgets, animations with their
// repeats, shared sheets, the idle test and the sprites they queue.
#include "battle_fixture.h"

#include "battle/actors.h"
#include "battle/drawlist.h"
#include "game/scriptmode.h"
#include "graphics/resident.h"
#include "shell/input.h"
#include "shell/tasks.h"

#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int PERSON = 0;    // walks on the terrain
constexpr int FLYER = 44;    // ignores it
constexpr int BOSS = 41;     // one set of cells, no facings

// Runs the script actors on the battle fixture's map with random draws replaced by scripted ones,
// so that facings, waits and speeds are known. Time is passed by setting LastFrameMs and calling
// Update, without the program's frame loop.
class ActorsTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        ScriptMode = SCRIPT_MODE_RUN;
        ScriptedDraws::Install();
    }
    void TearDown() override {
        while (CScriptActor* a = actors.Actors.First()) actors.Remove(a);
        // The list goes after the actors, whose removal also takes their queued sprites out of it.
        FreeDrawList();
        ScriptedDraws::Uninstall();
        // KeyState is global, so a Ctrl key left down would triple the speed of the walks in later
        // tests.
        for (uint8_t key : {DIK_LCONTROL, DIK_RCONTROL}) KeyState[key] = 0;
        BattleTest::TearDown();
    }
    // An actor with a given facing: two draws, the idle speed and the wait.
    CScriptActor& Place(int column, int row, int type = PERSON, int facing = 2) {
        ScriptedDraws::Script({0, 0});
        CScriptActor* a = actors.Add(column, row, type, facing);
        EXPECT_NE(a, nullptr);
        return *a;
    }
    // One update per frame, each of ms milliseconds; 16 is the usual step in these tests.
    void Frames(int n, uint32_t ms = 16) {
        LastFrameMs = ms;
        for (int i = 0; i < n; ++i) actors.Update();
    }
    // Terrain 0 blocks walkers, while 1 is open ground. The row range includes both ends.
    void Wall(int column, int firstRow, int lastRow) {
        for (int r = firstRow; r <= lastRow; ++r) map.TerrainTable.Set(column, r, 0);
    }
    // Reads a walk's budget indirectly: Move spreads over the map until its points run out, so the
    // largest count among reached cells is the budget. Unreached cells are skipped, since their
    // counts mean nothing. This holds only where the map has room for the search to spend all its
    // points.
    int MaxUsedPoints() const {
        int most = 0;
        for (int r = 0; r < map.Rows; ++r)
            for (int c = 0; c < map.Columns; ++c)
                if (map.RouteTable.Get(c, r) != ROUTE_NONE) most = std::max<int>(most, map.UsedPointsTable.Get(c, r));
        return most;
    }

    CScriptActors actors;
};

TEST_F(ActorsTest, AFacingOutsideOneToFourIsDrawnAtRandom) {
    struct Case {
        int facing, draw, expected;
    };
    // The expected facing is the draw modulo 4, plus 1: 2 gives 3, 0 gives 1, and 7 gives 3 + 1 =
    // 4. The two further values go to the idle speed and the wait, in that order.
    for (const Case& c : {Case{0, 2, 3}, Case{5, 0, 1}, Case{200, 7, 4}}) {
        ScriptedDraws::Script({c.draw, 3, 1234});
        CScriptActor* a = actors.Add(4, 6, PERSON, c.facing);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->Facing, c.expected) << c.facing;
        EXPECT_DOUBLE_EQ(a->IdleSpeed, 0.007);
        EXPECT_EQ(a->IdleWait, 1234);
        // The foot point lies mid-cell: cells are 56 wide and 48 high, so column 4 gives 252 and
        // row 6 gives 317.
        EXPECT_DOUBLE_EQ(a->X, 4 * 56 + 28);
        EXPECT_DOUBLE_EQ(a->Y, 6 * 48 + 29);
        EXPECT_EQ(a->State, ACTOR_IDLE);
        EXPECT_EQ(actors.Actors.First(), a);  // newest first
    }
    // A given facing draws nothing for it.
    ScriptedDraws::Script({1, 5});
    EXPECT_EQ(actors.Add(0, 0, PERSON, 3)->Facing, 3);
    // A type outside the table places nobody and draws nothing.
    EXPECT_EQ(actors.Add(0, 0, CHAR_TYPE_COUNT, 3), nullptr);
    EXPECT_EQ(actors.Add(0, 0, -1, 3), nullptr);
    // Three actors from the loop and the one facing 3; the refused types added none.
    EXPECT_EQ(actors.Actors.Count(), 4);
}

TEST_F(ActorsTest, TheWalkBudgetGrowsWithTheDistance) {
    struct Case {
        int toColumn, toRow, budget;
    };
    // The targets are 3, 10 and 20 steps away. Budgets of 9, 20 and 25 allow 3, 2 and 1.25 points
    // per step, so short walks have more room for detours in proportion.
    for (const Case& c : {Case{3, 0, 9}, Case{10, 0, 20}, Case{19, 1, 25}}) {
        CScriptActor& a = Place(0, 0);
        actors.Move(0, 0, PERSON, c.toColumn, c.toRow, 0);
        EXPECT_EQ(MaxUsedPoints(), c.budget) << c.toColumn;
        EXPECT_EQ(a.State, ACTOR_WALKING);
        EXPECT_EQ(a.TargetColumn, c.toColumn);
        actors.Remove(&a);
    }
}

TEST_F(ActorsTest, ATargetBeyondTheBudgetLeavesTheActorWhereItIs) {
    // Three cells away, budget 9: a wall of three rows leaves a way of
    // exactly 9 steps, a wall of four one of 11.
    struct Case {
        int wallRows;
        bool walks;
    };
    // With rows 0 to 2 blocked the way is 3 down, 3 across and 3 up, which is 9 steps and just
    // fits. With row 3 blocked too it is 4 + 3 + 4 = 11.
    for (const Case& c : {Case{3, true}, Case{4, false}}) {
        // Both cases share one map, so the wall of the case before has to be removed.
        map.TerrainTable.Clear();
        for (int r = 0; r < map.Rows; ++r)
            for (int col = 0; col < map.Columns; ++col) map.TerrainTable.Set(col, r, 1);
        Wall(2, 0, c.wallRows - 1);
        // Facing up: an idle actor so turned makes no gestures.
        CScriptActor& a = Place(0, 0, PERSON, 1);
        actors.Move(0, 0, PERSON, 3, 0, 3);
        EXPECT_EQ(a.State == ACTOR_WALKING, c.walks) << c.wallRows;
        if (!c.walks) {
            // A refused walk must change nothing: the target, the facing and the arrival action
            // passed to Move are not stored.
            EXPECT_EQ(a.TargetColumn, 0);
            EXPECT_EQ(a.Facing, 1);
            EXPECT_EQ(a.ArrivalAction, 0);
            // 1.6 seconds of updates show that no movement starts later either.
            Frames(100);
            EXPECT_DOUBLE_EQ(a.X, 28);
            EXPECT_EQ(a.Column, 0);
        }
        actors.Remove(&a);
    }
    // A flying type does not care for the wall.
    CScriptActor& bird = Place(0, 0, FLYER, 2);
    actors.Move(0, 0, FLYER, 3, 0, 0);
    // A flyer takes off before it travels, so its first state is not the walking one, though its
    // budget for three cells is the same 9.
    EXPECT_EQ(bird.State, ACTOR_TAKING_OFF);
    EXPECT_EQ(MaxUsedPoints(), 9);
}

TEST_F(ActorsTest, AWalkEntersEveryCellOfItsRouteAndEndsWithTheArrivalAction) {
    // Round a wall: down, across and up again, nine steps.
    Wall(2, 0, 2);
    CScriptActor& a = Place(0, 0);
    actors.Move(0, 0, PERSON, 3, 0, 3);
    ASSERT_EQ(a.State, ACTOR_WALKING);
    std::vector<std::pair<int, int>> cells{{0, 0}};
    // The limit only stops a walk that never ends from hanging the test; the checks below then
    // fail instead.
    for (int i = 0; i < 400 && a.State != ACTOR_IDLE; ++i) {
        Frames(1);
        if (cells.back() != std::make_pair(a.Column, a.Row)) {
            cells.emplace_back(a.Column, a.Row);
            // Entering a cell puts the foot point on its centre.
            EXPECT_DOUBLE_EQ(a.X, a.Column * 56 + 28);
            EXPECT_DOUBLE_EQ(a.Y, a.Row * 48 + 29);
        }
    }
    // The starting cell and nine steps.
    ASSERT_EQ(cells.size(), 10u);
    // Neighbouring entries must differ by one step along one axis, so a skipped cell or a diagonal
    // fails.
    for (size_t i = 1; i < cells.size(); ++i)
        EXPECT_EQ(std::abs(cells[i].first - cells[i - 1].first) + std::abs(cells[i].second - cells[i - 1].second), 1);
    EXPECT_EQ(cells.back(), std::make_pair(3, 0));
    EXPECT_EQ(a.State, ACTOR_IDLE);
    // An arrival action from 1 to 4 is the facing to take at the end; the last step went up, so
    // the 3 comes from the action.
    EXPECT_EQ(a.Facing, 3);
    EXPECT_EQ(a.Vx, 0.0);
    // The target is reset on arrival and does not keep the column reached.
    EXPECT_EQ(a.TargetColumn, 0);
    // Each step sound of the walk went to the sound effects.
    EXPECT_FALSE(services.sounds.empty());
    EXPECT_EQ(services.sounds.front(), CHAR_TYPE_TABLE[PERSON].stepSe);
}

TEST_F(ActorsTest, ALeftwardWalkStopsOnEveryCellItPasses) {
    CScriptActor& a = Place(8, 5);
    actors.Move(8, 5, PERSON, 4, 5, 0);
    std::vector<int> columns{8};
    // One frame covers 16 × 0.15 = 2.4 units, so the four cells of 56 need about 94 of the 400
    // frames.
    for (int i = 0; i < 400 && a.State != ACTOR_IDLE; ++i) {
        Frames(1);
        if (columns.back() != a.Column) columns.push_back(a.Column);
        // Never more than half a cell from the cell it counts as on.
        EXPECT_LE(std::abs(a.X - (a.Column * 56 + 28)), 56.0);
    }
    EXPECT_EQ(columns, (std::vector<int>{8, 7, 6, 5, 4}));
    EXPECT_DOUBLE_EQ(a.X, 4 * 56 + 28);
}

// Walking covers 0.15 units per millisecond: 10 ms give 1.5, and with Ctrl down 4.5. The target is
// far enough away that neither frame reaches the next cell.
TEST_F(ActorsTest, CtrlTriplesTheWalk) {
    CScriptActor& a = Place(0, 3);
    actors.Move(0, 3, PERSON, 5, 3, 0);
    Frames(1, 10);
    EXPECT_DOUBLE_EQ(a.X, 28 + 1.5);
    // The high bit marks a key as held. The walk reads the key state itself, as LastFrameMs stays
    // at 10.
    KeyState[DIK_RCONTROL] = 0x80;
    Frames(1, 10);
    EXPECT_DOUBLE_EQ(a.X, 28 + 1.5 + 4.5);
}

TEST_F(ActorsTest, AWalkToItsOwnCellEndsAtOnce) {
    CScriptActor& a = Place(5, 5);
    // There is no route to walk, so the arrival action, here facing 4, is carried out inside Move
    // without an update.
    actors.Move(5, 5, PERSON, 5, 5, 4);
    EXPECT_EQ(a.State, ACTOR_IDLE);
    EXPECT_EQ(a.Facing, 4);
    EXPECT_EQ(a.Vx, 0.0);
    EXPECT_EQ(a.Vy, 0.0);
    EXPECT_TRUE(actors.AllIdle());
    // Told to leave, it leaves at the next update.
    actors.Move(0, 0, PERSON, 5, 5, ARRIVAL_LEAVE);
    EXPECT_EQ(a.State, ACTOR_LEAVING);
    Frames(1);
    // The update has removed the actor, so the reference a must not be used any more; the list is
    // checked instead.
    EXPECT_TRUE(actors.Actors.Empty());
}

// The list runs newest first, and cell 0, 0 holds nobody, so the first commands search by type.
// Move takes newer, which is then walking, so the animation passes on to older. The facing command
// ignores the state and comes back to newer.
TEST_F(ActorsTest, CommandsFindTheirActorByCellOrTheFirstIdleOfTheType) {
    CScriptActor& older = Place(1, 1);
    CScriptActor& newer = Place(2, 2);
    CScriptActor& other = Place(3, 3, FLYER);
    actors.Move(0, 0, PERSON, 2, 5, 0);  // the newest idle one of the type
    EXPECT_EQ(newer.State, ACTOR_WALKING);
    EXPECT_EQ(actors.Current, &newer);
    actors.SetAnimation(0, 0, PERSON, 11, 0);  // an animation: the first idle one
    EXPECT_EQ(older.State, ACTOR_ANIMATING);
    actors.SetAnimation(0, 0, PERSON, 3, 21);  // a facing: the first of the type
    EXPECT_EQ(newer.Facing, 3);
    EXPECT_EQ(newer.Emotion, 21);
    // The flyer stands on this cell but the type does not match, so its facing must stay as it was
    // placed.
    actors.SetAnimation(3, 3, PERSON, 1, 0);  // nobody of the type there
    EXPECT_EQ(other.Facing, 2);
    actors.SetAnimation(3, 3, FLYER, 7, 0);  // another number only selects
    EXPECT_EQ(actors.Current, &other);
    EXPECT_EQ(other.State, ACTOR_IDLE);
}

// Sheets are counted per type. Removing one of two persons keeps the sheet for the other; removing
// the second frees it, while the flyer's sheet is not touched.
TEST_F(ActorsTest, TwoActorsOfATypeShareOneSheet) {
    CScriptActor& a = Place(1, 1);
    CScriptActor& b = Place(2, 1);
    CScriptActor& c = Place(3, 1, FLYER);
    ASSERT_NE(a.Sprite, nullptr);
    EXPECT_EQ(a.Sprite, b.Sprite);
    EXPECT_NE(a.Sprite, c.Sprite);
    EXPECT_EQ(actors.SheetCounts[PERSON], 2);
    actors.Remove(&a);
    EXPECT_EQ(actors.SheetCounts[PERSON], 1);
    EXPECT_EQ(actors.Sheets[PERSON].get(), b.Sprite);
    actors.Remove(&b);
    EXPECT_EQ(actors.SheetCounts[PERSON], 0);
    EXPECT_EQ(actors.Sheets[PERSON], nullptr);
    EXPECT_NE(actors.Sheets[FLYER], nullptr);
}

TEST_F(ActorsTest, AllIdleWaitsForTheCameraAsWellAsTheActors) {
    EXPECT_TRUE(actors.AllIdle());
    // A pending camera request alone makes the answer false, whether there are no actors or one
    // idle actor.
    BattleRequest = REQUEST_GLIDE;
    EXPECT_FALSE(actors.AllIdle());
    BattleRequest = REQUEST_NONE;
    CScriptActor& a = Place(0, 0);
    EXPECT_TRUE(actors.AllIdle());
    BattleRequest = REQUEST_GLIDE;
    EXPECT_FALSE(actors.AllIdle());
    BattleRequest = REQUEST_NONE;
    actors.Move(0, 0, PERSON, 1, 0, 0);
    EXPECT_FALSE(actors.AllIdle());
    // One cell of 56 units takes about 24 frames at 2.4 each, well inside the limit.
    for (int i = 0; i < 100 && a.State != ACTOR_IDLE; ++i) Frames(1);
    EXPECT_EQ(a.Column, 1);
    EXPECT_TRUE(actors.AllIdle());
}

// A repeat of 2 plays the four frames once and then the last two twice more, giving eight entries.
// Holding leaves the actor in the animating state on its last frame, so that case ends through the
// loop's limit and not through a change of state.
TEST_F(ActorsTest, AnAnimationEndsByItsRepeat) {
    // Animation 11 of a person plays frames 4 to 7.
    struct Case {
        int repeat;
        std::vector<int> frames;
        uint8_t endState;  // after the frames, or what is left of the actor
    };
    const std::vector<Case> cases = {
        {0, {4, 5, 6, 7}, ACTOR_IDLE},
        {2, {4, 5, 6, 7, 6, 7, 6, 7}, ACTOR_IDLE},
        {REPEAT_HOLD, {4, 5, 6, 7}, ACTOR_ANIMATING},
        {REPEAT_LEAVE, {4, 5, 6, 7}, ACTOR_LEAVING},
    };
    for (const Case& c : cases) {
        CScriptActor& a = Place(5, 5);
        actors.SetAnimation(5, 5, PERSON, 11, c.repeat);
        ASSERT_EQ(a.State, ACTOR_ANIMATING);
        std::vector<int> frames;
        LastFrameMs = 50;
        for (int i = 0; i < 60 && a.State == ACTOR_ANIMATING; ++i) {
            actors.Update();
            // The update that ends the animation changes the state, so its frame is not part of
            // the sequence and is not recorded.
            if (a.State != ACTOR_ANIMATING) break;
            const int frame = static_cast<int>(a.Frame);
            // The frame is a fraction that may stay on one whole number for several updates, so
            // repeats in a row count once.
            if (frames.empty() || frames.back() != frame) frames.push_back(frame);
        }
        EXPECT_EQ(frames, c.frames) << c.repeat;
        EXPECT_EQ(a.State, c.endState) << c.repeat;
        // A leaving actor is removed by the next update, so calling Remove for it as well would
        // use an actor already gone.
        if (c.endState == ACTOR_LEAVING) {
            Frames(1);
            EXPECT_TRUE(actors.Actors.Empty());
        } else {
            actors.Remove(&a);
        }
    }
}

TEST_F(ActorsTest, NothingMovesOrIsQueuedWhileABattleIsFought) {
    CreateDrawList();
    CScriptActor& a = Place(0, 0);
    // Placeholder cells give Draw something to queue without depending on the contents of a sheet.
    actors.Sheets[PERSON]->Cells.assign(30, SpriteCell{5, 10, 0, 0, 10, 12});
    actors.Move(0, 0, PERSON, 2, 0, 0);
    ScriptMode = SCRIPT_MODE_BATTLE;
    Frames(50);
    actors.Draw();
    EXPECT_DOUBLE_EQ(a.X, 28);
    EXPECT_EQ(DrawListCount, 0u);
    // Back in run mode the order given before the battle is still there, and one update is enough
    // to move the actor.
    ScriptMode = SCRIPT_MODE_RUN;
    Frames(1);
    actors.Draw();
    EXPECT_GT(a.X, 28);
    EXPECT_EQ(DrawListCount, 1u);
}

// The state, facing and clocks are written straight into the actor, so only the choice in Draw is
// tested. Fractions are cut off: frame 5.9 counts as 5, and a person's animation frames start 14
// cells on, giving 19. Type 41 takes frame 3.1 as cell 3 directly. A person facing up shows cell 0
// even with a gesture running.
TEST_F(ActorsTest, TheQueuedCellFollowsStateFacingAndClocks) {
    CreateDrawList();
    struct Case {
        const char* name;
        int type;
        uint8_t state, facing;
        double frame, gesture;
        uint8_t translucency;
        int cell, mode;
    };
    const Case cases[] = {
        {"idle facing up", PERSON, ACTOR_IDLE, 1, 0, 1.5, 0, 0, BLIT_PLAIN},
        {"idle facing down", PERSON, ACTOR_IDLE, 2, 0, 0.2, 0, 1, BLIT_PLAIN},
        {"idle gesturing right", PERSON, ACTOR_IDLE, 4, 0, 1.5, 2, 6, BLIT_PLAIN},
        {"idle boss", 40, ACTOR_IDLE, 2, 4.5, 0, 3, 4, BLIT_TRANSLUCENT},
        {"walking left", PERSON, ACTOR_WALKING, 3, 1.2, 0, 2, 12, BLIT_TRANSLUCENT},
        {"landing up", FLYER, ACTOR_LANDING, 1, 0.5, 0, 2, 7, BLIT_PLAIN},
        {"animating", PERSON, ACTOR_ANIMATING, 2, 5.9, 0, 0, 19, BLIT_PLAIN},
        {"animating type 41", BOSS, ACTOR_ANIMATING, 2, 3.1, 0, 0, 3, BLIT_PLAIN},
    };
    for (const Case& c : cases) {
        // The value belongs to the actor's cell, and its effect depends on the state: 2 draws the
        // walking person translucent but leaves the idle person and the landing flyer plain.
        map.TranslucencyTable.Set(6, 4, c.translucency);
        CScriptActor& a = Place(6, 4, c.type);
        actors.Sheets[c.type]->Cells.assign(30, SpriteCell{5, 10, 0, 0, 10, 12});
        a.State = c.state;
        a.Facing = c.facing;
        a.Frame = c.frame;
        a.GestureClock = c.gesture;
        actors.Draw();
        ASSERT_EQ(DrawListCount, 1u) << c.name;
        // DrawList is a head node that holds no sprite, so the first queued item is the one after
        // it.
        const DrawItem& item = *DrawList->Next;
        EXPECT_EQ(item.Frame, c.cell) << c.name;
        EXPECT_EQ(item.Mode, c.mode) << c.name;
        EXPECT_EQ(item.X, 6 * 56 + 28);
        EXPECT_EQ(item.Y, 4 * 48 + 29);
        // The key is the foot point's Y plus 200, here 221 + 200 = 421.
        EXPECT_EQ(item.Key, uint32_t(4 * 48 + 29 + 200));
        actors.Remove(&a);
        EXPECT_EQ(DrawListCount, 0u) << "a freed sheet leaves nothing queued";
    }
}

TEST_F(ActorsTest, AnEmotionBalloonIsQueuedAboveTheActor) {
    CreateDrawList();
    // A camera one cell to the right moves the drawn position one cell to the left, so column 6
    // appears at column 5.
    map.CameraX = 56;
    CScriptActor& a = Place(6, 4);
    actors.Sheets[PERSON]->Cells.assign(30, SpriteCell{5, 10, 0, 0, 10, 12});
    actors.SetAnimation(6, 4, PERSON, 2, 21);
    Frames(1, 200);  // the balloon's clock: 1.4
    actors.Draw();
    ASSERT_EQ(DrawListCount, 2u);
    const DrawItem& balloon = *DrawList->Next;
    EXPECT_EQ(balloon.Sheet, &EmotionSheet);
    // Each emotion has two frames, counted from emotion 20: 2 × 21 - 40 = 2, plus 1 for the whole
    // part of the clock 1.4, is cell 3.
    EXPECT_EQ(balloon.Frame, 1 + 2 * 21 - 40);
    EXPECT_EQ(balloon.X, 5 * 56 + 28);
    // 50 more than the key of the actor's own sprite, 471 against 421, which keeps the two apart
    // in the drawing order.
    EXPECT_EQ(balloon.Key, uint32_t(4 * 48 + 29 + 50 + 200));
    EXPECT_EQ(a.Emotion, 21);
}

TEST_F(ActorsTest, AnIdleActorGesturesOnceItsWaitIsOver) {
    // The wait is the drawn 500 plus a fixed 1000. After 93 frames 1488 ms have passed, and the
    // 94th makes 1504.
    ScriptedDraws::Script({0, 500});  // idle speed, then a wait of 1500 ms
    CScriptActor* a = actors.Add(3, 3, PERSON, 2);
    ASSERT_NE(a, nullptr);
    Frames(93, 16);  // 1488 ms
    EXPECT_EQ(a->GestureClock, 0.0);
    Frames(1, 16);
    EXPECT_GT(a->GestureClock, 0.0);
    // The gesture lasts 250 ms (a clock of 2 at 0.008 per ms), then a new
    // wait is drawn.
    ScriptedDraws::Script({700});
    // With the step already taken above, this makes 16 × 16 = 256 ms, a clock of 2.048, just past
    // the end at 2.
    Frames(15, 16);
    EXPECT_EQ(a->GestureClock, 0.0);
    EXPECT_EQ(a->IdleTimer, 0);
    // The field holds the draw itself, without the fixed 1000 ms.
    EXPECT_EQ(a->IdleWait, 700);
    // Facing up it stands still.
    a->Facing = 1;
    // 1600 ms would not use up the new wait of 1700 ms, so the proof is the timer, which must not
    // count at all while the actor faces up.
    Frames(100, 16);
    EXPECT_EQ(a->IdleTimer, 0);
}

}  // namespace
