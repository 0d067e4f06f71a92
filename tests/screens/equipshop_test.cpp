// The equipment shop on the demo data set: buying at the price the party
// has, selling at half price up to the cap, the catalogue's pages, a full
// bag refused, the shopkeeper by tier from the town, the way to the hub and
// back without a greeting, and the canvas held while the shop is open.
#include "screens/menus_fixture.h"

#include "game/saveheader.h"
#include "game/shops.h"
#include "graphics/drawsurfaces.h"
#include "screens/equipment.h"
#include "screens/equipshop.h"
#include "screens/menudraw.h"
#include "screens/partyhub.h"
#include "script/message.h"
#include "script/scenarioexits.h"

#include <algorithm>
#include <array>

namespace {

using Slots = std::array<int32_t, EQUIPMENT_SLOTS>;
using SoundList = std::vector<std::string>;

// Returns a copy, so two whole rows compare in one EXPECT_EQ and a later change to the global
// array does not reach a row already taken.
Slots Row(int p) {
    Slots s;
    std::copy(EquipmentSlots[p], EquipmentSlots[p] + EQUIPMENT_SLOTS, s.begin());
    return s;
}
// Overwrites the whole row. A shorter braced list is filled up with zeros, so {41, 176} also
// empties both ring slots and the bag.
void SetRow(int p, const Slots& s) { std::copy(s.begin(), s.end(), EquipmentSlots[p]); }

// TownProbe is a free function without access to the fixture, so its count lives here and SetUp
// zeroes it for each test.
int townVisits = 0;
int32_t TownProbe(CTask*) {
    ++townVisits;
    return 1;
}

class EquipShopTest : public MenuScreensTest {
protected:
    void SetUp() override {
        MenuScreensTest::SetUp();
        savedTown_ = ScenarioExitRoutines.EnterTownMenu;
        townVisits = 0;
    }
    void TearDown() override {
        // The town hook is global and outlives the fixture, so it must be put back for the tests
        // that follow. The base tears down first and still finds the probe in place.
        MenuScreensTest::TearDown();
        ScenarioExitRoutines.EnterTownMenu = savedTown_;
    }
    // The party of a new game with the hero's row; the shop's number in the
    // town menu's task word.
    void Prepare(TaskRoutine entry, int shop, int16_t stage, const Slots& hero) {
        StartWith(entry);
        ScenarioExitRoutines.EnterTownMenu = TownProbe;
        PrepareParty(3);
        SaveHeader.SetStage(stage);
        SceneTask.Param[2] = shop;
        // The row goes in last, so it stands whatever PrepareParty put into the equipment arrays.
        SetRow(0, hero);
    }
    // Opens the shop without the greeting and drops the sounds made so far, so a test's sound list
    // starts with its own clicks. Without a row given, the hero wears and carries nothing.
    void Enter(int shop = 0, const Slots& hero = {}) {
        Prepare(OpenEquipShop, shop, 3, hero);
        ASSERT_GT(RunUntilRoutine(ShopInputRoutine), 0);
        ForgetSounds();
    }
    // The task holds an untyped pointer, so the cast goes through CMemberPages first and then down
    // to CEquipShop. It may be used only while the shop is open: on the way to the town Object
    // becomes null.
    CEquipShop& Shop() { return static_cast<CEquipShop&>(*static_cast<CMemberPages*>(SceneTask.Object)); }
    void ClickRow(int r) { ClickOn(STOCK_ROW_RECTS[r]); }
    // Buying takes two clicks: the first presses the row, the second confirms with the button.
    void Buy(int r) {
        ClickRow(r);
        ClickOn(BUY_SELL_RECTS[BUY_BUTTON]);
    }

