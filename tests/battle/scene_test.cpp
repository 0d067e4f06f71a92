/*
 * Runs the battle scene frame by frame in both depths and checks its requests, camera, close-up,
 * frozen pictures and texts. SetUp writes a small background archive and stage grids, sets the
 * battle globals, creates the scene and loads the big stage. Tests then drive it through Frame,
 * which updates and then draws, and look at the globals, the recorded steps and the pixels.
 * Expected pixels come from the loaded map picture itself, so a screen position is checked by
 * adding the camera to it. The state is global, so a test that loops over cases puts back what the
 * previous case moved.
 */
#include "scene_fixture.h"

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/actors.h"
#include "battle/drawlist.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/number.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "game/tables.h"
#include "builders/archive_builder.h"
#include "builders/grid_builder.h"
#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/transition.h"
#include "game/saveheader.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "shell/input.h"
#include "shell/nodepool.h"
#include "shell/sjis.h"
#include "shell/tasks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace builders;

constexpr int BIG_STAGE = 1;    // Backgrd00 entry 0: 1000 x 800
constexpr int SMALL_STAGE = 2;  // entry 1: 600 x 400, smaller than the view
constexpr int MAP_W = 1000, MAP_H = 800;

// Filled by Record while it is the scene's step observer. A test that wants the steps of one
// particular frame has to clear it first.
std::vector<SceneStep> Steps;
void Record(SceneStep step) { Steps.push_back(step); }

using S = SceneStep;
const std::vector<SceneStep> WHOLE_FRAME = {S::MouseUpdate, S::Scroll,        S::PcUpdate,    S::NpcUpdate,
                                            S::EnemyUpdate, S::ActorsUpdate, S::MagicUpdate, S::NumberUpdate};
// The whole frame without the player, NPC and enemy updates: a gliding camera holds the units,
// while script actors, magic and numbers go on.
const std::vector<SceneStep> GLIDING_FRAME = {S::MouseUpdate, S::Scroll, S::ActorsUpdate, S::MagicUpdate,
                                              S::NumberUpdate};

class SceneTest : public DrawingTest {
protected:
    // The order matters: the archive and grids are written before LoadStage is called for them,
    // and the request and result globals are set before the scene is created. The observer comes
    // last, with Steps emptied, so a test starts with no recorded step.
    void SetUp() override {
        DrawingTest::SetUp();
        ArchiveBuilder archive;
        archive.Add(RawEntry(PatternPicture(MAP_W, MAP_H)));
        archive.Add(RawEntry(PatternPicture(600, 400)));
        ASSERT_TRUE(archive.Write(".\\HD\\Backgrd00.aif"));
        ASSERT_TRUE(WriteStageGrids(BIG_STAGE, MAP_W, MAP_H));
        ASSERT_TRUE(WriteStageGrids(SMALL_STAGE, 600, 400));
        // The command interface, whatever it becomes, asks for nothing with
        // the mouse in the middle and no button down.
        MouseX = 320;
        MouseY = 240;
        ScriptMode = SCRIPT_MODE_BATTLE;
        StageState = CStageState{};
        BattleRequest = REQUEST_NONE;
        BattleResult = RESULT_UNDECIDED;
        HandOverWait = 0;
        ForcedVictoryRequest = 0;
        VictoryFlag = 0;
        UnitAnimating = 0;
        SaveHeader.MapScrollSpeed = 0.5;
        CreateBattleScene();
        ASSERT_NE(BattleMap, nullptr);
        BattleMap->LoadStage(BIG_STAGE);
        Steps.clear();
        SetSceneStepObserver(Record);
    }
    void TearDown() override {
        // The observer goes first, so nothing is recorded while the scene is taken down. The units
        // are cleared while the scene still exists, and the base fixture releases the surfaces
        // after it.
        SetSceneStepObserver(nullptr);
        ClearAllUnits();
        DestroyBattleScene();
        BattleRequest = REQUEST_NONE;
        BattleResult = RESULT_UNDECIDED;
        CloseUpState = CLOSE_UP_NONE;
        ScriptMode = 0;
        DrawingTest::TearDown();
    }
    // One frame of the stage: the scene's update, then its draw.
    void Frame(uint32_t ms) {
        // The elapsed time is a global that the update and the draw share, so it has to be set
        // before both.
        LastFrameMs = ms;
        UpdateScene();
        DrawStageScene(&DrawTask);
    }
    // Takes map coordinates, not screen ones: with the camera at (100, 60), screen pixel (20, 20)
    // is map pixel (120, 80).
    static uint32_t MapPixel(int x, int y) { return PixelOf(BattleMap->MapPicture->Surface, x, y); }
    static uint32_t SnapshotPixel(int x, int y) { return PixelOf(BattleMap->SnapshotSurface->Surface, x, y); }
};

