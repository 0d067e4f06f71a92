/*
 * Carries what the shop screens have in common: building and releasing, the greeting, the
 * catalogue page, hover tests, money and drawing. A shop made by BuildShop is entered from the
 * town through a greeting, or straight from the hub; both ways reach the kind's Open routine, and
 * OpenShopPage fades in the shop picture and goes on to the input routine it is given.
 * ShowCataloguePage sets category, page and row data together, and the hover and draw functions
 * read them. LeaveShop draws the chosen exit button and fades out to the hub or the town.
 */
#include "screens/shopcommon.h"

#include <algorithm>
#include <cstdio>

#include "battle/party.h"
#include "game/messageflags.h"
#include "game/saveheader.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "game/tables.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "screens/menudraw.h"
#include "screens/partyhub.h"
#include "screens/screen.h"
#include "script/background.h"
#include "script/message.h"
#include "script/scenarioexits.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"
#include "sound/players.h"

namespace {

constexpr uint32_t MAIN_WINDOW_DC = 1;
constexpr int STOCK_X = 22, STOCK_Y = 60, STOCK_STEP = 21;
constexpr int PRICE_X = 138, PRICE_PLACES = 8;
constexpr int PRICE_ICON_X = 221, PRICE_ICON_W = 18, PRICE_ICON_H = 15;
constexpr int CATEGORY_Y = 242, TAB_W = 31, TAB_H = 30;
constexpr int PAGE_ARROW_X = 173, PAGE_ARROW_Y = 280;
constexpr int MONEY_X = 101, MONEY_Y = 368, MONEY_PLACES = 7;
constexpr int SELL_X = 78, SELL_Y = 285, SELL_PLACES = 5;
// The stages from which the later shopkeepers serve.
constexpr int16_t SECOND_TIER_STAGE = 16, THIRD_TIER_STAGE = 19;

CShopScreen* ShopOf(CTask* task) { return static_cast<CShopScreen*>(Pages(task)); }

void StopVoice() {
    if (VoiceStream.ThreadRunning()) {
        VoiceStream.Stop();
        VoiceStream.WaitThread();
    }
}

// The shop always draws on the canvas: the setting is put aside while it
// is open.
void HoldCanvas(CShopScreen& shop) {
    // Saved even when the screen is already the canvas, so GiveCanvasBack has a valid setting to
    // restore whichever branch was taken.
    shop.SavedSurfaceSetting = DrawingSurfaceSetting;
    shop.CanvasHeld = true;
    if (ScreenSurface.Surface == CanvasSurface.Surface) return;
    DrawingSurfaceSetting = 0;
    ApplyDrawingSurfaceSetting();
}

void GiveCanvasBack(CShopScreen& shop) {
    // Clearing the flag makes a second call do nothing, and a shop that never took the canvas
    // leaves the setting alone.
    if (!shop.CanvasHeld) return;
    shop.CanvasHeld = false;
    DrawingSurfaceSetting = shop.SavedSurfaceSetting;
    ApplyDrawingSurfaceSetting();
}

int LoadPicture(CDDS7& target, int32_t archive, int32_t entry) {
    char path[64];
    std::snprintf(path, sizeof path, GMB_ARCHIVE, archive);
    return mcrLoadMask(path, entry, target, 1, 1);
}

void FreeCatalogueTexts(CShopScreen& shop) {
    for (int r = 0; r < SHOP_PAGE_LINES; ++r) {
        shop.Names[r].Free();
        shop.Descriptions[r].Free();
        shop.ThirdLines[r].Free();
        shop.Ids[r] = -1;
        shop.Prices[r] = 0;
    }
}

// The page's names, descriptions and third lines (a spell's cost, an
// item's effect) and prices. Every row is emptied first, so that a shorter
// page shows none of the last one's rows.
int RenderCatalogueTexts(CShopScreen& shop) {
    if (!GlyphFont18Bold.BindDC(MAIN_WINDOW_DC)) return 0;
    FreeCatalogueTexts(shop);
    const int kind = shop.ShopKind->Catalogue;
    // Only the spell category of the magic shop holds spell ids. Every other list holds item ids,
    // so this flag decides which table an id may be looked up in.
    const bool spells = kind == MAGIC_SHOP && shop.Category == MAGIC_SPELLS;
    for (int r = 0; r < shop.ItemsOnPage; ++r) {
        // r counts within the page, the catalogue across pages: row 2 of page 1 is entry
        // SHOP_PAGE_ROWS + 2. A negative id leaves the row emptied, with -1 in Ids, which
        // PressedStockId passes on.
        const int id = CatalogueId(kind, shop.ShopNumber, shop.Category, shop.CataloguePage * SHOP_PAGE_ROWS + r);
        if (id < 0) continue;
        shop.Ids[r] = id;
        if (spells) {
            RenderTextMask(GlyphFont18Bold, SpellName(id), shop.Names[r]);
            RenderTextMask(GlyphFont18Bold, SpellDescription(id), shop.Descriptions[r]);
            char cost[128] = {};
            std::snprintf(cost, sizeof cost, SJ("消費ＭＰ %3d"), Spell(id).mpCost);
            RenderTextMask(GlyphFont18Bold, cost, shop.ThirdLines[r]);
            shop.Prices[r] = Spell(id).price;
        } else {
            RenderTextMask(GlyphFont18Bold, ItemName(id), shop.Names[r]);
            RenderTextMask(GlyphFont18Bold, ItemDescription(id), shop.Descriptions[r]);
            RenderTextMask(GlyphFont18Bold, ItemEffectText(id), shop.ThirdLines[r]);
            shop.Prices[r] = Item(id).price;
        }
    }
    GlyphFont18Bold.ReleaseDC();
    return 1;
}

int LoadSheets(const ShopSheetLoad* sheets, int count) {
    for (int i = 0; i < count; ++i) {
        const ShopSheetLoad& row = sheets[i];
        char path[64];
        std::snprintf(path, sizeof path, row.Archive, row.ArchiveNumber);
        // Stops at the first failure and leaves the sheets already loaded in place; releasing them
        // is up to the caller.
        if (!mcrLoadMask(path, row.Entry, *row.Sheet, 1, 1)) return 0;
        if (row.Keyed) row.Sheet->SetColorKeyFromPixel(0, 0);
    }
    return 1;
}

int HitOf(const HitRect* rects, int count, const CTask* task) {
    return HitTestRects(rects, count, task->CursorX, task->CursorY);
}

}  // namespace

