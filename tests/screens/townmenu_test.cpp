// The town between stages: its buttons, the party size check before setting
// out, the system menu, the way back from the shops and the hub, and the
// world map's condition icon.
#include "screens/menus_fixture.h"
#include "support/surface_pixel.h"

#include "game/scriptmode.h"
#include "graphics/resourcekeys.h"
#include "graphics/transition.h"
#include "screens/equipshop.h"
#include "screens/magicshop.h"
#include "screens/partyhub.h"
#include "screens/popupmenu.h"
#include "screens/screen.h"
#include "screens/title.h"
#include "screens/townmenu.h"
#include "script/background.h"
#include "script/scenarioexits.h"

#include <cstdio>
#include <cstring>

namespace {

// A town picture that has an entry and is not the world map, which the condition icon test depends
// on.
constexpr int32_t TOWN = 400501;
constexpr int STAGE = 3;  // sortie size 3

// What matters is its address: Enter() stores it in SceneRoutine, and setting out has to put it
// into SceneTask.Next.
int32_t Scene(CTask*) { return 1; }

class TownMenuTest : public MenuScreensTest {
protected:
    // Brings the town up with a full party of three. StartWith() only installs the routine, so
    // party and parameters are set before the first frame runs it. The values 7 and 9 are marks
    // that a later test looks for again, and the mouse is parked at (600, 20), clear of the
    // buttons.
    void Enter(int32_t picture = TOWN) {
        StartWith(EnterTownMenu);
        PrepareParty(STAGE);
        StageState.SetParty(1, 2, 3);
        SceneRoutine = Scene;
        SceneTask.Param[TOWN_PARAM_PICTURE] = picture;
        SceneTask.Param[TOWN_PARAM_SHOP] = 7;
        SceneTask.Param[3] = 9;
        MoveMouse(600, 20);
        ASSERT_GT(RunUntilRoutine(RunTownMenu), 0);
        ForgetSounds();
    }
    // Valid only while the town is the scene's object, since the cast is unchecked.
    CTownMenu* Town() { return static_cast<CTownMenu*>(SceneTask.Object); }
};

TEST_F(TownMenuTest, SettingOutOneMemberShortShowsTheNoticeUntilOneClick) {
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "right click" : "click");
        Enter();
        // Leaves two members where the stage asks for three.
        StageState.RemoveMember(3);
        ClickOn(TOWN_BUTTON_RECTS[TOWN_SET_OUT]);
        EXPECT_EQ(Sounds(), std::vector<std::string>({"cursor", "decide"}));
        EXPECT_EQ(SceneTask.Routine, RunTownMenuNotice);
        EXPECT_EQ(DrawTask.Routine, DrawTownMenuNotice);
        if (right)
            ScreensTest::RightClick(600, 20);
        else
            Click(600, 20);
        EXPECT_EQ(SceneTask.Routine, RunTownMenu) << "the notice goes, and no popup opens";
        EXPECT_EQ(DrawTask.Routine, DrawTownMenu);
        EXPECT_EQ(Town()->Hovered, -1);
        // Each pass needs a program started afresh, since Enter() begins with a new start.
        CloseMainWindow();
        Restart();
    }
    // The opposite case: with all three members the same button leaves the town and shows no
    // notice.
    Enter();
    ClickOn(TOWN_BUTTON_RECTS[TOWN_SET_OUT]);
    Frame();
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask) << "the party is complete";
    EXPECT_EQ(SceneTask.Next, Scene);
    EXPECT_EQ(SceneTask.Object, nullptr);
    EXPECT_EQ(StageState.HubMode, uint32_t(HUB_FROM_TOWN));
}

TEST_F(TownMenuTest, HoldingSpaceOpensTheSystemMenuAgainEachTimeItCloses) {
    Enter();
    // SetKey() holds the key down over several frames until it is released, which is what makes
    // the menu open again below.
    headless::SetKey(DIK_SPACE, true);
    Frame();
    Frame();
    ASSERT_EQ(SceneTask.Routine, RunPopupMenu);
    EXPECT_EQ(PopupReturnRoutine, RunTownMenu);
    PressKey(DIK_ESCAPE);  // dismissed: back to the town with Space still down
    Frame();
    EXPECT_EQ(SceneTask.Routine, RunPopupMenu) << "open again";
    // Space has to be up before this second Escape, or the town would open the menu once more.
    headless::SetKey(DIK_SPACE, false);
    PressKey(DIK_ESCAPE);
    Frame();
    EXPECT_EQ(SceneTask.Routine, RunTownMenu);
    EXPECT_EQ(SceneTask.Object, Town());
    EXPECT_EQ(DrawTask.Routine, DrawTownMenu);
}

