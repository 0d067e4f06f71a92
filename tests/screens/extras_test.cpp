// The extra pages: the music room and the scene replay selection with the
// replay's way back.
#include "screens/screens_fixture.h"

#include "battle/scene.h"
#include "battle/state.h"
#include "builders/demo_data.h"
#include "builders/script_asm.h"
#include "game/stagestate.h"
#include "graphics/pixelformat.h"
#include "graphics/transition.h"
#include "screens/gamestart.h"
#include "screens/musicroom.h"
#include "screens/popupmenu.h"
#include "screens/replay.h"
#include "screens/title.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "script/message.h"
#include "script/scenarioexits.h"
#include "builders/archive_builder.h"
#include "shell/systemdata.h"
#include "shell/window.h"
#include "sound/players.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using SoundList = std::vector<std::string>;

// Counts the exact debug line, trailing space included, over the whole log. Only the difference
// between two calls tells whether music was started in between.
int BgmStarts() {
    const auto& lines = headless::DebugLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), std::string("BGM Play \n")));
}

class ExtrasTest : public ScreensTest {
protected:
    // The return routine is a global, so a value left by an earlier test would make this one look
    // like a replay with a way back.
    void SetUp() override {
        ScreensTest::SetUp();
        ReplayReturnRoutine = nullptr;
    }
    void ReachExtraMenu() {
        ReachTitle();
        Click(TITLE_BUTTONS.Rects[2].left + 20, TITLE_BUTTONS.Rects[2].top + 10);
        ASSERT_GT(RunUntilRoutine(ExtraMenuRoutine), 0);
    }
    // The system data as start-up read it, then changed by `prepare`.
    void ReachMusicRoom(const std::function<void()>& prepare = {}) {
        ReachExtraMenu();
        // Runs after the title is up, so start-up cannot overwrite the change, and before the
        // click, so the room already opens with it.
        if (prepare) prepare();
        Click(EXTRA_BUTTONS.Rects[0].left + 20, EXTRA_BUTTONS.Rects[0].top + 10);
        ASSERT_GT(RunUntilRoutine(RunMusicRoom), 0);
        ForgetSounds();
    }
    // Unlocks the given tiles before the page opens. The tiles not named keep the state that
    // start-up gave them.
    void ReachRecollection(std::initializer_list<int> unlocked = {}) {
        ReachExtraMenu();
        for (int tile : unlocked) SystemData.RecollectionUnlocked[tile] = 1;
        Click(EXTRA_BUTTONS.Rects[1].left + 20, EXTRA_BUTTONS.Rects[1].top + 10);
        ASSERT_GT(RunUntilRoutine(RunRecollection), 0);
        ForgetSounds();
    }
    // Valid only while the music room runs, as other screens keep their own object in the task.
    CMusicRoom& Room() { return *static_cast<CMusicRoom*>(SceneTask.Object); }
    // Takes the button's index from 0. The music behind it has the number i + 1, so button 4 plays
    // track 5.
    void ClickTrack(int i) {
        const HitRect r = MusicRoomTrackRect(i);
        Click(r.left + 30, r.top + 10);
    }
    void ClickTile(int i) {
        const HitRect r = RecollectionTileRect(i);
        Click(r.left + 40, r.top + 30);
    }
    // A scenario of the test's own under the number the replay plays.
    void WriteScenario(int number, const char* source) {
        const script_asm::Script script = script_asm::AssembleOrThrow(source);
        char name[32];
        std::snprintf(name, sizeof name, ".\\HD\\Script\\%05d.bin", number);
        ASSERT_TRUE(builders::WriteGameFile((folder_ + name).c_str(), script_asm::FileImage(script)));
    }
    // The marker shows where the playing track's button begins.
    bool MarkerShown(int track) {
        const HitRect r = MusicRoomTrackRect(track);
        for (int y = r.top - 4; y < r.top + 36; ++y)
            for (int x = r.left - 24; x < r.left - 2; ++x)
                if (PresentedPixel(x, y) == 0xF0C85Au) return true;
        return false;
    }
};