// Matches the drawing in DrawStockRow: row r starts at 60 + 21 * r, so row 3 spans 123 to 141. A
// change to STOCK_Y or STOCK_STEP has to be made here too.
const HitRect STOCK_ROW_RECTS[SHOP_PAGE_LINES] = {
    {22, 60, 166, 78},   {22, 81, 166, 99},   {22, 102, 166, 120}, {22, 123, 166, 141},
    {22, 144, 166, 162}, {22, 165, 166, 183}, {22, 186, 166, 204}, {22, 207, 166, 225},
};
const HitRect PAGE_ARROW_RECTS[2] = {{173, 280, 204, 310}, {205, 280, 236, 310}};
const HitRect BUY_SELL_RECTS[2] = {{18, 318, 80, 348}, {81, 318, 143, 348}};
const HitRect SHOP_EXIT_RECTS[2] = {{144, 318, 190, 348}, {191, 318, 237, 348}};

// Stages up to 15 give 0, 16 to 18 give 1, and 19 onwards give 2; BuildShop uses the result as an
// index into GreetingEntries.
int ShopTier() {
    if (SaveHeader.Stage < SECOND_TIER_STAGE) return 0;
    return SaveHeader.Stage < THIRD_TIER_STAGE ? 1 : 2;
}

// Keeps the low 16 bits as a signed number, so 0xFFFF comes out as -1.
int ShopNumberOf(const CTask* task) { return static_cast<int16_t>(task->Param[2]); }

int BuildShop(CShopScreen& shop, const ShopScreenKind& kind, const MemberScreenKind& pages, int page, int number,
              const ShopSheetLoad* sheets, int sheetCount) {
    // The number comes from the scenario script; the rows index by it.
    if (!ValidShopNumber(number) || !ShopRowValid(kind.Catalogue, number)) {
        DebugPrintf("\tBuildShop() - Shop %d has no catalogue to show.\n", number);
        return 0;
    }
    shop.Kind = &pages;
    shop.ShopKind = &kind;
    shop.PageNumber = page;
    shop.Member = 0;
    shop.ShopNumber = number;
    ResetMemberPages(shop);
    shop.HoveredId = -1;
    shop.Category = 0;
    shop.CataloguePage = 0;
    const int count = CategoryCount(shop, 0);
    // Rounds up in whole numbers: SHOP_PAGE_ROWS items make one page, one more makes two. An empty
    // category still counts as one page, so page 0 stays valid.
    shop.PageCount = count > 0 ? (count - 1) / SHOP_PAGE_ROWS + 1 : 1;
    shop.ItemsOnPage = std::min(count, SHOP_PAGE_ROWS);
    std::fill(std::begin(shop.Ids), std::end(shop.Ids), -1);
    shop.Tier = ShopTier();
    if (!LoadPicture(shop.Page, kind.PictureArchive, kind.GreetingEntries[shop.Tier])) return 0;
    if (!LoadSheets(sheets, sheetCount)) return 0;
    // Taken last, so that a failed load returns with the drawing surface setting unchanged.
    HoldCanvas(shop);
    return 1;
}

