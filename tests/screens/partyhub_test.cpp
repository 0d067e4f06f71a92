// The party hub on the demo data set: the sortie choice within the stage's
// size and its forced members, leaving, the view switch.
#include "screens/menus_fixture.h"

#include "game/quests.h"
#include "game/saveheader.h"
#include "save/save-load.h"
#include "screens/memberpages.h"
#include "game/scriptmode.h"
#include "graphics/transition.h"
#include "screens/membermenu.h"
#include "screens/partyhub.h"
#include "screens/screen.h"

namespace {

// Opens the party hub straight at its entry with a known party and checks what clicks do to it.
// Enter fixes the stage, the members, the mode and the view, then runs frames until the hub takes
// input. From there a member click changes the member's state and the party list in StageState,
// while the buttons switch the view or lead on to a member menu. The last test follows one item
// from the equipment page through a save file and back.
constexpr int STAGE = 3;  // sortie size 3, members 1 and 2 forced

int32_t Scenario(CTask*) { return 1; }

class PartyHubTest : public MenuScreensTest {
protected:
    void Enter(uint32_t mode, uint32_t view = HUB_VIEW_ROSTER) {
        StartWith(EnterPartyMenu);
        PrepareParty(STAGE);
        // The third place stays open: members 1 and 2 are the forced ones and the sortie holds 3.
        StageState.SetParty(1, 2, 0);
        StageState.HubMode = mode;
        StageState.HubView = view;
        SceneRoutine = Scenario;
        ASSERT_GT(RunUntilRoutine(PartyMenuInput), 0);
    }
    CPartyMenu* Hub() { return static_cast<CPartyMenu*>(SceneTask.Object); }
    // Cells begin with member 2, as the hero, member 1, has none: member 4 is cell 2.
    void ClickMember(int id) { ClickOn(HubMemberRect(Hub()->ViewKind, id - 2)); }
};

// Member 3 fills the sortie as 1, 2, 3, so member 4 is turned away; once member 3 is taken out,
// member 4 gets the last place, index 2 of the list.
TEST_F(PartyHubTest, ForcedMembersStayAndAFullSortieTakesNoOneUntilRoomIsMade) {
    Enter(HUB_FROM_SCRIPT);
    ASSERT_EQ(Quest(STAGE).sortieSize, 3);
    ForgetSounds();
    ClickMember(2);
    EXPECT_EQ(Sounds().back(), "decide") << "a forced member still answers the click";
    EXPECT_EQ(StageState.MemberState(2), MEMBER_IN_PARTY);
    ClickMember(3);
    EXPECT_EQ(StageState.MemberState(3), MEMBER_IN_PARTY);
    EXPECT_EQ(StageState.PartyCount, 3u);
    ClickMember(4);
    EXPECT_EQ(StageState.MemberState(4), MEMBER_AVAILABLE) << "the sortie is full";
    EXPECT_EQ(StageState.PartyCount, 3u);
    ClickMember(3);
    ClickMember(4);
    EXPECT_EQ(StageState.MemberState(3), MEMBER_AVAILABLE);
    EXPECT_EQ(StageState.MemberState(4), MEMBER_IN_PARTY);
    EXPECT_EQ(StageState.PartyList()[2], 4);
}

TEST_F(PartyHubTest, TheHeroHasNoCellAndAbsentMembersNone) {
    Enter(HUB_FROM_SCRIPT);
    MoveMouse(100, 40);  // the hero's cell
    Frame();
    EXPECT_EQ(Hub()->Hovered, -1);
    // PrepareParty makes only members 2 to 6 available, so cell 9 must not answer the cursor.
    const HitRect absent = HubMemberRect(HUB_VIEW_ROSTER, 9);  // member 11
    MoveMouse(Cx(absent), Cy(absent));
    Frame();
    EXPECT_EQ(Hub()->Hovered, -1);
    const HitRect present = HubMemberRect(HUB_VIEW_ROSTER, 1);
    ForgetSounds();
    MoveMouse(Cx(present), Cy(present));
    Frame();
    EXPECT_EQ(Hub()->HoverGroup, 1);
    EXPECT_EQ(Hub()->Hovered, 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"cursor"});
}

