/*
 * Runs the equipment shop as a task whose routine changes as the visit goes on: a greeting when
 * coming from the town, the page set-up, then input until an exit. An input step first finds what
 * the cursor is over, and a click then acts on that hover or on the element pressed earlier. A
 * completed purchase or sale and a change of member end in RefreshMember, which rebuilds what
 * depends on the member. Drawing is a separate routine reading the same shop object, so it shows
 * the hover, press and notice that input left there. ExitEquipShop deletes that object.
 */
#include "screens/equipshop.h"

#include <algorithm>
#include <memory>

#include "battle/party.h"
#include "graphics/drawsurfaces.h"
#include "graphics/resident.h"
#include "screens/equipment.h"
#include "screens/membermenu.h"
#include "screens/menudraw.h"
#include "screens/partyhub.h"
#include "screens/screen.h"
#include "script/banners.h"
#include "shell/diagnostics.h"

// Tab k starts at x = 18 + 32k and is 31 wide, so tab 6 spans 210 to 241.
const HitRect EQUIP_CATEGORY_RECTS[SHOP_CATEGORIES] = {
    {18, 242, 49, 272},   {50, 242, 81, 272},   {82, 242, 113, 272},  {114, 242, 145, 272},
    {146, 242, 177, 272}, {178, 242, 209, 272}, {210, 242, 241, 272},
};