// Frees what the shop holds but not the shop object itself, and leaves the task's pointers alone;
// ClearShopTask does that part.
void ReleaseShop(CShopScreen& shop) {
    GiveCanvasBack(shop);
    ReleaseMemberPages(shop);
    ShopSheets& s = shop.Shop;
    for (CDDS7* sheet : {&s.Dialogue, &s.NameBar, &s.PriceIcon, &s.SellDigits, &s.BuySell, &s.ExitButtons,
                         &s.CategoryTabs})
        sheet->ReleaseSurface();
    FreeCatalogueTexts(shop);
}

void ClearShopTask(CTask* task) {
    // The comparison needs task->Object, so it comes before that field is cleared. A different
    // object in DrawTask stays.
    if (DrawTask.Object == task->Object) DrawTask.Object = nullptr;
    task->Object = nullptr;
    task->Exit = nullptr;
}

int CategoryCount(const CShopScreen& shop, int category) {
    return CatalogueCount(shop.ShopKind->Catalogue, shop.ShopNumber, category);
}

void ShowCataloguePage(CShopScreen& shop, int category, int page) {
    // The category is clamped before anything is counted, and the page against the new count, so
    // ClickPageArrow can ask for one page too far. The last page gets the remainder:
    // SHOP_PAGE_ROWS + 1 items leave one on page 1.
    shop.Category = std::clamp(category, 0, SHOP_CATEGORIES - 1);
    const int count = CategoryCount(shop, shop.Category);
    shop.PageCount = count > 0 ? (count - 1) / SHOP_PAGE_ROWS + 1 : 1;
    shop.CataloguePage = std::clamp(page, 0, shop.PageCount - 1);
    shop.ItemsOnPage = std::clamp(count - SHOP_PAGE_ROWS * shop.CataloguePage, 0, SHOP_PAGE_ROWS);
    if (!RenderCatalogueTexts(shop)) DebugPrintf("\tRenderCatalogueTexts() - No font to render the catalogue with.\n");
    shop.ShopKind->BuildFlags(shop);
}

bool PageArrowPastEnd(const CShopScreen& shop, int arrow) {
    return arrow == 0 ? shop.CataloguePage <= 0 : shop.CataloguePage >= shop.PageCount - 1;
}

void ClearShopSelection(CShopScreen& shop) {
    ClearHoverAndPress(shop);
    shop.HoveredId = -1;
}

// -1 covers both a press elsewhere and a row without an entry, since emptied rows hold -1 in Ids.
int32_t PressedStockId(const CShopScreen& shop) {
    if (shop.PressedKind != KIND_STOCK || shop.PressedIndex < 0 || shop.PressedIndex >= SHOP_PAGE_LINES) return -1;
    return shop.Ids[shop.PressedIndex];
}

// Tests only the rows in use, so the blank lines of a short page cannot be hit.
int HoverStockRow(const CShopScreen& shop, const CTask* task) { return HitOf(STOCK_ROW_RECTS, shop.ItemsOnPage, task); }

int HoverCategory(const CShopScreen& shop, const CTask* task) {
    const int hit = HitOf(shop.ShopKind->CategoryRects, shop.ShopKind->CategoryTabs, task);
    if (hit < 0 || hit == shop.Category || CategoryCount(shop, hit) == 0) return -1;
    return hit;
}

int HoverPageArrow(const CShopScreen& shop, const CTask* task) {
    const int hit = HitOf(PAGE_ARROW_RECTS, 2, task);
    return hit >= 0 && !PageArrowPastEnd(shop, hit) ? hit : -1;
}

int HoverExit(const CTask* task) { return HitOf(SHOP_EXIT_RECTS, 2, task); }

void SetHover(CShopScreen& shop, int kind, int index) {
    shop.HoverKind = kind;
    shop.HoverIndex = index;
}

void ClickPageArrow(CShopScreen& shop) {
    // HoverIndex must be read before ClearShopSelection resets it. The selection has to go because
    // the same row now names another entry.
    ShowCataloguePage(shop, shop.Category, shop.CataloguePage + (shop.HoverIndex == 0 ? -1 : 1));
    ClearShopSelection(shop);
}