// ---------------------------------------------------------------- objects

TEST_P(SceneTest, CreatesEveryObjectAndDestroysThemAllAThousandTimesOver) {
    EXPECT_NE(BattleUi, nullptr);
    EXPECT_NE(BattleEffects, nullptr);
    EXPECT_NE(PcList, nullptr);
    EXPECT_NE(EnemyList, nullptr);
    EXPECT_NE(NpcList, nullptr);
    EXPECT_NE(SpellEffect, nullptr);
    EXPECT_NE(PartyStatus, nullptr);
    EXPECT_NE(ScriptActors, nullptr);
    ASSERT_NE(DrawList, nullptr);
    // An empty draw list is a ring whose head points to itself, not a null link.
    EXPECT_EQ(DrawList->Next, DrawList);
    EXPECT_EQ(BattlePhase, PHASE_START);
    EXPECT_EQ(CloseUpState, CLOSE_UP_NONE);
    EXPECT_EQ(BattleMap->GlideSelector, 0);

    DestroyBattleScene();
    CSpriteSheet sheet;
    MakeCellSheet(sheet, 2, 4, 4);
    // Counted with the scene destroyed and the test's own sheet alive, so the same number after
    // the loop means that no round left a surface behind.
    const int surfaces = MemSurface::LiveCount();
    for (int i = 0; i < 1000; ++i) {
        // Leftovers of an earlier battle, set before the scene is created, to show that creating
        // it resets them.
        FreezeViewRequest = 1;
        CloseUpState = CLOSE_UP_HOLD;
        CreateBattleScene();
        ASSERT_EQ(FreezeViewRequest, 0u);
        ASSERT_EQ(CloseUpState, CLOSE_UP_NONE);
        BattleMap->LoadStage(SMALL_STAGE);
        // Something in every list the scene owns.
        PushDrawItem(BLIT_PLAIN, i, 10, 10, 0, &sheet);
        PushDrawItemRect(BLIT_ADDITIVE, -i, 10, 10, plat::Rect{1, 1, 0, 0}, 1, &sheet);
        BattleEffects->Add(50, 50, 1, 0);
        BattleEffects->Add(50, 50, 777, EFFECT_NUMBER);
        ScriptActors->Actors.PushFront(new CScriptActor);
        // Odd rounds clear the units before the destroy and even rounds leave them to it. Both
        // ways must end with an empty draw list and node pool.
        if (i % 2) ClearAllUnits();
        DestroyBattleScene();
    }
    EXPECT_EQ(BattleMap, nullptr);
    EXPECT_EQ(BattleUi, nullptr);
    EXPECT_EQ(BattleEffects, nullptr);
    EXPECT_EQ(PcList, nullptr);
    EXPECT_EQ(EnemyList, nullptr);
    EXPECT_EQ(NpcList, nullptr);
    EXPECT_EQ(SpellEffect, nullptr);
    EXPECT_EQ(PartyStatus, nullptr);
    EXPECT_EQ(ScriptActors, nullptr);
    EXPECT_EQ(DrawList, nullptr);
    EXPECT_EQ(DrawListCount, 0u);
    EXPECT_EQ(MemSurface::LiveCount(), surfaces);
    EXPECT_EQ(UnitNodePool.Count(), 0u);
    // A second destroy has nothing to do.
    DestroyBattleScene();
    // Leaves a live scene for TearDown, as SetUp did.
    CreateBattleScene();
}

TEST_P(SceneTest, ClearingRemovesTheActorsFirstAndThenEveryUnit) {
    // Both units live on the stack, so the lists must let go of them without freeing them, and
    // before the test returns. ClearAllUnits below does that, otherwise TearDown would walk
    // dangling pointers.
    CUnit pc, ally;
    PcList->Units.PushBack(&pc);
    NpcList->Allies.PushFront(&ally);
    EnemyList->Enemies.PushFront(new CEnemy);  // the list frees its enemies
    for (int i = 0; i < 3; ++i) ScriptActors->Actors.PushFront(new CScriptActor);
    // Points at an actor about to be removed, to show that the clearing also resets Current and
    // leaves no stale pointer.
    ScriptActors->Current = ScriptActors->Actors.First();
    ClearScriptActors();
    EXPECT_TRUE(ScriptActors->Actors.Empty());
    EXPECT_EQ(ScriptActors->Current, nullptr);
    // ClearScriptActors leaves the units alone, while ClearAllUnits further down takes the actors
    // as well.
    EXPECT_EQ(PcList->Units.Count(), 1);
    ScriptActors->Actors.PushFront(new CScriptActor);
    ClearAllUnits();
    EXPECT_TRUE(ScriptActors->Actors.Empty());
    EXPECT_TRUE(PcList->Units.Empty());
    EXPECT_TRUE(NpcList->Allies.Empty());
    EXPECT_TRUE(EnemyList->Enemies.Empty());
}

