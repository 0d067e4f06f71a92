/*
 * Sells consumables and spells, and buys consumables back, on a page that also shows the party
 * member's own items and spells. Both entry routines build the same screen object, and
 * OpenMagicPage starts the page itself. RunMagicScreen then works out what the cursor is over and
 * passes clicks on, while DrawMagicScreen paints from the same hover and press state. A trade
 * takes two steps: one click presses a stock row or a carried cell, and a second click or the
 * buy/sell button runs MagicShopBuySell. Any trade that is not refused ends in ChangeMagicMember,
 * which refreshes the row flags and drops the press.
 */
#include "screens/magicshop.h"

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
#include "shell/diagnostics.h"

const HitRect MAGIC_CATEGORY_RECTS[2] = {{173, 242, 204, 272}, {205, 242, 236, 272}};

namespace {

constexpr int32_t SHOP_ARCHIVE = 0;  // GMB00: the greeting pictures and the shop picture
constexpr int32_t CATEGORY_TABS_ENTRY = 44;
constexpr int32_t MOST_OF_A_CONSUMABLE = 99;

CMagicScreen& Shop(CTask* task) { return static_cast<CMagicScreen&>(*Pages(task)); }

// Clamped because it picks a row of LearnedSpells to write to: a Member of -1 gives row 0.
int PartyIndex(const CMagicScreen& shop) { return std::clamp(shop.Member, 0, PARTY_MEMBERS - 1); }

void NoTab(CMemberPages&, CDDS7&, int, int) {}

// The texts depend on the list page and the counts, so they are built again after a page turn or a
// trade. A failure is only logged and the shop carries on.
void BuildListTexts(CMagicScreen& shop) {
    if (!BuildItemListTexts(shop.Counts, shop.ConsumableNames, shop.ConsumableDescriptions, shop.ConsumableShortTexts,
                            shop.ListPage, *shop.CountSource))
        DebugPrintf("\tBuildItemListTexts() - No font to render the list with.\n");
}

void BuildSpellTexts(CMagicScreen& shop) {
    if (!BuildMagicListTexts(shop.SpellNames, shop.SpellDescriptions, shop.SpellCosts, shop.Member))
        DebugPrintf("\tBuildMagicListTexts() - No font to render the spells with.\n");
}

// The consumable a cell of the list shows, or -1.
int32_t CellConsumable(const CMagicScreen& shop, int cell) {
    // A cell off the page is rejected, but a page out of range is clamped to the nearest one.
    if (cell < 0 || cell >= CONSUMABLES_PER_PAGE) return -1;
    return CONSUMABLE_PAGES[std::clamp(shop.ListPage, 0, CONSUMABLE_PAGE_COUNT - 1)][cell];
}

// The first hit wins, in the order of the tests below, and everything is reset first so that no
// hover survives from the pass before. HoveredId is set for stock rows only; for anything else it
// stays -1.
void FindHover(CMagicScreen& shop, const CTask* task) {
    SetHover(shop, KIND_NONE, -1);
    shop.HoveredId = -1;
    const int row = HoverStockRow(shop, task);
    if (row >= 0) {
        SetHover(shop, KIND_STOCK, row);
        shop.HoveredId = shop.Ids[row];
        return;
    }
    const int icon = HoverMemberIcon(shop, task);
    if (icon >= 0) return SetHover(shop, KIND_MEMBER, icon);
    const int tab = HoverCategory(shop, task);
    if (tab >= 0) return SetHover(shop, KIND_CATEGORY, tab);
    const int arrow = HoverPageArrow(shop, task);
    if (arrow >= 0) return SetHover(shop, KIND_PAGE_ARROW, arrow);
    const int exit = HoverExit(task);
    if (exit >= 0) return SetHover(shop, KIND_EXIT, exit);
    HoverMemberItemParts(shop, task);
    if (shop.HoverIndex >= 0) return;
    // The buttons react only when something fitting is pressed: buy needs a stock row, sell a
    // carried cell.
    const int button = HitTestRects(BUY_SELL_RECTS, 2, task->CursorX, task->CursorY);
    if ((button == BUY_BUTTON && shop.PressedKind == KIND_STOCK) ||
        (button == SELL_BUTTON && shop.PressedKind == KIND_CARRIED))
        SetHover(shop, KIND_BUY_SELL, button);
}

int32_t ClickStockRow(CTask* task, CMagicScreen& shop) {
    if (!MagicRowPressable(shop, shop.HoverIndex)) {
        ClearShopSelection(shop);
        return 1;
    }
    PlayDecideSound();
    // A click on a pressable row while a stock press is still being timed confirms the purchase
    // without the buy button.
    if (shop.PressedKind == KIND_STOCK && shop.Press.Running()) return MagicShopBuySell(task, BUY_BUTTON);
    PressElement(shop, KIND_STOCK, shop.HoverIndex);
    return 1;
}

int32_t Click(CTask* task, CMagicScreen& shop) {
    if (shop.HoverKind == KIND_STOCK) return ClickStockRow(task, shop);
    // A spell of the member only shows its texts.
    if (shop.HoverKind != KIND_SPELL) PlayDecideSound();
    switch (shop.HoverKind) {
        case KIND_PAGE_ARROW: ClickPageArrow(shop); return 1;
        case KIND_CATEGORY: ClickCategory(shop); return 1;
        case KIND_MEMBER: return SelectMember(task, shop.HoverIndex);
        case KIND_CARRIED:
            if (shop.PressedKind == KIND_CARRIED && shop.Press.Running()) return MagicShopBuySell(task, SELL_BUTTON);
            PressElement(shop, KIND_CARRIED, shop.HoverIndex);
            return 1;
        case KIND_ARROW:
            // At page 0 the left arrow gives -1, which is clamped back to 0. The selection goes
            // because the same cell would now stand for another consumable.
            shop.ListPage = std::clamp(shop.ListPage + (shop.HoverIndex == 0 ? -1 : 1), 0, CONSUMABLE_PAGE_COUNT - 1);
            BuildListTexts(shop);
            ClearShopSelection(shop);
            return 1;
        case KIND_BUY_SELL: return MagicShopBuySell(task, shop.HoverIndex);
        case KIND_EXIT: return LeaveMagicScreen(task);
        default: ClearShopSelection(shop); return 1;
    }
}

// Back to input with the press kept: the refusal changes nothing.
int32_t Refuse() {
    PlayRefusalSound();
    return 1;
}

}  // namespace

