/*
 * Plays the title, the extra menu, the name dialog and the way into a new game with simulated
 * mouse and text events, and checks sounds, music, pixels and scene routines. ReachTitle() brings
 * the scene to the title menu; a click that changes screens passes through WaitTransitionTask,
 * which holds the destination in SceneTask.Next. The name dialog runs to its end inside the click
 * that opens it, so its text events have to be queued before that click. The name check and the
 * edit box are also tested directly, without a screen.
 */
#include "screens/screens_fixture.h"

#include "builders/archive_builder.h"
#include "builders/demo_data.h"
#include "graphics/transition.h"
#include "screens/gamestart.h"
#include "screens/namedialog.h"
#include "screens/opening.h"
#include "screens/title.h"
#include "script/interpreter.h"
#include "game/stagestate.h"
#include "shell/sjis.h"
#include "app/startup.h"
#include "shell/systemdata.h"
#include "shell/window.h"
#include "sound/players.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

using TitleTest = ScreensTest;
using SoundList = std::vector<std::string>;

// A point inside button i of a menu.
int X(const MenuButtons& menu, int i) { return menu.Rects[i].left + 20; }
int Y(const MenuButtons& menu, int i) { return menu.Rects[i].top + 10; }

// Counts the log line that starting a piece of music writes. Whole lines are compared, so the
// blank before the newline has to match too.
int BgmStarts() {
    const auto& lines = headless::DebugLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), std::string("BGM Play \n")));
}

// The game keeps names in Shift-JIS, where a kana takes two bytes. The byte limits and lengths in
// these tests refer to that form, not to the UTF-8 of the source.
std::string Sjis(const char* utf8) { return plat::Utf8ToSjis(utf8); }

TEST_F(TitleTest, TitleStartsItsMusicAndPastesTheNormalButtonsOntoItsPictures) {
    ReachTitle();
    EXPECT_EQ(CurrentScriptNo, TITLE_SCRIPT_NO);
    EXPECT_EQ(CurrentBgmNumber, TITLE_BGM);
    EXPECT_EQ(StageState.RequestedBgm, TITLE_BGM);
    EXPECT_EQ(DrawTask.Routine, DrawTitleMenu);
    auto* screen = static_cast<CTitleScreen*>(SceneTask.Object);
    ASSERT_NE(screen, nullptr);
    // -1 stands for no button under the mouse.
    EXPECT_EQ(screen->Hovered, -1);
    // Whoever replaces the title by hand has to call this routine first, as the test of the
    // missing title picture does.
    EXPECT_EQ(SceneTask.Exit, ExitTitleScreen);
    // The quit button's normal cell on the title, the back button's on the
    // extra picture: both pictures start as copies of one.
    EXPECT_EQ(PresentedPixel(X(TITLE_BUTTONS, 3), Y(TITLE_BUTTONS, 3)),
              PresentedPixel(X(TITLE_BUTTONS, 2), Y(TITLE_BUTTONS, 2)))
        << "normal cells look alike";
}

TEST_F(TitleTest, TitleToExtrasAndBackPlaysCursorThenDecideAndCrossFades) {
    ReachTitle();
    ForgetSounds();
    MoveMouse(X(TITLE_BUTTONS, 2), Y(TITLE_BUTTONS, 2));
    Frame();
    // Five pixels further on is still the same button, so the second frame must add no sound.
    MoveMouse(X(TITLE_BUTTONS, 2) + 5, Y(TITLE_BUTTONS, 2));
    Frame();
    EXPECT_EQ(Sounds(), SoundList{"cursor"}) << "only a change of button sounds";
    const uint32_t hovered = PresentedPixel(X(TITLE_BUTTONS, 2), Y(TITLE_BUTTONS, 2));
    EXPECT_NE(hovered, PresentedPixel(X(TITLE_BUTTONS, 1), Y(TITLE_BUTTONS, 1))) << "the hovered cell shows";

    // The mouse already rests on this button, so the click adds the decide sound without a second
    // cursor sound.
    Click(X(TITLE_BUTTONS, 2), Y(TITLE_BUTTONS, 2));
    EXPECT_EQ(Sounds(), (SoundList{"cursor", "decide"}));
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    EXPECT_EQ(SceneTask.Next, EnterExtraMenuRoutines);
    // Clicks during the cross-fade do nothing.
    Click(X(EXTRA_BUTTONS, 3), Y(EXTRA_BUTTONS, 3));
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    // The cross-fade is measured in frames of 16 ms: 600 / 16 is 37 in whole numbers, so 35 to 40
    // frames pass. The margin covers the frames spent on the ignored click and those around the
    // fade.
    const int frames = RunUntilRoutine(ExtraMenuRoutine);
    EXPECT_GE(frames, 600 / 16 - 2);
    EXPECT_LE(frames, 600 / 16 + 3);
    EXPECT_EQ(DrawTask.Routine, DrawExtraMenu);

    // The mouse already rests on the back button: the first frame of the
    // menu finds it under the mouse, and a click in that frame plays both.
    ForgetSounds();
    Click(X(EXTRA_BUTTONS, 3), Y(EXTRA_BUTTONS, 3));
    EXPECT_EQ(Sounds(), (SoundList{"cursor", "decide"}));
    EXPECT_GT(RunUntilRoutine(TitleMenuRoutine), 0);
    EXPECT_EQ(DrawTask.Routine, DrawTitleMenu);
    EXPECT_EQ(BgmStarts(), 1) << "the music went on through both menus";
}