TEST_P(SceneTest, TheMapsEndStopsTheScriptsBackgroundAnimation) {
    StageState.BgAnimOn = 1;
    DestroyBattleScene();
    EXPECT_EQ(StageState.BgAnimOn, 0u);
    CreateBattleScene();
}

// ---------------------------------------------------------------- frame

TEST_P(SceneTest, UpdateRunsItsStepsInOrderAndAGlideHoldsTheUnits) {
    UnitAnimating = 1;
    Frame(16);
    EXPECT_EQ(Steps, WHOLE_FRAME);
    EXPECT_EQ(UnitAnimating, 0u);

    Steps.clear();
    SetScrollTarget(300, 200);
    ASSERT_EQ(BattleRequest, REQUEST_GLIDE);
    Frame(16);
    EXPECT_EQ(Steps, GLIDING_FRAME);
    // Selector 0 glides at 0.75 pixels a millisecond, so 16 ms move the camera 12 pixels.
    EXPECT_DOUBLE_EQ(BattleMap->CameraX, 12.0);
    // At 12 pixels a frame the 300 pixels take 25 frames, one of which has already run. The limit
    // of 40 keeps a glide that never ends from hanging the test.
    for (int i = 0; i < 40 && BattleRequest == REQUEST_GLIDE; ++i) Frame(16);
    EXPECT_EQ(BattleRequest, REQUEST_NONE);
    Steps.clear();
    Frame(16);
    EXPECT_EQ(Steps, WHOLE_FRAME);
}

struct SpeedCase {
    uint8_t selector;
    bool ctrl;
    // The expected speed in pixels per millisecond.
    double glide;
};

TEST_P(SceneTest, GlideSpeedFollowsTheSelectorAndCtrlAndScrollSpeedTheSaveHeader) {
    // Ctrl triples the speed of the selector: 0.15 becomes 0.45, 0.8 becomes 2.4 and 0.75 becomes
    // 2.25. Selector 4 gives the same speed as 0.
    const std::vector<SpeedCase> cases = {
        {0, false, 0.75}, {1, false, 0.15}, {2, false, 0.45}, {3, false, 0.8},
        {4, false, 0.75}, {1, true, 0.45},  {3, true, 2.4},   {0, true, 2.25},
    };
    SaveHeader.MapScrollSpeed = 1.5;
    for (const SpeedCase& c : cases) {
        BattleMap->GlideSelector = c.selector;
        // 0x80 is the bit DirectInput sets in a key's state while the key is held.
        KeyState[DIK_RCONTROL] = c.ctrl ? 0x80 : 0;
        Frame(16);
        // Compared with a tolerance because a product such as 0.15 x 3 need not be the same double
        // as the literal 0.45.
        EXPECT_NEAR(BattleMap->GlideSpeed, c.glide, 1e-12) << int(c.selector) << c.ctrl;
        EXPECT_DOUBLE_EQ(BattleMap->ScrollSpeed, 1.5);
    }
    // The key table is global, so a held Ctrl would speed up the glides of later tests.
    KeyState[DIK_RCONTROL] = 0;
}

TEST_P(SceneTest, AGlideAskedForDuringATimedWaitStartsWhenTheWaitEnds) {
    // Two frames make 80 of the 100 ms, so the wait is still on. The third brings 120 and turns
    // the request into a glide, but the camera first moves in the frame after that.
    SetCameraWait(100);
    EXPECT_EQ(BattleRequest, REQUEST_WAIT);
    SetScrollTarget(300, 200);
    EXPECT_EQ(BattleRequest, REQUEST_WAIT_THEN_GLIDE);
    Frame(40);
    Frame(40);
    EXPECT_EQ(BattleRequest, REQUEST_WAIT_THEN_GLIDE);
    EXPECT_DOUBLE_EQ(BattleMap->CameraX, 0.0);
    // The units go on while the camera waits.
    EXPECT_EQ(std::count(Steps.begin(), Steps.end(), S::PcUpdate), 2);
    Frame(40);  // the wait runs out
    EXPECT_EQ(BattleRequest, REQUEST_GLIDE);
    EXPECT_DOUBLE_EQ(BattleMap->CameraX, 0.0);
    Steps.clear();
    Frame(40);
    // 40 ms at 0.75 pixels a millisecond are 30 pixels on each axis. The 300 pixels across then
    // take ten frames in all, and the camera must stop exactly on the target although 200 is no
    // multiple of 30.
    EXPECT_DOUBLE_EQ(BattleMap->CameraX, 30.0);
    EXPECT_DOUBLE_EQ(BattleMap->CameraY, 30.0);
    EXPECT_EQ(Steps, GLIDING_FRAME);
    for (int i = 0; i < 20 && BattleRequest == REQUEST_GLIDE; ++i) Frame(40);
    EXPECT_EQ(BattleRequest, REQUEST_NONE);
    EXPECT_DOUBLE_EQ(BattleMap->CameraX, 300.0);
    EXPECT_DOUBLE_EQ(BattleMap->CameraY, 200.0);
}