// ------------------------------------------------------------ music room

TEST_F(ExtrasTest, TheRoomOpensWithoutAMarkerForTheTitleMusicAndItsLastTrackCovered) {
    ReachMusicRoom();
    EXPECT_EQ(Room().CurrentTrack, TITLE_BGM);
    EXPECT_EQ(Room().TrackCount, MUSIC_ROOM_TRACKS_BEFORE_ENDING);
    // The title music belongs to no button, so the loop goes over the covered track's button as
    // well.
    for (int i = 0; i < MUSIC_ROOM_TRACK_COUNT; ++i) EXPECT_FALSE(MarkerShown(i)) << i;
    // Button 21 before any ending: no hover, no sound, no music.
    MoveMouse(MusicRoomTrackRect(20).left + 30, MusicRoomTrackRect(20).top + 10);
    Frame();
    ClickTrack(20);
    EXPECT_EQ(Room().Hovered, -1);
    EXPECT_EQ(Sounds(), SoundList{});
    EXPECT_EQ(CurrentBgmNumber, TITLE_BGM);
    // Back to the extra menu with the title music still playing: it goes on.
    const int starts = BgmStarts();
    const HitRect& back = MUSIC_ROOM_NAV[0];
    Click(back.left + 10, back.top + 10);
    ASSERT_GT(RunUntilRoutine(ExtraMenuRoutine), 0);
    EXPECT_EQ(BgmStarts(), starts);
    EXPECT_EQ(CurrentBgmNumber, TITLE_BGM);
}

TEST_F(ExtrasTest, ClickingThePlayingTrackStopsItAndClickingAgainStartsIt) {
    ReachMusicRoom();
    ClickTrack(4);
    // The cursor sound comes from the mouse reaching the button, the other from the click.
    EXPECT_EQ(Sounds(), (SoundList{"cursor", "decide"}));
    EXPECT_EQ(CurrentBgmNumber, 5);
    EXPECT_EQ(StageState.RequestedBgm, 5);
    EXPECT_EQ(Room().CurrentTrack, 5);
    Frame();
    EXPECT_TRUE(MarkerShown(4));
    ClickTrack(4);
    EXPECT_EQ(CurrentBgmNumber, 0);
    EXPECT_EQ(StageState.RequestedBgm, 0);
    EXPECT_FALSE(BgmStream.ThreadRunning());
    // A stopped room holds -1 here, while the current and the requested music numbers go to 0.
    EXPECT_EQ(Room().CurrentTrack, -1);
    Frame();
    EXPECT_FALSE(MarkerShown(4));
    ClickTrack(4);
    EXPECT_EQ(CurrentBgmNumber, 5);
    EXPECT_TRUE(BgmStream.ThreadRunning());
}

TEST_F(ExtrasTest, AfterAnEndingTheLastTrackPlaysAndAnUnlistedTrackHasNoMarker) {
    ReachMusicRoom([] { SystemData.EndingSeen = 1; });
    EXPECT_EQ(Room().TrackCount, MUSIC_ROOM_TRACK_COUNT);
    ClickTrack(20);
    EXPECT_EQ(CurrentBgmNumber, 21);
    // Music the room does not list (the opening's) shows no marker anywhere.
    Room().CurrentTrack = 22;
    Frame();
    for (int i = 0; i < MUSIC_ROOM_TRACK_COUNT; ++i) EXPECT_FALSE(MarkerShown(i)) << i;
    // -1 has two causes: 22 is in no row of the list, while 21 is in the list but lies beyond the
    // shorter count.
    EXPECT_EQ(MusicRoomTrackIndex(22, MUSIC_ROOM_TRACK_COUNT), -1);
    EXPECT_EQ(MusicRoomTrackIndex(21, MUSIC_ROOM_TRACKS_BEFORE_ENDING), -1) << "a covered track is not offered";
}

