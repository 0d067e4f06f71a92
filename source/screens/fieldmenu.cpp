/*
 * Shows the member pages over a battle map, adding a page that lists the units there. EnterPage
 * opens every page: it makes the menu or reuses the task's current one, renders the page and
 * starts it. On creation the units' items are copied into EquipmentSlots, which the shared
 * equipment code edits, and Changed writes edits back to the unit. The scene's own routines wait
 * in the Saved fields of both the task and DrawTask, and PopFieldMenu puts them back when the menu
 * closes.
 */
#include "screens/fieldmenu.h"

#include <algorithm>
#include <memory>

#include "battle/lists.h"
#include "battle/state.h"
#include "battle/unit.h"
#include "game/members.h"
#include "game/stagestate.h"
#include "graphics/drawsurfaces.h"
#include "graphics/transition.h"
#include "screens/equipment.h"
#include "screens/menudraw.h"
#include "screens/screen.h"

const HitRect FIELD_MENU_TABS[5] = {
    {10, 318, 56, 348}, {56, 318, 102, 348}, {102, 318, 148, 348}, {148, 318, 194, 348}, {194, 318, 240, 348}};
const HitRect FIELD_VIEW_BUTTON_RECT = {262, 364, 307, 394};

namespace {

constexpr int UNITS_TAB = 3;
constexpr int TAB_Y = 318;
constexpr int VIEW_X = 262, VIEW_Y = 364;

// The sheets are named by pointer to member, so one constant table can fill the MemberSheets of
// whichever menu LoadMenuSheets is given.
const MenuSheetRow FIELD_MENU_SHEETS[] = {
    {&MemberSheets::SmallDigits, 0, 56, true, false},
    {&MemberSheets::ListArrows, 0, 63, true, false},
    {&MemberSheets::MoneyDigits, 0, 59, true, false},
    {&MemberSheets::CommandButtons, 0, 61, false, false},
    {&MemberSheets::NamePlates, 0, 55, true, false},
    {&MemberSheets::RosterLabels, 0, 54, true, false},
    {&MemberSheets::LevelDigits, 0, 57, true, false},
    {&MemberSheets::RecordLevelDigits, 0, 58, true, false},
    {&MemberSheets::RosterSlashes, 1, 0, true, false},
    {&MemberSheets::Arrows, 1, 2, true, false},
    {&MemberSheets::StockIcon, 0, 53, true, false},
    {&MemberSheets::Unused, 1, 3, false, false},
    {&MemberSheets::Portraits, 0, 51, false, false},
    {&MemberSheets::MemberFrames, 0, 50, true, false},
    {&MemberSheets::CharacterPictures, 1, 17, false, false},
    {&MemberSheets::Tabs, 1, 15, true, false},
    {&MemberSheets::ViewButton, 1, 14, false, false},
    {&MemberSheets::StatusDigits, 1, 16, true, false},
};

// The page hooks receive the base type, some of them const, while Changed needs to write. Casting
// is valid because FIELD_MENU_TABLE is given only to CFieldMenu objects, which CreateFieldMenu
// makes non-const.
CFieldMenu& Field(const CMemberPages& m) { return static_cast<CFieldMenu&>(const_cast<CMemberPages&>(m)); }
CFieldMenu* FieldOf(CTask* task) {
    // The exit routine tells what kind of object the task holds. Any other exit yields null
    // instead of a wrong cast, and EnterPage then builds a new menu.
    return task->Exit == ExitFieldMenu ? static_cast<CFieldMenu*>(Pages(task)) : nullptr;
}

bool OnMap(const CMemberPages& m, int k) {
    // The range is tested first, so UnitPlaces is never read out of bounds.
    return k >= 0 && k < PARTY_MEMBERS && Field(m).UnitPlaces[k] >= 0;
}
bool Selectable(const CMemberPages& m, int k) { return OnMap(m, k); }
int Overlay(const CMemberPages& m, int k) { return OnMap(m, k) ? 0 : -1; }
// Receiving depends on party membership, not on having a unit here, so it is wider than
// Selectable. For a receiver without a unit, Changed finds nothing to update and the item stands
// in EquipmentSlots alone.
bool Receives(const CMemberPages&, int k) { return StageState.MemberState(MemberIdOf(k)) == MEMBER_IN_PARTY; }

// Null covers an index out of range as well as a member without a unit on the map, so callers need
// only one test.
CUnit* UnitOf(const CFieldMenu& menu, int partyIndex) {
    if (partyIndex < 0 || partyIndex >= PARTY_MEMBERS) return nullptr;
    const int place = menu.UnitPlaces[partyIndex];
    return place >= 0 && place < FIELD_UNITS ? menu.Units[place] : nullptr;
}

// The unit on the map wears what the menu gave the member: the victory
// writes the unit back into the party, which would undo the change.
void Changed(CMemberPages& m, int partyIndex) {
    if (CUnit* unit = UnitOf(Field(m), partyIndex)) ReplaceUnitEquipment(*unit, EquipmentSlots[partyIndex]);
}

void DrawTab(CMemberPages& m, CDDS7& dest, int k, int row) {
    // Tab 2 in row 1 copies the area from (92, 30) to (138, 60) to x = 102, which is where
    // FIELD_MENU_TABS places that tab.
    DrawSurfaceAt(dest, m.Sheets.Tabs, {46 * k, 30 * row, 46 * k + 46, 30 * row + 30}, 10 + 46 * k, TAB_Y);
}

void CollectUnits(CFieldMenu& menu) {
    // Both arrays are reset before the list is looked at. Without a PcList every place stays -1,
    // so no member counts as being on the map.
    std::fill(std::begin(menu.Units), std::end(menu.Units), nullptr);
    std::fill(std::begin(menu.UnitPlaces), std::end(menu.UnitPlaces), -1);
    if (PcList == nullptr) return;
    int count = 0;
    for (CUnit* unit = PcList->Units.First(); unit != nullptr && count < FIELD_UNITS; unit = PcList->Units.After(unit)) {
        // Units that are no party member are skipped here, so the party index is a valid subscript
        // further down.
        if (MemberPartyIndex(unit->Type) < 0) continue;
        menu.Units[count++] = unit;
    }
    // Sorts by party index, whatever order the list had. Units with indices 3 and 1 end up as 1
    // and 3, giving UnitPlaces[1] = 0 and UnitPlaces[3] = 1, with the other places left at -1.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (MemberPartyIndex(menu.Units[j]->Type) < MemberPartyIndex(menu.Units[i]->Type))
                std::swap(menu.Units[i], menu.Units[j]);
    for (int i = 0; i < count; ++i) {
        const int p = MemberPartyIndex(menu.Units[i]->Type);
        if (menu.UnitPlaces[p] >= 0) continue;  // a second unit of one member keeps the first's place
        menu.UnitPlaces[p] = i;
        // What the unit carries now (treasures picked up on this map) is
        // what the menu shows and changes.
        for (int s = 0; s < EQUIPMENT_SLOTS; ++s) EquipmentSlots[p][s] = std::max(menu.Units[i]->Items[s], 0);
    }
}

void DrawUnitsPage(CFieldMenu& menu) {
    // Draws into the prepared page, not the screen, and only when the page is entered. The numbers
    // are therefore a snapshot, and switching the view means entering the page again.
    CDDS7& v = menu.Page;
    MemberSheets& s = menu.Sheets;
    DrawSurfaceAt(v, s.ViewButton, {0, 0, 45, 30}, VIEW_X, VIEW_Y);
    const bool stats = StageState.HubView == 1;
    // Counts the members drawn so far, while p picks the member's pictures. Members without a unit
    // leave no gap: with only 0 and 2 present, member 2 is drawn at y offset 80 using the frame
    // column that starts at 110.
    int n = 0;
    for (int p = 0; p < PARTY_MEMBERS; ++p) {
        const CUnit* unit = UnitOf(menu, p);
        if (unit == nullptr) continue;
        const CPartyRecord& record = PartyRecords[p];
        if (!stats) {
            const int y = 80 * n;
            // Row 6 of the frame sheet goes down first and row 0 is laid over it at the same spot,
            // so the two calls cannot be swapped.
            DrawSurfaceAt(v, s.MemberFrames, {55 * p, 61 * 6, 55 * p + 55, 61 * 7}, 324, 4 + y);
            DrawSurfaceAt(v, s.MemberFrames, {55 * p, 0, 55 * p + 55, 61}, 324, 4 + y);
            DrawSurfaceAt(v, s.NamePlates, {0, 24 * p, 100, 24 * p + 24}, 368, 14 + y);
            DrawSurfaceAt(v, s.RosterLabels, {0, 0, 30, 18}, 370, 45 + y);
            DrawSurfaceAt(v, s.RosterLabels, {0, 18, 30, 36}, 472, 16 + y);
            DrawSurfaceAt(v, s.RosterLabels, {0, 36, 30, 54}, 472, 46 + y);
            s.RosterSlashes.Draw(v, 565, 15 + y, nullptr);
            s.RosterSlashes.Draw(v, 565, 43 + y, nullptr);
            const auto small = [&](int x, int yy, int32_t value, int places) {
                DrawNumber(v, x, yy, value, s.SmallDigits, SMALL_DIGIT_WIDTH, SMALL_DIGIT_HEIGHT, places, 0, 0);
            };
            small(510, 18 + y, unit->Hp, 4);
            small(586, 18 + y, unit->MaxHp, 4);
            small(510, 47 + y, unit->Mp, 4);
            small(586, 47 + y, unit->MaxMp, 4);
            DrawNumberAuto(v, 404, 45 + y, unit->Level, s.RecordLevelDigits, 2);
            // Two levels are shown side by side: the unit's own in the larger place, and the party
            // record's Lv here.
            small(441, 47 + y, record.Lv, 2);
        } else {
            const int x = 48 * n;
            DrawSurfaceAt(v, s.MemberFrames, {55 * p, 61 * 6, 55 * p + 55, 61 * 7}, 376 + x, 44);
            DrawSurfaceAt(v, s.MemberFrames, {55 * p, 0, 55 * p + 55, 61}, 376 + x, 44);
            const auto small = [&](int yy, int32_t value, int places) {
                DrawNumber(v, 382 + x, yy, value, s.SmallDigits, SMALL_DIGIT_WIDTH, SMALL_DIGIT_HEIGHT, places, 0, 0);
            };
            DrawNumber(v, 402 + x, 122, unit->Level, s.SmallDigits, SMALL_DIGIT_WIDTH, SMALL_DIGIT_HEIGHT, 2, 0, 0);
            DrawNumber(v, 402 + x, 143, record.Lv, s.SmallDigits, SMALL_DIGIT_WIDTH, SMALL_DIGIT_HEIGHT, 2, 0, 0);
            const int32_t values[10] = {unit->Hp, unit->MaxHp, unit->Mp, unit->MaxMp, unit->Ap,
                                        unit->Dp, unit->Kp,    unit->Amp, unit->Qp,   unit->Sp};
            // Value i sits at y = 164 + 21i, so Hp is at 164, Ap (i = 4) at 248 and Sp (i = 9) at
            // 353. The order of the array must match the rows of the page.
            for (int i = 0; i < 10; ++i) small(164 + 21 * i, values[i], 4);
        }
        ++n;
    }
}

int32_t EnterPage(CTask* task, int page) {
    CFieldMenu* previous = FieldOf(task);
    CFieldMenu* menu = CreateFieldMenu(previous);
    if (menu == nullptr) return 0;
    menu->PageNumber = page;
    if (!RenderMemberPage(*menu)) {
        // Only a menu made by this call is freed on failure. A previous one still belongs to the
        // task, which goes on using it.
        if (previous == nullptr) {
            ReleaseMemberPages(*menu);
            delete menu;
        }
        return 0;
    }
    // Comes after RenderMemberPage because it adds to the page that call has prepared.
    if (page == PAGE_UNITS) DrawUnitsPage(*menu);
    // Registering ExitFieldMenu is also what lets FieldOf recognise the menu at the next page
    // change.
    return StartMemberPage(task, *menu, ExitFieldMenu);
}

}  // namespace