TEST_P(SceneTest, TheScrollTargetStaysInsideTheMap) {
    const struct {
        int x, y, tx, ty;
    } cases[] = {{-50, -9, 0, 0}, {100, 90, 100, 90}, {5000, 5000, MAP_W - 640, MAP_H - 480}};
    for (const auto& c : cases) {
        SetScrollTarget(c.x, c.y);
        EXPECT_EQ(BattleMap->ScrollTargetX, c.tx);
        EXPECT_EQ(BattleMap->ScrollTargetY, c.ty);
    }
    // This map is smaller than the view, so the far limit would be negative (600 - 640 = -40). The
    // target must come out as 0, not as that limit.
    BattleMap->LoadStage(SMALL_STAGE);
    SetScrollTarget(100, 100);
    EXPECT_EQ(BattleMap->ScrollTargetX, 0);
    EXPECT_EQ(BattleMap->ScrollTargetY, 0);
}

TEST_P(SceneTest, ASkippedBattleIsWonAndHandedOverAtOnce) {
    ForcedVictoryRequest = 1;
    Frame(16);
    EXPECT_EQ(ForcedVictoryRequest, 0);
    EXPECT_EQ(BattleResult, RESULT_VICTORY);
    EXPECT_EQ(HandOverWait, 0u);
    EXPECT_EQ(BattleRequest, REQUEST_DECIDED);
    EXPECT_EQ(VictoryFlag, 1);
    std::vector<SceneStep> expected = WHOLE_FRAME;
    // Index 5 lies just behind EnemyUpdate, so the forced victory runs after all units have moved
    // and before the script actors.
    expected.insert(expected.begin() + 5, S::ForcedVictory);
    EXPECT_EQ(Steps, expected);
}

// The skip request is used up all the same, but the result, the hand-over time and VictoryFlag
// keep their values, so a skip cannot turn a lost battle into a won one.
TEST_P(SceneTest, ADefeatDecidedBeforeTheSkipStaysADefeat) {
    BattleResult = RESULT_DEFEAT;
    BattleRequest = REQUEST_DECIDED;
    HandOverWait = HAND_OVER_MS;
    ForcedVictoryRequest = 1;
    Frame(16);
    EXPECT_EQ(ForcedVictoryRequest, 0);
    EXPECT_EQ(BattleResult, RESULT_DEFEAT);
    EXPECT_EQ(HandOverWait, HAND_OVER_MS);
    EXPECT_EQ(VictoryFlag, 0);
}

TEST_P(SceneTest, ADecidedBattleAndTheSystemRequestsSurviveEveryCameraCall) {
    // Each call here would normally write its own camera request into BattleRequest. That would
    // lose the decided battle or the pending save or retry, so these three values must hold
    // against them all.
    for (uint8_t locked : {REQUEST_DECIDED, REQUEST_SAVE, REQUEST_RETRY}) {
        BattleRequest = locked;
        SetScrollTarget(100, 100);
        EXPECT_EQ(BattleRequest, locked);
        SetCameraWait(500);
        EXPECT_EQ(BattleRequest, locked);
        StartEffectQuake();
        EXPECT_EQ(BattleRequest, locked);
        FreezeViewRequest = 1;
        Frame(16);  // the draw freezes the view
        EXPECT_EQ(BattleRequest, locked);
        EXPECT_EQ(FreezeViewRequest, 0u);
        CenterOn(500, 400);
        EXPECT_EQ(BattleRequest, locked);
        // The centring takes 19 frames at 100 ms and the zoom eight more, so 40 are enough to
        // reach the hold. The way out takes nine of the 12 allowed.
        for (int i = 0; i < 40 && CloseUpState != CLOSE_UP_HOLD; ++i) Frame(100);
        CloseUpState = CLOSE_UP_ZOOM_OUT;
        for (int i = 0; i < 12 && CloseUpState != CLOSE_UP_NONE; ++i) Frame(100);
        EXPECT_EQ(BattleRequest, locked);
        for (uint8_t camera : {REQUEST_GLIDE, REQUEST_QUAKE, REQUEST_WAIT, REQUEST_WAIT_THEN_GLIDE}) {
            // Passes the camera request as an argument while BattleRequest holds the locked one,
            // so the end of a camera move must not clear or replace the global either.
            BattleMap->UpdateScroll(camera);
            EXPECT_EQ(BattleRequest, locked) << int(camera);
        }
    }
}