namespace {

constexpr int32_t SHOP_ARCHIVE = 1;  // GMB01: the greeting pictures and the shop picture
constexpr int32_t CATEGORY_TABS_ENTRY = 30;

// The downcast holds only for a task whose object CreateEquipShop made. The second overload serves
// hooks such as BuildEquipFlags, which the shared shop code knows by the base type.
CEquipShop& Shop(CTask* task) { return static_cast<CEquipShop&>(*Pages(task)); }
CEquipShop& Shop(CShopScreen& s) { return static_cast<CEquipShop&>(s); }

void BuildEquipFlags(CShopScreen& s) {
    CEquipShop& shop = Shop(s);
    // The tests run in this order so that Item is not asked about a row past the page's end or a
    // negative id; such rows get 0.
    for (int r = 0; r < SHOP_PAGE_LINES; ++r)
        shop.Equippable[r] = r < shop.ItemsOnPage && shop.Ids[r] >= 0 && Item(shop.Ids[r]).Equippable(shop.Member);
}

void NoTab(CMemberPages&, CDDS7&, int, int) {}

// The member's equipment anew after a change, and back to input.
int32_t RefreshMember(CTask* task) {
    // Needed after a change of member as much as after a trade: the flags, texts and statistics
    // all depend on the member. The selection is cleared as well, because a removal can leave the
    // pressed slot index pointing at a different item.
    CEquipShop& shop = Shop(task);
    BuildEquipFlags(shop);
    if (!BuildEquipmentTexts(shop.EquipIds, shop.EquipNames, shop.EquipDescriptions, shop.EquipShortTexts, shop.Member))
        DebugPrintf("\tBuildEquipmentTexts() - No font to render the equipment with.\n");
    ComputeMemberStats(shop);
    ClearShopSelection(shop);
    task->Routine = ShopInputRoutine;
    task->Next = nullptr;
    return 1;
}

// Gives 0 for an empty slot and also when the kind is not a slot at all, where SlotOfKind yields a
// negative number. Callers can therefore pass whatever is pressed or hovered and just test for a
// result above 0.
int32_t ShownSlotItem(const CEquipShop& shop, int kind, int index) {
    const int slot = SlotOfKind(kind, index);
    return slot >= 0 && shop.EquipIds[slot] > 0 ? shop.EquipIds[slot] : 0;
}

bool SlotPressed(const CEquipShop& shop) { return ShownSlotItem(shop, shop.PressedKind, shop.PressedIndex) > 0; }

void FindHover(CEquipShop& shop, const CTask* task) {
    // Hover is worked out from nothing on each input step. The tests below return at the first
    // hit, so their order is the priority between areas, and the buy, sell and command buttons are
    // reached only when nothing earlier matched.
    SetHover(shop, KIND_NONE, -1);
    shop.HoveredId = -1;
    const int row = HoverStockRow(shop, task);
    if (row >= 0) {
        SetHover(shop, KIND_STOCK, row);
        shop.HoveredId = shop.Ids[row];
        return;
    }
    const int icon = HitTestRects(MEMBER_ICON_RECTS, MEMBER_ICON_COUNT, task->CursorX, task->CursorY);
    if (icon >= 0) {
        // An icon that cannot be chosen keeps its index: the click sounds and
        // only clears the press.
        const bool other = icon != shop.Member && MemberMenuSelectable(shop, icon);
        SetHover(shop, other ? KIND_MEMBER : KIND_NONE, icon);
        return;
    }
    const int tab = HoverCategory(shop, task);
    if (tab >= 0) return SetHover(shop, KIND_CATEGORY, tab);
    const int arrow = HoverPageArrow(shop, task);
    if (arrow >= 0) return SetHover(shop, KIND_PAGE_ARROW, arrow);
    const int exit = HoverExit(task);
    if (exit >= 0) return SetHover(shop, KIND_EXIT, exit);
    if (HoverEquipSlots(shop, task)) {
        // HoverEquipSlots has already set the hover kind and index, so the slot number is derived
        // from those to look up the item id.
        const int slot = SlotOfKind(shop.HoverKind, shop.HoverIndex);
        shop.HoveredId = slot >= 0 ? shop.EquipIds[slot] : -1;
        return;
    }
    // The pressed element decides which buttons react: a catalogue row enables only the buy
    // button, a worn or carried slot the command buttons and the sell button. With nothing pressed
    // none of them can be hovered, so a click there does nothing.
    if (shop.PressedKind == KIND_STOCK) {
        if (HitTestRects(&BUY_SELL_RECTS[BUY_BUTTON], 1, task->CursorX, task->CursorY) == 0)
            SetHover(shop, KIND_BUY_SELL, BUY_BUTTON);
        return;
    }
    if (shop.PressedKind != KIND_WORN && shop.PressedKind != KIND_CARRIED) return;
    const int command = HitTestRects(COMMAND_BUTTON_RECTS, COMMAND_COUNT, task->CursorX, task->CursorY);
    if (command >= 0) return SetHover(shop, KIND_COMMAND, command);
    if (HitTestRects(&BUY_SELL_RECTS[SELL_BUTTON], 1, task->CursorX, task->CursorY) == 0)
        SetHover(shop, KIND_BUY_SELL, SELL_BUTTON);
}

int32_t ClickStockRow(CTask* task, CEquipShop& shop) {
    const int row = shop.HoverIndex;
    // Tested before the sound and the press, so a row the party cannot pay for never becomes the
    // pressed one. ShopBuySell relies on this and does not look at the money again.
    if (!Affordable(shop.Prices[row])) {
        ClearShopSelection(shop);
        return 1;
    }
    PlayDecideSound();
    if (shop.PressedKind == KIND_STOCK && shop.Press.Running()) return ShopBuySell(task, BUY_BUTTON);
    PressElement(shop, KIND_STOCK, row);
    return 1;
}

int32_t Click(CTask* task, CEquipShop& shop) {
    // Stock rows are handled ahead of the common sound because ClickStockRow plays it only for a
    // row that can be paid for.
    if (shop.HoverKind == KIND_STOCK) return ClickStockRow(task, shop);
    PlayDecideSound();
    switch (shop.HoverKind) {
        case KIND_CATEGORY: ClickCategory(shop); return 1;
        case KIND_MEMBER: return SelectMember(task, shop.HoverIndex);
        case KIND_PAGE_ARROW: ClickPageArrow(shop); return 1;
        case KIND_WORN:
        case KIND_CARRIED: return ClickEquipSlot(task, shop);
        case KIND_COMMAND: return ShopEquip(task);
        case KIND_BUY_SELL: return ShopBuySell(task, shop.HoverIndex);
        case KIND_EXIT: return ExitEquipShopRoutine(task);
        default: ClearShopSelection(shop); return 1;
    }
}

// The row's look: white, yellow when hovered, red when pressed; grey when
// the member may not wear it, and grey with the price greyed out when the
// party cannot pay it.
void DrawStock(CEquipShop& shop) {
    for (int r = 0; r < shop.ItemsOnPage; ++r) {
        // The branches below are in order of priority. A pressed row is red whatever else holds,
        // and a hovered row the party cannot afford stays grey with icon 3. An unwearable row is
        // grey only while neither pressed nor hovered, and keeps its plain digits and icon if
        // affordable.
        int colour = LIST_STATE_COLOURS[LIST_PLAIN], digits = DIGITS_PLAIN, icon = 0;
        if (shop.PressedKind == KIND_STOCK && shop.PressedIndex == r) {
            colour = LIST_STATE_COLOURS[LIST_PRESSED];
            digits = DIGITS_LOWER;
            icon = 2;
        } else if (!Affordable(shop.Prices[r])) {
            colour = LIST_STATE_COLOURS[LIST_GREY];
            digits = DIGITS_NONE_LEFT;
            icon = 3;
        } else if (shop.HoverKind == KIND_STOCK && shop.HoverIndex == r) {
            colour = LIST_STATE_COLOURS[LIST_HOVERED];
            digits = DIGITS_HOVERED;
            icon = 1;
        } else if (!shop.Equippable[r]) {
            colour = LIST_STATE_COLOURS[LIST_GREY];
        }
        DrawStockRow(shop, r, colour, digits, icon);
    }
}

void DrawCommandButtons(CEquipShop& shop) {
    for (int b = 0; b < COMMAND_COUNT; ++b) {
        bool available = false;
        // With a carried item pressed, equip and give are available while take off and discard get
        // column 3; with a worn item pressed, take off and give are. Discard is never available
        // here, matching ShopEquip, which refuses it.
        if (SlotPressed(shop)) {
            available = b == COMMAND_GIVE || (b == COMMAND_EQUIP && shop.PressedKind == KIND_CARRIED) ||
                        (b == COMMAND_TAKE_OFF && shop.PressedKind == KIND_WORN);
        }
        const int column = !available ? 3 : shop.HoverKind == KIND_COMMAND && shop.HoverIndex == b ? 1 : 0;
        DrawListButton(ScreenSurface, shop.Sheets.CommandButtons, b, column);
    }
}

// What the pressed (else the hovered) row or slot shows: its item, and
// the catalogue row or the slot it is in (-1 for the other).
struct Shown {
    int32_t item = 0;
    int row = -1;
    int slot = -1;
};

Shown ShownThing(const CEquipShop& shop) {
    // A pressed element wins over the hovered one, so its description and price stay up while the
    // cursor travels to a button.
    const bool pressed = shop.PressedKind != KIND_NONE;
    const int kind = pressed ? shop.PressedKind : shop.HoverKind;
    const int index = pressed ? shop.PressedIndex : shop.HoverIndex;
    Shown shown;
    if (kind == KIND_STOCK && index >= 0 && index < shop.ItemsOnPage && shop.Ids[index] > 0) {
        shown.item = shop.Ids[index];
        shown.row = index;
    } else if (ShownSlotItem(shop, kind, index) > 0) {
        shown.item = ShownSlotItem(shop, kind, index);
        shown.slot = SlotOfKind(kind, index);
    }
    return shown;
}

}  // namespace