TEST_F(ExtrasTest, TheReplayPageKeepsATrackPlayingAndTheExtraMenuGoesBackToTheTitleMusic) {
    ReachMusicRoom();
    ClickTrack(2);
    const HitRect& toReplay = MUSIC_ROOM_NAV[1];
    Click(toReplay.left + 10, toReplay.top + 10);
    ASSERT_GT(RunUntilRoutine(RunRecollection), 0);
    EXPECT_EQ(CurrentBgmNumber, 3) << "the track plays on";
    const HitRect& back = RECOLLECTION_NAV[0];
    Click(back.left + 10, back.top + 10);
    ASSERT_GT(RunUntilRoutine(ExtraMenuRoutine), 0);
    // The title music comes back only on entering the extra menu, not on leaving the music room
    // for the replay page.
    EXPECT_EQ(CurrentBgmNumber, TITLE_BGM);
    EXPECT_EQ(StageState.RequestedBgm, TITLE_BGM);
}

// ------------------------------------------------------------ scene replay

TEST_F(ExtrasTest, ALockedTileShowsItsCoverAndIgnoresClicksSilently) {
    ReachRecollection({1});
    const HitRect locked = RecollectionTileRect(0), open = RecollectionTileRect(1);
    // Compares the same spot inside both tiles, so only the cover can account for the difference.
    EXPECT_NE(PresentedPixel(locked.left + 40, locked.top + 30), PresentedPixel(open.left + 40, open.top + 30));
    MoveMouse(locked.left + 40, locked.top + 30);
    Frame();
    // Drops what moving onto the tile may have sounded, so the empty list below speaks for the
    // click alone.
    ForgetSounds();
    ClickTile(0);
    EXPECT_EQ(Sounds(), SoundList{});
    EXPECT_EQ(SceneTask.Routine, RunRecollection);
}

TEST_F(ExtrasTest, TilesZeroAndThreePlayScenario270WithMarkersOneAndTwo) {
    // Both tiles lead to the same scenario, and the marker alone tells the script which scene to
    // play. Each pass ends in a running replay, so the program is closed and started again for the
    // next.
    for (const auto& [tile, marker] : {std::pair{0, 1}, std::pair{3, 2}}) {
        ReachRecollection({tile});
        ClickTile(tile);
        EXPECT_EQ(Sounds(), (SoundList{"cursor", "decide"}));
        // Stops as the scenario is about to start, before the script can change the music or the
        // marker.
        ASSERT_GT(RunUntilRoutine(StartReplayScenario), 0);
        EXPECT_EQ(CurrentScriptNo, 270u);
        EXPECT_EQ(ReplayMode(), marker);
        EXPECT_EQ(ReplayReturnRoutine, EnterRecollection);
        EXPECT_EQ(CurrentBgmNumber, 0) << "the replay starts in silence";
        CloseMainWindow();
        Restart();
    }
}

TEST_F(ExtrasTest, AReplayEndsWithAFadeToWhiteAndTheScriptTellsTheMarkersApart) {
    // Marker 1 ends at once; marker 2 shows a page first.
    WriteScenario(270, R"(
        SCOM_SCENE 1000
        SCOM_SHOW
        SCOM_IFEQ v95, 2, second
        SCOM_ENDREPLAY
    second:
        SCOM_MSG 0, 2, 255, 0, "二つ目の回想。#"
        SCOM_ENDREPLAY
    )");
    // Both tiles are unlocked at once, since the second replay follows in the same run.
    ReachRecollection({0, 3});
    ClickTile(0);
    // Accepts either state, so that a missing fade shows up in the next check and not as a wait
    // that runs out. During the fade the page is in Next, without one it would be in Routine at
    // once.
    ASSERT_GT(RunUntil([] { return SceneTask.Next == EnterRecollection || SceneTask.Routine == EnterRecollection; }), 0);
    EXPECT_EQ(SceneTask.Next, EnterRecollection) << "the scene showed: the way out fades";
    EXPECT_EQ(BattleUi, nullptr) << "the replay's battle scene went";
    ASSERT_GT(RunUntilRoutine(EnterRecollection), 0);
    EXPECT_EQ(CoverColour, ConvertColour(0xFFFFFF)) << "the way out through the command fades to white";
    ASSERT_GT(RunUntilRoutine(RunRecollection), 0);
    // The marker must be cleared here, or the next scenario would still count as a replay.
    EXPECT_EQ(ReplayMode(), 0);
    EXPECT_EQ(CurrentBgmNumber, TITLE_BGM);

    ClickTile(3);
    ASSERT_GT(RunUntilRoutine(MessageWaitRoutine), 0) << "marker 2 shows its page";
}

