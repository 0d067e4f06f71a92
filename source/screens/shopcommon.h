// What the equipment shop and the magic shop share: a catalogue of the
// shop's stock on the left (rows of eight, category tabs, page arrows, the
// buy and sell buttons and the two exits, to the hub and to the town menu),
// one party member served on the right through the member pages, the
// shopkeeper's greeting when the shop is entered from the town, the money
// rules, and the drawing on the canvas while the shop is open.
#pragma once

#include <cstdint>

#include "game/shops.h"
#include "screens/memberpages.h"

// Hover and pressed kinds of the shops' own parts, besides the member
// pages' kinds.
enum : int32_t {
    KIND_STOCK = 10,  // a catalogue row
    KIND_CATEGORY = 11,
    KIND_PAGE_ARROW = 12,
    KIND_BUY_SELL = 13,  // index 0 buy, 1 sell
    KIND_EXIT = 14,      // index 0 to the hub, 1 to the town menu
};
enum : int { BUY_BUTTON = 0, SELL_BUTTON = 1 };
enum : int { EXIT_TO_HUB = 0, EXIT_TO_TOWN = 1 };

constexpr int32_t MONEY_CAP = 9999999;
constexpr int SHOP_PAGE_LINES = SHOP_PAGE_ROWS;

extern const HitRect STOCK_ROW_RECTS[SHOP_PAGE_LINES];
extern const HitRect PAGE_ARROW_RECTS[2];
extern const HitRect BUY_SELL_RECTS[2];
extern const HitRect SHOP_EXIT_RECTS[2];

struct CShopScreen;

// What differs between the two shops besides their member pages.
struct ShopScreenKind {
    int Catalogue;                 // EQUIPMENT_SHOP or MAGIC_SHOP
    int32_t PictureArchive;        // GMB archive of the greeting and shop pictures
    int32_t GreetingEntries[SHOPKEEPER_TIERS];
    int32_t ShopEntry;
    int CategoryTabs;              // tabs shown
    const HitRect* CategoryRects;  // their hit rectangles
    int CategoryX;                 // the first tab's place; one every 31 pixels
    uint32_t HubMode;              // the hub's mode when the shop is left to it
    TaskRoutine Open;              // the shop picture, faded in, then input
    // The rows' flags for the member: what may be worn or learned.
    void (*BuildFlags)(CShopScreen& shop);
};

// The sheets of the shops that the member pages do not have.
struct ShopSheets {
    CDDS7 Dialogue, NameBar;  // loaded, not drawn
    CDDS7 PriceIcon, SellDigits, BuySell, ExitButtons, CategoryTabs;
};

struct CShopScreen : CMemberPages {
    ShopSheets Shop;
    const ShopScreenKind* ShopKind = nullptr;
    int32_t ShopNumber = 0;
    int32_t Tier = 0;
    int32_t Category = 0;
    int32_t CataloguePage = 0;
    int32_t PageCount = 1;
    int32_t ItemsOnPage = 0;
    int32_t Ids[SHOP_PAGE_LINES] = {};  // -1 where the page has none
    CAlphaMask Names[SHOP_PAGE_LINES], Descriptions[SHOP_PAGE_LINES], ThirdLines[SHOP_PAGE_LINES];
    int32_t Prices[SHOP_PAGE_LINES] = {};
    int32_t HoveredId = -1;
    uint32_t SavedSurfaceSetting = 0;  // the drawing-surface setting before the shop
    bool CanvasHeld = false;
    bool GreetingComplete = false;  // the greeting stood complete in the last frame
};

// One sheet to load: an archive name pattern and number, an entry.
struct ShopSheetLoad {
    CDDS7* Sheet;
    const char* Archive;
    int32_t ArchiveNumber;
    int32_t Entry;
    bool Keyed;  // colour key from pixel (0, 0)
};

// The tier of the shopkeeper by the stage of the save header.
int ShopTier();
// The shop the town-menu command named (a signed 16-bit task word).
int ShopNumberOf(const CTask* task);

// The common part of a build: refuses a shop number outside 0 to 17 and a
// catalogue row that does not hold (0); then the member pages' state, the
// first page of category 0, the tier's greeting picture, the sheets (all in
// system memory) and the canvas held for drawing. 0 when a picture is
// missing (the caller frees the object).
int BuildShop(CShopScreen& shop, const ShopScreenKind& kind, const MemberScreenKind& pages, int page, int number,
              const ShopSheetLoad* sheets, int sheetCount);
// Gives the drawing surface back and frees every surface and mask; the
// caller deletes the object.
void ReleaseShop(CShopScreen& shop);
// The object's fields in the task and DrawTask cleared.
void ClearShopTask(CTask* task);

// A category's page: items on it and the page count, then its texts and
// the flags. The page is kept within the category.
void ShowCataloguePage(CShopScreen& shop, int category, int page);
int CategoryCount(const CShopScreen& shop, int category);
bool PageArrowPastEnd(const CShopScreen& shop, int arrow);
// Hover and press cleared, and the hovered id.
void ClearShopSelection(CShopScreen& shop);
// The pressed catalogue row's id, or -1.
int32_t PressedStockId(const CShopScreen& shop);

// Hover of the shops' own parts under the cursor: the index, or -1.
int HoverStockRow(const CShopScreen& shop, const CTask* task);
int HoverCategory(const CShopScreen& shop, const CTask* task);
int HoverPageArrow(const CShopScreen& shop, const CTask* task);
int HoverExit(const CTask* task);
void SetHover(CShopScreen& shop, int kind, int index);
// Clicks the two shops answer alike (the decide sound played): a page
// arrow or a category tab shows its page, hover and press cleared.
void ClickPageArrow(CShopScreen& shop);
void ClickCategory(CShopScreen& shop);

// Money. A price is affordable when the party has at least that much (it
// may be in debt); a sale brings half the price (rounded down) up to the
// cap and never takes money away.
bool Affordable(int32_t price);
void Pay(int32_t price);
void SellFor(int32_t price);

// Entering: from the town the greeting picture fades in and the
// shopkeeper speaks; from the hub the shop opens at once.
int32_t EnterShopFromTown(CTask* task, CShopScreen& shop, ExitRoutine exit, TaskRoutine greeting);
int32_t EnterShopFromHub(CTask* task, CShopScreen& shop, ExitRoutine exit);
// The greeting's first step and its wait for a click.
int32_t StartShopGreeting(CTask* task);
int32_t RunShopGreeting(CTask* task);
// The shop picture with the page's texts, drawn once and faded in; 0 when
// the picture is missing.
int32_t OpenShopPage(CTask* task, TaskRoutine input, TaskRoutine draw);
// Leaving through an exit: the hub's mode for exit 0, the button pressed,
// the exit routine, a fade to black, then the hub or the town menu.
int32_t LeaveShop(CTask* task, int exit);
TaskRoutine ShopExitDestination(int exit);

// DrawTask's routine during the greeting: the page picture.
int32_t DrawMagicShopBackground(CTask* task);
// The parts both shops draw alike: category tabs, page arrows, buy and sell
// buttons (each available or shown in row 3), exits, money, name plate.
void DrawShopFrame(CShopScreen& shop, bool buyAvailable, bool sellAvailable);
// A catalogue row: the name in a colour pair of LIST_TEXT_COLOURS, the
// price in a digit row, the price icon in an icon row.
void DrawStockRow(CShopScreen& shop, int row, int colour, int digitRow, int iconRow);
// What half a price brings, at the sell price's place.
void DrawSellPrice(CShopScreen& shop, int32_t price);