// ---------------------------------------------------------------- close-up

struct CloseUpCase {
    const char* name;
    int x, y;
    // Expected shift of the close-up rectangle for each zoom step. Across, 0 keeps its left edge
    // in place, 20 its centre and 40 its right edge; down, the same goes for 0, 15 and 30.
    int dx, dy;
};

TEST_P(SceneTest, CenterOnClosesInAnchoredAtTheEdgesAndGivesTheDrawingSurfaceBack) {
    // The rectangle loses 40 x 30 pixels with each step, from 600 x 450 after the first to 320 x
    // 240 after the eighth.
    constexpr int WIDTHS[8] = {600, 560, 520, 480, 440, 400, 360, 320};
    constexpr int HEIGHTS[8] = {450, 420, 390, 360, 330, 300, 270, 240};
    // The last three cases sit at the limits of the middle zone: 210 is as far from the left of
    // the 1000 pixel map as 790 is from its right, and both still count as the middle. One pixel
    // further, 791 is anchored at the right.
    const std::vector<CloseUpCase> cases = {
        {"top left", 100, 100, 0, 0},      {"bottom right", 950, 750, 40, 30},
        {"bottom left", 100, 750, 0, 30},  {"top right", 950, 100, 40, 0},
        {"middle", 500, 400, 20, 15},      {"just inside the middle", 210, 170, 20, 15},
        {"right at 790", 790, 630, 20, 15}, {"right at 791", 791, 631, 40, 30},
    };
    for (uint32_t setting : {0u, 1u}) {
        for (const CloseUpCase& c : cases) {
            const std::string what = std::string(c.name) + (setting ? " from the back surface" : " from the canvas");
            // With setting 0 the screen starts on the canvas and with 1 on the back surface. The
            // close-up moves it about in both cases, so the surface in use is kept here to compare
            // at the end.
            DrawingSurfaceSetting = setting;
            ApplyDrawingSurfaceSetting();
            MemSurface* before = ScreenSurface.Surface;
            BattleRequest = REQUEST_NONE;
            // The previous case left the camera at its own target, and the checks below count from
            // the map's origin.
            BattleMap->CameraX = BattleMap->CameraY = 0;

            CenterOn(c.x, c.y);
            EXPECT_EQ(CloseUpState, CLOSE_UP_CENTRING) << what;
            EXPECT_EQ(CloseUp.Dx, c.dx) << what;
            EXPECT_EQ(CloseUp.Dy, c.dy) << what;
            EXPECT_EQ(ScreenSurface.Surface, BackSurface.Surface) << what;
            int frames = 0;
            while (CloseUpState == CLOSE_UP_CENTRING && frames++ < 30) Frame(100);
            // The counter goes up only while the state is still centring, so it holds the number
            // of frames run: 15 / 0.8 = 18.75.
            EXPECT_EQ(frames, 19) << what;  // 15 / (100 x 0.008), rounded up
            // Nineteen steps of 0.8 add up to 15.2, so the timer must be capped at 15.
            EXPECT_DOUBLE_EQ(CloseUp.Timer, 15.0) << what;
            EXPECT_EQ(ScreenSurface.Surface, CanvasSurface.Surface) << what;
            // The camera centres the point as far as the map allows: (950, 750) asks for (630,
            // 510) and stops at (360, 320).
            const int camX = std::clamp(c.x - 320, 0, MAP_W - 640), camY = std::clamp(c.y - 240, 0, MAP_H - 480);
            EXPECT_DOUBLE_EQ(BattleMap->CameraX, camX) << what;

            for (int k = 1; k <= 8; ++k) {
                Frame(16);
                // The corner moves by the same amount each step: with a shift of 40 it reaches 320
                // at step 8, where 320 + 320 still meets the right edge at 640.
                EXPECT_EQ(CloseUp.X, k * c.dx) << what << " step " << k;
                EXPECT_EQ(CloseUp.Y, k * c.dy) << what << " step " << k;
                // Anchored: the rectangle keeps its edge on the screen's.
                if (c.dx == 40) {
                    EXPECT_EQ(CloseUp.X + WIDTHS[k - 1], 640) << what;
                }
                if (c.dy == 30) {
                    EXPECT_EQ(CloseUp.Y + HEIGHTS[k - 1], 480) << what;
                }
                if (c.dx == 20) {
                    // Equal margins on both sides: at step 8 the corner is at 160, and 2 x 160 +
                    // 320 = 640.
                    EXPECT_EQ(2 * CloseUp.X + WIDTHS[k - 1], 640) << what;
                }
            }
            EXPECT_EQ(CloseUpState, CLOSE_UP_HOLD) << what;
            Frame(16);
            // A two-fold picture of the 320 x 240 rectangle, read whole
            // before the canvas under it was written.
            const int left = camX + CloseUp.X, top = camY + CloseUp.Y;
            EXPECT_EQ(Pixel(0, 0), MapPixel(left, top)) << what;
            // Each map pixel covers 2 x 2 screen pixels, so 201 and 101 halve to 100 and 50. For
            // the bottom right case the rectangle starts at (680, 560), and screen pixel (639,
            // 479) shows the map's last one, (999, 799).
            EXPECT_EQ(Pixel(201, 101), MapPixel(left + 100, top + 50)) << what;
            EXPECT_EQ(Pixel(639, 479), MapPixel(left + 319, top + 239)) << what;

            // The test starts the way out itself. It takes the same eight steps backwards, down to
            // a corner at 0.
            CloseUpState = CLOSE_UP_ZOOM_OUT;
            for (int k = 7; k >= 0; --k) {
                Frame(16);
                EXPECT_EQ(CloseUp.X, k * c.dx) << what << " step " << k;
            }
            EXPECT_EQ(CloseUpState, CLOSE_UP_END) << what;
            EXPECT_EQ(DrawingSurfaceSetting, setting) << what;
            // The surface comes back when the end state is reached, one frame before the state
            // returns to none.
            EXPECT_EQ(ScreenSurface.Surface, before) << what;
            Frame(16);
            EXPECT_EQ(CloseUpState, CLOSE_UP_NONE) << what;
            EXPECT_EQ(Pixel(0, 0), MapPixel(camX, camY)) << what;
        }
    }
}