// Plugs the shop into the member pages' shared code. There are no tab rectangles, only the
// equipment page has input and draw routines, and NoTab stands in for tab drawing. The hook where
// the field menu passes Changed is null, as the shop has no unit on a map to keep in step.
const MemberScreenKind EQUIP_SHOP_PAGES = {
    nullptr,
    0,
    {nullptr, ShopChangeCharacter, nullptr, nullptr, nullptr, nullptr},
    0,
    {nullptr, nullptr, ShopInputRoutine, nullptr, nullptr},
    {nullptr, nullptr, DrawEquipShop, nullptr, nullptr},
    ShopWaitClick,
    ShopChooseGiveTarget,
    MemberMenuSelectable,
    MemberMenuOverlay,
    MemberMenuReceives,
    EquipItem,
    nullptr,
    NoTab,
};

const ShopScreenKind EQUIP_SHOP_KIND = {
    EQUIPMENT_SHOP, SHOP_ARCHIVE,   {27, 28, 29},     26, SHOP_CATEGORIES, EQUIP_CATEGORY_RECTS, 18,
    HUB_FROM_EQUIP_SHOP, StartEquipShop, BuildEquipFlags,
};

CEquipShop* CreateEquipShop(int number) {
    auto shop = std::make_unique<CEquipShop>();
    const char* spr = SPR_ARCHIVE;
    const char* gmb = GMB_ARCHIVE;
    MemberSheets& m = shop->Sheets;
    ShopSheets& s = shop->Shop;
    // The list points into the shop's own sheet members, so the object must already exist at its
    // final address; moving it to the heap later would leave the pointers behind.
    const ShopSheetLoad sheets[] = {
        {&s.Dialogue, spr, 0, 10, true},       {&s.NameBar, spr, 0, 23, true},
        {&m.SmallDigits, gmb, 0, 56, true},    {&s.PriceIcon, gmb, 0, 52, true},
        {&s.SellDigits, gmb, 0, 60, true},     {&m.ListArrows, gmb, 0, 63, true},
        {&s.BuySell, gmb, 0, 49, true},        {&s.ExitButtons, gmb, 1, 1, true},
        {&m.MoneyDigits, gmb, 0, 59, true},    {&m.CommandButtons, gmb, 0, 61, false},
        {&m.NamePlates, gmb, 0, 55, true},     {&m.LevelDigits, gmb, 0, 57, true},
        {&m.RecordLevelDigits, gmb, 0, 58, true}, {&m.Arrows, gmb, 1, 2, true},
        {&m.Unused, gmb, 1, 3, false},         {&m.Portraits, gmb, 0, 51, false},
        {&m.MemberFrames, gmb, 0, 50, true},   {&s.CategoryTabs, gmb, 1, CATEGORY_TABS_ENTRY, true},
    };
    if (!BuildShop(*shop, EQUIP_SHOP_KIND, EQUIP_SHOP_PAGES, PAGE_EQUIP, number, sheets,
                   static_cast<int>(std::size(sheets)))) {
        // A failed build may have loaded some of the sheets. They are released here, and the
        // unique_ptr then deletes the object itself; on success release() hands ownership to the
        // caller.
        ReleaseShop(*shop);
        return nullptr;
    }
    return shop.release();
}

