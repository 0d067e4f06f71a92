// The text window on assembled scripts: reveal and fades, Ctrl, skip and
// auto modes, choices, and the splitting of page texts.
#include "app/frame.h"
#include "scene_fixture.h"

#include <cstring>

namespace {

// The SET behind the page tells whether the script has gone past it: v1 stays 0 while the page is
// up. The long wait keeps the script from reaching its end, where it would start over.
constexpr const char* FIVE_CHARACTERS = R"(
    SCOM_BG 1000
    SCOM_MSG 0 2 255 0 "あいうえお#"
    SCOM_SET v1 1
    SCOM_WAIT 60000
)";

// Frames until the page's first MessageRoutine frame has run.
void RunToPage() {
    // Counts on a script that begins with SCOM_BG and then a message without a bust-up; a
    // cross-fade would put more frames before the page.
    RunFrame();  // SCOM_BG
    RunFrame();  // SCOM_MSG opens the window
    RunFrame();  // PlayVoiceTask and the page's first 16 ms
}

// Times are frames of 16 ms counted from the page's first one: 1 + 6 frames make 112 ms, and 6,
// 12, 7 and 25 more make 208, 400, 512 and 912. Each character fades on its own, so the page is
// whole only when the fifth, due after 500 ms, has had its 400 ms.
TEST_F(SceneTest, CharactersAppearEvery100MsAndFadeInOver400Ms) {
    Play(FIVE_CHARACTERS);
    RunFrame();
    RunFrame();
    TakeBaseline();  // the window without text
    RunFrame();      // t = 16 ms
    for (int i = 0; i < 5; ++i) EXPECT_EQ(CellLift(i), 0) << "nothing shows before 100 ms";
    Frames(6);  // t = 112 ms: the first character has faded in for 16 ms
    EXPECT_GT(CellLift(0), 0);
    EXPECT_LT(CellLift(0), 40) << "the first character has only begun to fade in";
    EXPECT_EQ(CellLift(1), 0);
    Frames(6);  // t = 208 ms
    EXPECT_GT(CellLift(1), 0);
    EXPECT_EQ(CellLift(2), 0);
    Frames(12);  // t = 400 ms
    EXPECT_FALSE(CellFull(0)) << "288 ms into its fade";
    Frames(7);  // t = 512 ms
    EXPECT_TRUE(CellFull(0)) << "400 ms after it appeared";
    EXPECT_FALSE(CellFull(4));
    EXPECT_EQ(SceneTask.Routine, MessageRoutine);
    Frames(25);  // t = 912 ms: the last character appeared at 501 ms
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(CellFull(i)) << "cell " << i;
    EXPECT_EQ(CellLift(5), 0) << "no sixth character";
}

TEST_F(SceneTest, WithoutTheFadeThePageShowsWholeAtOnceAndWaitsFromTheSecondFrame) {
    MessageFade = 0;
    Play(FIVE_CHARACTERS);
    RunFrame();
    RunFrame();
    // Must come before the next frame, which draws the whole text; taken later, the text would be
    // part of the baseline.
    TakeBaseline();
    RunFrame();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(CellFull(i)) << "cell " << i;
    EXPECT_EQ(CellLift(5), 0) << "no sixth character";
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
    RunFrame();
    EXPECT_EQ(Var(1), 0) << "the page waits for the player";
    Click(300, 200);
    RunFrame();
    EXPECT_EQ(Var(1), 1);
}

TEST_F(SceneTest, CtrlPassesAPageInItsFirstFrameWithoutItsVoiceAndMarksItRead) {
    const std::string source = R"(
        SCOM_BG 1000
        SCOM_MSG 10020001 2 255 0 "あいう#"
        SCOM_SET v1 1
    )";
    // Read flags are kept by the position of a command's operands. Index 0 is SCOM_BG, so 1 is the
    // message.
    const uint32_t page = OperandOffsets(source)[1];
    Play(source);
    HoldCtrl(true);
    RunToPage();
    EXPECT_EQ(SceneTask.Routine, DispatchScriptCommand) << "the page ended in its first frame";
    EXPECT_EQ(SceneTask.Param[9], 0) << "the voice was dropped";
    EXPECT_FALSE(VoiceStream.ThreadRunning());
    EXPECT_TRUE(headless::Boxes().empty()) << "no voice was looked for";
    EXPECT_TRUE(IsRead(page));
    RunFrame();
    EXPECT_EQ(Var(1), 1);
    ASSERT_EQ(Backlog.Count(), 1u);
    EXPECT_EQ(Backlog.At(0)->VoiceId, 10020001u) << "the history keeps the voice to replay";
}

