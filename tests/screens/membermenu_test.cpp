// The member menus on the demo data set: the equipment page's presses,
// double clicks, drops, gifts and refusals, the item page's list arrows, and
// the way back to the hub.
#include "screens/menus_fixture.h"

#include "graphics/transition.h"
#include "screens/equipment.h"
#include "screens/membermenu.h"
#include "screens/menudraw.h"
#include "screens/partyhub.h"

#include <algorithm>
#include <array>

namespace {

// Works the member menu by mouse and checks the equipment rows, the pressed item, the notices and
// the sounds. Enter starts a page, gives the hero a row of items and runs until the input routine
// has control; after that, clicks go to the screen's rectangles and Menu reads the object held by
// SceneTask. A row has ten slots: 0 is the weapon, 1 the armour, 2 and 3 the rings, and 4 to 9 are
// carried, so carried cell c is slot 4 + c.
constexpr int SWORD = 44, DAGGER = 43, ARMOUR = 191, RING_A = 21, RING_B = 22;
using Slots = std::array<int32_t, EQUIPMENT_SLOTS>;
using SoundList = std::vector<std::string>;

// Returns a copy, so whole rows can be compared in one check. A shorter initialiser leaves the
// remaining slots 0, which means empty: {SWORD, ARMOUR} is a row with nothing else in it.
Slots Row(int p) {
    Slots s;
    std::copy(EquipmentSlots[p], EquipmentSlots[p] + EQUIPMENT_SLOTS, s.begin());
    return s;
}
void SetRow(int p, const Slots& s) { std::copy(s.begin(), s.end(), EquipmentSlots[p]); }

class MemberMenuTest : public MenuScreensTest {
protected:
    void Enter(TaskRoutine page, TaskRoutine input, const Slots& hero) {
        StartWith(page);
        PrepareParty(3);
        StageState.SetParty(1, 2, 0);
        // Written before any frame runs, so that the page builds its texts from this row.
        SetRow(0, hero);
        ASSERT_GT(RunUntilRoutine(input), 0);
        ForgetSounds();
    }
    // An unchecked cast, valid only while a member menu routine owns the task.
    CMemberMenu& Menu() { return *static_cast<CMemberMenu*>(SceneTask.Object); }
    void ClickWorn(int s) { ClickOn(WORN_SLOT_RECTS[s]); }
    void ClickCarried(int c) { ClickOn(CARRIED_SLOT_RECTS[c]); }
    void ClickCommand(int b) { ClickOn(COMMAND_BUTTON_RECTS[b]); }
    void ClickIcon(int k) { Click(MEMBER_ICON_RECTS[k].left + 30, 440); }
};

TEST_F(MemberMenuTest, AFirstClickPressesAndASecondWithinHalfASecondTakesOff) {
    Enter(EnterMemberEquip, MemberEquipInput, {SWORD, ARMOUR});
    ClickWorn(0);
    EXPECT_EQ(Menu().PressedKind, KIND_WORN);
    EXPECT_EQ(Row(0), (Slots{SWORD, ARMOUR})) << "a press alone moves nothing";
    ClickWorn(0);
    // The sword leaves slot 0 for slot 4, the first carried one.
    EXPECT_EQ(Row(0), (Slots{0, ARMOUR, 0, 0, SWORD}));
    EXPECT_EQ(Menu().PressedKind, KIND_NONE);
    EXPECT_EQ(Sounds(), (SoundList{"decide", "decide"}));

    // A second click on another worn slot takes off the first one pressed.
    RunFor(600);
    ClickWorn(1);
    // The click lands on the weapon slot, which is empty by now, yet the armour is what moves. It
    // goes to slot 5 because slot 4 already holds the sword.
    ClickWorn(0);
    EXPECT_EQ(Row(0), (Slots{0, 0, 0, 0, SWORD, ARMOUR}));

    // After the half second the click presses anew.
    RunFor(600);
    ClickCarried(0);
    // Without this wait the next click would count as the second one and act on carried cell 0
    // instead of pressing cell 1.
    RunFor(600);
    ClickCarried(1);
    EXPECT_EQ(Menu().PressedKind, KIND_CARRIED);
    EXPECT_EQ(Menu().PressedIndex, 1);
}

TEST_F(MemberMenuTest, RingsGoToTheSecondSlotThenTheFirst) {
    Enter(EnterMemberEquip, MemberEquipInput, {SWORD, ARMOUR, 0, 0, RING_A, RING_B});
    // Putting on RING_A empties slot 4 and the carried items close up, so RING_B moves from slot 5
    // to slot 4. That is why the second ring is also clicked in carried cell 0.
    ClickCarried(0);
    ClickCarried(0);
    EXPECT_EQ(Row(0), (Slots{SWORD, ARMOUR, 0, RING_A, RING_B}));
    RunFor(600);
    ClickCarried(0);
    ClickCarried(0);
    EXPECT_EQ(Row(0), (Slots{SWORD, ARMOUR, RING_B, RING_A}));
    // Taking off the first ring moves the second into its place.
    RunFor(600);
    ClickWorn(2);
    ClickWorn(2);
    EXPECT_EQ(Row(0), (Slots{SWORD, ARMOUR, RING_A, 0, RING_B}));
}

TEST_F(MemberMenuTest, APressedWeaponDroppedOnAnEmptySlotGoesToTheFirstEmptyOne) {
    Enter(EnterMemberEquip, MemberEquipInput, {SWORD, ARMOUR, 0, 0, RING_A});
    ClickWorn(0);
    // A drop has no half-second limit: the press made before the wait still counts when the empty
    // cell is clicked.
    RunFor(600);
    // Carried cell 4 is slot 8, but the sword lands in slot 5, so the carried items stay without
    // gaps.
    ClickCarried(4);
    EXPECT_EQ(Row(0), (Slots{0, ARMOUR, 0, 0, RING_A, SWORD}));
    // A pressed carried weapon clicked onto the empty weapon slot goes on.
    ClickCarried(1);
    RunFor(600);
    ClickWorn(0);
    EXPECT_EQ(Row(0), (Slots{SWORD, ARMOUR, 0, 0, RING_A}));
}

TEST_F(MemberMenuTest, AnItemTheMemberMayNotHoldIsRefusedWithItsNotice) {
    int weapon = -1;
    // Takes the first weapon that member 0 may not equip, and the assertion below stops the test
    // if the table has none.
    for (int id = FIRST_WEAPON; id < FIRST_ARMOUR && weapon < 0; ++id)
        if (!ITEM_TABLE[id].Equippable(0)) weapon = id;
    ASSERT_GE(weapon, 0);
    Enter(EnterMemberEquip, MemberEquipInput, {SWORD, ARMOUR, 0, 0, weapon});
    ClickCarried(0);
    ClickCarried(0);
    EXPECT_EQ(Sounds(), (SoundList{"decide", "decide", "refuse"}));
    EXPECT_EQ(Menu().NoticeKind, NOTICE_CANNOT_EQUIP);
    // While the notice is up, the task waits for a click and not for page input, so the click that
    // follows only dismisses it and clears the press.
    EXPECT_EQ(SceneTask.Routine, WaitClickToReturn);
    EXPECT_EQ(Row(0), (Slots{SWORD, ARMOUR, 0, 0, weapon}));
    Click(320, 200);
    EXPECT_EQ(SceneTask.Routine, MemberEquipInput);
    EXPECT_EQ(Menu().NoticeKind, -1);
    EXPECT_EQ(Menu().PressedKind, KIND_NONE);
}

TEST_F(MemberMenuTest, AGiftMovesTheItemAndShowsTheReceiverOrRefusesAFullBag) {
    Enter(EnterMemberEquip, MemberEquipInput, {SWORD, ARMOUR, 0, 0, RING_A, DAGGER});
    const int receiver = 2;  // member 3, available
    // All six carried slots are taken while the worn ones are empty; a gift needs a carried slot,
    // so the free worn slots do not help.
    SetRow(receiver, {0, 0, 0, 0, RING_B, RING_B, RING_B, RING_B, RING_B, RING_B});
    ClickCarried(0);
    ClickCommand(COMMAND_GIVE);
    EXPECT_EQ(Menu().NoticeKind, NOTICE_CHOOSE_RECEIVER);
    EXPECT_EQ(SceneTask.Routine, ChooseGiveTarget);
    ClickIcon(receiver);
    // The view changes to the receiver even when the gift is refused, so the test must choose the
    // hero again before the second attempt.
    EXPECT_EQ(Menu().Member, receiver) << "the full member is shown";
    EXPECT_EQ(Menu().NoticeKind, NOTICE_RECEIVER_FULL);
    EXPECT_EQ(Sounds().back(), "refuse");
    EXPECT_EQ(Row(0), (Slots{SWORD, ARMOUR, 0, 0, RING_A, DAGGER})) << "nothing moved";
    Click(320, 200);

    // Back to the hero, and a gift to a member with room.
    ClickIcon(0);
    SetRow(receiver, {});
    // Carried cell 1 is slot 5, the dagger. The receiver gets it in slot 4, carried and not put
    // on.
    ClickCarried(1);
    ClickCommand(COMMAND_GIVE);
    ClickIcon(receiver);
    EXPECT_EQ(Menu().Member, receiver);
    EXPECT_EQ(Menu().PageNumber, PAGE_EQUIP);
    EXPECT_EQ(Row(0), (Slots{SWORD, ARMOUR, 0, 0, RING_A}));
    EXPECT_EQ(Row(receiver), (Slots{0, 0, 0, 0, DAGGER}));
    EXPECT_EQ(Menu().EquipIds[4], DAGGER) << "the receiver's texts are built";
}

TEST_F(MemberMenuTest, ARightClickWithAPressClearsItSilentlyThenGoesBackToTheHub) {
    Enter(EnterMemberEquip, MemberEquipInput, {SWORD, ARMOUR});
    ClickWorn(0);
    ForgetSounds();
    RightClick();
    EXPECT_EQ(Menu().PressedKind, KIND_NONE);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(SceneTask.Routine, MemberEquipInput);
    RightClick();
    EXPECT_EQ(Sounds(), SoundList{"decide"});
    // Next, not Routine, already names the hub: leaving goes through another routine first, unlike
    // a change of page.
    EXPECT_EQ(SceneTask.Next, EnterPartyMenu);
    ASSERT_GT(RunUntilRoutine(PartyMenuInput), 0);
}

TEST_F(MemberMenuTest, ListArrowsStopAtTheEndsAndEmptyConsumablesCannotBeHovered) {
    Enter(EnterMemberItems, MemberItemsInput, {SWORD, ARMOUR});
    MoveMouse(Cx(LIST_ARROW_RECTS[0]), Cy(LIST_ARROW_RECTS[0]));
    Frame();
    EXPECT_EQ(Menu().HoverKind, KIND_NONE) << "the left arrow on the first page";
    ClickOn(LIST_ARROW_RECTS[1]);
    EXPECT_EQ(Menu().ListPage, 1);
    ClickOn(LIST_ARROW_RECTS[1]);
    // The list has three pages, 0 to 2, so two clicks reach the end and the right arrow must then
    // stop reacting.
    EXPECT_EQ(Menu().ListPage, 2);
    MoveMouse(Cx(LIST_ARROW_RECTS[1]), Cy(LIST_ARROW_RECTS[1]));
    Frame();
    EXPECT_EQ(Menu().HoverKind, KIND_NONE) << "the right arrow on the last page";
    ClickOn(LIST_ARROW_RECTS[0]);
    ClickOn(LIST_ARROW_RECTS[0]);
    ASSERT_EQ(Menu().ListPage, 0);
    // Neighbouring cells with and without stock are needed, so that the count alone explains the
    // different hover results.
    ASSERT_GT(ConsumableCounts[0], 0);
    ASSERT_EQ(ConsumableCounts[1], 0);
    MoveMouse(Cx(CONSUMABLE_CELL_RECTS[0]), Cy(CONSUMABLE_CELL_RECTS[0]));
    Frame();
    EXPECT_EQ(Menu().HoverKind, KIND_CARRIED);
    MoveMouse(Cx(CONSUMABLE_CELL_RECTS[1]), Cy(CONSUMABLE_CELL_RECTS[1]));
    Frame();
    EXPECT_EQ(Menu().HoverKind, KIND_NONE) << "a count of 0";
}

TEST_F(MemberMenuTest, TabsAndIconsChangePageAndMemberOnOneObject) {
    Enter(EnterMemberStatus, MemberStatusInput, {SWORD, ARMOUR});
    // The address is kept to show that changing the page reuses the object. A rebuilt menu would
    // lose the member and any state held in it.
    CMemberMenu* menu = &Menu();
    ClickOn(MEMBER_MENU_TABS[2]);
    EXPECT_EQ(SceneTask.Routine, MemberItemsInput) << "no fade between pages";
    EXPECT_EQ(&Menu(), menu);
    ClickIcon(1);
    EXPECT_EQ(Menu().Member, 1);
    EXPECT_EQ(Menu().PageNumber, PAGE_ITEMS);
    // Absent members cannot be chosen.
    ClickIcon(9);
    EXPECT_EQ(Menu().Member, 1);
}

}  // namespace