// The entries go by position. Of the input and draw routines only the fourth slot is filled, since
// this screen has a single page; most of the rest is shared with the member menu.
const MemberScreenKind MAGIC_SHOP_PAGES = {
    nullptr,
    0,
    {nullptr, nullptr, ChangeMagicMember, nullptr, nullptr, nullptr},
    0,
    {nullptr, nullptr, nullptr, RunMagicScreen, nullptr},
    {nullptr, nullptr, nullptr, DrawMagicScreen, nullptr},
    PagesWaitClick,
    nullptr,
    MemberMenuSelectable,
    MemberMenuOverlay,
    MemberMenuReceives,
    EquipFromSlot,
    nullptr,
    NoTab,
};

// Hands the shared shop code this shop's page opener and flag builder, which is why
// BuildMagicFlags takes the base type and casts down.
const ShopScreenKind MAGIC_SHOP_KIND = {
    MAGIC_SHOP,          SHOP_ARCHIVE,  {41, 42, 43},   40, 2, MAGIC_CATEGORY_RECTS, 173,
    HUB_FROM_MAGIC_SHOP, OpenMagicPage, BuildMagicFlags,
};

// A member's spells are packed from the front and 0 ends the list. With 5, 9, 0 in the row, spell
// 9 is found in the second slot and spell 7 gives up at the third. Since 0 marks a free slot, it
// can never count as learned.
bool IsMagicLearned(int partyIndex, int spell) {
    if (partyIndex < 0 || partyIndex >= PARTY_ROWS || spell <= 0) return false;
    for (int i = 0; i < LEARNED_SPELL_SLOTS; ++i) {
        if (LearnedSpells[partyIndex][i] == 0) return false;
        if (LearnedSpells[partyIndex][i] == spell) return true;
    }
    return false;
}

