// The magic shop on the demo data set: spells taught only to who may learn
// them and does not know them, consumables bought by the row's own id up to
// 99, the party's consumables sold from the list page shown, the catalogue's
// categories and pages, and the way through the hub and back.
#include "screens/menus_fixture.h"

#include "game/saveheader.h"
#include "game/shops.h"
#include "screens/magicshop.h"
#include "screens/menudraw.h"
#include "screens/partyhub.h"
#include "script/message.h"
#include "script/scenarioexits.h"

#include <algorithm>

namespace {

using SoundList = std::vector<std::string>;

// Plays the magic shop with mouse clicks on its rectangles and reads the results from the shop
// object, the party's money, the learned spells, the consumable counts and the sounds. Prepare
// sets the party, stage, shop number and money, and Enter runs on from there until the shop takes
// input without a greeting. A purchase is a press followed by a second click within half a second,
// so tests wait 600 between purchases that must stay apart. TownProbe stands in for the town
// menu's entry while a test runs.
int32_t TownProbe(CTask*) { return 1; }

class MagicShopTest : public MenuScreensTest {
protected:
    void SetUp() override {
        MenuScreensTest::SetUp();
        // The exit routine is a global that outlives the test. It is kept here because Prepare
        // overwrites it, and TearDown gives it back.
        savedTown_ = ScenarioExitRoutines.EnterTownMenu;
    }
    void TearDown() override {
        MenuScreensTest::TearDown();
        ScenarioExitRoutines.EnterTownMenu = savedTown_;
    }
    void Prepare(TaskRoutine entry, int shop) {
        StartWith(entry);
        ScenarioExitRoutines.EnterTownMenu = TownProbe;
        PrepareParty(3);
        SaveHeader.SetStage(3);
        // The shop number travels in the task's parameter 2; the greeting test passes 2 and finds
        // it again as Tier and as ShopNumber.
        SceneTask.Param[2] = shop;
        // No member knows a spell at the start, so a learned flag can come only from what a test
        // writes or buys.
        for (auto& spells : LearnedSpells) std::fill(std::begin(spells), std::end(spells), 0);
        PartyMoney = 50'000;
    }
    void Enter(int shop = 0) {
        Prepare(EnterMagicScreen, shop);
        ASSERT_GT(RunUntilRoutine(RunMagicScreen), 0);
        // Drops the sounds of the way in, so that a test's sound list begins with its own first
        // click.
        ForgetSounds();
    }
    // The downcast is unchecked, so this may be used only while a magic shop routine owns
    // SceneTask. It is asked anew on each use because the task's object changes when the shop is
    // left and entered again.
    CMagicScreen& Shop() { return static_cast<CMagicScreen&>(*static_cast<CMemberPages*>(SceneTask.Object)); }
    void ClickIcon(int k) { Click(MEMBER_ICON_RECTS[k].left + 30, 440); }
    void Hover(const HitRect& r) {
        MoveMouse(Cx(r), Cy(r));
        // The hover is worked out during a frame; read straight after the move, HoverKind would
        // still describe the old position.
        Frame();
    }
    // A press and a second click within the half second.
    void DoubleClick(const HitRect& r) {
        ClickOn(r);
        ClickOn(r);
    }

