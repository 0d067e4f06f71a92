// The field menu over a battle: opened as the stage routine opens it, its
// units page, its member icons, its equipment changes reaching the units on
// the map, the battle's live item counts, and the battle given back exactly.
#include "screens/menus_fixture.h"

#include "battle/lists.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "battle/unit.h"
#include "graphics/drawsurfaces.h"
#include "graphics/transition.h"
#include "screens/equipment.h"
#include "screens/fieldmenu.h"
#include "screens/membermenu.h"
#include "screens/screen.h"

#include <array>

namespace {

// The counters show whether the battle runs behind the menu. Open zeroes them just before the menu
// comes up.
int stageFrames = 0, stageDraws = 0, stageExits = 0;
// Only the addresses matter: they let a test tell the stage's object from the draw task's once
// both are given back.
int stageObject = 0, drawObject = 0;
int32_t StageRoutine(CTask*) {
    ++stageFrames;
    return 1;
}
int32_t StageDraw(CTask*) {
    ++stageDraws;
    return 1;
}
void StageExit(CTask*) { ++stageExits; }
void DrawExit(CTask*) {}

// What the stage routine does on the field menu's request.
int32_t OpenLikeTheStage(CTask* task) {
    task->SavedRoutine = StageRoutine;
    task->SavedNext = nullptr;
    task->SavedExit = StageExit;
    task->SavedObject = &stageObject;
    task->Exit = nullptr;
    task->Object = nullptr;
    DrawTask.SavedRoutine = StageDraw;
    DrawTask.SavedNext = nullptr;
    DrawTask.SavedExit = DrawExit;
    DrawTask.SavedObject = &drawObject;
    ScreenSurface.Draw(ScratchScreens[0], 0, 0, nullptr);
    return AwaitTransition(task, FadeBlack(FADE_OUT, 600, &ScreenSurface, nullptr), EnterFieldUnits);
}

class FieldMenuTest : public MenuScreensTest {
protected:
    // Units of party indexes 3, 0 and 1, in that list order.
    void Open() {
        StartWith(OpenLikeTheStage);
        PrepareParty(5);
        // Takes member numbers from 1, so 1, 2 and 4 are the party indexes 0, 1 and 3. Five
        // members are prepared, which leaves index 2 in the party but off the map.
        StageState.SetParty(1, 2, 4);
        // Must come before the loop, which puts the units into PcList.
        CreateBattleScene();
        const int order[3] = {3, 0, 1};
        for (int i = 0; i < 3; ++i) {
            units_[i].Type = static_cast<uint8_t>(MemberCharType(order[i]));
            for (int s = 0; s < EQUIPMENT_SLOTS; ++s) units_[i].Items[s] = EquipmentSlots[order[i]][s];
            PcList->Units.PushBack(&units_[i]);
        }
        stageFrames = stageDraws = stageExits = 0;
        ASSERT_GT(RunUntilRoutine(FieldUnitsInput), 0);
    }
    void TearDown() override {
        // The units belong to the fixture and not to the list, so they are unlinked before the
        // base takes the battle down. A unit with a null Next was never linked, as when Open
        // stopped early.
        if (PcList != nullptr)
            for (CUnit& u : units_)
                if (u.Next != nullptr) PcList->Units.Unlink(&u);
        MenuScreensTest::TearDown();
    }
    // Goes from the untyped pointer to CMemberPages first, then down to CFieldMenu. Valid only
    // while the menu is open.
    CFieldMenu& Menu() { return *static_cast<CFieldMenu*>(static_cast<CMemberPages*>(SceneTask.Object)); }
    void ClickIcon(int k) { Click(MEMBER_ICON_RECTS[k].left + 30, 440); }
    CUnit units_[3];
};

TEST_F(FieldMenuTest, TheUnitsShowInPartyOrderWhateverTheListOrder) {
    Open();
    CFieldMenu& menu = Menu();
    EXPECT_EQ(menu.PageNumber, PAGE_UNITS);
    // The list holds the indexes 3, 0, 1 and the page sorts them to 0, 1, 3, so units_[1] comes
    // first and units_[0] last.
    EXPECT_EQ(menu.Units[0], &units_[1]);
    EXPECT_EQ(menu.Units[1], &units_[2]);
    EXPECT_EQ(menu.Units[2], &units_[0]);
    EXPECT_EQ(menu.Units[3], nullptr);
    // Gives each party index its position in Units, or -1 off the map: index 3 stands at position
    // 2.
    const int32_t places[PARTY_MEMBERS] = {0, 1, -1, 2, -1, -1, -1, -1, -1, -1, -1};
    for (int p = 0; p < PARTY_MEMBERS; ++p) EXPECT_EQ(menu.UnitPlaces[p], places[p]) << "party index " << p;
    EXPECT_EQ(stageFrames, 0) << "nothing of the battle runs";
}

TEST_F(FieldMenuTest, MembersOffTheMapCannotBeChosen) {
    Open();
    ClickIcon(2);  // member 3 is in no unit on the map
    EXPECT_EQ(Menu().Member, 0);
    ClickIcon(3);
    EXPECT_EQ(Menu().Member, 3);
    EXPECT_EQ(SceneTask.Routine, FieldUnitsInput);
}

TEST_F(FieldMenuTest, TheViewButtonTogglesTheHubsView) {
    Open();
    ASSERT_EQ(StageState.HubView, 0u);
    ClickOn(FIELD_VIEW_BUTTON_RECT);
    EXPECT_EQ(StageState.HubView, 1u);
    EXPECT_EQ(SceneTask.Routine, FieldUnitsInput);
    ClickOn(FIELD_VIEW_BUTTON_RECT);
    EXPECT_EQ(StageState.HubView, 0u);
}

TEST_F(FieldMenuTest, LeavingGivesTheBattleBackExactly) {
    Open();
    RightClick();
    // The battle is given back only once the transition is over, so until then the way out is seen
    // in Next.
    EXPECT_EQ(SceneTask.Next, PopFieldMenu);
    ASSERT_GT(RunUntilRoutine(StageRoutine), 0);
    EXPECT_EQ(SceneTask.Exit, StageExit);
    EXPECT_EQ(SceneTask.Object, &stageObject);
    EXPECT_EQ(DrawTask.Routine, StageDraw);
    EXPECT_EQ(DrawTask.Exit, DrawExit);
    EXPECT_EQ(DrawTask.Object, &drawObject);
    // The exit routine is handed back without being called, because the battle goes on.
    EXPECT_EQ(stageExits, 0);
    Frame();
    EXPECT_GT(stageFrames, 0);
    EXPECT_GT(stageDraws, 0);
}

TEST_F(FieldMenuTest, EquipmentChangedHereReachesTheUnitOnTheMap) {
    Open();
    ClickOn(FIELD_MENU_TABS[1]);
    ASSERT_EQ(SceneTask.Routine, FieldEquipInput);
    const int32_t sword = EquipmentSlots[0][0];
    ASSERT_NE(sword, 0);
    ClickOn(WORN_SLOT_RECTS[0]);
    // The second click on the same slot takes the sword off, and it lands in slot 4, the first of
    // the bag.
    ClickOn(WORN_SLOT_RECTS[0]);
    EXPECT_EQ(EquipmentSlots[0][0], 0);
    CUnit& hero = units_[1];
    EXPECT_EQ(hero.Items[0], 0) << "the victory's write-back keeps the change";
    EXPECT_EQ(hero.Items[4], sword);
    // What the victory does with every unit on the map keeps it.
    StoreUnitToParty(hero);
    EXPECT_EQ(EquipmentSlots[0][0], 0);
    EXPECT_EQ(EquipmentSlots[0][4], sword);
    // A gift needs a receiver of the sortie: member 3 is only available.
    RunFor(600);
    ClickOn(CARRIED_SLOT_RECTS[0]);
    ClickOn(COMMAND_BUTTON_RECTS[COMMAND_GIVE]);
    ASSERT_EQ(SceneTask.Routine, FieldChooseGiveTarget);
    ClickIcon(2);
    EXPECT_EQ(EquipmentSlots[0][4], sword) << "not given";
    EXPECT_EQ(SceneTask.Routine, FieldEquipInput);
    RunFor(600);
    ClickOn(CARRIED_SLOT_RECTS[0]);
    ClickOn(COMMAND_BUTTON_RECTS[COMMAND_GIVE]);
    ClickIcon(3);
    // The sword goes to the receiver's first free bag slot, which is 4 or 5 depending on what that
    // member already carries.
    EXPECT_EQ(EquipmentSlots[3][4] == sword || EquipmentSlots[3][5] == sword, true);
    EXPECT_EQ(units_[0].Items[4] == sword || units_[0].Items[5] == sword, true) << "the receiver's unit has it";
    EXPECT_EQ(hero.Items[4], 0);
}

TEST_F(FieldMenuTest, TheItemPageShowsTheBattlesOwnCounts) {
    Open();
    // The two counts differ on purpose, so the 5 on the page can only come from the battle's list.
    PcList->ItemCounts[0] = 5;
    ConsumableCounts[0] = 2;
    ClickOn(FIELD_MENU_TABS[2]);
    ASSERT_EQ(SceneTask.Routine, FieldItemsInput);
    EXPECT_EQ(Menu().Counts[0], 5);
}

}  // namespace