// Consumables keep the defaults, allowed and not learned. For spells both flags depend on the
// selected member, so this must run again whenever the member or the rows change, and after a
// spell is bought.
void BuildMagicFlags(CShopScreen& s) {
    CMagicScreen& shop = static_cast<CMagicScreen&>(s);
    std::fill(std::begin(shop.Allowed), std::end(shop.Allowed), 1);
    std::fill(std::begin(shop.Learned), std::end(shop.Learned), 0);
    if (shop.Category != MAGIC_SPELLS) return;
    for (int r = 0; r < shop.ItemsOnPage; ++r) {
        const int id = shop.Ids[r];
        // The id is tested first so that Spell is not asked about an empty row.
        shop.Allowed[r] = id > 0 && Spell(id).Learnable(shop.Member);
        shop.Learned[r] = id > 0 && IsMagicLearned(shop.Member, id);
    }
}

// The range test comes first because the row indexes the arrays after it. A spell must also be
// learnable by the member and not yet known.
bool MagicRowPressable(const CMagicScreen& shop, int row) {
    if (row < 0 || row >= shop.ItemsOnPage || shop.Ids[row] < 0 || !Affordable(shop.Prices[row])) return false;
    return shop.Category != MAGIC_SPELLS || (shop.Allowed[row] && !shop.Learned[row]);
}

// The cases are ranked: pressed, then too expensive, then hovered, then at rest. A learned spell
// the member could learn gets colour 3 at rest, but 1 under the cursor if it is affordable. The
// row is not checked here, so callers must pass one on the page.
MagicRowLook MagicRowLookOf(const CMagicScreen& shop, int row) {
    const bool allowed = shop.Allowed[row] != 0, learned = shop.Learned[row] != 0;
    if (shop.PressedKind == KIND_STOCK && shop.PressedIndex == row) return {2, DIGITS_LOWER, 2};
    if (!Affordable(shop.Prices[row])) return {learned ? 3 : 4, DIGITS_NONE_LEFT, 3};
    if (shop.HoverKind == KIND_STOCK && shop.HoverIndex == row) {
        return allowed ? MagicRowLook{1, DIGITS_HOVERED, 1} : MagicRowLook{4, DIGITS_PLAIN, 0};
    }
    return {!allowed ? 4 : learned ? 3 : 0, DIGITS_PLAIN, 0};
}

CMagicScreen* BuildMagicScreen(int number) {
    auto shop = std::make_unique<CMagicScreen>();
    const char* spr = SPR_ARCHIVE;
    const char* gmb = GMB_ARCHIVE;
    MemberSheets& m = shop->Sheets;
    ShopSheets& s = shop->Shop;
    // The table points into the new object's own sheets, so BuildShop fills them in place.
    const ShopSheetLoad sheets[] = {
        {&s.Dialogue, spr, 0, 10, true},    {&s.NameBar, spr, 0, 23, true},   {&m.SmallDigits, gmb, 0, 56, true},
        {&s.PriceIcon, gmb, 0, 52, true},   {&s.SellDigits, gmb, 0, 60, true}, {&m.ListArrows, gmb, 0, 63, true},
        {&s.BuySell, gmb, 0, 49, true},     {&s.ExitButtons, gmb, 1, 1, true}, {&m.MoneyDigits, gmb, 0, 59, true},
        {&m.NamePlates, gmb, 0, 55, true},  {&m.StockIcon, gmb, 0, 53, true},  {&m.Unused, gmb, 1, 3, false},
        {&m.Portraits, gmb, 0, 51, false},  {&m.MemberFrames, gmb, 0, 50, true},
        {&s.CategoryTabs, gmb, 0, CATEGORY_TABS_ENTRY, true},
    };
    if (!BuildShop(*shop, MAGIC_SHOP_KIND, MAGIC_SHOP_PAGES, PAGE_ITEMS, number, sheets,
                   static_cast<int>(std::size(sheets)))) {
        // Whatever was loaded before the failure is released before the object itself goes.
        ReleaseShop(*shop);
        return nullptr;
    }
    return shop.release();
}

