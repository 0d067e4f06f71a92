// The system popup menu over the demo's story and the settings overlay it
// opens.
#include "screens/screens_fixture.h"

#include "battle/scene.h"
#include "battle/settingspanel.h"
#include "game/saveheader.h"
#include "game/stagestate.h"
#include "graphics/drawsurfaces.h"
#include "graphics/transition.h"
#include "save/saveloadscreen.h"
#include "screens/popupmenu.h"
#include "screens/replay.h"
#include "screens/settingsoverlay.h"
#include "screens/title.h"
#include "script/message.h"
#include "script/interpreter.h"
#include "script/scenarioexits.h"
#include "shell/input.h"
#include "shell/sjis.h"
#include "shell/systemdata.h"
#include "shell/window.h"
#include "sound/players.h"
#include "support/png_dump.h"

#include <string>
#include <vector>

namespace {

using SoundList = std::vector<std::string>;

// Reaches the story's first page and opens the popup over it by a right click; helpers find items
// by command, so that few tests depend on row numbers. The menu keeps the page's routines and
// gives them back on closing, which the tests check by comparing the tasks before, during and
// after. The flags reset in SetUp are globals that decide what is grey, checked or renamed.
class PopupMenuTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Each test finds the flags as a fresh run has them.
        ForcedFullScreen = 0;
        MessageFade = 1;
        ReplayReturnRoutine = nullptr;
    }
    void OpenOnFirstPage() {
        ReachFirstPage();
        RightClick(320, 100);
        ASSERT_EQ(SceneTask.Routine, RunPopupMenu);
        ASSERT_NE(OpenMenu(), nullptr);
    }
    // Index into Items and Layout.Rows alike; -1 when no menu is open or it lacks the command.
    int Row(int32_t command) {
        const CPopupMenu* m = OpenMenu();
        for (size_t i = 0; m && i < m->Items.size(); ++i)
            if (m->Items[i].Command == command) return static_cast<int>(i);
        return -1;
    }
    void ClickItem(int32_t command) {
        const int row = Row(command);
        ASSERT_GE(row, 0) << command;
        // Copied before the click, which may close the menu.
        const plat::Rect r = OpenMenu()->Layout.Rows[size_t(row)];
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

std::vector<int32_t> Commands(const std::vector<PopupMenuItem>& items) {
    std::vector<int32_t> commands;
    for (const PopupMenuItem& item : items) commands.push_back(item.Command);
    return commands;
}

// Points into the caller's vector, so the result lives no longer than that; null when no item has
// the command.
const PopupMenuItem* Item(const std::vector<PopupMenuItem>& items, int32_t command) {
    for (const PopupMenuItem& item : items)
        if (item.Command == command) return &item;
    return nullptr;
}

// A command of 0 is a separator. The resource's 16 entries less three sound items and one
// separator leave the 12 listed here.
TEST_F(PopupMenuTest, TheMenuOffersItsItemsInOrderWithoutTheSoundItems) {
    const std::vector<int32_t> shown = {COMMAND_CANCEL,         0, COMMAND_SAVE,          COMMAND_LOAD, 0,
                                        COMMAND_SETTINGS,       COMMAND_HIDE_MESSAGE,     COMMAND_SCREEN_SWITCH,
                                        0,                      COMMAND_MESSAGE_FADE,     0, COMMAND_TITLE};
    EXPECT_EQ(Commands(PrepareSystemMenu()), shown) << "the three sound items and their separator are gone";
    EXPECT_EQ(Commands(SystemMenuResource()).size(), 16u) << "the resource holds them";

    struct Case {
        const char* what;
        uint32_t forced, fade;
        int16_t marker;
        bool returnRoutine;
        bool switchGrey, saveGrey, checked;
        const char* lastLabel;
    };
    // Marker 1 together with a return routine makes a replay: it greys save and load and renames
    // the last item. Marker 2 without the routine, or the routine with marker 0, leaves the menu
    // as in normal play.
    const Case cases[] = {
        {"normal play", 0, 1, 0, false, false, false, true, "タイトルに戻る(&T)"},
        {"forced full screen, no fade", 1, 0, 0, false, true, false, false, "タイトルに戻る(&T)"},
        {"a replay", 0, 1, 1, true, false, true, true, "回想選択に戻る(&R)"},
        // A save of a replay loaded in a new run: no way back to a replay.
        {"a marker without a replay", 0, 1, 2, false, false, false, true, "タイトルに戻る(&T)"},
        {"a replay's way back in normal play", 0, 1, 0, true, false, false, true, "タイトルに戻る(&T)"},
    };
    for (const Case& c : cases) {
        ForcedFullScreen = c.forced;
        MessageFade = c.fade;
        ReplayMode() = c.marker;
        ReplayReturnRoutine = c.returnRoutine ? EnterRecollection : nullptr;
        const std::vector<PopupMenuItem> items = PrepareSystemMenu();
        EXPECT_EQ(Commands(items), shown) << c.what;
        EXPECT_EQ(Item(items, COMMAND_SCREEN_SWITCH)->Grey, c.switchGrey) << c.what;
        EXPECT_EQ(Item(items, COMMAND_SAVE)->Grey, c.saveGrey) << c.what;
        EXPECT_EQ(Item(items, COMMAND_LOAD)->Grey, c.saveGrey) << c.what;
        EXPECT_EQ(Item(items, COMMAND_MESSAGE_FADE)->Checked, c.checked) << c.what;
        EXPECT_EQ(Item(items, COMMAND_TITLE)->Label, std::string(SJ(c.lastLabel))) << c.what;
        EXPECT_FALSE(Item(items, COMMAND_CANCEL)->Grey) << c.what;
    }
}

TEST_F(PopupMenuTest, ARightClickOnAPageShowsTheMenuOverAStillScreenAndEscapeGivesEverythingBack) {
    ReachFirstPage();
    // Kept from before the click, as the menu puts its own draw routine in place and clears the
    // window's.
    const TaskRoutine draw = DrawTask.Routine;
    const TaskRoutine window = WindowTask.Routine;
    RightClick(320, 100);
    ASSERT_EQ(SceneTask.Routine, RunPopupMenu);
    EXPECT_EQ(PopupReturnRoutine, MessageWaitRoutine);
    EXPECT_EQ(DrawTask.Routine, DrawPopupMenu);
    EXPECT_EQ(WindowTask.Routine, nullptr) << "the text window stands still under the menu";
    // A copy, because the frame is needed once more after the menu is gone.
    const plat::Rect frame = OpenMenu()->Layout.Frame;
    EXPECT_EQ(frame.left, 8);
    EXPECT_EQ(frame.top, 8);
    // The menu's face, and the picture outside it as it was.
    EXPECT_EQ(PresentedPixel(frame.right - 6, frame.bottom - 6), 0xD4D0C8u);
    testing_support::DumpFramePng("popup-menu.png", headless::LastFrame());

    PressKey(DIK_ESCAPE);
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
    EXPECT_EQ(OpenMenu(), nullptr);
    EXPECT_EQ(DrawTask.Routine, draw);
    EXPECT_EQ(WindowTask.Routine, window);
    EXPECT_NE(PresentedPixel(frame.right - 6, frame.bottom - 6), 0xD4D0C8u) << "the menu is gone from the screen";
}

TEST_F(PopupMenuTest, TheClickThatChoosesIsNotTakenAgainByThePage) {
    OpenOnFirstPage();
    // The script's position: it would move on if the page took the click as its own.
    const uint32_t pc = ScriptContext.Pc;
    // Cancel chosen with a click that is still held in the next frames.
    const plat::Rect r = OpenMenu()->Layout.Rows[size_t(Row(COMMAND_CANCEL))];
    MoveMouse(r.left + 10, r.top + 5);
    headless::SetMouseButtons(plat::MOUSE_LEFT);
    Frame();
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
    // With the previous state equal to the present one, the button still held down in the next
    // frame does not look like a new press.
    EXPECT_EQ(MouseLeftPrev, MouseLeft) << "the closing click is the previous input now";
    Frame();
    headless::SetMouseButtons(0);
    Frame();
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine) << "the page still waits";
    EXPECT_EQ(ScriptContext.Pc, pc);
}