// The system menu's way to the title does not pass through the town's own
// exit: the title takes the town's object and frees it (the sanitizer run
// reports it otherwise).
TEST_F(TownMenuTest, BackToTheTitleThroughTheSystemMenuReleasesTheTown) {
    Enter();
    RightClick();
    ASSERT_EQ(SceneTask.Routine, RunPopupMenu);
    PressKey(0x14);  // T: back to the title
    ASSERT_GT(RunUntilRoutine(TitleMenuRoutine), 0);
    EXPECT_NE(SceneTask.Exit, nullptr);
    // Both tasks point at the same object, so only the scene task may carry an exit routine. If
    // the draw task had one too, the title would be freed twice.
    EXPECT_EQ(DrawTask.Object, SceneTask.Object);
    EXPECT_EQ(DrawTask.Exit, nullptr);
}

TEST_F(TownMenuTest, ItsButtonsLeadToTheShopsAndTheHubWhichComesBackToTheSameTown) {
    const struct {
        int button;
        TaskRoutine to;
    } doors[] = {{TOWN_EQUIP_SHOP, OpenEquipShopFromTown}, {TOWN_MAGIC_SHOP, EnterMagicShop}};
    for (const auto& door : doors) {
        Enter();
        ClickOn(TOWN_BUTTON_RECTS[door.button]);
        EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
        EXPECT_EQ(SceneTask.Next, door.to);
        CloseMainWindow();
        Restart();
    }
    Enter();
    // Remembered so that the picture after the way back can be compared with the one before it.
    const uint32_t shown = PresentedPixel(320, 100);
    ClickOn(TOWN_BUTTON_RECTS[TOWN_PARTY_HUB]);
    ASSERT_GT(RunUntilRoutine(PartyMenuInput), 0);
    EXPECT_EQ(StageState.HubMode, uint32_t(HUB_FROM_TOWN));
    RightClick();
    ASSERT_GT(RunUntilRoutine(RunTownMenu), 0);
    // The visit to the hub has to preserve the town's parameters, as the town is entered again
    // from them.
    EXPECT_EQ(SceneTask.Param[TOWN_PARAM_PICTURE], TOWN);
    EXPECT_EQ(SceneTask.Param[TOWN_PARAM_SHOP], 7);
    EXPECT_EQ(SceneTask.Param[3], 9);
    EXPECT_EQ(PresentedPixel(320, 100), shown);
}

TEST_F(TownMenuTest, OnlyTheWorldMapShowsTheConditionIcon) {
    // Inside the icon (GMB01 24, 104 by 112 at (88, 216)).
    constexpr int X = 88 + 52, Y = 216 + 90;
    for (int32_t picture : {WORLD_MAP_PICTURE, TOWN}) {
        SCOPED_TRACE(picture);
        Enter(picture);
        // A second copy of the picture, loaded straight from the archive without anything drawn on
        // it, to compare with the town's own.
        CDDS7 plain;
        const int32_t position = BinarySearchKey(BACKGRD_KEYS, picture);
        char path[64];
        // The key's position in the table gives both archive and entry: position 2 x
        // ENTRIES_PER_ARCHIVE + 1, for example, is entry 1 of Backgrd02.aif.
        std::snprintf(path, sizeof path, ".\\HD\\Backgrd%02d.aif", position / ENTRIES_PER_ARCHIVE);
        ASSERT_TRUE(mcrLoadMask(path, position % ENTRIES_PER_ARCHIVE, plain, 1, 1));
        // Compares two truth values: the pixel inside the icon must differ on the world map and
        // must match in the town.
        EXPECT_EQ(SurfacePixel(Town()->Picture, X, Y) != SurfacePixel(plain, X, Y), picture == WORLD_MAP_PICTURE);
        // A point outside the icon agrees in both passes, which shows that the right picture was
        // loaded for the comparison.
        EXPECT_EQ(SurfacePixel(Town()->Picture, 600, 20), SurfacePixel(plain, 600, 20));
        CloseMainWindow();
        Restart();
    }
}

TEST_F(TownMenuTest, APictureWithoutAnEntryEndsTheProgram) {
    StartWith(EnterTownMenu);
    SceneTask.Param[TOWN_PARAM_PICTURE] = 400303;
    // Frame() returns false once the program has ended, here in the very frame that enters the
    // town.
    EXPECT_FALSE(Frame());
}

}  // namespace