int32_t EnterMagicShop(CTask* task) {
    CMagicScreen* shop = BuildMagicScreen(ShopNumberOf(task));
    if (shop == nullptr) return 0;
    return EnterShopFromTown(task, *shop, ExitMagicScreen, MagicShopGreeting);
}

int32_t EnterMagicScreen(CTask* task) {
    CMagicScreen* shop = BuildMagicScreen(ShopNumberOf(task));
    if (shop == nullptr) return 0;
    return EnterShopFromHub(task, *shop, ExitMagicScreen);
}

int32_t MagicShopGreeting(CTask* task) {
    const int32_t result = StartShopGreeting(task);
    // Only a positive result moves on to the running greeting; any other is passed back with the
    // routine left as it was.
    if (result > 0) task->Routine = RunMagicShopGreeting;
    return result;
}

int32_t RunMagicShopGreeting(CTask* task) { return RunShopGreeting(task); }

int32_t OpenMagicPage(CTask* task) {
    CMagicScreen& shop = Shop(task);
    // Both sets of texts must exist before the page opens, since drawing starts from them.
    BuildListTexts(shop);
    BuildSpellTexts(shop);
    return OpenShopPage(task, RunMagicScreen, DrawMagicScreen);
}

int32_t RunMagicScreen(CTask* task) {
    CMagicScreen& shop = Shop(task);
    AdvanceMemberTimers(shop);
    FindHover(shop, task);
    if (LeftClicked() && shop.HoverIndex >= 0) return Click(task, shop);
    if (RightClicked()) {
        // The first right click only cancels a press; with nothing pressed it leaves the shop.
        if (shop.PressedKind != KIND_NONE) {
            ClearShopSelection(shop);
            return 1;
        }
        PlayDecideSound();
        // LeaveMagicScreen reads the exit from the hover, so this forces the town even if the
        // cursor rests on another exit.
        SetHover(shop, KIND_EXIT, EXIT_TO_TOWN);
        return LeaveMagicScreen(task);
    }
    return 1;
}

// Serves a change of member and also the end of a trade. The flags are rebuilt before the next
// input, so a spell just bought can no longer be pressed. The consumable list is not rebuilt here;
// a trade does that itself beforehand.
int32_t ChangeMagicMember(CTask* task) {
    CMagicScreen& shop = Shop(task);
    BuildMagicFlags(shop);
    BuildSpellTexts(shop);
    ClearShopSelection(shop);
    task->Routine = RunMagicScreen;
    task->Next = nullptr;
    return 1;
}