TEST_F(PopupMenuTest, GreyItemsAndSeparatorsKeepTheMenuOpenAndAClickOutsideDismissesIt) {
    ForcedFullScreen = 1;
    OpenOnFirstPage();
    ClickItem(COMMAND_SCREEN_SWITCH);
    EXPECT_EQ(SceneTask.Routine, RunPopupMenu) << "a grey item does nothing";
    const plat::Rect sep = OpenMenu()->Layout.Rows[1];
    Click(sep.left + 20, (sep.top + sep.bottom) / 2);
    EXPECT_EQ(SceneTask.Routine, RunPopupMenu);
    // Enter on the grey item, reached by the arrows, does nothing either.
    for (int i = 0; i < 6; ++i) PressKey(DIK_DOWN);
    // Six steps down from no selection: cancel, save, load, settings, hide message, screen switch,
    // with two separators skipped.
    EXPECT_EQ(OpenMenu()->Selected, Row(COMMAND_SCREEN_SWITCH)) << "separators are passed over";
    PressKey(DIK_RETURN);
    EXPECT_EQ(SceneTask.Routine, RunPopupMenu);
    Click(500, 400);
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
    EXPECT_TRUE(headless::Windowed());
}

TEST_F(PopupMenuTest, KeysChooseByArrowsAndEnterAndByAccessLetter) {
    const uint32_t fade = MessageFade;
    OpenOnFirstPage();
    PressKey(0x21);  // F: the message fade
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
    EXPECT_EQ(MessageFade, fade ? 0u : 1u);

    RightClick(320, 100);
    ASSERT_EQ(SceneTask.Routine, RunPopupMenu);
    EXPECT_EQ(OpenMenu()->Items[size_t(Row(COMMAND_MESSAGE_FADE))].Checked, MessageFade != 0);
    PressKey(DIK_UP);  // from nothing to the last item
    EXPECT_EQ(OpenMenu()->Selected, Row(COMMAND_TITLE));
    PressKey(DIK_UP);
    PressKey(DIK_UP);
    // From title up to message fade, then over the separator to the screen switch.
    EXPECT_EQ(OpenMenu()->Selected, Row(COMMAND_SCREEN_SWITCH));
    PressKey(DIK_NUMPADENTER);
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
    EXPECT_FALSE(headless::Windowed()) << "the screen switch went through the window's own command";
}