    TaskRoutine savedTown_ = nullptr;
};

TEST_F(EquipShopTest, ExactlyThePriceBuysTheRowAndOneLessCannotPressIt) {
    Enter(0, {41, 176});
    const int32_t id = Shop().Ids[0], price = Shop().Prices[0];
    ASSERT_GT(id, 0);
    ASSERT_EQ(price, ITEM_TABLE[id].price);

    PartyMoney = price - 1;
    ClickRow(0);
    EXPECT_EQ(Shop().PressedKind, KIND_NONE) << "a row the party cannot pay is not pressed";
    EXPECT_TRUE(Sounds().empty());

    PartyMoney = price;
    Buy(0);
    EXPECT_EQ(PartyMoney, 0);
    // Slots 0 to 3 are worn and the bag starts at slot 4, so a purchase lands in the bag and is
    // not put on.
    EXPECT_EQ(Row(0), (Slots{41, 176, 0, 0, id}));
    EXPECT_EQ(Shop().EquipIds[4], id) << "the bag's texts are built anew";
    EXPECT_EQ(Shop().PressedKind, KIND_NONE);
    // One sound comes from pressing the row and one from the button.
    EXPECT_EQ(Sounds(), (SoundList{"decide", "decide"}));

    // A second click on a row within the half second buys the pressed row.
    PartyMoney = 2 * price;
    // Waits longer than the half second, so the next click on row 0 counts as a first press and
    // not as the second click of the purchase above.
    RunFor(600);
    ClickRow(0);
    ClickRow(1);
    // Both bag items are row 0's although the second click fell on row 1, and the money drops from
    // 2 * price to price, which is exactly one purchase.
    EXPECT_EQ(Row(0), (Slots{41, 176, 0, 0, id, id}));
    EXPECT_EQ(PartyMoney, price);
}

TEST_F(EquipShopTest, SalesBringHalfThePriceUpToTheCap) {
    // Half of 1001 is 500, rounded down. 9'999'000 + 1000 would pass the cap and stops at
    // 9'999'999, and a price of 1 brings 0. A debt is paid off first: -300 + 500 = 200.
    struct Case {
        int32_t money, price, after;
    } cases[] = {
        {0, 1001, 500},
        {9'999'000, 2000, 9'999'999},
        {9'999'999, 1, 9'999'999},
        {-300, 1000, 200},
        {12'000'000, 600, 12'000'000},  // already above the cap: the sale takes nothing away
    };
    for (const Case& c : cases) {
        PartyMoney = c.money;
        SellFor(c.price);
        EXPECT_EQ(PartyMoney, c.after) << c.money << " + half of " << c.price;
    }

    // In the shop: a pressed carried item sold, the bag packed.
    Enter(0, {41, 176, 0, 0, 43, 44});
    PartyMoney = 9'999'000;
    ClickOn(CARRIED_SLOT_RECTS[0]);
    ClickOn(BUY_SELL_RECTS[SELL_BUTTON]);
    // Item 44 moves from slot 5 to slot 4 to close the gap.
    EXPECT_EQ(Row(0), (Slots{41, 176, 0, 0, 44}));
    // The expected sum leaves the cap out, so it holds only while half of item 43's price is at
    // most 999.
    EXPECT_EQ(PartyMoney, 9'999'000 + ITEM_TABLE[43].price / 2);
    // A worn item sells too; the armour slot empties.
    RunFor(600);
    // Only 9 below the cap, so the sale ends on MONEY_CAP as long as half the armour's price is at
    // least 9.
    PartyMoney = 9'999'990;
    ClickOn(WORN_SLOT_RECTS[1]);
    ClickOn(BUY_SELL_RECTS[SELL_BUTTON]);
    EXPECT_EQ(Row(0), (Slots{41, 0, 0, 0, 44}));
    EXPECT_EQ(PartyMoney, MONEY_CAP);
}

TEST_F(EquipShopTest, NineItemsMakeTwoPagesAndTheSecondShowsOneRow) {
    int shop = -1, category = -1;
    // Both loops also test shop, so the search ends at the first category with nine entries: one
    // full page of eight and one item over.
    for (int s = 0; s < SHOP_COUNT && shop < 0; ++s)
        for (int c = 0; c < SHOP_CATEGORIES && shop < 0; ++c)
            if (CatalogueCount(EQUIPMENT_SHOP, s, c) == 9) shop = s, category = c;
    ASSERT_GE(shop, 0) << "a category of nine";
    Enter(shop);
    if (category != 0) ClickOn(EQUIP_CATEGORY_RECTS[category]);
    ASSERT_EQ(Shop().Category, category);
    EXPECT_EQ(Shop().PageCount, 2);
    EXPECT_EQ(Shop().ItemsOnPage, 8);

    // The hover is looked at only after a frame has run with the mouse in its new place.
    MoveMouse(Cx(PAGE_ARROW_RECTS[0]), Cy(PAGE_ARROW_RECTS[0]));
    Frame();
    EXPECT_EQ(Shop().HoverKind, KIND_NONE) << "the left arrow on the first page";
    ClickOn(PAGE_ARROW_RECTS[1]);
    EXPECT_EQ(Shop().CataloguePage, 1);
    EXPECT_EQ(Shop().ItemsOnPage, 1);
    // The first row of page 1 is catalogue entry 1 * 8 + 0 = 8.
    EXPECT_EQ(Shop().Ids[0], CatalogueId(EQUIPMENT_SHOP, shop, category, 8));
    for (int r = 1; r < SHOP_PAGE_ROWS; ++r) {
        EXPECT_EQ(Shop().Ids[r], -1) << r;
        EXPECT_EQ(Shop().Names[r].Bits, nullptr) << "row " << r << " keeps no name of the first page";
    }
    MoveMouse(Cx(PAGE_ARROW_RECTS[1]), Cy(PAGE_ARROW_RECTS[1]));
    Frame();
    EXPECT_EQ(Shop().HoverKind, KIND_NONE) << "the right arrow on the last page";
    MoveMouse(Cx(STOCK_ROW_RECTS[1]), Cy(STOCK_ROW_RECTS[1]));
    Frame();
    EXPECT_EQ(Shop().HoverKind, KIND_NONE) << "an empty row";
}

TEST_F(EquipShopTest, AFullBagRefusesTheBuyWithItsNotice) {
    // All six bag slots are taken while both ring slots are free, so the refusal depends on the
    // bag alone.
    const Slots full = {41, 176, 0, 0, 42, 42, 42, 42, 42, 42};
    Enter(0, full);
    PartyMoney = 100'000;
    Buy(0);
    EXPECT_EQ(Sounds(), (SoundList{"decide", "decide", "refuse"}));
    EXPECT_EQ(Shop().NoticeKind, NOTICE_RECEIVER_FULL);
    EXPECT_EQ(SceneTask.Routine, ShopWaitClick);
    EXPECT_EQ(PartyMoney, 100'000) << "nothing paid";
    EXPECT_EQ(Row(0), full);
    Click(400, 200);
    EXPECT_EQ(SceneTask.Routine, ShopInputRoutine);
    EXPECT_EQ(Shop().NoticeKind, -1);
    // The press is dropped together with the notice, so another try has to press the row again.
    EXPECT_EQ(Shop().PressedKind, KIND_NONE);
}

TEST_F(EquipShopTest, TheShopkeeperChangesWithTheStage) {
    struct Case {
        int16_t stage;
        int tier;
    } cases[] = {{0, 0}, {15, 0}, {16, 1}, {18, 1}, {19, 2}, {37, 2}};
    for (const Case& c : cases) {
        SaveHeader.SetStage(c.stage);
        EXPECT_EQ(ShopTier(), c.tier) << "stage " << c.stage;
    }

    // From the town: the tier's greeting, completed by a click, left by the
    // next one.
    Prepare(OpenEquipShopFromTown, 0, 16, {41, 176});
    ASSERT_GT(RunUntilRoutine(ShopGreetingWait), 0);
    EXPECT_EQ(Shop().Tier, 1);
    ASSERT_NE(MessageWindow(), nullptr);
    // The wait is short, so the click arrives while the page is still being written.
    RunFor(200);
    Click(320, 200);
    RunFor(200);
    EXPECT_EQ(SceneTask.Routine, ShopGreetingWait) << "the first click only completes the page";
    ForgetSounds();
    Click(320, 200);
    EXPECT_EQ(Sounds(), SoundList{"decide"});
    EXPECT_EQ(MessageWindow(), nullptr);
    ASSERT_GT(RunUntilRoutine(ShopInputRoutine), 0);
}

TEST_F(EquipShopTest, TheHubComesBackToTheShopWithoutAGreetingAndTheTownExitLeaves) {
    Prepare(OpenEquipShop, 4, 3, {41, 176});
    DrawingSurfaceSetting = 1;
    ApplyDrawingSurfaceSetting();
    // With the setting at 1 the two surfaces differ. Without this the canvas check below would
    // pass even if the shop switched nothing.
    ASSERT_NE(ScreenSurface.Surface, CanvasSurface.Surface);
    ASSERT_GT(RunUntilRoutine(ShopInputRoutine), 0);
    EXPECT_EQ(ScreenSurface.Surface, CanvasSurface.Surface) << "the shop draws on the canvas";
    EXPECT_EQ(Shop().ShopNumber, 4);

    ClickOn(SHOP_EXIT_RECTS[EXIT_TO_HUB]);
    EXPECT_EQ(StageState.HubMode, HUB_FROM_EQUIP_SHOP);
    // Next is checked, not Routine, because the hub is entered only after the transition. The
    // drawing setting is already back by then.
    EXPECT_EQ(SceneTask.Next, EnterPartyMenu);
    EXPECT_EQ(DrawingSurfaceSetting, 1u) << "the setting is given back";
    EXPECT_NE(ScreenSurface.Surface, CanvasSurface.Surface);
    ASSERT_GT(RunUntilRoutine(PartyMenuInput), 0);
    RightClick();
    bool greeted = false;
    ASSERT_GT(RunUntil([&] {
                  // Looks at every frame, since a greeting that opened and closed on the way would
                  // be missed by one check at the end.
                  greeted |= MessageWindow() != nullptr;
                  return SceneTask.Routine == ShopInputRoutine;
              }),
              0);
    EXPECT_FALSE(greeted);
    EXPECT_EQ(Shop().ShopNumber, 4) << "the town's task word stays";

    // A right click with nothing pressed leaves for the town.
    RightClick();
    ASSERT_GT(RunUntil([] { return townVisits > 0; }), 0);
    EXPECT_EQ(SceneTask.Object, nullptr);
}

TEST_F(EquipShopTest, AShopNumberOutsideTheTablesEndsTheProgram) {
    // SHOP_COUNT is the first number past the tables. Enter is not used here because it waits for
    // the input routine, which this shop does not reach.
    Prepare(OpenEquipShop, SHOP_COUNT, 3, {41, 176});
    Frame();
    Frame();
    EXPECT_FALSE(MainWindowAlive());
}

}  // namespace