// Five tab rectangles but six tab routines: the last EnterFieldUnits answers the view button,
// which has its own rectangle and reaches the table through FIELD_VIEW_BUTTON.
const MemberScreenKind FIELD_MENU_TABLE = {
    FIELD_MENU_TABS,
    5,
    {CFieldMenu::OpenStatusPage, CFieldMenu::OpenEquipPage, CFieldMenu::OpenItemsPage, EnterFieldUnits,
     LeaveFieldMenu, EnterFieldUnits},
    FIELD_LEAVE_TAB,
    {nullptr, FieldStatusInput, FieldEquipInput, FieldItemsInput, FieldUnitsInput},
    {nullptr, DrawFieldMenu, DrawFieldEquip, DrawFieldItems, DrawFieldMenu},
    FieldWaitClick,
    FieldChooseGiveTarget,
    Selectable,
    Overlay,
    Receives,
    FieldEquipFromSlot,
    Changed,
    DrawTab,
};

CFieldMenu* CreateFieldMenu(CFieldMenu* previous) {
    CFieldMenu* menu = previous;
    if (menu == nullptr) {
        auto made = std::make_unique<CFieldMenu>();
        made->Kind = &FIELD_MENU_TABLE;
        if (!LoadMenuSheets(made->Sheets, FIELD_MENU_SHEETS, static_cast<int>(std::size(FIELD_MENU_SHEETS)))) {
            ReleaseMemberPages(*made);
            return nullptr;
        }
        // Runs only when the menu is made, not at a page change. The pages share one set of units,
        // and equipment is read from them once, before the player can alter anything.
        CollectUnits(*made);
        made->Member = 0;
        menu = made.release();
    }
    // The battle's own counts, which items used on the map have changed.
    menu->CountSource = PcList != nullptr ? &PcList->ItemCounts : &ConsumableCounts;
    // Done for a new and a reused menu alike, so a page starts from the same state either way.
    ResetMemberPages(*menu);
    return menu;
}