TEST_F(PopupMenuTest, HideMessageHidesTheWindowUntilTheNextClick) {
    OpenOnFirstPage();
    ClickItem(COMMAND_HIDE_MESSAGE);
    EXPECT_EQ(SceneTask.Routine, HiddenWindowRoutine);
    EXPECT_EQ(SceneTask.Next, MessageWaitRoutine);
    ASSERT_NE(MessageWindow(), nullptr);
    // The sign of Style tells hidden from shown: below 0 hidden, above 0 on screen.
    EXPECT_LT(MessageWindow()->Style, 0);
    // This click only brings the window back; the page still waits for its own.
    Click(320, 100);
    EXPECT_GT(MessageWindow()->Style, 0);
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
}

TEST_F(PopupMenuTest, SaveAndLoadOpenTheirScreenAndComeBackToThePage) {
    for (int32_t command : {COMMAND_SAVE, COMMAND_LOAD}) {
        OpenOnFirstPage();
        ClickItem(command);
        ASSERT_EQ(SceneTask.Routine, SaveLoadInput) << command;
        auto* screen = static_cast<CSaveLoad*>(SceneTask.Object);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->Mode, command == COMMAND_SAVE ? SAVE_MODE_SAVE : SAVE_MODE_LOAD);
        EXPECT_LT(MessageWindow()->Style, 0) << "the text window hides under the screen";
        RightClick(320, 240);
        ASSERT_GT(RunUntilRoutine(MessageWaitRoutine, 10), 0) << command;
        EXPECT_GT(MessageWindow()->Style, 0);
        // A fresh program for each command, so that the second one starts from the first page
        // again.
        CloseMainWindow();
        Restart();
    }
}