TEST_F(PartyHubTest, ARightClickLeavesLikeTheLastButton) {
    Enter(HUB_FROM_SCRIPT);
    ForgetSounds();
    RightClick();
    EXPECT_EQ(Sounds(), std::vector<std::string>{"decide"});
    Frame();
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    EXPECT_EQ(SceneTask.Next, Scenario) << "opened by the script, back to the scenario";
    EXPECT_EQ(SceneTask.Object, nullptr);
}

TEST_F(PartyHubTest, TheViewSwitchKeepsTheObjectAndFadesOutAndIn) {
    Enter(HUB_FROM_SCRIPT);
    CPartyMenu* hub = Hub();
    ClickOn(HubButtonRect(HUB_VIEW_ROSTER, 0));
    const int frames = RunUntilRoutine(PartyMenuInput);
    // One fade out and one in, with six frames of 16 ms, 96 ms, to spare.
    EXPECT_NEAR(frames * 16, 2 * MENU_FADE_MS, 6 * 16);
    EXPECT_EQ(Hub(), hub) << "the exit routine did not run";
    EXPECT_EQ(SceneTask.Exit, ExitPartyMenu);
    EXPECT_EQ(hub->Mode, int32_t(HUB_FROM_SCRIPT));
    EXPECT_EQ(hub->ViewKind, int32_t(HUB_VIEW_STATS));
    EXPECT_EQ(StageState.HubView, HUB_VIEW_STATS);
    EXPECT_EQ(DrawTask.Routine, DrawPartyStats);
    // In the statistics view the members are the icons along the bottom.
    ClickMember(3);
    EXPECT_EQ(StageState.MemberState(3), MEMBER_IN_PARTY);
}

TEST_F(PartyHubTest, FromTheTownItsButtonsLeadToTheMemberMenus) {
    Enter(HUB_FROM_TOWN);
    ClickOn(HubButtonRect(HUB_VIEW_ROSTER, 1));
    ASSERT_GT(RunUntilRoutine(MemberEquipInput), 0);
    EXPECT_EQ(DrawTask.Routine, DrawMemberEquip);
    EXPECT_EQ(SceneTask.Exit, ExitMemberMenu);
}

}  // namespace

namespace {

// The hub's way into the equipment page and back, then a save: the file
// carries what the player put on.
TEST_F(PartyHubTest, AnItemPutOnThroughTheHubIsInTheNextSave) {
    Enter(HUB_FROM_TOWN);
    constexpr int RING = 25;
    EquipmentSlots[0][4] = RING;
    ClickOn(HubButtonRect(HUB_VIEW_ROSTER, 1));
    ASSERT_GT(RunUntilRoutine(MemberEquipInput), 0);
    // Two clicks on the same slot move the ring from index 4, the first carried slot, to index 3.
    ClickOn(CARRIED_SLOT_RECTS[0]);
    ClickOn(CARRIED_SLOT_RECTS[0]);
    ASSERT_EQ(EquipmentSlots[0][3], RING);
    RightClick();
    ASSERT_GT(RunUntilRoutine(PartyMenuInput), 0);

    // The hub was started without a script, so the scene and the mode that go with the save are
    // set by hand.
    SaveHeader.CurrentScene = 1000;
    ScriptMode = SCRIPT_MODE_RUN;
    ASSERT_EQ(SaveData(2), 1);
    // Wipes the equipment, so that the ring found afterwards can only come from the file.
    InitParty();
    ASSERT_NE(EquipmentSlots[0][3], RING);
    ASSERT_EQ(LoadData(2), 1);
    EXPECT_EQ(EquipmentSlots[0][3], RING);
    // Putting the ring on moved it, so its old slot is empty in the save too.
    EXPECT_EQ(EquipmentSlots[0][4], 0);
}

}  // namespace