int32_t CFieldMenu::OpenStatusPage(CTask* task) { return EnterPage(task, PAGE_STATUS); }
int32_t CFieldMenu::OpenEquipPage(CTask* task) { return EnterPage(task, PAGE_EQUIP); }
int32_t CFieldMenu::OpenItemsPage(CTask* task) { return EnterPage(task, PAGE_ITEMS); }
int32_t EnterFieldUnits(CTask* task) { return EnterPage(task, PAGE_UNITS); }

int32_t LeaveFieldMenu(CTask* task) {
    CMemberPages& menu = *Pages(task);
    // Draws straight onto the screen: the other tabs in row 0 and the leaving tab in row 2, so the
    // fade starts from a picture with that tab marked. PopFieldMenu follows the fade.
    for (int k = 0; k < FIELD_LEAVE_TAB; ++k) DrawTab(menu, ScreenSurface, k, 0);
    DrawTab(menu, ScreenSurface, FIELD_LEAVE_TAB, 2);
    return LeaveScreen(task, MENU_FADE_MS, PopFieldMenu);
}

int32_t PopFieldMenu(CTask* task) {
    // The menu's own Object and Exit are overwritten here, so the menu has to be released before
    // this point. Both tasks are restored together, as the scene needs its logic and its drawing
    // back at the same time.
    task->Routine = task->SavedRoutine;
    task->Next = task->SavedNext;
    task->Exit = task->SavedExit;
    task->Object = task->SavedObject;
    DrawTask.Routine = DrawTask.SavedRoutine;
    DrawTask.Next = DrawTask.SavedNext;
    DrawTask.Exit = DrawTask.SavedExit;
    DrawTask.Object = DrawTask.SavedObject;
    // Cleared only after the copies above, so neither task keeps a second reference to the scene's
    // object.
    task->SavedRoutine = task->SavedNext = nullptr;
    task->SavedExit = nullptr;
    task->SavedObject = nullptr;
    DrawTask.SavedRoutine = DrawTask.SavedNext = nullptr;
    DrawTask.SavedExit = nullptr;
    DrawTask.SavedObject = nullptr;
    // Read after the restore, so it is the scene's routine and not the menu's. The scene takes
    // over once the fade-in, drawn with the restored DrawTask routine, has finished.
    const TaskRoutine scene = task->Routine;
    return AwaitTransition(task, FadeBlack(FADE_IN, MENU_FADE_MS, &ScratchScreens[0], DrawTask.Routine), scene);
}