// ---------------------------------------------------------------- quake, frozen view

struct QuakeCase {
    const char* name;
    int stage;
    double cameraX, cameraY;
    int offsetX, offsetY;
    // Right and bottom are exclusive, so the last pixel copied is (right - 1, bottom - 1).
    int left, top, right, bottom;  // the map rectangle copied
};

TEST_P(SceneTest, TheQuakeSnapshotIsTintedAndTakenFromInsideThePicture) {
    // The copy starts up to 10 pixels left of and above the camera, and the offset is what fits:
    // camera 4.7 is cut to 4, so the offset is 4 and the copy starts at 0. At the far corner it
    // starts at 350 and stops at the map's edge, 650 pixels wide instead of 656. A camera at 9000
    // counts as 600, the width of the small map, which leaves ten columns from 590.
    const std::vector<QuakeCase> cases = {
        {"inside", BIG_STAGE, 100, 50, 10, 10, 90, 40, 746, 536},
        {"near the corner", BIG_STAGE, 4.7, 3, 4, 3, 0, 0, 656, 496},
        {"at the far corner", BIG_STAGE, 360, 320, 10, 10, 350, 310, MAP_W, MAP_H},
        {"a map smaller than the view", SMALL_STAGE, 0, 0, 0, 0, 0, 0, 600, 400},
        {"a camera a script put past the map", SMALL_STAGE, 9000, -70, 10, 0, 590, 0, 600, 400},
    };
    SpellEffect->FilterMode = 9;  // halved
    for (const QuakeCase& c : cases) {
        BattleMap->LoadStage(c.stage);
        BattleMap->CameraX = c.cameraX;
        BattleMap->CameraY = c.cameraY;
        BattleRequest = REQUEST_NONE;
        MemSurface* snapshot = BattleMap->SnapshotSurface->Surface;
        // Blanked first, so the pixels just outside a copy that is smaller than the snapshot can
        // be seen to stay untouched.
        for (int y = 0; y < SNAPSHOT_HEIGHT; ++y)
            for (int x = 0; x < SNAPSHOT_WIDTH; ++x) SetPixel(snapshot, x, y, 0);
        StartEffectQuake();
        EXPECT_EQ(BattleRequest, REQUEST_QUAKE) << c.name;
        EXPECT_EQ(BattleMap->QuakeOffsetX, c.offsetX) << c.name;
        EXPECT_EQ(BattleMap->QuakeOffsetY, c.offsetY) << c.name;
        const int w = c.right - c.left, h = c.bottom - c.top;
        EXPECT_EQ(SnapshotPixel(0, 0), Halved(MapPixel(c.left, c.top))) << c.name;
        EXPECT_EQ(SnapshotPixel(w - 1, h - 1), Halved(MapPixel(c.right - 1, c.bottom - 1))) << c.name;
        if (w < SNAPSHOT_WIDTH) {
            EXPECT_EQ(SnapshotPixel(w, 0), 0u) << c.name;
        }
        if (h < SNAPSHOT_HEIGHT) {
            EXPECT_EQ(SnapshotPixel(0, h), 0u) << c.name;
        }
    }
    // A quake must not replace the request of a battle that is already decided.
    BattleRequest = REQUEST_DECIDED;
    StartEffectQuake();
    EXPECT_EQ(BattleRequest, REQUEST_DECIDED);
}

