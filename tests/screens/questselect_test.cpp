// The quest selection over the scene, and what both choice screens give
// back to the scene when they end over a background animation.
#include "screens/menus_fixture.h"
#include "support/surface_pixel.h"

#include "builders/archive_builder.h"
#include "game/quests.h"
#include "game/scriptmode.h"
#include "graphics/drawsurfaces.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "screens/paidchoice.h"
#include "screens/questselect.h"
#include "script/background.h"

#include <cstring>
#include <vector>

namespace {

// Returns 1 and leaves the task alone, so when a choice screen hands control to SceneRoutine the
// tests can still find this function in SceneTask.Routine.
int32_t Scene(CTask*) { return 1; }

// Right and bottom are exclusive, so a rect from (100, 61) to (300, 85) covers 200 by 24 pixels.
// The comparison adds 1 for an exact match and 0 otherwise.
int CountPixels(CDDS7& s, const plat::Rect& r, uint32_t colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += SurfacePixel(s, x, y) == colour;
    return n;
}

class QuestSelectTest : public MenuScreensTest {
protected:
    // The candidates are in place before RunUntilRoutine runs the frames that lead to
    // RunQuestSelect, and SceneRoutine names where the answer has to lead. The mouse is parked in
    // the corner so that a later HoverRow is a real change, and sounds made on the way in are
    // dropped so that a test hears just its own.
    void Enter(uint8_t a, uint8_t b, uint8_t c) {
        StartWith(EnterQuestSelect);
        PrepareParty(3);
        StageState.QuestKind = 1;
        StageState.QuestCandidates[0] = a;
        StageState.QuestCandidates[1] = b;
        StageState.QuestCandidates[2] = c;
        SceneRoutine = Scene;
        MoveMouse(5, 5);
        ASSERT_GT(RunUntilRoutine(RunQuestSelect), 0);
        ForgetSounds();
    }
    // An unchecked cast, good only while the quest selection owns SceneTask. After the answer the
    // object is null, so tests must not go through this again.
    CQuestSelect* Select() { return static_cast<CQuestSelect*>(SceneTask.Object); }
    // Moving the mouse just queues an event; the frame after it lets the screen react. k indexes
    // QUEST_ROW_RECTS from 0.
    void HoverRow(int k) {
        MoveMouse(Cx(QUEST_ROW_RECTS[k]), Cy(QUEST_ROW_RECTS[k]));
        Frame();
    }
    // One sample just inside the card's corner. Tests take its value with nothing hovered and
    // compare later frames with that to tell whether the card is drawn there.
    uint32_t CardPixel() { return PresentedPixel(QUEST_CARD_X + 5, QUEST_CARD_Y + 5); }
};

TEST_F(QuestSelectTest, TheEntriesRunUpToTheFirstEmptyCandidate) {
    struct Case {
        uint8_t candidates[3];
        int count;
    };
    // A zero ends the list even if a candidate follows: {5, 0, 7} counts 1 because the 7 behind
    // the gap is not reached, and {0, 5, 7} counts 0.
    const Case cases[] = {{{5, 0, 7}, 1}, {{0, 5, 7}, 0}, {{5, 7, 0}, 2}, {{5, 6, 7}, 3}};
    for (const Case& c : cases) {
        std::memcpy(StageState.QuestCandidates, c.candidates, 3);
        EXPECT_EQ(QuestCandidateCount(), c.count) << int(c.candidates[0]) << int(c.candidates[1]);
    }
}

TEST_F(QuestSelectTest, WithOneEntryOnlyTheFirstRowReactsAndAClickAnswersWithoutASound) {
    Enter(5, 0, 7);
    EXPECT_EQ(Select()->Count, 1);
    HoverRow(1);
    EXPECT_EQ(Select()->Hovered, -1) << "the stage after the gap is no entry";
    EXPECT_TRUE(Sounds().empty());
    RightClick();
    EXPECT_EQ(SceneTask.Routine, RunQuestSelect) << "a right click does nothing";
    // The click first brings the mouse onto the row, which accounts for the single cursor sound
    // expected below.
    ClickOn(QUEST_ROW_RECTS[0]);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"cursor"}) << "no decide sound";
    EXPECT_EQ(SceneTask.Routine, Scene);
    // The answer counts from 1: row 0 gives 1 here, and row 1 gives 2 in the card growth test.
    EXPECT_EQ(StageState.Variables[VAR_RESULT], 1);
    EXPECT_EQ(SceneTask.Object, nullptr);
}