TEST_F(SceneTest, SkipModePassesReadPagesAndStopsAtTheFirstUnreadOne) {
    const std::string source = R"(
        SCOM_BG 1000
        SCOM_MSG 0 2 255 0 "いち#"
        SCOM_MSG 0 2 255 0 "に#"
        SCOM_MSG 0 2 255 0 "さん#"
        SCOM_SET v1 1
    )";
    const std::vector<uint32_t> at = OperandOffsets(source);
    Play(source);
    for (int page : {1, 2}) {
        // Puts the flag cursor on the first two pages by hand, as if they had been read before;
        // the third gets no flag.
        ReadFlags.Select(-1, at[page]);
        ReadFlags.SetRead(0);
    }
    MessageFlags = MESSAGE_SKIP;
    RunFrame();  // SCOM_BG
    for (int page : {1, 2}) {
        RunFrame();  // the page opens
        RunFrame();  // and passes in its first frame
        EXPECT_EQ(SceneTask.Routine, DispatchScriptCommand) << "read page " << page;
        EXPECT_EQ(MessageFlags, MESSAGE_SKIP);
    }
    RunFrame();
    RunFrame();
    EXPECT_EQ(MessageFlags, 0u) << "skip mode ends at the unread page";
    EXPECT_EQ(SceneTask.Routine, MessageRoutine);
    Frames(100);
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
    EXPECT_EQ(Var(1), 0);
    EXPECT_FALSE(IsRead(at[3]));
}

TEST_F(SceneTest, SkipButtonOnAnUnreadWaitingPageLightsForOneFrameOnly) {
    MessageFade = 0;
    Play(FIVE_CHARACTERS);
    RunToPage();
    Click(105 + 40, 467 + 5);
    EXPECT_EQ(MessageFlags, MESSAGE_SKIP);
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
    RunFrame();
    // The frame after the click finds the page unread and drops the mode without leaving the page.
    EXPECT_EQ(MessageFlags, 0u);
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
    EXPECT_EQ(Var(1), 0);
}

