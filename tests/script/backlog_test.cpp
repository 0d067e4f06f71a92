// The message history and its viewer.
#include "app/frame.h"
#include "scene_fixture.h"

#include <string>

namespace {

// Each page's number doubles as its voice id, so a test can tell from VoiceId alone which pages
// the history kept. Pages(1, 3) gives voices 1, 2 and 3; a first above last leaves just the
// background command.
std::string Pages(int first, int last) {
    std::string source = "SCOM_BG 1000\n";
    for (int i = first; i <= last; ++i)
        source += "SCOM_MSG " + std::to_string(i) + " 2 255 0 \"ページ" + std::to_string(i) + "#\"\n";
    return source;
}

TEST_F(SceneTest, HistoryKeepsTheLast50PagesAndTheViewerOpensAtTheNewest) {
    // v1 is set between page 55 and the closing page, which lets the test look at the history
    // before and after the 56th page. The closing page has voice 0.
    Play(Pages(1, 55) + "SCOM_SET v1 1\nSCOM_MSG 0 2 255 0 \"おわり#\"\nSCOM_SET v2 1\nSCOM_WAIT 60000\n");
    HoldCtrl(true);
    ASSERT_TRUE(RunUntil([] { return Var(1) == 1; }));
    HoldCtrl(false);
    EXPECT_EQ(Backlog.Count(), 50u);
    // 55 pages into 50 places drops pages 1 to 5, so the oldest left is 6; the closing page then
    // drops 6 as well.
    EXPECT_EQ(Backlog.At(0)->VoiceId, 6u);
    EXPECT_EQ(Backlog.At(49)->VoiceId, 55u);
    EXPECT_EQ(std::string(Backlog.At(49)->Lines[0]), SJ("ページ55"));
    ASSERT_TRUE(RunUntil([] { return SceneTask.Routine == MessageWaitRoutine; }, 200));
    EXPECT_EQ(Backlog.Count(), 50u) << "the 56th page pushed out the oldest";
    EXPECT_EQ(Backlog.At(0)->VoiceId, 7u);

    Click(200 + 40, 467 + 5);  // the history button
    EXPECT_EQ(SceneTask.Routine, EnterBacklogView);
    Frames(4);
    ASSERT_EQ(SceneTask.Routine, RunBacklog);
    auto* view = static_cast<CBacklogView*>(SceneTask.Object);
    ASSERT_NE(view, nullptr);
    // Four rows fit, so the highest Top for 50 pages is 50 - 4 = 46. The rows show entries 46 to
    // 49, which puts page 55 in row 2 and the voiceless closing page in row 3.
    EXPECT_EQ(view->Top, 46);
    EXPECT_EQ(view->VisibleRows, 4);
    EXPECT_EQ(view->ThumbY, 394);
    EXPECT_EQ(view->VoiceIds[2], 55u);
    EXPECT_EQ(view->VoiceIds[3], 0u) << "the last page had no voice";
    EXPECT_EQ(DrawTask.Routine, DrawBacklog);

    Click(630, 470);  // the down arrow: already at the newest
    EXPECT_EQ(view->Top, 46);
    Click(630, 5);  // the up arrow
    EXPECT_EQ(view->Top, 45);
    RunFrame();
    // In 16.16 fixed point: (379 << 16) / 46 is 539959, times 45 and shifted back is 370, so the
    // thumb stands at 385.
    EXPECT_EQ(view->ThumbY, 15 + int(((379 << 16) / 46 * 45) >> 16));

    Click(300, 300, true);
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
    EXPECT_EQ(SceneTask.Object, nullptr);
    EXPECT_EQ(DrawTask.Routine, DrawBackground);
    EXPECT_GT(MessageWindow()->Style, 0) << "the window shows again";
    Click(300, 200);
    RunFrame();
    EXPECT_EQ(Var(2), 1);
}

TEST_F(SceneTest, AnUpwardWheelTurnOpensTheHistoryFromAWaitingPage) {
    MessageFade = 0;
    Play(Pages(1, 3) + "SCOM_SET v1 1\nSCOM_WAIT 60000\n");
    ASSERT_TRUE(RunUntil([] { return SceneTask.Routine == MessageWaitRoutine; }, 50));
    // The total stays far down for both turns; they differ only in the sign of WheelStep, which
    // has to decide alone.
    WheelTotal = -20;  // scrolled down a lot before
    WheelStep = 1;     // a downward turn
    WheelMoved = 1;
    RunFrame();
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine) << "a downward turn does nothing";
    WheelStep = -1;
    RunFrame();
    EXPECT_EQ(SceneTask.Routine, EnterBacklogView);
    Frames(4);
    auto* view = static_cast<CBacklogView*>(SceneTask.Object);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->VisibleRows, 1) << "one page so far";
    EXPECT_EQ(view->ThumbY, -1) << "no scroll bar";
    WheelStep = -1;
    RunFrame();
    EXPECT_EQ(view->Top, 0) << "too few pages to scroll";
    Click(300, 300, true);
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
}

TEST(BacklogThumb, PositionAndTopFromItFollowTheRangeArithmetic) {
    struct Case {
        int count, top, thumb;
    };
    // Four pages fill the view, hence -1 for no bar. At 50 pages and top 46 the truncated product
    // of the viewer test would give 393, yet the thumb must reach 394, the end of its track.
    const Case cases[] = {{4, 0, -1}, {5, 0, 15}, {5, 1, 394}, {50, 0, 15}, {50, 23, 204}, {50, 46, 394}};
    for (const Case& c : cases) {
        CBacklogView view;
        view.Count = c.count;
        view.Top = c.top;
        EXPECT_EQ(BacklogThumbY(view), c.thumb) << c.count << " pages, top " << c.top;
    }
    CBacklogView view;
    view.Count = 50;
    view.ThumbY = 204;
    // (204 - 15) * 46 / 379 is 22.9, so truncating would miss 23. The drag offset is added first:
    // 205 * 46 / 379 is 24.9, giving 25.
    EXPECT_EQ(BacklogTopFromY(view), 23);
    view.DragOffset = 16;
    EXPECT_EQ(BacklogTopFromY(view), 25);
}

TEST(BacklogList, LongLinesAndNamesAreCutAtACharacterBoundary) {
    CBacklogList list;
    const std::string ascii(70, 'a');
    // At most 62 bytes are kept. This character fills bytes 61 and 62, so it would be halved; it
    // is dropped whole and 61 bytes remain.
    const std::string split = std::string(61, 'b') + "\x82\xa0" + "cc";  // a double-byte character at 61
    const char* lines[4] = {ascii.c_str(), split.c_str(), "", ""};
    list.Add(3, split.c_str(), 2, lines);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(std::string(list.At(0)->Lines[0]), std::string(62, 'a'));
    EXPECT_EQ(std::string(list.At(0)->Lines[1]), std::string(61, 'b'));
    EXPECT_EQ(std::string(list.At(0)->Name), std::string(61, 'b'));
    EXPECT_EQ(list.At(0)->LineCount, 2u);
    EXPECT_EQ(list.At(1), nullptr);
    list.RemoveOldest();
    EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