    TaskRoutine savedTown_ = nullptr;
};

TEST_F(MagicShopTest, AKnownSpellShowsInColourThreeAndOnlyAnotherLearnerMayPressIt) {
    Enter();
    const int spell = Shop().Ids[0];
    ASSERT_TRUE(SPELL_TABLE[spell].Learnable(0) && SPELL_TABLE[spell].Learnable(1)) << "the hero and member 2 learn it";
    LearnedSpells[0][0] = static_cast<uint16_t>(spell);
    // Writing LearnedSpells does not change the flags already built for the shown member.
    // Switching to member 1 and back has them rebuilt.
    ClickIcon(1);
    ClickIcon(0);  // the hero's flags anew
    ASSERT_EQ(Shop().Member, 0);
    EXPECT_EQ(Shop().Learned[0], 1);
    EXPECT_EQ(MagicRowLookOf(Shop(), 0), (MagicRowLook{3, DIGITS_PLAIN, 0}));
    ForgetSounds();
    ClickOn(STOCK_ROW_RECTS[0]);
    EXPECT_EQ(Shop().PressedKind, KIND_NONE);
    EXPECT_TRUE(Sounds().empty()) << "an unpressable row is silent";

    ClickIcon(1);
    EXPECT_EQ(MagicRowLookOf(Shop(), 0), (MagicRowLook{0, DIGITS_PLAIN, 0}));
    const int32_t money = PartyMoney;
    DoubleClick(STOCK_ROW_RECTS[0]);
    EXPECT_EQ(LearnedSpells[1][0], spell);
    EXPECT_EQ(PartyMoney, money - SPELL_TABLE[spell].price);
    EXPECT_EQ(Shop().Learned[0], 1) << "the flags follow the purchase";
    EXPECT_NE(Shop().SpellNames[0].Bits, nullptr) << "the member's spell list shows it";

    // Ten spells known: the buy is refused, the press kept.
    for (int i = 0; i < LEARNED_SPELL_SLOTS; ++i) LearnedSpells[2][i] = static_cast<uint16_t>(49 + i);
    ClickIcon(2);
    // Lets the half second run out, so that the next click is a new press and not the second click
    // of an earlier one.
    RunFor(600);
    ForgetSounds();
    DoubleClick(STOCK_ROW_RECTS[0]);
    // The press and the second click each sound "decide"; the refusal comes as a third sound after
    // them.
    EXPECT_EQ(Sounds(), (SoundList{"decide", "decide", "refuse"}));
    EXPECT_EQ(Shop().PressedKind, KIND_STOCK);
    EXPECT_EQ(LearnedSpells[2][LEARNED_SPELL_SLOTS - 1], 58);
}

TEST_F(MagicShopTest, AConsumableIsBoughtByTheRowsOwnIdUpToNinetyNine) {
    Enter();
    ClickOn(MAGIC_CATEGORY_RECTS[MAGIC_CONSUMABLES]);
    ASSERT_EQ(Shop().Category, MAGIC_CONSUMABLES);
    int row = -1;
    // Finds a row whose item id differs from its index. With equal numbers, a purchase that used
    // the row index by mistake would look correct.
    for (int r = 0; r < Shop().ItemsOnPage && row < 0; ++r)
        if (Shop().Ids[r] != r) row = r;
    ASSERT_GE(row, 0) << "a row whose item is not its position";
    const int id = Shop().Ids[row];
    // 98 leaves room for exactly one more: the first purchase reaches 99 and the second must be
    // refused without taking money. The count at the row's index starts at 0 so that a wrong
    // purchase would show.
    ConsumableCounts[id] = 98;
    ConsumableCounts[row] = 0;
    const int32_t money = PartyMoney;
    DoubleClick(STOCK_ROW_RECTS[row]);
    EXPECT_EQ(ConsumableCounts[id], 99);
    EXPECT_EQ(ConsumableCounts[row], 0) << "not the item at the row's position";
    EXPECT_EQ(PartyMoney, money - ITEM_TABLE[id].price);

    RunFor(600);
    ForgetSounds();
    DoubleClick(STOCK_ROW_RECTS[row]);
    EXPECT_EQ(Sounds(), (SoundList{"decide", "decide", "refuse"}));
    EXPECT_EQ(ConsumableCounts[id], 99);
    EXPECT_EQ(PartyMoney, money - ITEM_TABLE[id].price);
    EXPECT_EQ(Shop().PressedKind, KIND_STOCK) << "the press is kept";
    RightClick();
    EXPECT_EQ(Shop().PressedKind, KIND_NONE);
    EXPECT_EQ(SceneTask.Routine, RunMagicScreen) << "the first right click only lets go";
}

TEST_F(MagicShopTest, SellingFromTheSecondListPageSellsTheCellsConsumableAndTheLastOneLeavesNoHover) {
    Enter();
    // Only two consumables are left in stock, both in cell 0 but on different list pages. If the
    // sale ignored the page, the count of 5 would drop instead.
    std::fill(std::begin(ConsumableCounts), std::end(ConsumableCounts), 0);
    const int id = CONSUMABLE_PAGES[1][0];
    ConsumableCounts[id] = 1;
    ConsumableCounts[CONSUMABLE_PAGES[0][0]] = 5;
    ClickOn(LIST_ARROW_RECTS[1]);
    ASSERT_EQ(Shop().ListPage, 1);
    ASSERT_EQ(Shop().Counts[0], 1);
    PartyMoney = 1000;
    ClickOn(CONSUMABLE_CELL_RECTS[0]);
    EXPECT_EQ(Shop().PressedKind, KIND_CARRIED);
    ClickOn(BUY_SELL_RECTS[SELL_BUTTON]);
    EXPECT_EQ(ConsumableCounts[id], 0);
    EXPECT_EQ(ConsumableCounts[CONSUMABLE_PAGES[0][0]], 5) << "the first page's cell is not sold";
    // A sale pays half the price in integer division, so a price of 25 would pay 12.
    EXPECT_EQ(PartyMoney, 1000 + ITEM_TABLE[id].price / 2);
    EXPECT_EQ(Shop().Counts[0], 0);
    Hover(CONSUMABLE_CELL_RECTS[0]);
    EXPECT_EQ(Shop().HoverKind, KIND_NONE) << "none left";
}

TEST_F(MagicShopTest, BackFromTheConsumablesTheSpellsShowPageZeroForTheMember) {
    Enter();
    const int count = CatalogueCount(MAGIC_SHOP, 0, MAGIC_SPELLS);
    ASSERT_GT(count, SHOP_PAGE_ROWS) << "spells on more than one page";
    ClickIcon(3);
    const int member = Shop().Member;
    // Row 1 of the first page is made known, so exactly that row is expected to carry the learned
    // flag once the page is rebuilt.
    LearnedSpells[member][0] = static_cast<uint16_t>(CatalogueId(MAGIC_SHOP, 0, MAGIC_SPELLS, 1));
    ClickOn(PAGE_ARROW_RECTS[1]);
    ASSERT_EQ(Shop().CataloguePage, 1);
    ClickOn(MAGIC_CATEGORY_RECTS[MAGIC_CONSUMABLES]);
    // Consumables are allowed whoever is selected, so these flags must not be carried over when
    // the spells come back.
    for (int r = 0; r < Shop().ItemsOnPage; ++r) EXPECT_EQ(Shop().Allowed[r], 1) << "every consumable";
    ClickOn(MAGIC_CATEGORY_RECTS[MAGIC_SPELLS]);
    ASSERT_EQ(Shop().CataloguePage, 0);
    for (int r = 0; r < Shop().ItemsOnPage; ++r) {
        const int spell = CatalogueId(MAGIC_SHOP, 0, MAGIC_SPELLS, r);
        ASSERT_EQ(Shop().Ids[r], spell);
        const bool allowed = SPELL_TABLE[spell].Learnable(member), learned = r == 1;
        EXPECT_EQ(Shop().Allowed[r], allowed) << r;
        EXPECT_EQ(Shop().Learned[r], learned) << r;
        // Being barred outranks being known: a spell the member cannot learn is 4 even if it is
        // known, a known one is 3, and one still to be learned is 0.
        const int colour = !allowed ? 4 : learned ? 3 : 0;
        EXPECT_EQ(MagicRowLookOf(Shop(), r), (MagicRowLook{colour, DIGITS_PLAIN, 0})) << r;
    }
}

TEST_F(MagicShopTest, AOnePageCategoryHasNeitherArrowAndDebtGreysEveryRow) {
    Enter();
    ClickOn(MAGIC_CATEGORY_RECTS[MAGIC_CONSUMABLES]);
    // Guards the test data: with more rows than one page holds, the arrows would rightly react and
    // the checks below would mean nothing.
    ASSERT_LE(CatalogueCount(MAGIC_SHOP, 0, MAGIC_CONSUMABLES), SHOP_PAGE_ROWS);
    EXPECT_EQ(Shop().PageCount, 1);
    for (const HitRect& arrow : PAGE_ARROW_RECTS) {
        Hover(arrow);
        EXPECT_EQ(Shop().HoverKind, KIND_NONE);
    }
    // In debt (the paid choice can leave the party there) nothing is
    // affordable and the money still draws.
    PartyMoney = -500;
    Hover(STOCK_ROW_RECTS[0]);
    EXPECT_EQ(MagicRowLookOf(Shop(), 0), (MagicRowLook{4, DIGITS_NONE_LEFT, 3}));
    ClickOn(STOCK_ROW_RECTS[0]);
    // The row cannot even be pressed, so no purchase can begin and the debt stays at exactly -500.
    EXPECT_EQ(Shop().PressedKind, KIND_NONE);
    EXPECT_EQ(PartyMoney, -500);
}

TEST_F(MagicShopTest, FromTheTownTheKeeperGreetsAndTheHubLeadsBackWithoutAGreeting) {
    // Starts at EnterMagicShop, where Enter uses EnterMagicScreen; this is the way in on which the
    // keeper speaks.
    Prepare(EnterMagicShop, 2);
    SaveHeader.SetStage(19);
    ASSERT_GT(RunUntilRoutine(RunMagicShopGreeting), 0);
    EXPECT_EQ(Shop().Tier, 2);
    ASSERT_NE(MessageWindow(), nullptr);
    RunFor(6000);
    EXPECT_EQ(SceneTask.Routine, RunMagicShopGreeting) << "the greeting waits for its click";
    Click(320, 200);
    ASSERT_GT(RunUntilRoutine(RunMagicScreen), 0);

    ClickOn(SHOP_EXIT_RECTS[EXIT_TO_HUB]);
    EXPECT_EQ(StageState.HubMode, HUB_FROM_MAGIC_SHOP);
    ASSERT_GT(RunUntilRoutine(PartyMenuInput), 0);
    RightClick();
    // Gathered each time the condition is asked, because a greeting that opened and closed on the
    // way back would be missed by a single look at the end.
    bool greeted = false;
    ASSERT_GT(RunUntil([&] {
                  greeted |= MessageWindow() != nullptr;
                  return SceneTask.Routine == RunMagicScreen;
              }),
              0);
    EXPECT_FALSE(greeted);
    // The shop number must survive the trip through the hub, or the party would come back to
    // another shop's stock.
    EXPECT_EQ(Shop().ShopNumber, 2);
}

}  // namespace