int32_t OpenEquipShopFromTown(CTask* task) {
    CEquipShop* shop = CreateEquipShop(ShopNumberOf(task));
    if (shop == nullptr) return 0;
    return EnterShopFromTown(task, *shop, ExitEquipShop, ShopGreeting);
}

int32_t OpenEquipShop(CTask* task) {
    CEquipShop* shop = CreateEquipShop(ShopNumberOf(task));
    if (shop == nullptr) return 0;
    return EnterShopFromHub(task, *shop, ExitEquipShop);
}

int32_t ShopGreeting(CTask* task) {
    const int32_t result = StartShopGreeting(task);
    // Moves on to the waiting routine only when the greeting started; otherwise the routine stays
    // and the result is passed back as it is.
    if (result > 0) task->Routine = ShopGreetingWait;
    return result;
}

int32_t ShopGreetingWait(CTask* task) { return RunShopGreeting(task); }

int32_t StartEquipShop(CTask* task) {
    CEquipShop& shop = Shop(task);
    // A missing font is only logged: the shop still opens, and the failure does not reach the
    // caller.
    if (!BuildEquipmentTexts(shop.EquipIds, shop.EquipNames, shop.EquipDescriptions, shop.EquipShortTexts, shop.Member))
        DebugPrintf("\tBuildEquipmentTexts() - No font to render the equipment with.\n");
    return OpenShopPage(task, ShopInputRoutine, DrawEquipShop);
}

int32_t ShopInputRoutine(CTask* task) {
    CEquipShop& shop = Shop(task);
    // The order matters: timers advance first, so the double-click test sees the current press
    // time, then the hover is found, and only then does a click use it.
    AdvanceMemberTimers(shop);
    FindHover(shop, task);
    if (LeftClicked() && shop.HoverIndex >= 0) return Click(task, shop);
    if (RightClicked()) {
        // The first right click only drops a selection; with nothing selected it leaves the shop.
        if (shop.PressedKind != KIND_NONE) {
            ClearShopSelection(shop);
            return 1;
        }
        PlayDecideSound();
        // ExitEquipShopRoutine reads the exit from the hover, so the hover is forced to the town
        // exit even if the cursor is over another one.
        SetHover(shop, KIND_EXIT, EXIT_TO_TOWN);
        return ExitEquipShopRoutine(task);
    }
    return 1;
}

int32_t ShopChangeCharacter(CTask* task) { return RefreshMember(task); }

int32_t ShopBuySell(CTask* task, int button) {
    CEquipShop& shop = Shop(task);
    int32_t* slots = EquipmentSlots[std::clamp(shop.Member, 0, PARTY_MEMBERS - 1)];
    if (button == BUY_BUTTON) {
        const int32_t id = PressedStockId(shop);
        if (id > 0) {
            // The price was checked when the row was pressed.
            if (!AddEquipEntry(slots, id)) return RefuseWithNotice(task, shop, NOTICE_RECEIVER_FULL);
            // Paid only after AddEquipEntry has found room, so a refusal with the full notice
            // costs nothing. The pressed row still gives the price because the selection is not
            // cleared until RefreshMember.
            Pay(shop.Prices[shop.PressedIndex]);
        }
    } else {
        const int slot = SlotOfKind(shop.PressedKind, shop.PressedIndex);
        // If no slot is pressed, SlotOfKind gives a negative number and EquipmentAt answers 0, so
        // nothing is removed or sold. The id is kept in a local because the entry is gone by the
        // time its price is looked up.
        const int32_t item = EquipmentAt(shop.Member, slot);
        if (item > 0) {
            RemoveEquipEntry(slots, slot + 1);
            SellFor(Item(item).price);
        }
    }
    return RefreshMember(task);
}

