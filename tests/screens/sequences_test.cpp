// The two timed sequences on the virtual clock: the opening before a new
// game and the ending credits roll.
#include "screens/screens_fixture.h"

#include "game/saveheader.h"
#include "game/stagestate.h"
#include "graphics/transition.h"
#include "screens/credits.h"
#include "screens/gamestart.h"
#include "screens/opening.h"
#include "screens/title.h"
#include "script/background.h"
#include "script/interpreter.h"
#include "script/message.h"
#include "script/scenarioexits.h"
#include "shell/input.h"
#include "shell/systemdata.h"
#include "shell/window.h"
#include "sound/players.h"

#include <memory>
#include <vector>

namespace {

class OpeningTest : public ScreensTest {
protected:
    // Stops as soon as the opening runs. PassOpening would click it away.
    void ReachOpening() {
        ReachTitle();
        headless::QueueTextAnswer("ゆうしゃ");
        Click(TITLE_BUTTONS.Rects[0].left + 20, TITLE_BUTTONS.Rects[0].top + 10);
        ASSERT_GT(RunUntilRoutine(RunOpening, 400), 0);
        ASSERT_EQ(SequenceMode, 1u);
    }
    COpening& Opening() { return *static_cast<COpening*>(SceneTask.Object); }
    // The row index is the distance of the current command from the start of OPENING_EVENTS.
    int Row() { return static_cast<int>(Opening().Command - OPENING_EVENTS); }
    // Null when no transition is active or when it is not a cross-fade. The untyped task object
    // must first be cast to TransitionState, since dynamic_cast cannot start from void*, and that
    // cast relies on the TransitionActive check.
    CrossFadeState* Fade() { return TransitionActive ? dynamic_cast<CrossFadeState*>(
                                                           static_cast<TransitionState*>(DrawTask.Object))
                                                     : nullptr; }
};

TEST_F(OpeningTest, ASkipDuringACrossFadeEndsItAndFadesToTheTownInTwelveHundredMilliseconds) {
    ReachOpening();
    ASSERT_GT(RunUntilRoutine(RunOpeningTransition), 0);
    ASSERT_EQ(Row(), 1);
    ASSERT_NE(Fade(), nullptr);
    Click(320, 240);
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    EXPECT_EQ(SceneTask.Next, EndOpening);
    EXPECT_EQ(SequenceMode, 0u);
    ASSERT_NE(Fade(), nullptr);
    EXPECT_EQ(Fade()->Alpha.Duration, 1200) << "the running cross-fade gave way to the skip's own";
    const int frames = RunUntilRoutine(StartNewGame);
    // At 16 ms a frame, 1200 ms take 75 frames. The margin of 2 covers frames already spent in the
    // click and the hand-over at the end.
    EXPECT_NEAR(frames, 1200 / 16, 2);
    EXPECT_EQ(ScreenCovered, 1u);
    EXPECT_EQ(SceneTask.Object, nullptr);
    EXPECT_EQ(CurrentBgmNumber, 0);
}

TEST_F(OpeningTest, EnterAndTheKeypadEnterSkipButARightClickDoesNot) {
    for (uint8_t key : {DIK_RETURN, DIK_NUMPADENTER}) {
        ReachOpening();
        RightClick(320, 240);
        EXPECT_EQ(SceneTask.Routine, RunOpening) << "a right click does not skip";
        // The key is set by hand because PressKey would run a second frame for the release, and
        // SkipOpening is to be seen right after the first.
        headless::SetKey(key, true);
        Frame();
        EXPECT_EQ(SceneTask.Routine, SkipOpening) << int(key);
        headless::SetKey(key, false);
        CloseMainWindow();
        Restart();
    }
}

TEST_F(OpeningTest, CrossFadesStepOnTheCappedMillisecondsAndTheRowsOnTheRaw) {
    ReachOpening();
    ASSERT_GT(RunUntilRoutine(RunOpeningTransition), 0);
    const int32_t rest = Opening().Rest;
    const int32_t fadeLeft = Fade()->Alpha.Remaining;
    headless::AdvanceClock(1000);
    Frame();
    // The row loses the 1000 ms pause plus the frame's own 16 ms, while the fade below loses just
    // 100, the most it steps in one frame.
    EXPECT_EQ(Opening().Rest, rest - 1016);
    ASSERT_NE(Fade(), nullptr);
    EXPECT_EQ(Fade()->Alpha.Remaining, fadeLeft - 100);
}

TEST_F(OpeningTest, ALongPauseNeverPassesTheMusic) {
    ReachOpening();
    headless::AdvanceClock(5000);
    Frame();
    EXPECT_EQ(Row(), 2) << "the second picture is passed; the music row starts on time";
    // The music row starts with its full time: the lateness is dropped here, not carried over as
    // it is between pictures and text.
    EXPECT_EQ(Opening().Rest, OPENING_EVENTS[2].Time);
    EXPECT_EQ(CurrentBgmNumber, 22);
    EXPECT_EQ(TransitionActive, 0u) << "the passed picture never fades in";
}

TEST_F(OpeningTest, ALongPauseMidwayPassesThePicturesThatWouldBeGoneAndShortensTheText) {
    ReachOpening();
    ASSERT_GT(RunUntil([&] { return Row() == 7 && SceneTask.Routine == RunOpening; }), 0);
    // The arithmetic below holds only for two pictures followed by a text, so a change to the
    // event table stops the test here.
    ASSERT_EQ(OPENING_EVENTS[8].Type, ECOM_CHANGEBG);
    ASSERT_EQ(OPENING_EVENTS[9].Type, ECOM_CHANGEBG);
    ASSERT_EQ(OPENING_EVENTS[10].Type, ECOM_DRAWSTR);
    // The next frame starts 4000 ms past the row's end.
    const int32_t late = 4000;
    // The frame adds 16 ms of its own, hence the subtraction. With 3000 ms of rest the clock moves
    // 6984, the frame makes it 7000, and the row is passed by 4000.
    headless::AdvanceClock(static_cast<uint32_t>(Opening().Rest - 16 + late));
    Frame();
    EXPECT_EQ(Row(), 10);
    // Each passed picture uses up its own time from the lateness; what remains is taken off the
    // text row's rest and its hold.
    const int32_t overshoot = late - OPENING_EVENTS[8].Time - OPENING_EVENTS[9].Time;
    EXPECT_EQ(Opening().Overshoot, overshoot);
    EXPECT_EQ(Opening().Rest, OPENING_EVENTS[10].Time - overshoot);
    EXPECT_EQ(TransitionActive, 0u);
    EXPECT_FALSE(Opening().TextFade.Running()) << "the text has faded in already";
    EXPECT_EQ(Opening().TextFade.Integer(), 255);
    EXPECT_EQ(Opening().TextHold.Remaining, OPENING_EVENTS[10].Hold - overshoot);
}

TEST_F(OpeningTest, AnEchoDriftsOnlyBetweenItsTextsFadeInAndFadeOut) {
    ReachOpening();
    int echoRow = -1;
    // Finds the first text row with a sideways scroll, the kind that has an echo.
    for (int i = 0; i < OPENING_EVENT_COUNT && echoRow < 0; ++i)
        if (OPENING_EVENTS[i].Type == ECOM_DRAWSTR && OPENING_EVENTS[i].XScroll) echoRow = i;
    ASSERT_GT(echoRow, 0);
    ASSERT_GT(RunUntil([&] { return Row() == echoRow; }, 4000), 0);
    int fadeInFrames = 0, echoFrames = 0, fadeOutFrames = 0;
    while (Row() == echoRow) {
        const COpening& o = Opening();
        const bool echoShows = o.Echo.Running() && !o.TextFade.Running();
        // The fade runs twice per text. While the hold is still running it is the fade-in; once
        // the hold is over it is the fade-out.
        if (o.TextFade.Running() && o.TextHold.Running()) {
            ++fadeInFrames;
            // A full 1000 ms left means the echo has not been stepped yet.
            EXPECT_EQ(o.Echo.Remaining, 1000) << "the echo waits for the fade-in";
        } else if (o.TextFade.Running()) {
            ++fadeOutFrames;
            EXPECT_FALSE(o.Echo.Running()) << "the echo is over before the fade-out";
        }
        if (echoShows) ++echoFrames;
        ASSERT_TRUE(Frame());
    }
    EXPECT_GT(fadeInFrames, 0);
    // 1000 ms at 16 ms a frame is about 62 frames.
    EXPECT_NEAR(echoFrames, 1000 / 16, 2);
    EXPECT_GT(fadeOutFrames, 0);
}

TEST_F(OpeningTest, TheWholeOpeningPlaysItsMusicOnceAndEndsInTheNewGame) {
    ReachOpening();
    // Longer frames keep the full run short, yet stay under the 100 ms cap on cross-fade steps.
    headless::SetFrameStep(50);
    std::vector<int> pictures;
    int32_t total = 0;
    // Adds up row times and picture fades to bound the wait: total / 50 frames, with 100 spare.
    for (const EventCommand& row : OPENING_EVENTS) total += row.Time + (row.Type == ECOM_CHANGEBG ? row.Fade : 0);
    ASSERT_GT(RunUntil([&] {
                  // A cross-fade lasts many frames, so a row is noted only when it differs from
                  // the last one noted.
                  if (SceneTask.Routine == RunOpeningTransition && (pictures.empty() || pictures.back() != Row()))
                      pictures.push_back(Row());
                  return SceneTask.Routine == StartNewGame;
              },
                       total / 50 + 100),
              0);
    int changes = 0;
    // A picture with no fade time does not enter RunOpeningTransition, so it is left out of the
    // expected count.
    for (const EventCommand& row : OPENING_EVENTS) changes += row.Type == ECOM_CHANGEBG && row.Fade > 0;
    EXPECT_EQ(static_cast<int>(pictures.size()), changes) << "every picture after the first cross-fades in";
    EXPECT_EQ(SequenceMode, 0u);
    EXPECT_EQ(ScreenCovered, 1u);
    ASSERT_GT(RunUntil([] { return CurrentScriptNo == FIRST_SCENARIO && ScriptContext.Loaded(); }, 20), 0);
}

// ------------------------------------------------------------ credits

class CreditsTest : public ScreensTest {
protected:
    // The roll started by the script's command over the story's first page,
    // with the route given; frames of 100 ms from then on.
    void StartRoll(int16_t route) {
        // The route must be set before the frame that runs the command, because CreateStaffRoll
        // picks the ninth picture from it.
        ReachFirstPage();
        StageState.Variables[VAR_ROUTE] = route;
        ASSERT_NE(ScenarioExitRoutines.StartStaffRoll, nullptr);
        SceneTask.Routine = ScenarioExitRoutines.StartStaffRoll;
        headless::SetFrameStep(100);
        Frame();
        ASSERT_EQ(SequenceMode, 1u);
        ASSERT_NE(Roll(), nullptr);
    }
    // The exit routine serves as the type tag for the untyped object, so this turns null once the
    // roll is over.
    CStaffRoll* Roll() { return SceneTask.Exit == ExitStaffRoll ? static_cast<CStaffRoll*>(SceneTask.Object) : nullptr; }
};

TEST_F(CreditsTest, TheRouteChoosesTheNinthPictureAndTheOthersKeepTheirOrder) {
    Start();
    const struct {
        int16_t route;
        int32_t last;
    } cases[] = {{2, 1100}, {5, 1107}, {9, 1118}, {10, 1107}, {11, 1122}, {0, 1122}, {12, 1122}, {-1, 1122}};
    // Routes 2, 5, 9 and 10 have a picture of their own; the rest, including 0, 12 and -1, fall
    // back to 1122.
    for (const auto& c : cases) {
        StageState.Variables[VAR_ROUTE] = c.route;
        std::unique_ptr<CStaffRoll> roll(CreateStaffRoll());
        ASSERT_NE(roll, nullptr);
        EXPECT_EQ(roll->Steps[8].Background, c.last) << c.route;
        std::vector<int32_t> before;
        for (int i = 0; i < 8; ++i) before.push_back(roll->Steps[i].Background);
        std::vector<int32_t> expected;
        // The expected first eight are the picture table with the chosen one taken out. For route
        // 5 that is 1100, 1103, 1105, 1109, 1112, 1116, 1118, 1122, with 1107 moved to the ninth
        // place.
        for (const StaffRollPicture& p : STAFF_ROLL_PICTURES)
            if (p.Background != c.last) expected.push_back(p.Background);
        EXPECT_EQ(before, expected) << c.route;
        EXPECT_EQ(roll->Lines.size(), size_t(STAFF_ROLL_LINE_COUNT));
    }
}

TEST_F(CreditsTest, ClicksInTheFirstSevenSecondsDoNothingAndFromTheFirstPictureOnEndTheRoll) {
    StartRoll(5);
    EXPECT_EQ(SystemData.EndingSeen, 1) << "the music room gains its last track";
    int frames = 0;
    // A click takes two frames of 100 ms, so the loop clicks every 200 ms and gives up after 20
    // seconds.
    while (SceneTask.Routine != StaffRollWaitPicture && frames < 200) {
        Click(320, 240);
        frames += 2;
        ASSERT_NE(SceneTask.Routine, EndStaffRoll) << "after " << frames * 100 << " ms";
    }
    EXPECT_GE(frames * 100, 7000);
    EXPECT_EQ(CurrentBgmNumber, STAFF_ROLL_BGM);
    EXPECT_EQ(WindowTask.Routine, DrawStaffRoll);
    Click(320, 240);
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask) << "the roll fades out";
    EXPECT_EQ(SceneTask.Next, SceneRoutine);
    EXPECT_EQ(WindowTask.Routine, nullptr);
    EXPECT_EQ(SequenceMode, 0u);
    ASSERT_GT(RunUntilRoutine(DispatchScriptCommand, 40), 0);
}

