/*
 * Runs the member menu between battles as a thin layer over the shared page code.
 * MEMBER_MENU_TABLE hands that code the tab rectangles, page routines and member rules, and clicks
 * on tabs or members come back through the same table. A page is entered through EnterPage, which
 * reuses the menu object already on the task or makes one, renders the page and then starts it.
 * The task keeps the object until ExitMemberMenu releases it.
 */
#include "screens/membermenu.h"

#include <memory>

#include "game/members.h"
#include "game/stagestate.h"
#include "graphics/drawsurfaces.h"
#include "screens/equipment.h"
#include "screens/menudraw.h"
#include "screens/partyhub.h"
#include "screens/screen.h"

// The tabs touch and are 46 pixels wide; DrawTab computes the same left edges as 10 + 46 * k, so
// both have to move together.
const HitRect MEMBER_MENU_TABS[4] = {{10, 318, 56, 348}, {56, 318, 102, 348}, {102, 318, 148, 348}, {148, 318, 194, 348}};

namespace {

constexpr int BACK_TAB = 3;
constexpr int BACK_TAB_X = 148, TAB_Y = 318;

const MenuSheetRow MEMBER_MENU_SHEETS[] = {
    {&MemberSheets::SmallDigits, 0, 56, true, false},
    {&MemberSheets::ListArrows, 0, 63, true, false},
    {&MemberSheets::MoneyDigits, 0, 59, true, false},
    {&MemberSheets::CommandButtons, 0, 61, false, false},
    {&MemberSheets::NamePlates, 0, 55, true, false},
    {&MemberSheets::LevelDigits, 0, 57, true, false},
    {&MemberSheets::RecordLevelDigits, 0, 58, true, false},
    {&MemberSheets::Arrows, 1, 2, true, false},
    {&MemberSheets::StockIcon, 0, 53, true, false},
    {&MemberSheets::Unused, 1, 3, false, false},
    {&MemberSheets::Portraits, 0, 51, false, true},
    {&MemberSheets::MemberFrames, 0, 50, true, false},
    {&MemberSheets::CharacterPictures, 1, 17, false, false},
    {&MemberSheets::Tabs, 1, 15, true, false},
    {&MemberSheets::BackTab, 1, 18, false, false},
    {&MemberSheets::StatusDigits, 1, 16, true, false},
};

uint8_t State(int partyIndex) { return StageState.MemberState(MemberIdOf(partyIndex)); }

}  // namespace

bool MemberMenuSelectable(const CMemberPages&, int k) { return State(k) != MEMBER_ABSENT; }

// The result picks the MemberFrames cell that DrawMemberIcons lays over the icon; -1 means no
// overlay.
int MemberMenuOverlay(const CMemberPages&, int k) {
    switch (State(k)) {
        case MEMBER_AVAILABLE: return 1;
        case MEMBER_IN_PARTY: return 0;
        default: return -1;
    }
}

bool MemberMenuReceives(const CMemberPages&, int k) {
    return State(k) == MEMBER_AVAILABLE || State(k) == MEMBER_IN_PARTY;
}

namespace {

// The row picks the look: 0 plain, 1 hovered, 2 the current page. Tab 1 in row 2 is cut from {46,
// 60, 92, 90} and drawn at x 56.
void DrawTab(CMemberPages& m, CDDS7& dest, int k, int row) {
    if (k == BACK_TAB) {
        DrawSurfaceAt(dest, m.Sheets.BackTab, {0, 30 * row, 45, 30 * row + 30}, BACK_TAB_X, TAB_Y);
    } else {
        DrawSurfaceAt(dest, m.Sheets.Tabs, {46 * k, 30 * row, 46 * k + 46, 30 * row + 30}, 10 + 46 * k, TAB_Y);
    }
}

int32_t EnterPage(CTask* task, int page) {
    // The exit routine tells what Object points to: it is a CMemberMenu that can be reused only
    // while Exit is ExitMemberMenu.
    auto* previous = task->Exit == ExitMemberMenu ? static_cast<CMemberMenu*>(Pages(task)) : nullptr;
    CMemberMenu* menu = CreateMemberMenu(previous);
    if (menu == nullptr) return 0;
    menu->PageNumber = page;
    if (!RenderMemberPage(*menu)) {
        // A reused menu still belongs to the task, so a failure frees just an object made by this
        // call.
        if (previous == nullptr) {
            ReleaseMemberPages(*menu);
            delete menu;
        }
        return 0;
    }
    return StartMemberPage(task, *menu, ExitMemberMenu);
}

CMemberMenu& Menu(CTask* task) { return *static_cast<CMemberMenu*>(Pages(task)); }

}  // namespace