int32_t ExitEquipShopRoutine(CTask* task) {
    CEquipShop& shop = Shop(task);
    return LeaveShop(task, shop.HoverKind == KIND_EXIT ? shop.HoverIndex : EXIT_TO_TOWN);
}

void ExitEquipShop(CTask* task) {
    if (task->Object == nullptr) return;
    // The pointer is taken before ClearShopTask runs, and ReleaseShop needs the object alive, so
    // the delete comes between the two.
    CEquipShop* shop = &Shop(task);
    ReleaseShop(*shop);
    delete shop;
    ClearShopTask(task);
}

int32_t DrawEquipShop(CTask* task) {
    if (task->Object == nullptr) return 1;
    // The object is read as CMemberPages first, as the field menu's draw routines do, and only
    // then cast down to the shop.
    CEquipShop& shop = static_cast<CEquipShop&>(*static_cast<CMemberPages*>(task->Object));
    // The prepared page goes down first and covers the whole picture; the parts drawn after it lie
    // on top, ending with the notice frame.
    shop.Page.Draw(ScreenSurface, 0, 0, nullptr);
    DrawStock(shop);
    DrawShopFrame(shop, PressedStockId(shop) > 0, SlotPressed(shop));
    DrawCommandButtons(shop);
    const CPartyRecord& record = PartyRecords[std::clamp(shop.Member, 0, PARTY_MEMBERS - 1)];
    // The upper number includes the offset and the lower one does not: Lv 12 with LevelOffset 3
    // shows 15 above 12.
    DrawNumberAuto(ScreenSurface, 560, 17, record.Lv + record.LevelOffset, shop.Sheets.LevelDigits, 2);
    DrawNumberAuto(ScreenSurface, 529, 43, record.Lv, shop.Sheets.RecordLevelDigits, 2);
    DrawEquipNames(shop);
    const Shown shown = ShownThing(shop);
    if (shown.slot >= 0) {
        DrawSellPrice(shop, Item(shown.item).price);
        DrawItemDescription(shop.EquipDescriptions[shown.slot], shop.EquipShortTexts[shown.slot]);
    } else if (shown.row >= 0) {
        DrawItemDescription(shop.Descriptions[shown.row], shop.ThirdLines[shown.row]);
    }
    // A worn item has nothing to compare with: the panel shows what is on.
    if (shown.row >= 0 || shown.slot >= FIRST_CARRIED_SLOT)
        DrawStatsCompare(ScreenSurface, shop.Sheets.SmallDigits, shop.Sheets.Arrows, shop.Current,
                         EquipmentSlots[shop.Member], shop.Member, shown.item);
    else
        DrawStatsPanel(ScreenSurface, shop.Sheets.SmallDigits, &shop.Current);
    // With nothing pressed or hovered shown.item is 0, so WearersOf is called with 0 rather than
    // an item id.
    DrawMemberIcons(shop, WearersOf(shown.item));
    if (shop.NoticeKind >= 0) DrawLabelFrame(ScreenSurface, shop.NoticeKind);
    return 1;
}

int EquipItem(int partyIndex, int carried, int target) { return EquipFromSlot(partyIndex, carried, target); }
int32_t ShopSwapToEquipment(CTask* task) { return PagesEquipToSlot(task); }
int32_t ShopSwapToInventory(CTask* task) { return PagesDropOnSlot(task); }

int32_t ShopEquip(CTask* task) {
    CEquipShop& shop = Shop(task);
    // The shop throws nothing away.
    if (shop.HoverIndex == COMMAND_DISCARD) {
        ClearShopSelection(shop);
        return 1;
    }
    return PagesItemCommand(task, shop.HoverIndex);
}

int32_t ShopChooseGiveTarget(CTask* task) { return PagesChooseGiveTarget(task); }

int32_t ShopWaitClick(CTask* task) {
    const int32_t result = PagesWaitClick(task);
    // A changed routine means the wait is over, and the id hovered before it may no longer fit
    // what is under the cursor. The object is tested first because Shop(task) needs one.
    if (task->Routine != ShopWaitClick && task->Object) Shop(task).HoveredId = -1;
    return result;
}