// Stage 5 is done, 7 is open and 6 is closed, so the middle row serves as the open one against
// which the two greyed rows are checked. Enter is not used because the stage flags must be set
// between the reset and the screen's entry routine.
TEST_F(QuestSelectTest, ADoneEntryShowsGreyWithItsDoneIconAndNoCard) {
    StartWith(nullptr);
    StageState.Reset(0);
    StageState.SetStageFlag(5, STAGE_DONE);
    StageState.SetStageFlag(6, STAGE_CLOSED);
    StageState.QuestCandidates[0] = 5;
    StageState.QuestCandidates[1] = 7;
    StageState.QuestCandidates[2] = 6;
    SceneTask.Routine = EnterQuestSelect;
    SceneRoutine = Scene;
    MoveMouse(5, 5);
    ASSERT_GT(RunUntilRoutine(RunQuestSelect), 0);
    CQuestSelect& s = *Select();
    CDDS7 icons;
    char path[64];
    std::snprintf(path, sizeof path, GMB_ARCHIVE, 0);
    // The icon sheet is loaded a second time here, apart from the screen, so that the panel's
    // pixels can be compared with their source.
    ASSERT_TRUE(mcrLoadMask(path, 7, icons, 1, 1));
    const bool open[3] = {false, true, false};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const plat::Rect title{100, 61 + 40 * k, 300, 85 + 40 * k};
        EXPECT_EQ(CountPixels(s.Panel, title, 0xFFFFFF) > 0, open[k]) << "white text only on an open entry";
        // The grey copy of the title lies 2 pixels right of and below the white one, so its search
        // rect is the title rect moved by (2, 2). It is expected on open and greyed rows alike.
        EXPECT_GT(CountPixels(s.Panel, {102, 63 + 40 * k, 302, 87 + 40 * k}, 0x8C8C8C), 0) << "grey under it";
        // Icons are 60 wide and 36 high, one column per group from group 1, with open icons in row
        // 0 and greyed ones in row 1. A done quest of group 3 would be sampled at (126, 54). Both
        // sides use the offset (6, 18) inside the icon.
        const int column = Quest(s.Stages[k]).group - 1, row = open[k] ? 0 : 1;
        EXPECT_EQ(SurfacePixel(s.Panel, 24 + 6, 60 + 40 * k + 18), SurfacePixel(icons, 60 * column + 6, 36 * row + 18));
    }
    const uint32_t bare = CardPixel();
    ForgetSounds();
    HoverRow(0);
    // A card shows nothing in the frame its growth starts, so a second frame is needed before a
    // missing card proves anything.
    Frame();
    EXPECT_EQ(s.Hovered, -1);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(CardPixel(), bare) << "no card";
    ClickOn(QUEST_ROW_RECTS[2]);
    EXPECT_EQ(SceneTask.Routine, RunQuestSelect) << "a closed entry cannot be chosen";
}

TEST_F(QuestSelectTest, MovingToAnotherEntryGrowsItsCardFromNothing) {
    Enter(5, 6, 0);
    const uint32_t bare = CardPixel();
    HoverRow(0);
    // The first card must be fully grown before the mouse moves on; otherwise the restart on the
    // second row could not be told from a growth still under way.
    ASSERT_GT(RunUntil([&] { return !Select()->Growth.Running(); }, 40), 0);
    EXPECT_NE(CardPixel(), bare) << "the whole card";
    const int32_t reward = Quest(5).reward;
    ASSERT_GT(reward, 0);
    ForgetSounds();
    HoverRow(1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"cursor"});
    // The full time is still left, so the growth was restarted but not yet stepped in this frame.
    // That is why the card pixel below equals the bare one.
    EXPECT_EQ(Select()->Growth.Remaining, QUEST_CARD_GROWTH_MS);
    EXPECT_EQ(CardPixel(), bare) << "nothing of the card in the frame it starts again";
    Frame();
    EXPECT_NE(CardPixel(), bare);
    ClickOn(QUEST_ROW_RECTS[1]);
    EXPECT_EQ(StageState.Variables[VAR_RESULT], 2);
}