TEST_F(TitleTest, WithSoundEffectsOffTheMenusAreSilentAndWorkTheSame) {
    ReachTitle();
    // Switched off only once the title is up, so the menus have to look at the setting when they
    // play a sound.
    SeEnabled = 0;
    ForgetSounds();
    Click(X(TITLE_BUTTONS, 2), Y(TITLE_BUTTONS, 2));
    EXPECT_GT(RunUntilRoutine(ExtraMenuRoutine), 0);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(TitleTest, NameCheck) {
    struct Case {
        const char* utf8;
        bool accepted;
    };
    // A name passes when it consists of two-byte characters throughout. "ab" and the half-width
    // kana "ｱｲ" are both two bytes long in Shift-JIS, so an even length is not enough, and a
    // single narrow character anywhere spoils the name.
    const Case cases[] = {
        {"", false},          {"a", false},        {"ab", false},           {"ｱｲ", false},
        {"あ", true},         {"あa", false},      {"aあ", false},          {"あいaう", false},
        {"ゆうしゃ", true},   {"ＡＢＣ", true},    {"あいうえおか", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsFullWidthName(Sjis(c.utf8).c_str()), c.accepted) << c.utf8;
    // A null name is refused like an empty one and must not be read.
    EXPECT_FALSE(IsFullWidthName(nullptr));
}

TEST_F(TitleTest, EditBoxKeepsTwelveBytesOfWholeCharacters) {
    struct Case {
        const char* start;
        const char* commit;
        const char* kept;
    };
    // Twelve bytes hold six kana. The first case offers 14 bytes and loses the seventh kana; in
    // the fourth, z fills the twelfth byte and leaves no room for the kana after it.
    const Case cases[] = {
        {"", "あいうえおかき", "あいうえおか"},   // a commit of the input method is cut too
        {"あいうえお", "かき", "あいうえおか"},
        {"abcdefghijk", "あ", "abcdefghijk"},     // one byte left: no half character
        {"abcdefghijk", "zあ", "abcdefghijkz"},
        {"", "a\tb\nc", "abc"},                   // control bytes are no text
    };
    for (const Case& c : cases) {
        CNameEdit edit;
        edit.SetText(Sjis(c.start));
        edit.Commit(Sjis(c.commit));
        EXPECT_EQ(edit.Text(), Sjis(c.kept)) << c.start << " + " << c.commit;
    }
    CNameEdit edit;
    edit.SetText(Sjis("aあいうえおか"));  // 13 bytes
    // A plain cut at 12 bytes would keep half of the last kana, so the text ends at 11.
    EXPECT_EQ(edit.Text(), Sjis("aあいうえお"));
    edit.Backspace();
    EXPECT_EQ(edit.Text(), Sjis("aあいうえ")) << "Backspace takes a whole character";
    // In Shift-JIS 0x82 is the first half of a two-byte character. Kept alone it would join with
    // whatever is typed next, so it is dropped.
    edit.Commit("\x82");  // a lead byte alone
    EXPECT_EQ(edit.Text(), Sjis("aあいうえ"));
}

TEST_F(TitleTest, NewGameDialogRefusesThenAcceptsAndTheGameStartsAtScenarioTen) {
    ReachTitle();
    ForgetSounds();
    // Latin letters fail the name check, so the dialog stays open and takes the second answer.
    // Both are queued now because the click below returns only after the dialog has closed.
    headless::QueueTextAnswer("yusha");
    headless::QueueTextAnswer("ゆうしゃ");
    Click(X(TITLE_BUTTONS, 0), Y(TITLE_BUTTONS, 0));
    EXPECT_FALSE(headless::TextInputOn()) << "the input method is on only while the dialog is open";
    EXPECT_EQ(headless::PendingTextEvents(), 0u);
    EXPECT_EQ(std::string(SystemData.HeroName), Sjis("ゆうしゃ"));
    // The length counts bytes: four kana of two bytes each.
    EXPECT_EQ(SystemData.HeroNameLength, 8);
    // The refused answer adds no sound of its own, otherwise there would be a fourth entry.
    EXPECT_EQ(Sounds(), (SoundList{"cursor", "decide", "decide"})) << "on the click and when the dialog closes";
    EXPECT_EQ(SceneTask.Next, TitleStartGame);

    ASSERT_GT(RunUntilRoutine(TitleStartGame), 0);
    // Reaching TitleStartGame only puts it in place; this frame runs it, which stops the music and
    // hands over to the opening.
    Frame();
    EXPECT_EQ(CurrentBgmNumber, 0) << "the title music stopped";
    EXPECT_EQ(SceneTask.Routine, EnterOpening);
    // The opening ends on a covered screen: the new game starts without a
    // further fade.
    PassOpening();
    // The script has to be loaded as well as numbered before the state of the new game is checked.
    ASSERT_GT(RunUntil([] { return CurrentScriptNo == FIRST_SCENARIO && ScriptContext.Loaded(); }, 200), 0);
    EXPECT_EQ(SceneTask.Object, nullptr);
    EXPECT_GT(RunUntil([] { return CurrentBgmNumber == 1; }, 10), 0) << "scenario 10 starts its music";
}

TEST_F(TitleTest, DialogStartsWithTheStoredNameTerminatedAndCut) {
    struct Case {
        std::string stored;  // the 16 bytes of the field
        int backspaces;      // typed before Enter
        const char* taken;
    };
    // In Shift-JIS the stored names take 14, 16 and 13 bytes, against the 12 the box can hold.
    const Case cases[] = {
        {Sjis("あいうえおかき"), 0, "あいうえおか"},
        {Sjis("あいうえおかきく"), 0, "あいうえおか"},  // 16 bytes, no terminator
        // Cut at 12 the last character would be split: the box holds
        // "あいうえおa", and one Backspace leaves a name the check takes.
        {Sjis("あいうえおaか"), 1, "あいうえお"},
    };
    ReachTitle();
    // The extra menu's name button returns to the same menu when the dialog closes, so a single
    // run serves all the cases.
    Click(X(TITLE_BUTTONS, 2), Y(TITLE_BUTTONS, 2));
    ASSERT_GT(RunUntilRoutine(ExtraMenuRoutine), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taken);
        // Clears what the previous case left behind, so a shorter name ends in zeros. The copy
        // below goes by size and not by terminator, because the 16-byte name fills the field
        // completely.
        std::memset(SystemData.HeroName, 0, sizeof SystemData.HeroName);
        std::memcpy(SystemData.HeroName, c.stored.data(), std::min(c.stored.size(), sizeof SystemData.HeroName));
        for (int i = 0; i < c.backspaces; ++i) headless::QueueTextEvent({plat::TextEventKind::Backspace, {}});
        headless::QueueTextEvent({plat::TextEventKind::Enter, {}});
        Click(X(EXTRA_BUTTONS, 2), Y(EXTRA_BUTTONS, 2));
        EXPECT_EQ(SceneTask.Routine, ExtraMenuRoutine);
        EXPECT_EQ(std::string(SystemData.HeroName), Sjis(c.taken));
        // The dialog has to leave a terminated name even where the stored one had no terminator;
        // strlen relies on it.
        EXPECT_EQ(SystemData.HeroNameLength, static_cast<int32_t>(std::strlen(SystemData.HeroName)));
    }
}

TEST_F(TitleTest, DialogTakesTheButtonAndIgnoresEnterWhileComposing) {
    ReachTitle();
    Click(X(TITLE_BUTTONS, 2), Y(TITLE_BUTTONS, 2));
    ASSERT_GT(RunUntilRoutine(ExtraMenuRoutine), 0);
    using plat::TextEventKind;
    // The box opens with the stored name, so it is emptied before the new text is typed.
    for (int i = 0; i < headless::TEXT_ANSWER_CLEARS; ++i) headless::QueueTextEvent({TextEventKind::Backspace, {}});
    headless::QueueComposition("ゆ");
    headless::QueueTextEvent({TextEventKind::Enter, {}});  // the input method's
    headless::QueueTextInput("ゆう");
    // The button's rectangle is relative to the dialog, so both offsets are added. okX lies 5
    // pixels inside the left edge, and okX - 10 therefore 5 pixels outside it.
    const int okX = NAME_DIALOG_RECT.left + NAME_OK_RECT.left + 5, okY = NAME_DIALOG_RECT.top + NAME_OK_RECT.top + 5;
    headless::QueueTextEvent({TextEventKind::Click, {}, okX - 10, okY});  // beside the button
    headless::QueueTextEvent({TextEventKind::Click, {}, okX, okY});
    Click(X(EXTRA_BUTTONS, 2), Y(EXTRA_BUTTONS, 2));
    EXPECT_EQ(std::string(SystemData.HeroName), Sjis("ゆう"));
}

TEST_F(TitleTest, UnansweredDialogEndsTheProgramInsteadOfWaiting) {
    ReachTitle();
    headless::QueueTextAnswer("ab");  // refused, and nothing follows
    Click(X(TITLE_BUTTONS, 0), Y(TITLE_BUTTONS, 0));
    EXPECT_TRUE(QuitPosted());
    EXPECT_FALSE(headless::WindowExists());
    EXPECT_EQ(headless::UnansweredTextDialogs(), 1u);
    headless::Reset();  // the miss was this test's point
}

TEST_F(TitleTest, QuitStopsTheMusicRunsTheShutDownAndExitsWithZero) {
    ReachTitle();
    // Removed beforehand, so that finding the file at the end proves this run wrote it.
    std::filesystem::remove(folder_ + "Palisan.SDF");
    MoveMouse(X(TITLE_BUTTONS, 3), Y(TITLE_BUTTONS, 3));
    // The button is set down in advance because MessageLoop() comes back only after the program
    // has ended; nothing could be clicked in between.
    headless::SetMouseButtons(plat::MOUSE_LEFT);
    EXPECT_EQ(MessageLoop(), 0);
    EXPECT_FALSE(headless::WindowExists());
    EXPECT_EQ(CurrentBgmNumber, 0);
    EXPECT_FALSE(BgmStream.ThreadRunning());
    EXPECT_EQ(SceneTask.Object, nullptr) << "the title's exit routine ran";
    EXPECT_TRUE(std::filesystem::exists(folder_ + "Palisan.SDF")) << "the shut-down wrote the system data";
}

TEST_F(TitleTest, MissingTitlePictureEndsTheProgram) {
    for (int missing : {2, 3}) {
        SCOPED_TRACE(missing);
        Restart();
        // ReachTitle() needs the complete menu archive, so the demo data is written before it and
        // the shortened archive only after it.
        ASSERT_TRUE(builders::WriteDemoData(folder_));
        ReachTitle();
        // The title is entered anew, as from the game-over menu, over a menu
        // archive that ends before the entry.
        builders::ArchiveBuilder menu;
        for (int i = 0; i < missing; ++i) menu.Add(builders::RawEntry(builders::Picture(640, 480)));
        ASSERT_TRUE(menu.Write((folder_ + "HD/Menu00.aif").c_str()));
        // The running title has to give up its object before EnterTitle starts a new one, as
        // nothing else calls the exit routine when Routine is set by hand.
        SceneTask.Exit(&SceneTask);
        SceneTask.Routine = EnterTitle;
        EXPECT_EQ(RunUntil([] { return false; }, 3), -1);
        EXPECT_TRUE(QuitPosted());
        EXPECT_EQ(QuitCode(), 0);
        EXPECT_FALSE(headless::WindowExists());
    }
}

TEST_F(TitleTest, MissingScenarioTenEndsTheProgram) {
    // Removing the script this early does not disturb the title or the opening; the gap shows only
    // when the scenario is loaded.
    std::filesystem::remove(folder_ + "HD/Script/00010.bin");
    ReachTitle();
    headless::QueueTextAnswer("ゆうしゃ");
    Click(X(TITLE_BUTTONS, 0), Y(TITLE_BUTTONS, 0));
    PassOpening();
    EXPECT_EQ(RunUntil([] { return false; }, 200), -1);
    EXPECT_TRUE(QuitPosted());
    EXPECT_FALSE(headless::WindowExists());
}

}  // namespace