TEST_F(CreditsTest, TheRollShowsItsPicturesInTheRoutesOrderAndEndsOnlyAfterTheMusic) {
    StartRoll(5);
    // Starting from the scene already showing lets the loop record changes only; the same number
    // closes the list when the roll restores it.
    std::vector<uint32_t> scenes = {SaveHeader.CurrentScene};
    const int limit = (STAFF_ROLL_DURATION_MS + 10000) / 100;
    ASSERT_GT(RunUntil([&] {
                  if (SaveHeader.CurrentScene != scenes.back()) scenes.push_back(SaveHeader.CurrentScene);
                  return SceneTask.Routine == StaffRollWaitEnd;
              },
                       limit),
              0);
    EXPECT_EQ(scenes, (std::vector<uint32_t>{400501, 1100, 1103, 1105, 1109, 1112, 1116, 1118, 1122, 1107, 400501}));

    // Music still playing holds the end, even once the text has gone.
    PlayBGM(TITLE_BGM, 0, 1);
    // Y keeps its fraction in the low 16 bits, so the shift gives whole pixels. The last line is
    // then more than 100 rows above the screen's top.
    ASSERT_GT(RunUntil([&] { return (Roll()->Positions.back().Y >> 16) < -100; }, limit), 0);
    // Two more seconds with the text gone show that the music alone is holding the end.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(SceneTask.Routine, StaffRollWaitEnd);
    StopMusic();
    // On a covered screen the scenario goes on without a fade.
    ScreenCovered = 1;
    // The end takes two frames: the wait hands over to EndStaffRoll, which then installs the scene
    // routine.
    Frame();
    EXPECT_EQ(SceneTask.Routine, EndStaffRoll);
    Frame();
    EXPECT_EQ(SceneTask.Routine, SceneRoutine);
    EXPECT_EQ(TransitionActive, 0u);
    EXPECT_EQ(Roll(), nullptr);
    EXPECT_EQ(SequenceMode, 0u);
}

TEST_F(CreditsTest, ARollLineIsCutToTheScreensRows) {
    struct Case {
        int32_t y, height;
        bool shown;
        int32_t top, bottom, screenY;
    };
    // Top and bottom are rows within the line, bottom exclusive, on a screen of 480 rows. At y -5
    // the first 5 rows are cut and drawing starts at screen row 0; at 470 just rows 0 to 9 fit. At
    // -20 or 480 nothing is left.
    const Case cases[] = {
        {-20, 20, false, 0, 0, 0}, {-19, 20, true, 19, 20, 0}, {-5, 20, true, 5, 20, 0}, {100, 20, true, 0, 20, 100},
        {470, 20, true, 0, 10, 470}, {479, 20, true, 0, 1, 479}, {480, 20, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t top = -1, bottom = -1, at = -1;
        ASSERT_EQ(ClipRollLine(c.y, c.height, top, bottom, at), c.shown) << c.y;
        // For a hidden line only the return value counts; the three outputs are not checked.
        if (!c.shown) continue;
        EXPECT_EQ(top, c.top) << c.y;
        EXPECT_EQ(bottom, c.bottom) << c.y;
        EXPECT_EQ(at, c.screenY) << c.y;
    }
}

}  // namespace