TEST_F(ExtrasTest, ThePopupsWayOutOfAReplayFadesToBlackAndCleansUpAsTheCommandDoes) {
    // Plays the demo data's own scenario, not one written by the test.
    ReachRecollection({builders::DEMO_REPLAY_TILE});
    ClickTile(builders::DEMO_REPLAY_TILE);
    ASSERT_GT(RunUntilRoutine(MessageWaitRoutine, 400), 0) << "the demo's story replays";
    EXPECT_EQ(ReplayMode(), 1);
    EXPECT_NE(BattleUi, nullptr);
    RightClick(320, 100);
    ASSERT_EQ(SceneTask.Routine, RunPopupMenu);
    const CPopupMenu& menu = *OpenMenu();
    int title = -1;
    // Looks the title command up by its number, so the test does not depend on its place in the
    // menu. On the way it checks that saving and loading are grey during a replay.
    for (size_t i = 0; i < menu.Items.size(); ++i) {
        if (menu.Items[i].Command == COMMAND_SAVE || menu.Items[i].Command == COMMAND_LOAD) {
            EXPECT_TRUE(menu.Items[i].Grey);
        }
        if (menu.Items[i].Command == COMMAND_TITLE) title = static_cast<int>(i);
    }
    ASSERT_GE(title, 0);
    // A copy, so the click does not depend on the menu outliving it.
    const plat::Rect r = menu.Layout.Rows[size_t(title)];
    Click(r.left + 20, r.top + 5);
    // Within a replay the title command leads back to the replay page and not to the title.
    EXPECT_EQ(SceneTask.Next, EnterRecollection);
    EXPECT_EQ(BattleUi, nullptr) << "the clean-up of the command runs here too";
    EXPECT_FALSE(BgmStream.ThreadRunning()) << "the replay's music stops";
    ASSERT_GT(RunUntilRoutine(EnterRecollection), 0);
    EXPECT_EQ(CoverColour, ConvertColour(0x000000));
    ASSERT_GT(RunUntilRoutine(RunRecollection), 0);
    EXPECT_EQ(ReplayMode(), 0);
    EXPECT_FALSE(std::filesystem::exists("SaveData/Palisan051.bin")) << "a replay does not save itself";
}

TEST_F(ExtrasTest, TheEndOfReplayCommandDoesNothingOutsideAReplay) {
    struct Case {
        int16_t marker;
        TaskRoutine back;
    };
    // Each case lacks one of the two conditions: the first has a way back but no marker, the
    // second a marker but no way back. Either lack alone must stop the command.
    for (const Case& c : {Case{0, EnterRecollection}, Case{1, nullptr}}) {
        ReplayMode() = c.marker;
        ReplayReturnRoutine = c.back;
        // Known values to compare with, so any change of routine made by the command shows.
        SceneTask.Routine = DispatchScriptCommand;
        SceneTask.Next = nullptr;
        EXPECT_EQ(ScomEndReplay(&SceneTask), 1);
        EXPECT_EQ(SceneTask.Routine, DispatchScriptCommand) << c.marker;
        EXPECT_EQ(SceneTask.Next, nullptr);
    }
    // Routine and marker are globals set by hand here, so they are cleared again. The last case
    // has already left the return routine null.
    SceneTask.Routine = nullptr;
    ReplayMode() = 0;
}

}  // namespace