TEST_F(PopupMenuTest, TitleFadesToBlackAndReachesTheTitle) {
    OpenOnFirstPage();
    ClickItem(COMMAND_TITLE);
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    EXPECT_EQ(SceneTask.Next, EnterTitle);
    EXPECT_EQ(MessageWindow(), nullptr);
    const int frames = RunUntilRoutine(EnterTitle);
    // 1200 ms in frames of 16 ms are 75, give or take 3.
    EXPECT_NEAR(frames, 1200 / 16, 3);
    EXPECT_EQ(PresentedPixel(320, 240), 0u);
    ASSERT_GT(RunUntilRoutine(TitleMenuRoutine), 0);
}

TEST_F(PopupMenuTest, ShuttingDownWithTheMenuOpenRunsTheExitsOfWhatItHolds) {
    OpenOnFirstPage();
    // Closing with the menu open leaves its usual way out, by a choice or a key, unused; the exits
    // have to clear it away, and OpenMenu is null afterwards.
    CloseMainWindow();
    EXPECT_EQ(OpenMenu(), nullptr);
    EXPECT_FALSE(headless::WindowExists());
}

// ------------------------------------------------------------ settings overlay

class SettingsOverlayTest : public PopupMenuTest {
protected:
    void OpenSettings() {
        OpenOnFirstPage();
        ClickItem(COMMAND_SETTINGS);
        ASSERT_EQ(SceneTask.Routine, RunSettings);
        // Drops the sounds made on the way here, so that a test counts only those of the panel.
        ForgetSounds();
    }
    static int MidY(int control) { return (SETTINGS_CONTROLS[control].top + SETTINGS_CONTROLS[control].bottom) / 2; }
};

TEST_F(SettingsOverlayTest, OpensOverTheStillPageAndARightClickGivesItBack) {
    ReachFirstPage();
    const TaskRoutine draw = DrawTask.Routine;
    // The draw task's object goes with its routine, so both have to come back together.
    void* drawObject = DrawTask.Object;
    RightClick(320, 100);
    ClickItem(COMMAND_SETTINGS);
    ASSERT_EQ(SceneTask.Routine, RunSettings);
    EXPECT_EQ(DrawTask.Routine, DrawSettings);
    EXPECT_LT(MessageWindow()->Style, 0) << "the text window hides under the panel";
    testing_support::DumpFramePng("settings-overlay.png", headless::LastFrame());
    RightClick(100, 100);
    EXPECT_EQ(SceneTask.Routine, MessageWaitRoutine);
    EXPECT_EQ(DrawTask.Routine, draw);
    EXPECT_EQ(DrawTask.Object, drawObject);
    EXPECT_GT(MessageWindow()->Style, 0);
}