TEST_P(SceneTest, TheFrozenViewShowsTheTintedFrameWithOnlyTheSpellsOwnCells) {
    CSpriteSheet sheet;
    MakeCellSheet(sheet, 1, 8, 8);
    BattleMap->CameraX = 100;
    BattleMap->CameraY = 60;
    SpellEffect->FilterMode = 9;

    // Asked for during a glide it waits for the glide's end.
    SetScrollTarget(300, 260);
    FreezeViewRequest = 1;
    Frame(16);
    EXPECT_EQ(FreezeViewRequest, 1u);
    EXPECT_EQ(BattleRequest, REQUEST_GLIDE);
    // The glide has moved the camera, so it is put back and the glide ended by hand. The next draw
    // can then take the picture at a known place.
    BattleMap->CameraX = 100;
    BattleMap->CameraY = 60;
    BattleRequest = REQUEST_NONE;

    // A leftover from a quake. The frozen picture is taken exactly at the camera, so the freeze
    // must set the offset to 0.
    BattleMap->QuakeOffsetX = 7;
    Frame(16);
    EXPECT_EQ(FreezeViewRequest, 0u);
    EXPECT_EQ(BattleRequest, REQUEST_FROZEN);
    EXPECT_EQ(BattleMap->QuakeOffsetX, 0);
    EXPECT_EQ(SnapshotPixel(0, 0), Halved(MapPixel(100, 60)));
    EXPECT_EQ(SnapshotPixel(639, 479), Halved(MapPixel(739, 539)));

    // The next frames show the still picture; a unit's cell is not drawn,
    // the spell's additive and blinking cells are.
    LastFrameMs = 16;
    // Frame is not used here because the three items have to be pushed between the update and the
    // draw.
    UpdateScene();
    EXPECT_EQ(BattleMap->FrozenView, 1u);
    PushDrawItem(BLIT_PLAIN, 100, 20, 20, 0, &sheet);
    PushDrawItem(BLIT_ADDITIVE, 100, 40, 20, 0, &sheet);
    PushDrawItem(BLIT_KEYED, 100, 60, 20, 0, &sheet);
    DrawStageScene(&DrawTask);
    EXPECT_EQ(Pixel(0, 0), Halved(MapPixel(100, 60)));
    EXPECT_EQ(Pixel(20, 20), Halved(MapPixel(120, 80)));
    // Only a difference is asked for, because the additive cell is blended with the picture and
    // does not replace it.
    EXPECT_NE(Pixel(40, 20), Halved(MapPixel(140, 80)));
    EXPECT_EQ(Pixel(60, 20), Halved(MapPixel(160, 80)));
    // The draw empties the list, including the items it did not show.
    EXPECT_EQ(DrawListCount, 0u);
}

TEST_P(SceneTest, ACoveredScreenShowsOnlyTheCoverColour) {
    ScreenCovered = 1;
    CoverColour = 0x1234;
    CSpriteSheet sheet;
    MakeCellSheet(sheet, 1, 8, 8);
    PushDrawItem(BLIT_PLAIN, 100, 20, 20, 0, &sheet);
    EXPECT_EQ(DrawStageScene(&DrawTask), 1);
    EXPECT_EQ(Pixel(0, 0), 0x1234u);
    EXPECT_EQ(Pixel(20, 20), 0x1234u);
    ScreenCovered = 0;
    // The item was pushed once, before the covered draw. It shows up now, so a covered draw leaves
    // the draw list as it is.
    EXPECT_EQ(DrawStageScene(&DrawTask), 1);
    EXPECT_EQ(Pixel(0, 0), MapPixel(0, 0));
    EXPECT_EQ(CellAt(20, 20), 0);
}