// Both choice screens take DrawTask over from the scene and give it back
// whole: a background animation keeps running on its own object after the
// answer, and the shut-down with the screen still open releases it.
class ChoiceOverAnimationTest : public MenuScreensTest {
protected:
    // Writes fifteen full-screen pictures for background animation 0. The frame number is added to
    // the top colour byte, 0x20 for frame 0 up to 0x2E for frame 14, so that a change of frame
    // shows in a single pixel.
    void SetUp() override {
        MenuScreensTest::SetUp();
        builders::ArchiveBuilder frames;
        for (int f = 0; f < 15; ++f)
            frames.Add(builders::PngEntry(builders::Picture(640, 480, 0x204060FF + (uint32_t(f) << 24)),
                                          {builders::PngColour::Rgb}));
        ASSERT_TRUE(frames.Write(".\\HD\\BGAni00.aif"));
    }
    // The animation must start before the screen is entered, so that DrawTask already belongs to
    // it when the screen takes over. Its object is noted first and returned for comparison after
    // the answer. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    void* StartOver(TaskRoutine entry, TaskRoutine input) {
        StartWith(nullptr);
        PrepareParty(3);
        StageState.QuestCandidates[0] = 5;
        EXPECT_EQ(StartBgAnimation(0), 1);
        SceneRoutine = Scene;
        ScreenCovered = 0;
        void* animation = DrawTask.Object;
        SceneTask.Routine = entry;
        EXPECT_GT(RunUntilRoutine(input), 0);
        EXPECT_EQ(DrawTask.Object, SceneTask.Object);
        EXPECT_EQ(DrawTask.Exit, nullptr) << "nothing runs the animation's exit on the screen";
        return animation;
    }
};

TEST_F(ChoiceOverAnimationTest, TheAnimationRunsOnAfterTheAnswer) {
    struct Case {
        TaskRoutine entry, input;
        bool rightClick;  // the paid choice cancelled, else the first quest chosen
    };
    const Case cases[] = {{EnterQuestSelect, RunQuestSelect, false}, {EnterPaidChoice, RunPaidChoice, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rightClick ? "paid choice" : "quest selection");
        void* animation = StartOver(c.entry, c.input);
        if (c.rightClick)
            RightClick();
        else
            ClickOn(QUEST_ROW_RECTS[0]);
        ASSERT_EQ(SceneTask.Routine, Scene);
        EXPECT_EQ(DrawTask.Routine, BgAnimationFrame);
        EXPECT_EQ(DrawTask.Object, animation);
        // The exit was null while the screen showed, so it has to come back together with routine
        // and object; without it a later shut-down would not release the frames.
        EXPECT_EQ(DrawTask.Exit, ReleaseBgAnimation);
        const uint32_t before = PresentedPixel(5, 5);
        RunFor(300);
        EXPECT_NE(PresentedPixel(5, 5), before) << "the animation goes on";
        // The next case needs its own start-up, so the window is closed and the globals reset
        // before the loop turns.
        CloseMainWindow();
        Restart();
    }
}

TEST_F(ChoiceOverAnimationTest, AShutDownWhileTheScreenShowsReleasesTheAnimationToo) {
    for (TaskRoutine entry : {EnterQuestSelect, EnterPaidChoice}) {
        StartOver(entry, entry == EnterQuestSelect ? RunQuestSelect : RunPaidChoice);
        CloseMainWindow();
        EXPECT_EQ(DrawTask.Object, nullptr);
        EXPECT_EQ(DrawTask.Exit, nullptr);
        // The live count takes in the screen's own surfaces as well, and must be read before
        // Restart begins a new run.
        EXPECT_EQ(MemSurface::LiveCount(), 0) << "every frame of the animation released";
        Restart();
    }
}

}  // namespace