int32_t MagicShopBuySell(CTask* task, int button) {
    CMagicScreen& shop = Shop(task);
    const int member = PartyIndex(shop);
    if (button == BUY_BUTTON) {
        // The row's own id and price: a catalogue need not list the
        // consumables in id order.
        const int32_t id = PressedStockId(shop);
        if (id < 0) return ChangeMagicMember(task);
        const int32_t price = shop.Prices[shop.PressedIndex];
        if (shop.Category == MAGIC_SPELLS) {
            uint16_t* spells = LearnedSpells[member];
            // The list fills from the front, so a used last slot means it is full. Otherwise the
            // search below must find a free slot: 5, 9, 0, 0 becomes 5, 9, 12, 0 when spell 12 is
            // bought.
            if (spells[LEARNED_SPELL_SLOTS - 1] != 0) return Refuse();
            *std::find(spells, spells + LEARNED_SPELL_SLOTS, 0) = static_cast<uint16_t>(id);
        } else {
            if (id >= CONSUMABLE_COUNT) return ChangeMagicMember(task);
            // A count of 98 may still rise to 99; at 99 the purchase is refused.
            if (ConsumableCounts[id] >= MOST_OF_A_CONSUMABLE) return Refuse();
            ++ConsumableCounts[id];
        }
        // Paid only after every refusal has been ruled out, so a refused purchase costs nothing.
        Pay(price);
    } else if (shop.PressedKind == KIND_CARRIED) {
        const int32_t id = CellConsumable(shop, shop.PressedIndex);
        // With none left nothing is sold, but the code still runs on and clears the press.
        if (id >= 0 && id < CONSUMABLE_COUNT && ConsumableCounts[id] > 0) {
            --ConsumableCounts[id];
            SellFor(Item(id).price);
        }
    }
    BuildListTexts(shop);
    return ChangeMagicMember(task);
}

int32_t LeaveMagicScreen(CTask* task) {
    CMagicScreen& shop = Shop(task);
    // Any hover other than an exit button leads to the town.
    return LeaveShop(task, shop.HoverKind == KIND_EXIT ? shop.HoverIndex : EXIT_TO_TOWN);
}

void ExitMagicScreen(CTask* task) {
    if (task->Object == nullptr) return;
    CMagicScreen* shop = &Shop(task);
    // The contents are released while the object still exists, and the task is cleared last so
    // that it keeps no pointer to freed memory.
    ReleaseShop(*shop);
    delete shop;
    ClearShopTask(task);
}

int32_t DrawMagicScreen(CTask* task) {
    if (task->Object == nullptr) return 1;
    CMagicScreen& shop = static_cast<CMagicScreen&>(*static_cast<CMemberPages*>(task->Object));
    shop.Page.Draw(ScreenSurface, 0, 0, nullptr);
    for (int r = 0; r < shop.ItemsOnPage; ++r) {
        const MagicRowLook look = MagicRowLookOf(shop, r);
        DrawStockRow(shop, r, look.Colour, look.DigitRow, look.IconRow);
    }
    DrawShopFrame(shop, shop.PressedKind == KIND_STOCK, shop.PressedKind == KIND_CARRIED);
    DrawMemberItemParts(shop);
    // The list's own texts (a consumable pressed or hovered, a spell
    // hovered) take the description's place before the catalogue's.
    const int cell = shop.PressedKind == KIND_CARRIED ? shop.PressedIndex
                     : shop.HoverKind == KIND_CARRIED ? shop.HoverIndex
                                                      : -1;
    // A pressed cell outranks a hovered one, so its price stays up while the cursor moves to the
    // sell button. While a cell is chosen, no catalogue description is drawn.
    if (cell >= 0) {
        const int32_t id = CellConsumable(shop, cell);
        if (id >= 0) DrawSellPrice(shop, Item(id).price);
    } else if (shop.HoverKind != KIND_SPELL) {
        const int row = shop.PressedKind == KIND_STOCK ? shop.PressedIndex
                        : shop.HoverKind == KIND_STOCK ? shop.HoverIndex
                                                       : -1;
        if (row >= 0 && row < SHOP_PAGE_LINES && shop.Ids[row] >= 0)
            DrawItemDescription(shop.Descriptions[row], shop.ThirdLines[row]);
    }
    // One bit per member icon: if members 0 and 2 can learn the hovered spell, the mask is 1 + 4 =
    // 5. Members who already know it are not left out.
    uint32_t blinking = 0;
    if (shop.Category == MAGIC_SPELLS && shop.HoverKind == KIND_STOCK && shop.HoveredId > 0) {
        for (int k = 0; k < MEMBER_ICON_COUNT; ++k)
            if (Spell(shop.HoveredId).Learnable(k)) blinking |= 1u << k;
    }
    DrawMemberIcons(shop, blinking);
    return 1;
}