TEST_F(SettingsOverlayTest, DraggingTheMusicSliderToItsLeftEdgeSilencesTheMusicWhileDragging) {
    OpenSettings();
    const int y = MidY(SETTING_MUSIC);
    // The cursor arrives and the button goes down within one frame, so the hover sounds once and
    // the drag starts together with it.
    MoveMouse(400, y);
    headless::SetMouseButtons(plat::MOUSE_LEFT);
    Frame();
    EXPECT_EQ(SystemData.BgmVolume, SliderToVolume(400));
    // The left edge is the off end: there the level is VOLUME_OFF, not just a low one.
    MoveMouse(SETTINGS_CONTROLS[SETTING_MUSIC].left, y);
    Frame();
    EXPECT_EQ(SystemData.BgmVolume, VOLUME_OFF) << "silent while the button is still held";
    headless::SetMouseButtons(0);
    Frame();
    EXPECT_EQ(Sounds(), SoundList{"cursor"}) << "the music slider plays no decide sound";
}

TEST_F(SettingsOverlayTest, TheEffectSliderSoundsItsLevelWhenTheDragStartsAndWhenItEnds) {
    OpenSettings();
    const int y = MidY(SETTING_SE);
    MoveMouse(420, y);
    Frame();
    ForgetSounds();
    headless::SetMouseButtons(plat::MOUSE_LEFT);
    Frame();
    EXPECT_EQ(Sounds(), SoundList{"decide"}) << "the drag starts";
    MoveMouse(350, y);
    Frame();
    EXPECT_EQ(Sounds(), SoundList{"decide"}) << "nothing while it goes on";
    // A decide at 420 on the press and another at 350 on the release; the move between them stays
    // silent, and the level kept is the one at the release.
    headless::SetMouseButtons(0);
    Frame();
    EXPECT_EQ(Sounds(), (SoundList{"decide", "decide"})) << "released: the new level is heard";
    EXPECT_EQ(SystemData.SeVolume, SliderToVolume(350));
}

TEST_F(SettingsOverlayTest, LeavingSwitchesSoundEffectsByTheirLevelAsTheBattleWindowDoes) {
    // Both ways are needed: the left edge must switch the effects off on leaving, and a level at
    // 432 must leave them on.
    for (bool silent : {true, false}) {
        OpenSettings();
        const int y = MidY(SETTING_SE);
        MoveMouse(silent ? SETTINGS_CONTROLS[SETTING_SE].left : 432, y);
        headless::SetMouseButtons(plat::MOUSE_LEFT);
        Frame();
        headless::SetMouseButtons(0);
        Frame();
        // Even at the off level the switch stays on until the right click, or the panel could no
        // longer be heard.
        EXPECT_EQ(SeEnabled, 1u) << "the panel's own sounds play while it shows";
        RightClick(100, 100);
        EXPECT_EQ(SeEnabled, silent ? 0u : 1u);
        CloseMainWindow();
        Restart();
    }
}

TEST_F(SettingsOverlayTest, TheOptionButtonsSetTheScrollSpeedAndTheDrawingSurfaceWithTheDecideSound) {
    OpenSettings();
    // Each step after the first changes one setting and leaves the other: (1, 0), (1, 1), (0, 1),
    // (0, 0). So a button that touched the wrong one would be caught.
    const struct {
        int control;
        uint32_t fast;
        uint32_t surface;
    } steps[] = {{SETTING_FAST_SCROLL, 1, 0}, {SETTING_VIDEO_MEMORY, 1, 1}, {SETTING_NORMAL_SCROLL, 0, 1},
                 {SETTING_SYSTEM_MEMORY, 0, 0}};
    for (const auto& step : steps) {
        ForgetSounds();
        Click(SETTINGS_CONTROLS[step.control].left + 5, MidY(step.control));
        EXPECT_EQ(FastMapScroll, step.fast) << step.control;
        // The speed is held twice, as the flag and as the value in the save header, and both must
        // change with the click.
        EXPECT_EQ(SaveHeader.MapScrollSpeed, step.fast ? FAST_MAP_SCROLL_SPEED : NORMAL_MAP_SCROLL_SPEED);
        EXPECT_EQ(DrawingSurfaceSetting, step.surface) << step.control;
        EXPECT_EQ(Sounds(), (SoundList{"cursor", "decide"})) << step.control;
    }
}

}  // namespace