// Tabs are looked up by page number minus one but the input and draw routines by the page number
// itself, hence the null at the head of those two lists. The back tab has no page of its own, so
// their last entry is null as well.
const MemberScreenKind MEMBER_MENU_TABLE = {
    MEMBER_MENU_TABS,
    4,
    {EnterMemberStatus, EnterMemberEquip, EnterMemberItems, BackToPartyMenu, nullptr, nullptr},
    BACK_TAB,
    {nullptr, MemberStatusInput, MemberEquipInput, MemberItemsInput, nullptr},
    {nullptr, DrawMemberStatus, DrawMemberEquip, DrawMemberItems, nullptr},
    WaitClickToReturn,
    ChooseGiveTarget,
    MemberMenuSelectable,
    MemberMenuOverlay,
    MemberMenuReceives,
    EquipFromSlot,
    nullptr,
    DrawTab,
};

CMemberMenu* CreateMemberMenu(CMemberMenu* previous) {
    CMemberMenu* menu = previous;
    if (menu == nullptr) {
        auto made = std::make_unique<CMemberMenu>();
        made->Kind = &MEMBER_MENU_TABLE;
        if (!LoadMenuSheets(made->Sheets, MEMBER_MENU_SHEETS, static_cast<int>(std::size(MEMBER_MENU_SHEETS)))) {
            // Some sheets may already be loaded when a later one fails, so they are released
            // before the unique_ptr deletes the object.
            ReleaseMemberPages(*made);
            return nullptr;
        }
        // Set for a new object only; a reused one keeps the member that SelectMember stored before
        // entering the page again.
        made->Member = 0;
        menu = made.release();
    }
    ResetMemberPages(*menu);
    return menu;
}

int32_t EnterMemberStatus(CTask* task) { return EnterPage(task, PAGE_STATUS); }
int32_t EnterMemberEquip(CTask* task) { return EnterPage(task, PAGE_EQUIP); }
int32_t EnterMemberItems(CTask* task) { return EnterPage(task, PAGE_ITEMS); }

int32_t BackToPartyMenu(CTask* task) {
    CMemberMenu& menu = Menu(task);
    // Drawn straight onto the screen, not the page, so the fade out shows the back tab lit and the
    // other tabs plain.
    for (int k = 0; k < BACK_TAB; ++k) DrawTab(menu, ScreenSurface, k, 0);
    DrawTab(menu, ScreenSurface, BACK_TAB, 2);
    return LeaveScreen(task, MENU_FADE_MS, EnterPartyMenu);
}

void ExitMemberMenu(CTask* task) {
    auto* menu = static_cast<CMemberMenu*>(Pages(task));
    if (menu == nullptr) return;
    // The draw task may hold the same pointer; it is cleared before the delete, and the draw
    // routines return early on a null Object.
    if (DrawTask.Object == task->Object) DrawTask.Object = nullptr;
    ReleaseMemberPages(*menu);
    delete menu;
    task->Object = nullptr;
    task->Exit = nullptr;
}

int32_t MemberStatusInput(CTask* task) { return MemberPagesStatusInput(task); }
int32_t MemberEquipInput(CTask* task) { return MemberPagesEquipInput(task); }
int32_t MemberItemsInput(CTask* task) { return MemberPagesItemsInput(task); }

int32_t DrawMemberStatus(CTask* task) {
    if (task->Object) DrawMemberPageBase(*static_cast<CMemberPages*>(task->Object));
    return 1;
}

int32_t DrawMemberEquip(CTask* task) {
    if (!task->Object) return 1;
    auto& menu = *static_cast<CMemberPages*>(task->Object);
    DrawMemberPageBase(menu);
    DrawMemberEquipParts(menu);
    return 1;
}

int32_t DrawMemberItems(CTask* task) {
    if (!task->Object) return 1;
    auto& menu = *static_cast<CMemberPages*>(task->Object);
    DrawMemberPageBase(menu);
    DrawMemberItemParts(menu);
    return 1;
}

int32_t EquipToSlot(CTask* task) { return PagesEquipToSlot(task); }
int32_t DropOnSlot(CTask* task) { return PagesDropOnSlot(task); }
int32_t MemberItemCommand(CTask* task) { return PagesItemCommand(task, Menu(task).HoverIndex); }
int32_t ChooseGiveTarget(CTask* task) { return PagesChooseGiveTarget(task); }
int32_t WaitClickToReturn(CTask* task) { return PagesWaitClick(task); }