TEST_F(SceneTest, AutoModeAdvances1500MsAfterTheVoiceEnds) {
    // A one-second voice on a page that is whole after 100 + 400 ms.
    ASSERT_TRUE(builders::WriteSoundPack(
        "CD/BV0000", {{builders::EncodeVorbis(builders::Tone(440.0, 44'100)), 0, 0}}));
    SystemData.SeVolume = 0;
    Play(R"(
        SCOM_BG 1000
        SCOM_MSG 10020001 2 255 0 "あ#"
        SCOM_SET v1 1
        SCOM_WAIT 60000
    )");
    MessageFlags = MESSAGE_AUTO;
    uint32_t now = 0, pageWhole = 0, voiceEnd = 0, advanced = 0;
    // The sound is pumped by 16 ms a frame, so that the voice ends in step with the frames. A time
    // of 0 means not seen yet, and 400 frames bound the wait.
    for (int frame = 0; frame < 400 && !advanced; ++frame) {
        RunFrame();
        headless::PumpSound(16);
        now += FrameClock.Ms;
        if (!pageWhole && SceneTask.Routine == MessageWaitRoutine) pageWhole = now;
        // Looked at only once the page is whole: before the voice starts no thread runs either,
        // which would be taken for its end.
        if (pageWhole && !voiceEnd && !VoiceStream.ThreadRunning()) voiceEnd = now;
        if (SceneTask.Routine == DispatchScriptCommand && pageWhole) advanced = now;
    }
    ASSERT_NE(pageWhole, 0u);
    ASSERT_NE(voiceEnd, 0u);
    ASSERT_NE(advanced, 0u);
    EXPECT_GT(voiceEnd, pageWhole) << "the voice outlasts the reveal";
    EXPECT_GE(advanced - voiceEnd, 1500u - 32u);
    EXPECT_LE(advanced - voiceEnd, 1500u + 32u);
    // The voice lasts 1000 ms and the page is whole after about 500. Counting from the page would
    // give about 1500 here, counting from the voice about 2000, and 1700 lies between.
    EXPECT_GT(advanced - pageWhole, 1500u + 200u) << "counted from the voice's end, not the page's";
}

// The answer is the row's number counted from 1, in v0. Both branches meet at end, where v2 tells
// that the chosen one has run.
TEST_F(SceneTest, ChoiceRowsHaveTheirHitAreasSetVariable0AndLeaveNoHistory) {
    Play(R"(
        SCOM_BG 1000
        SCOM_CHOICE 255 0 0 "はい#いいえ#"
        SCOM_IFEQ v0 2 second
        SCOM_SET v1 1
        SCOM_GOTO end
    second:
        SCOM_SET v1 2
    end:
        SCOM_SET v2 1
        SCOM_WAIT 60000
    )");
    RunFrame();
    RunFrame();
    ASSERT_EQ(SceneTask.Routine, ChoiceRoutine);
    ASSERT_NE(MessageWindow(), nullptr);
    EXPECT_EQ(MessageWindow()->ButtonsShown, 0u);
    struct Case {
        int x, y, row;
    };
    // Row r takes x 10 to 459 and y 341 + 40r to 358 + 40r, both ends included, so the second is
    // hit from 381 to 398. Points one pixel outside give -1, and so does 421, where a third row
    // would begin.
    const Case cases[] = {
        {10, 341, 0},  {459, 341, 0}, {10, 358, 0}, {459, 358, 0}, {9, 341, -1},  {460, 350, -1},
        {10, 340, -1}, {10, 359, -1}, {10, 380, -1}, {10, 381, 1}, {200, 398, 1}, {10, 399, -1},
        {10, 421, -1},
    };
    for (const Case& c : cases) {
        MouseX = c.x;
        MouseY = c.y;
        EXPECT_EQ(HitChoiceRow(2), c.row) << "(" << c.x << ", " << c.y << ")";
    }
    Click(100, 385);
    EXPECT_EQ(Var(0), 2);
    EXPECT_TRUE(RunUntil([] { return Var(2) == 1; }, 20));
    EXPECT_EQ(Var(1), 2) << "the second row's branch";
    EXPECT_EQ(Backlog.Count(), 0u);
}

// The rows are drawn on their hit areas whether or not a name plate shows:
// pointing at a row's text picks that row, and clicking it answers with it.
TEST_F(SceneTest, ChoiceRowsAreDrawnWhereTheyAreHitWithAndWithoutANamePlate) {
    // Rows long enough to reach past the name plate (x 20 to 322), so that
    // their text can be found right of it; the face starts at x 405.
    const std::string rows = "あいうえおかきくけこさしすせそたちつてと#なにぬねのはひふへほまみむめもやゆよらり#";
    for (int faceSet : {255, 2}) {
        SCOPED_TRACE(faceSet == 255 ? "without a name plate" : "with a name plate");
        for (int pick : {0, 1}) {
            Play("SCOM_BG 1000\nSCOM_CHOICE " + std::to_string(faceSet) + " 1 0 \"" + rows +
                 "\"\nSCOM_WAIT 60000\n");
            // The mouse is kept off the rows, as a hovered row's text isn't white and the scan
            // below would miss it.
            MouseX = MouseY = 0;
            RunFrame();
            RunFrame();
            ASSERT_EQ(SceneTask.Routine, ChoiceRoutine);
            ASSERT_EQ(MessageWindow()->NameMask.Bits != nullptr, faceSet != 255);
            // The rows' white text, right of the plate: bands of rows with
            // white pixels, apart by more than a glyph's inner gaps.
            std::vector<std::pair<int, int>> bands;
            // x 330 to 399 lies between the plate and the face. One white pixel is enough for a
            // line to count, and white lines up to 8 apart join into one band.
            for (int y = 320; y < 460; ++y) {
                bool white = false;
                for (int x = 330; x < 400 && !white; ++x) white = FramePixel(x, y) == 0xFFFFFF;
                if (!white) continue;
                if (bands.empty() || y - bands.back().second > 8)
                    bands.push_back({y, y});
                else
                    bands.back().second = y;
            }
            ASSERT_EQ(bands.size(), 2u);
            for (int row = 0; row < 2; ++row) {
                const auto [top, bottom] = bands[size_t(row)];
                // The middle of the band must lie in the row's hit area, 341 to 358 or 381 to 398.
                const int middle = (top + bottom) / 2;
                EXPECT_GE(middle, 341 + 40 * row) << "row " << row << " text " << top << " to " << bottom;
                EXPECT_LE(middle, 358 + 40 * row) << "row " << row << " text " << top << " to " << bottom;
                MouseX = 360;
                MouseY = middle;
                RunFrame();
                EXPECT_EQ(MessageWindow()->Hovered, row) << "pointing at the text of row " << row;
                EXPECT_NE(FramePixel(360, middle), 0xFFFFFFu) << "a hovered row is drawn in its highlight";
                MouseX = MouseY = 0;
                RunFrame();
            }
            Click(360, 350 + 40 * pick);
            EXPECT_EQ(Var(0), pick + 1);
            RunFrame();
            CloseMessageWindow();
        }
    }
}

TEST_F(SceneTest, MessagesWhileSkippingToTheBattleEndShowNothing) {
    Play(R"(
        SCOM_MSG 0 2 255 0 "あ#"
        SCOM_SET v1 1
    )");
    // In this mode the message takes one frame and the SET the next. Unlike a page passed with
    // Ctrl, it leaves nothing in the history.
    ScriptMode = SCRIPT_MODE_TO_BATTLEEND;
    RunFrame();
    RunFrame();
    EXPECT_EQ(Var(1), 1);
    EXPECT_EQ(MessageWindow(), nullptr);
    EXPECT_EQ(Backlog.Count(), 0u);
}

TEST_F(SceneTest, BustupIsPaintedIntoTheBackgroundAndCrossFadedInAndOut) {
    // The last two numbers of SCOM_MSGEX choose the bust-up; the SCOM_MSG after it has the same
    // numbers before its text, but not these two.
    Play(R"(
        SCOM_BG 1000
        SCOM_MSGEX 0 2 2 1 2 1 "あ#"
        SCOM_MSG 0 2 2 1 "い#"
        SCOM_SET v1 1
        SCOM_WAIT 60000
    )");
    RunFrame();
    HoldCtrl(true);
    RunFrame();  // SCOM_MSGEX: the bust-up is added
    ASSERT_NE(MessageWindow(), nullptr);
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    EXPECT_EQ(SceneTask.Next, PlayVoiceTask);
    EXPECT_TRUE(Near(SurfacePixel(ScratchScreens[0], 100, 100), Rgb(BUSTUP_COLOUR)));
    EXPECT_EQ(SurfacePixel(ScratchScreens[1], 100, 100), Rgb(BG_1000)) << "the clean background is kept";
    EXPECT_EQ(SurfacePixel(ScratchScreens[0], 300, 100), Rgb(BG_1000)) << "beside the bust-up";
    EXPECT_EQ(MessageWindow()->FaceShown, 1u);
    ASSERT_TRUE(RunUntil([] { return SceneTask.Routine == DispatchScriptCommand; }, 200));
    RunFrame();  // SCOM_MSG without a bust-up removes it
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    // Screen 0 holds the new picture, again without the bust-up, and screen 2 the one being faded
    // out.
    EXPECT_EQ(SurfacePixel(ScratchScreens[0], 100, 100), Rgb(BG_1000));
    EXPECT_TRUE(Near(SurfacePixel(ScratchScreens[2], 100, 100), Rgb(BUSTUP_COLOUR))) << "the old picture fades out";
    EXPECT_TRUE(RunUntil([] { return Var(1) == 1; }, 200));
    EXPECT_EQ(Backlog.Count(), 2u);
}

TEST_F(SceneTest, AFaceOrBustupWithoutARowEndsTheStoryScene) {
    // Bust-up 200 has no row. The failed command ends the program, window included, rather than
    // going on without the picture.
    Play(R"(
        SCOM_BG 1000
        SCOM_MSGEX 0 2 255 0 200 1 "あ#"
    )");
    RunFrame();
    RunFrame();
    EXPECT_FALSE(headless::WindowExists()) << "the message command failed";
}

// ends is the count of closed lines that SplitMessageText gives back. lines is what the buffers
// must hold, which can be one more, as text behind the last end is copied too.
struct SplitCase {
    const char* name;
    std::string text;  // Shift-JIS
    int ends;
    std::vector<std::string> lines;
};

class SplitMessageTextTest : public HeadlessTest {};

TEST_F(SplitMessageTextTest, LinesAreCutAtTheirEndsAndNothingRunsPastTheBuffers) {
    const std::string a = SJ("あ");
    const std::string longLine(1500, 'x');
    // Both # and ^ close a line. A text has to be walked by characters, not bytes: in the last
    // case ^ is the second byte of a character begun by 0x83, and a lone 0x82 taken with a partner
    // would swallow the terminating zero.
    const SplitCase cases[] = {
        {"two lines", a + "#" + a + a + "^", 2, {a, a + a}},
        {"no line end shows no line", a + a, 0, {a + a}},
        {"text after the last end is copied, not counted", a + "#" + a, 1, {a, a}},
        {"five lines keep four", "1#2#3#4#5#", 4, {"1", "2", "3", "4"}},
        {"a line is cut at 1023 bytes", longLine + "#", 1, {std::string(1023, 'x')}},
        {"a lone lead byte at the end is dropped", a + "\x82", 0, {a}},
        {"a line end inside a double-byte character is not one", "\x83^#", 1, {"\x83^"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitMessageText(c.text.c_str()), c.ends);
        // Looks at every buffer, not just the filled ones, so that text left by the case before
        // would show.
        for (size_t i = 0; i < MESSAGE_LINES; ++i) {
            const std::string expected = i < c.lines.size() ? c.lines[i] : "";
            EXPECT_EQ(std::string(MessageLines[i]), expected) << "line " << i;
        }
    }
}

}  // namespace