void ExitFieldMenu(CTask* task) {
    auto* menu = static_cast<CFieldMenu*>(Pages(task));
    if (menu == nullptr) return;
    // DrawTask may share the menu object. Its pointer is dropped before the delete, and the draw
    // routines return early on a null object instead of reading freed memory.
    if (DrawTask.Object == task->Object) DrawTask.Object = nullptr;
    ReleaseMemberPages(*menu);
    delete menu;
    task->Object = nullptr;
    task->Exit = nullptr;
}

int32_t FieldStatusInput(CTask* task) { return MemberPagesStatusInput(task); }
int32_t FieldEquipInput(CTask* task) { return MemberPagesEquipInput(task); }
int32_t FieldItemsInput(CTask* task) { return MemberPagesItemsInput(task); }

int32_t FieldUnitsInput(CTask* task) {
    CMemberPages& m = *Pages(task);
    AdvanceMemberTimers(m);
    m.HoverKind = KIND_NONE;
    m.HoverIndex = -1;
    const int tab = HoverTab(m, task, UNITS_TAB);
    // Icons are tested only when no tab was hit, and the view button only when neither was, so one
    // element at most is hovered.
    const int icon = tab < 0 ? HoverMemberIcon(m, task) : -1;
    if (tab >= 0) {
        m.HoverKind = KIND_TAB;
        m.HoverIndex = tab;
    } else if (icon >= 0) {
        m.HoverKind = KIND_MEMBER;
        m.HoverIndex = icon;
    } else if (HitTestRects(&FIELD_VIEW_BUTTON_RECT, 1, task->CursorX, task->CursorY) == 0) {
        // The view button poses as a tab with an index of its own, so the click below handles it
        // through the same table as the real tabs.
        m.HoverKind = KIND_TAB;
        m.HoverIndex = FIELD_VIEW_BUTTON;
    }
    if (LeftClicked() && m.HoverIndex >= 0) {
        PlayDecideSound();
        if (m.HoverKind == KIND_MEMBER) return SelectMember(task, m.HoverIndex);
        // Switches between 0 and 1 before the page is entered again, because DrawUnitsPage reads
        // HubView while drawing.
        if (m.HoverIndex == FIELD_VIEW_BUTTON) StageState.HubView = (StageState.HubView + 1) % 2;
        return FIELD_MENU_TABLE.Tabs[m.HoverIndex](task);
    }
    if (RightClicked()) {
        PlayDecideSound();
        return FIELD_MENU_TABLE.Tabs[FIELD_LEAVE_TAB](task);
    }
    return 1;
}