void ClickCategory(CShopScreen& shop) {
    ShowCataloguePage(shop, shop.HoverIndex, 0);
    ClearShopSelection(shop);
}

bool Affordable(int32_t price) { return price <= PartyMoney; }

// Widened before the minus, so that no 32-bit price overflows when negated. The price is not
// compared with the money here; Affordable does that.
void Pay(int32_t price) { AddPartyMoney(-static_cast<int64_t>(price)); }

void SellFor(int32_t price) {
    // Half the price, rounded down: 75 pays 37. The sum is made in 64 bits and cut at MONEY_CAP,
    // so a party 10 below the cap gets 10 of those 37.
    const int64_t raised = std::min<int64_t>(static_cast<int64_t>(PartyMoney) + price / 2, MONEY_CAP);
    // Money already above the cap (a reward can bring it there) stays.
    PartyMoney = static_cast<int32_t>(std::max<int64_t>(raised, PartyMoney));
}

int32_t EnterShopFromTown(CTask* task, CShopScreen& shop, ExitRoutine exit, TaskRoutine greeting) {
    // Stored as a CMemberPages pointer because DrawMagicShopBackground casts the void pointer back
    // to that type; the address of the whole CShopScreen need not be the same.
    AdoptScreen(task, &static_cast<CMemberPages&>(shop), exit);
    DrawMagicShopBackground(&DrawTask);
    return AwaitTransition(task, FadeBlack(FADE_IN, PAGE_FADE_MS, &ScreenSurface, DrawMagicShopBackground), greeting);
}

int32_t EnterShopFromHub(CTask* task, CShopScreen& shop, ExitRoutine exit) {
    AdoptScreen(task, &static_cast<CMemberPages&>(shop), exit);
    // The object goes into the task first, because the shop's routines find it there. This way in
    // shows no greeting.
    return shop.ShopKind->Open(task);
}

int32_t StartShopGreeting(CTask* task) {
    CShopScreen& shop = *ShopOf(task);
    const int kind = shop.ShopKind->Catalogue;
    StopSkipMode();
    int32_t voice = ShopkeeperVoice(kind, shop.Tier);
    if (OpenMessage(voice, 2, NO_PICTURE_SET, NO_PICTURE_SET, NO_PICTURE_SET, NO_PICTURE_SET,
                    ShopkeeperGreeting(kind, shop.Tier), ShopkeeperSpeaker(kind, shop.Tier)) < 0)
        return 0;
    // Set here so that RunShopGreeting has a value from before its own frame to go by.
    shop.GreetingComplete = UpdateMessageAnimations() != 0;
    if (voice != 0) PlayVoice(voice);
    task->Routine = RunShopGreeting;
    task->Next = nullptr;
    return 1;
}

int32_t RunShopGreeting(CTask* task) {
    CShopScreen& shop = *ShopOf(task);
    // The click that completes the page does not leave it as well: only a
    // page that stood complete before this frame is left.
    const bool complete = shop.GreetingComplete;
    shop.GreetingComplete = UpdateMessageAnimations() != 0;
    if (!complete || !LeftClicked()) return 1;
    StopVoice();
    PlayDecideSound();
    CloseMessageWindow();
    return AwaitTransition(task, FadeBlack(FADE_OUT, MENU_FADE_MS, &ScreenSurface, nullptr), shop.ShopKind->Open);
}

int32_t OpenShopPage(CTask* task, TaskRoutine input, TaskRoutine draw) {
    CShopScreen& shop = *ShopOf(task);
    if (!LoadPicture(shop.Page, shop.ShopKind->PictureArchive, shop.ShopKind->ShopEntry)) return 0;
    ShowCataloguePage(shop, shop.Category, shop.CataloguePage);
    draw(&DrawTask);
    return AwaitTransition(task, FadeBlack(FADE_IN, MENU_FADE_MS, &ScreenSurface, draw), input);
}

// The town menu routine may be unset; SceneRoutine then takes its place, so the fade still has a
// routine to go on with.
TaskRoutine ShopExitDestination(int exit) {
    if (exit == EXIT_TO_HUB) return EnterPartyMenu;
    if (ScenarioExitRoutines.EnterTownMenu) return ScenarioExitRoutines.EnterTownMenu;
    DebugPrintf("\tLeaveShop() - No town menu to go back to; the scenario goes on.\n");
    return SceneRoutine;
}

