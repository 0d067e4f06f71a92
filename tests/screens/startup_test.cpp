/*
 * Drives the program from its start through the logo screen to the link page and on to the title,
 * one simulated frame at a time. Start() installs the entry routine, and RunUntilRoutine() then
 * steps frames until SceneTask reaches the wanted routine and gives back how many it took, so
 * timing is checked as frame counts. The screen's state hangs on the global SceneTask and
 * DrawTask, and what the program shows or opens is read back from the headless platform. Data
 * files under folder_ have to be in place before Start() or before the call that reads them.
 */
#include "screens/screens_fixture.h"

#include "builders/archive_builder.h"
#include "builders/demo_data.h"
#include "builders/soundpack_builder.h"
#include "graphics/transition.h"
#include "screens/startup.h"
#include "screens/title.h"
#include "shell/input.h"
#include "app/startup.h"
#include "shell/window.h"
#include "sound/players.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using StartupScreenTest = ScreensTest;

// The cast is unchecked, so the result is usable only while the scene's object is the link screen.
// A null object comes back as null, which lets callers test for a screen that is not there yet or
// is already freed.
CLinkScreen* LinkScreen() { return static_cast<CLinkScreen*>(SceneTask.Object); }

TEST_F(StartupScreenTest, LogoFadesInLoadsOneSetAFrameHoldsTwoSecondsAndCrossFadesToTheLinkPage) {
    Start();
    ASSERT_EQ(SceneTask.Routine, EnterStartup);
    // 16 ms frames: the 1200 ms fade ends in its 75th step and the wait sees
    // it one frame later.
    EXPECT_EQ(RunUntilRoutine(RunStartupPreload), 78)
        << "the entry frame (no time has gone yet), 75 steps of 16 ms, the fade's last step, the wait";
    ASSERT_NE(LinkScreen(), nullptr);
    EXPECT_EQ(LinkScreen()->Preload, 0);

    // Set 0 is loaded in the first frame, so after the frame for set n the counter stands at n +
    // 1. When the loop ends it is LAST_PRELOADED_SE + 1, the state in which the two-second hold
    // begins.
    for (int32_t set = 0; set <= LAST_PRELOADED_SE; ++set) {
        ASSERT_TRUE(Frame());
        ASSERT_EQ(LinkScreen()->Preload, set + 1) << "one set per frame";
    }
    for (int32_t set : {1, 8, 37, 38, 62, 83})
        EXPECT_EQ(BattleSeVoices[set].Count, BATTLE_SE_TABLE[set].Voices) << "set " << set;
    EXPECT_EQ(BattleSeVoices[20].Count, 0u) << "rows not in use load nothing";

    // 2000 ms of raw frame time: 125 frames of 16 ms.
    EXPECT_EQ(RunUntilRoutine(RunStartupCrossFade), 125);
    EXPECT_EQ(RunUntilRoutine(RunLinkScreen), 77) << "the cross-fade step, 75 steps of the fade, the wait";
    EXPECT_EQ(DrawTask.Routine, DrawLinkScreen);
    // No message box during the whole run means that no preloaded set failed to load.
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(StartupScreenTest, HoldCountsRawFrameTimeNotTheCappedOne) {
    Start();
    // The null test has to come first: the predicate also runs in frames before the screen object
    // exists.
    ASSERT_GT(RunUntil([] { return LinkScreen() && LinkScreen()->Preload > LAST_PRELOADED_SE; }), 0);
    // Frames of 300 ms: capped at 100, but the hold counts all 300. The
    // first hold frame still measures the 16 ms frame before it.
    headless::SetFrameStep(300);
    // After 7 frames the hold has 16 + 6 x 300 = 1816 ms, and the 8th brings it to 2116. Counted
    // with the cap of 100 ms it would take 21 frames.
    EXPECT_EQ(RunUntilRoutine(RunStartupCrossFade), 8) << "16 + 7 x 300 ms reach 2000 ms";
}

TEST_F(StartupScreenTest, LinkPageHighlightsTheHoveredButtonPlaysNoSoundAndIgnoresClicksElsewhere) {
    Start();
    ASSERT_GT(RunUntilRoutine(RunLinkScreen), 0);
    ForgetSounds();
    // Read before the mouse moves, as the reference for an unlit button. It serves for button 0 as
    // well, because both look the same at this offset when unlit.
    const uint32_t unlit = PresentedPixel(LINK_BUTTONS[1].left + 3, LINK_BUTTONS[1].top + 3);
    MoveMouse(LINK_BUTTONS[1].left + 3, LINK_BUTTONS[1].top + 3);
    Frame();
    EXPECT_EQ(LinkScreen()->Hovered, 1);
    EXPECT_NE(PresentedPixel(LINK_BUTTONS[1].left + 3, LINK_BUTTONS[1].top + 3), unlit) << "highlight rows 35-69";
    EXPECT_EQ(PresentedPixel(LINK_BUTTONS[0].left + 3, LINK_BUTTONS[0].top + 3), unlit) << "button 0 stays unlit";

    Click(100, 100);
    // The edges belong to a button, so right + 1 is the nearest column that misses it.
    Click(LINK_BUTTONS[0].right + 1, LINK_BUTTONS[0].top);
    EXPECT_EQ(SceneTask.Routine, RunLinkScreen);
    EXPECT_TRUE(headless::OpenedPages().empty());
    EXPECT_TRUE(Sounds().empty()) << "this page plays no menu sounds";
}

TEST_F(StartupScreenTest, GoOnButtonFadesOutAndEntersTheTitle) {
    Start();
    ASSERT_GT(RunUntilRoutine(RunLinkScreen), 0);
    Click(LINK_BUTTONS[0].left, LINK_BUTTONS[0].bottom);  // edges count
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    // The waiting routine keeps its destination in Next, so the target can be checked before the
    // fade has run.
    EXPECT_EQ(SceneTask.Next, EnterTitle);
    EXPECT_EQ(SceneTask.Object, nullptr) << "the link screen is freed before the fade";
    EXPECT_GT(RunUntilRoutine(TitleMenuRoutine), 0);
}

// One url.ini and the address ReadLinkUrl() has to give for it. Where the file's own address is
// refused, that is the built-in one.
struct LinkCase {
    std::string file;  // url.ini's contents; "" for no file
    std::string opened;
};

TEST_F(StartupScreenTest, LinkButtonOpensOnlyAPlainWebAddress) {
    // The longest address that fits the link buffer with its end, and one more.
    const std::string fits = "https://example.com/" + std::string(LINK_URL_BYTES - 1 - 20, 'a');
    ASSERT_EQ(fits.size(), size_t(LINK_URL_BYTES - 1));
    // The first four addresses are taken: section and key match in either case, and blanks, a
    // trailing # comment and quotes are dropped. The others fall back as a whole, with no attempt
    // to repair them. The scheme, unlike the key, must be in small letters, and a host has to
    // follow it.
    const std::vector<LinkCase> cases = {
        {"[INFO]\r\nurl=https://example.com/news?page=2\r\n", "https://example.com/news?page=2"},
        {"[info]\nURL = http://example.com/  # the maker's page\n", "http://example.com/"},
        {"[INFO]\nurl=\"https://example.com/quoted\"\n", "https://example.com/quoted"},
        {"[INFO]\nurl=" + fits + "\n", fits},
        {"", BUILTIN_LINK_URL},
        {"[INFO]\nother=1\n", BUILTIN_LINK_URL},
        {"[INFO]\nurl=\n", BUILTIN_LINK_URL},
        {"[INFO]\nurl=file:///etc/passwd\n", BUILTIN_LINK_URL},
        {"[INFO]\nurl=/usr/bin/xterm\n", BUILTIN_LINK_URL},
        {"[INFO]\nurl=C:\\Windows\\system32\\cmd.exe\n", BUILTIN_LINK_URL},
        {"[INFO]\nurl=--help\n", BUILTIN_LINK_URL},
        {"[INFO]\nurl=javascript:alert(1)\n", BUILTIN_LINK_URL},
        {"[INFO]\nurl=HTTP://example.com/\n", BUILTIN_LINK_URL},
        {"[INFO]\nurl=http://\n", BUILTIN_LINK_URL},
        {"[INFO]\nurl=http:///etc/passwd\n", BUILTIN_LINK_URL},
        {"[INFO]\nurl=https://example.com/a b\n", BUILTIN_LINK_URL},
        {"[INFO]\nurl=https://example.com/\x01x\n", BUILTIN_LINK_URL},
        {"[INFO]\nurl=https://example.com/\x82\xa0\n", BUILTIN_LINK_URL},
        // Cut to fit, an address is another address.
        {"[INFO]\nurl=" + fits + "b\n", BUILTIN_LINK_URL},
        {"[INFO]\nurl=http://example.com/" + std::string(5000, 'b') + "\n", BUILTIN_LINK_URL},
    };
    for (const LinkCase& c : cases) {
        // The trace is cut at 80 characters because the longest file holds more than 5000.
        SCOPED_TRACE(c.file.empty() ? "(no file)" : c.file.substr(0, 80));
        // The case without a file would otherwise read what the case before it wrote.
        std::remove((folder_ + LINK_FILE).c_str());
        // Binary mode keeps the \r\n of the first case as it stands. The temporary stream is
        // destroyed at the end of the statement, so the file is flushed and closed before it is
        // read.
        if (!c.file.empty()) std::ofstream(folder_ + LINK_FILE, std::ios::binary) << c.file;
        char url[LINK_URL_BYTES];
        ReadLinkUrl(url);
        EXPECT_EQ(url, c.opened);
    }
}

TEST_F(StartupScreenTest, LinkButtonRecordsTheOpenAndStays) {
    // An address that ReadLinkUrl() refuses, so the click shows that the button goes through the
    // same check and opens the built-in page.
    std::ofstream(folder_ + LINK_FILE, std::ios::binary) << "[INFO]\nurl=file:///home\n";
    Start();
    ASSERT_GT(RunUntilRoutine(RunLinkScreen), 0);
    Click(LINK_BUTTONS[1].left + 10, LINK_BUTTONS[1].top + 10);
    ASSERT_EQ(headless::OpenedPages().size(), 1u);
    EXPECT_EQ(headless::OpenedPages()[0], BUILTIN_LINK_URL);
    EXPECT_EQ(SceneTask.Routine, RunLinkScreen);
    EXPECT_TRUE(headless::Windowed());
}

TEST_F(StartupScreenTest, LinkButtonLeavesFullScreenFirstUnlessFullScreenIsForced) {
    for (uint32_t forced : {0u, 1u}) {
        SCOPED_TRACE(forced);
        Restart();
        // Mode=0 has to be on disk before Start(); the check for full screen below confirms that
        // it was read.
        std::ofstream(folder_ + "info.ini", std::ios::binary) << "[INFO]\nMode=0\n";
        Start();
        ForcedFullScreen = forced;
        ASSERT_FALSE(headless::Windowed());
        ASSERT_GT(RunUntilRoutine(RunLinkScreen), 0);
        Click(LINK_BUTTONS[1].left + 10, LINK_BUTTONS[1].top + 10);
        EXPECT_EQ(headless::Windowed(), forced == 0);
        // The program's own flag has to agree with the real state of the window, which the line
        // above reads from the platform.
        EXPECT_EQ(Windowed, forced == 0 ? 1u : 0u);
        EXPECT_EQ(headless::OpenedPages().size(), 1u) << "the page opens either way";
        CloseMainWindow();
    }
}

TEST_F(StartupScreenTest, MissingSoundEffectEntryShowsItsMessageAndEndsTheProgram) {
    // A pack with only the first ten effects: set 11 (entry 10) is missing.
    std::vector<builders::SoundPackItem> items;
    for (int i = 0; i < 10; ++i) items.push_back({builders::EncodeVorbis(builders::Tone(440, 2000), 0.1f)});
    // Ten items fill entries 0 to 9, so entry 10 is the first one the preload cannot find.
    ASSERT_TRUE(builders::WriteSoundPack(folder_ + "HD/SEBtl00.dat", items));
    Start();
    // The predicate is never met, so the run stops when the program ends or the 300 frames are
    // used up. The quit checks below tell the two apart.
    EXPECT_EQ(RunUntil([] { return false; }, 300), -1);
    EXPECT_TRUE(QuitPosted());
    EXPECT_EQ(QuitCode(), 0);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "ロードできない。\nSE_INDEX = 10");
    // The mask keeps the icon bits of a Windows message box type, where 16 is the error icon, and
    // ignores the choice of buttons.
    EXPECT_EQ(headless::Boxes()[0].type & 0xF0, 16u);
    EXPECT_FALSE(headless::WindowExists());
    EXPECT_EQ(SceneTask.Object, nullptr) << "the shut-down freed the screen";
}

TEST_F(StartupScreenTest, MissingPictureEndsTheProgramWithoutABox) {
    // An archive of n pictures holds entries 0 to n - 1, so entry n is the first one missing. With
    // 7, for example, entries 4 and 5 load and the failure comes from a later one.
    for (int missing : {4, 5, 7}) {
        SCOPED_TRACE(missing);
        Restart();
        // The archive ends before the entry.
        builders::ArchiveBuilder menu;
        for (int i = 0; i < missing; ++i) menu.Add(builders::RawEntry(builders::Picture(640, 480)));
        ASSERT_TRUE(menu.Write((folder_ + "HD/Menu00.aif").c_str()));
        Start();
        EXPECT_EQ(RunUntil([] { return false; }, 10), -1);
        EXPECT_TRUE(QuitPosted()) << "the program ended in the first frame";
        EXPECT_EQ(QuitCode(), 0);
        EXPECT_TRUE(headless::Boxes().empty());
        EXPECT_FALSE(headless::WindowExists());
    }
}

}  // namespace