int32_t DrawFieldMenu(CTask* task) {
    if (!task->Object) return 1;
    CMemberPages& m = *static_cast<CMemberPages*>(task->Object);
    DrawMemberPageBase(m);
    // The plain button is already part of the page, so only the hovered look is drawn over it, at
    // the same position.
    if (m.HoverKind == KIND_TAB && m.HoverIndex == FIELD_VIEW_BUTTON)
        DrawSurfaceAt(ScreenSurface, m.Sheets.ViewButton, {0, 30, 45, 60}, VIEW_X, VIEW_Y);
    return 1;
}

int32_t DrawFieldEquip(CTask* task) {
    if (!task->Object) return 1;
    CMemberPages& m = *static_cast<CMemberPages*>(task->Object);
    DrawMemberPageBase(m);
    DrawMemberEquipParts(m);
    return 1;
}

int32_t DrawFieldItems(CTask* task) {
    if (!task->Object) return 1;
    CMemberPages& m = *static_cast<CMemberPages*>(task->Object);
    DrawMemberPageBase(m);
    DrawMemberItemParts(m);
    return 1;
}

// The shared slot rules apply unchanged here; bringing the map unit into line is left to the
// Changed hook in the same table.
int FieldEquipFromSlot(int partyIndex, int carried, int target) { return EquipFromSlot(partyIndex, carried, target); }
int32_t FieldEquipToSlot(CTask* task) { return PagesEquipToSlot(task); }
int32_t FieldDropOnSlot(CTask* task) { return PagesDropOnSlot(task); }
int32_t FieldItemCommand(CTask* task) { return PagesItemCommand(task, Pages(task)->HoverIndex); }
int32_t FieldChooseGiveTarget(CTask* task) { return PagesChooseGiveTarget(task); }
int32_t FieldWaitClick(CTask* task) { return PagesWaitClick(task); }