// ---------------------------------------------------------------- texts

struct ConditionCase {
    uint8_t type, param;
    std::string text;  // Shift-JIS; empty: the old text stays
};

TEST_P(SceneTest, ConditionTextsNameTheirConditionOrLeaveTheOldText) {
    const std::vector<ConditionCase> cases = {
        {CONDITION_ALL_ENEMIES, 0, SJ("敵全滅")},
        {CONDITION_DEFEAT_CHARACTER, 5, std::string(CharTypeName(5)) + SJ("を倒す")},
        {CONDITION_SURVIVE_TURNS, 12, SJ("12 ターン耐久")},
        {CONDITION_REACH_AREA, 0, SJ("指定位置まで移動")},
        {CONDITION_ALL_DOWN, 0, SJ("全員戦闘不能")},
        {CONDITION_CHARACTER_DOWN, 0, std::string(CharTypeName(0)) + SJ("の戦闘不能")},
        {0, 3, ""},
        {7, 3, ""},
        {255, 3, ""},
    };
    for (int slot = 0; slot < CONDITION_SLOT_COUNT; ++slot) {
        for (const ConditionCase& c : cases) {
            // Put back for each case, so that a type without a text of its own can be seen to
            // leave the buffer alone.
            std::strcpy(ConditionTexts[slot], "old");
            StageState.Conditions[slot] = {c.type, c.param};
            FormatConditionText(slot);
            EXPECT_EQ(std::string(ConditionTexts[slot]), c.text.empty() ? "old" : c.text) << slot << " " << int(c.type);
        }
    }
    // One below the first slot and one past the last. There is no result to compare; the calls
    // only have to return.
    FormatConditionText(-1);
    FormatConditionText(CONDITION_SLOT_COUNT);

    StageState.Conditions[0] = {CONDITION_ALL_ENEMIES, 0};
    StageState.Conditions[1] = {0, 0};
    StageState.Conditions[2] = {CONDITION_ALL_DOWN, 0};
    StageState.Conditions[3] = {9, 0};
    // Freed beforehand, so a mask without bits after the call means that nothing was drawn for its
    // slot.
    for (CAlphaMask& m : ConditionTextMasks) m.Free();
    DrawConditionTexts();
    EXPECT_GT(ConditionTextMasks[0].Width, 0u);
    // Six characters against three, so the third slot's mask must be wider than the first one's.
    EXPECT_GT(ConditionTextMasks[2].Width, ConditionTextMasks[0].Width);
    EXPECT_EQ(ConditionTextMasks[1].Bits, nullptr);
    EXPECT_EQ(ConditionTextMasks[3].Bits, nullptr);
    for (CAlphaMask& m : ConditionTextMasks) m.Free();
}

TEST_P(SceneTest, AGameStartResetsTheBattlesStatics) {
    // Each static gets a value other than its starting one, otherwise the checks would pass
    // without a reset. PulseStep starts negative, so its sign has to flip.
    LastFrameMs = 40;
    UnitAnimating = 1;
    BattleResult = RESULT_DEFEAT;
    VictoryResult = VICTORY_SECOND;
    ForcedVictoryRequest = 1;
    HandOverWait = 5;
    QuakeClock = 90;
    SpellStepClock = SpellStepTime = SpellStepTotal = 3;
    BlinkCounter = 7;
    PulseStep = 0.1;
    ResetBattleStatics();
    EXPECT_EQ(LastFrameMs, 0u);
    EXPECT_EQ(UnitAnimating, 0u);
    EXPECT_EQ(BattleResult, RESULT_UNDECIDED);
    EXPECT_EQ(VictoryResult, VICTORY_FIRST);
    EXPECT_EQ(ForcedVictoryRequest, 0) << "a skip asked for in the last battle";
    EXPECT_EQ(HandOverWait, 0u);
    EXPECT_EQ(QuakeClock, 0u);
    EXPECT_EQ(SpellStepClock + SpellStepTime + SpellStepTotal, 0);
    EXPECT_EQ(BlinkCounter, 0);
    EXPECT_DOUBLE_EQ(PulseStep, -0.1);
}

// Runs each test once per depth, with DepthName giving the ending, as in
// Depths/SceneTest.TheScrollTargetStaysInsideTheMap/Bits16.
INSTANTIATE_TEST_SUITE_P(Depths, SceneTest, ::testing::ValuesIn(DEPTHS), DepthName);

}  // namespace