int32_t LeaveShop(CTask* task, int exit) {
    CShopScreen& shop = *ShopOf(task);
    exit = std::clamp(exit, 0, 1);
    if (exit == EXIT_TO_HUB) StageState.HubMode = shop.ShopKind->HubMode;
    // Must come before LeaveScreen, which runs the shop's exit ahead of the fade: the sheet and
    // ShopKind are not to be used after it.
    DrawCellThreeButtons(ScreenSurface, shop.Shop.ExitButtons, exit, 2);
    return LeaveScreen(task, MENU_FADE_MS, ShopExitDestination(exit));
}

int32_t DrawMagicShopBackground(CTask* task) {
    if (task->Object) static_cast<CMemberPages*>(task->Object)->Page.Draw(ScreenSurface, 0, 0, nullptr);
    return 1;
}

void DrawShopFrame(CShopScreen& shop, bool buyAvailable, bool sellAvailable) {
    const ShopScreenKind& kind = *shop.ShopKind;
    for (int c = 0; c < kind.CategoryTabs; ++c) {
        int state = 0;
        // The order settles overlaps: the open category keeps state 2 even under the mouse, and an
        // empty one gets state 3 only when it is not the hovered one. Tab 2 in state 3 is cut from
        // {62, 90, 93, 120}.
        if (c == shop.Category)
            state = 2;
        else if (shop.HoverKind == KIND_CATEGORY && shop.HoverIndex == c)
            state = 1;
        else if (CategoryCount(shop, c) == 0)
            state = 3;
        DrawSurfaceAt(ScreenSurface, shop.Shop.CategoryTabs, {TAB_W * c, TAB_H * state, TAB_W * c + TAB_W, TAB_H * state + TAB_H},
                      kind.CategoryX + TAB_W * c, CATEGORY_Y);
    }
    for (int arrow = 0; arrow < 2; ++arrow) {
        int row = 0;
        if (PageArrowPastEnd(shop, arrow))
            row = 3;
        else if (shop.HoverKind == KIND_PAGE_ARROW && shop.HoverIndex == arrow)
            row = 1;
        DrawCellSmallButton(ScreenSurface, shop.Sheets.ListArrows, PAGE_ARROW_X, PAGE_ARROW_Y, arrow, row);
    }
    const bool available[2] = {buyAvailable, sellAvailable};
    for (int b = 0; b < 2; ++b) {
        int row = 3;
        if (available[b]) row = shop.HoverKind == KIND_BUY_SELL && shop.HoverIndex == b ? 1 : 0;
        DrawCellTwoButtons(ScreenSurface, shop.Shop.BuySell, b, row);
    }
    for (int e = 0; e < 2; ++e)
        DrawCellThreeButtons(ScreenSurface, shop.Shop.ExitButtons, e,
                             shop.HoverKind == KIND_EXIT && shop.HoverIndex == e ? 1 : 0);
    DrawNumberAuto(ScreenSurface, MONEY_X, MONEY_Y, PartyMoney, shop.Sheets.MoneyDigits, MONEY_PLACES);
    DrawPageTitle(ScreenSurface, shop.Sheets.NamePlates, shop.Member);
}

void DrawStockRow(CShopScreen& shop, int row, int colour, int digitRow, int iconRow) {
    // Rows without a rendered name are skipped whole, so no stray price or icon appears on a short
    // page.
    if (row < 0 || row >= SHOP_PAGE_LINES || shop.Names[row].Bits == nullptr) return;
    const int y = STOCK_Y + STOCK_STEP * row;
    DrawShadowedTextColour(ScreenSurface, shop.Names[row], STOCK_X, y, LIST_TEXT_COLOURS[std::clamp(colour, 0, 4)].Text);
    DrawNumber(ScreenSurface, PRICE_X, y, shop.Prices[row], shop.Sheets.SmallDigits, SMALL_DIGIT_WIDTH,
               SMALL_DIGIT_HEIGHT, PRICE_PLACES, 0, digitRow * SMALL_DIGIT_HEIGHT);
    DrawSurfaceAt(ScreenSurface, shop.Shop.PriceIcon,
                  {0, PRICE_ICON_H * iconRow, PRICE_ICON_W, PRICE_ICON_H * iconRow + PRICE_ICON_H}, PRICE_ICON_X, y - 1);
}

void DrawSellPrice(CShopScreen& shop, int32_t price) {
    // The same halving as in SellFor, so the figure shown is the amount paid as long as the cap is
    // not reached.
    DrawNumberAuto(ScreenSurface, SELL_X, SELL_Y, price / 2, shop.Shop.SellDigits, SELL_PLACES);
}
