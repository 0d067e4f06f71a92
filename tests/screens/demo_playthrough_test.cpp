// The demo played through as a player plays it, from the start-up logo to
// the credits and back to the title, on the virtual clock with a fixed
// seed: every screen on its way is the one expected, the party and the
// money are what the choices made them, and a game saved in each chapter
// through the save/load screen (or the automatic save) loads back into the
// same state.
#include "script/demo_battle_fixture.h"

#include "battle/party.h"
#include "game/fixed_tables.h"
#include "game/members.h"
#include "game/quests.h"
#include "save/save-load.h"
#include "save/savefile.h"
#include "screens/credits.h"
#include "screens/equipshop.h"
#include "screens/gameover.h"
#include "screens/magicshop.h"
#include "screens/musicroom.h"
#include "screens/nightwalk.h"
#include "screens/opening.h"
#include "screens/paidchoice.h"
#include "screens/partyhub.h"
#include "screens/popupmenu.h"
#include "screens/questselect.h"
#include "screens/shopcommon.h"
#include "screens/startup.h"
#include "screens/title.h"
#include "screens/townmenu.h"
#include "screens/victory.h"
#include "shell/systemdata.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using namespace builders;

bool At(TaskRoutine routine) { return SceneTask.Routine == routine; }

template <class R>
int Centre(const R& r, bool x) {
    return x ? (r.left + r.right) / 2 : (r.top + r.bottom) / 2;
}

class DemoPlaythroughTest : public DemoBattleTest {
protected:
    // Frames, passing pages and banners, until `done` holds.
    bool PlayUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            PlayFrame();
        }
        return done();
    }
    bool ReachScript(uint32_t number, int limit = 6000) {
        return PlayUntil([number] { return CurrentScriptNo == number; }, limit);
    }
    // A page of the given scenario waiting, its text complete.
    bool ReachPage(uint32_t number) {
        const bool reached = PlayUntil([number] { return CurrentScriptNo == number && At(MessageWaitRoutine); }, 6000);
        Wait(30);
        return reached && At(MessageWaitRoutine);
    }
    static void RightClickAt(int x, int y) {
        MouseX = x;
        MouseY = y;
        RunFrame();
        headless::SetMouseButtons(plat::MOUSE_RIGHT);
        RunFrame();
        headless::SetMouseButtons(0);
        RunFrame();
    }
    static void Press(uint8_t key) {
        headless::SetKey(key, true);
        RunFrame();
        headless::SetKey(key, false);
        RunFrame();
    }
    template <class R>
    static void ClickOn(const R& r) {
        ClickAt(Centre(r, true), Centre(r, false));
    }

    // ---------------------------------------------------------------- saves

    // What a save has to bring back, as text.
    static std::string GameState() {
        std::string out;
        char line[160];
        std::array<uint8_t, CStageState::SIZE> state{};
        StageState.Write(std::span<uint8_t, CStageState::SIZE>(state));
        for (uint8_t b : state) {
            std::snprintf(line, sizeof line, "%02x", b);
            out += line;
        }
        std::snprintf(line, sizeof line, "\nscript %u scene %u stage %d caption %s money %d\n", CurrentScriptNo,
                      SaveHeader.CurrentScene, SaveHeader.Stage, SaveHeader.Caption, PartyMoney);
        out += line;
        for (int i = 0; i < PARTY_MEMBERS; ++i) {
            std::snprintf(line, sizeof line, "member %d lv %d exp %d hp %d items", i, PartyRecords[i].Lv,
                          PartyRecords[i].Exp, PartyRecords[i].Whp);
            out += line;
            for (int j = 0; j < EQUIPMENT_SLOTS; ++j) out += " " + std::to_string(EquipmentSlots[i][j]);
            out += "\n";
        }
        for (int k = 0; k < CONSUMABLE_COUNT; ++k) out += std::to_string(ConsumableCounts[k]) + " ";
        if (ScriptMode == SCRIPT_MODE_BATTLE || SaveHeader.CurrentScene < 1000) out += "\n" + BattleState();
        return out;
    }

    // The system popup menu's item with the command, clicked.
    static bool ChooseFromPopup(int32_t command) {
        if (!WaitFor([] { return OpenMenu() != nullptr && At(RunPopupMenu); }, 60)) return false;
        const CPopupMenu& menu = *OpenMenu();
        for (size_t i = 0; i < menu.Items.size(); ++i) {
            if (menu.Items[i].Command != command) continue;
            const plat::Rect& r = menu.Layout.Rows[i];
            ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return true;
        }
        return false;
    }
    // The save/load screen open: scrolled down until the slot shows (the
    // automatic save has its own row), its row, then yes.
    static constexpr int SAVE_SLOTS_LISTED = 50;
    static bool ChooseSlot(int slot) {
        if (!WaitFor([] { return At(SaveLoadInput); }, 120)) return false;
        auto shown = [slot] {
            return (slot - static_cast<CSaveLoad*>(SceneTask.Object)->Top + SAVE_SLOTS_LISTED) % SAVE_SLOTS_LISTED;
        };
        if (slot != AUTO_SAVE_SLOT)
            for (int i = 0; i < SAVE_SLOTS_LISTED && shown() >= SAVE_LIST_ROWS; ++i) ClickOn(SAVE_LIST_RECTS[6]);
        ClickOn(SAVE_LIST_RECTS[slot == AUTO_SAVE_SLOT ? 7 : 1 + shown()]);
        if (!At(SaveLoadConfirmInput)) return false;
        ClickOn(SAVE_CONFIRM_RECTS[0]);
        return true;
    }

    // On a waiting page: saved into the slot from the popup menu, then
    // loaded from it the same way. The state after the load is the state
    // the save was made in; the page shows again.
    void SaveAndLoadOnPage(int slot) {
        const uint32_t script = CurrentScriptNo;
        RightClickAt(320, 240);
        ASSERT_TRUE(ChooseFromPopup(COMMAND_SAVE));
        ASSERT_TRUE(ChooseSlot(slot));
        ASSERT_TRUE(WaitFor([] { return At(MessageWaitRoutine); }, 120)) << "back on the page";
        const std::string saved = GameState();

        RightClickAt(320, 240);
        ASSERT_TRUE(ChooseFromPopup(COMMAND_LOAD));
        ASSERT_TRUE(ChooseSlot(slot));
        ASSERT_TRUE(WaitFor([] { return At(ContinueGame); }, 300));
        ASSERT_TRUE(WaitFor([] { return At(SceneRoutine) && !TransitionActive; }, 600));
        EXPECT_EQ(GameState(), saved) << "slot " << slot;
        ASSERT_TRUE(ReachPage(script));
    }
    // On the first page after a chapter's automatic save: the automatic
    // save's row loads the same state, onto the same page.
    void LoadAutoSaveOnPage() {
        const uint32_t script = CurrentScriptNo;
        const std::string now = GameState();
        RightClickAt(320, 240);
        ASSERT_TRUE(ChooseFromPopup(COMMAND_LOAD));
        ASSERT_TRUE(ChooseSlot(AUTO_SAVE_SLOT));
        ASSERT_TRUE(WaitFor([] { return At(ContinueGame); }, 300));
        ASSERT_TRUE(WaitFor([] { return At(SceneRoutine) && !TransitionActive; }, 600));
        EXPECT_EQ(GameState(), now);
        ASSERT_TRUE(ReachPage(script));
    }
    // In the battle's player phase: saved with F1, loaded with F2.
    void SaveAndLoadInBattle(int slot) {
        Press(DIK_F1);
        ASSERT_TRUE(ChooseSlot(slot));
        ASSERT_TRUE(WaitFor([] { return At(ScriptMainRoutine) && BattleUi->State == UI_MAP; }, 300));
        const std::string saved = GameState();
        Press(DIK_F2);
        ASSERT_TRUE(ChooseSlot(slot));
        ASSERT_TRUE(WaitFor([] { return At(ContinueGame); }, 300));
        ASSERT_TRUE(WaitFor([] { return At(ScriptMainRoutine) && !TransitionActive; }, 600));
        EXPECT_EQ(GameState(), saved) << "slot " << slot;
    }

    // ---------------------------------------------------------------- screens

    // A shopkeeper's greeting: a click completes the page, the next leaves it.
    static void PassGreeting() {
        Wait(15);
        ClickAt(320, 200);
        Wait(15);
        ClickAt(320, 200);
    }

    // The victory screen's rewards, then a click: the reward money added.
    void PassVictory(int stage) {
        ASSERT_TRUE(WaitFor([] { return At(RunVictoryStep1); }, 400));
        const int32_t money = PartyMoney;
        ASSERT_TRUE(WaitFor([] { return At(RunVictoryWait); }, 1000));
        ClickAt(320, 240);
        EXPECT_EQ(PartyMoney, money + STAGE_REWARDS[stage].first.money);
    }
};

TEST_F(DemoPlaythroughTest, FromTheLogoToTheCreditsAndBackToTheTitle) {
    SeedRandom(2024);
    CSaveHeader probe;
    // The logo, the link page, the title; a new game with a name, past the
    // opening.
    ASSERT_TRUE(WaitFor([] { return At(RunLinkScreen); }, 600));
    ClickAt(LINK_BUTTONS[0].left + 10, LINK_BUTTONS[0].top + 10);
    ASSERT_TRUE(WaitFor([] { return At(TitleMenuRoutine); }, 600));
    headless::QueueTextAnswer("ゆうしゃ");
    ClickAt(TITLE_BUTTONS.Rects[0].left + 20, TITLE_BUTTONS.Rects[0].top + 10);
    ASSERT_TRUE(WaitFor([] { return At(RunOpening); }, 600));
    ClickAt(320, 240);

    // The story: its first page saved and loaded, the choice's first row.
    ASSERT_TRUE(ReachPage(DEMO_SCENARIO));
    EXPECT_EQ(PartyMoney, 0);
    EXPECT_EQ(ProbeSaveSlot(AUTO_SAVE_SLOT, probe), 0) << "the story saved itself";
    SaveAndLoadOnPage(0);
    ASSERT_TRUE(PlayUntil([] { return At(ChoiceRoutine); }, 3000));
    Wait(40);
    ClickAt(150, 350);
    EXPECT_EQ(StageState.Variables[VAR_RESULT], 1) << "the first row: a walk through the town";

    // The first battle, won; the hub after it.
    ASSERT_TRUE(ReachScript(DEMO_BATTLE_SCENARIO));
    ASSERT_TRUE(PlayUntil([] { return ScriptMode == SCRIPT_MODE_BATTLE; }, 6000));
    ASSERT_EQ(PlayBattle(true), RESULT_VICTORY) << BattleState();
    PassVictory(DEMO_STAGE);
    ASSERT_TRUE(PlayUntil([] { return At(PartyMenuInput); }, 3000));
    RightClickAt(320, 240);
    const int32_t afterFirstBattle = PartyMoney;
    EXPECT_GT(afterFirstBattle, STAGE_REWARDS[DEMO_STAGE].first.money) << "the enemies' money too";

    // The town: its first page, saved and loaded; the quest choice.
    ASSERT_TRUE(ReachPage(DEMO_TOWN_SCENARIO));
    EXPECT_EQ(StageState.StageFlag(DEMO_STAGE) & STAGE_DONE, STAGE_DONE);
    ASSERT_EQ(ProbeSaveSlot(AUTO_SAVE_SLOT, probe), 0);
    EXPECT_EQ(probe.Scenario, uint32_t(DEMO_TOWN_SCENARIO)) << "the town saved itself";
    SaveAndLoadOnPage(1);
    ASSERT_TRUE(PlayUntil([] { return At(RunQuestSelect); }, 3000));
    EXPECT_EQ(StageState.QuestCandidates[0], DEMO_QUESTS[0]);
    EXPECT_EQ(StageState.QuestCandidates[1], DEMO_QUESTS[1]);
    Wait(20);
    ClickOn(QUEST_ROW_RECTS[0]);
    ASSERT_TRUE(PlayUntil([] { return StageState.Variables[DEMO_QUEST_VARIABLE] != 0; }, 3000));
    EXPECT_EQ(StageState.Variables[DEMO_QUEST_VARIABLE], DEMO_QUESTS[0]);
    EXPECT_EQ(StageState.CurrentStage, DEMO_QUESTS[0]);
    EXPECT_EQ(StageState.PartyList()[0], 1);
    EXPECT_EQ(StageState.PartyList()[1], 2);

    // The town menu: the equipment shop (a buy for the hero), the magic
    // shop, the hub, each back to the town; then setting out.
    ASSERT_TRUE(PlayUntil([] { return At(RunTownMenu); }, 3000));
    EXPECT_EQ(SaveHeader.CurrentScene, 400501u);
    EXPECT_EQ(SceneTask.Param[TOWN_PARAM_PICTURE], int32_t(DEMO_TOWN_PICTURE));
    ClickOn(TOWN_BUTTON_RECTS[0]);
    ASSERT_TRUE(WaitFor([] { return At(ShopGreetingWait); }, 600));
    PassGreeting();
    ASSERT_TRUE(WaitFor([] { return At(ShopInputRoutine); }, 600));
    const auto& shop = *static_cast<CShopScreen*>(static_cast<CMemberPages*>(SceneTask.Object));
    const int32_t item = shop.Ids[0], spent = shop.Prices[0];
    ASSERT_GT(item, 0);
    ASSERT_LE(spent, PartyMoney);
    auto carried = [item] {
        return std::count(EquipmentSlots[0] + FIRST_CARRIED_SLOT, EquipmentSlots[0] + EQUIPMENT_SLOTS, item);
    };
    const auto before = carried();
    ClickOn(STOCK_ROW_RECTS[0]);
    ClickOn(BUY_SELL_RECTS[BUY_BUTTON]);
    EXPECT_EQ(carried(), before + 1) << "the hero carries what was bought";
    EXPECT_EQ(PartyMoney, afterFirstBattle - spent);
    // Sold back from the carried slot it went to: half the price returns.
    int boughtSlot = -1;
    for (int i = 0; i < EQUIPMENT_SLOTS - FIRST_CARRIED_SLOT; ++i)
        if (EquipmentSlots[0][FIRST_CARRIED_SLOT + i] == item) boughtSlot = i;
    ASSERT_GE(boughtSlot, 0);
    Wait(40);  // past the buy's double-click time, or the click would be taken for a second one
    ClickOn(CARRIED_SLOT_RECTS[boughtSlot]);
    ClickOn(BUY_SELL_RECTS[SELL_BUTTON]);
    EXPECT_EQ(carried(), before) << "sold";
    int32_t shopping = spent - spent / 2;
    EXPECT_EQ(PartyMoney, afterFirstBattle - shopping);
    ClickOn(SHOP_EXIT_RECTS[1]);
    ASSERT_TRUE(WaitFor([] { return At(RunTownMenu); }, 600)) << "back in the town";

    // The magic shop: the hero learns the first spell open to him.
    ClickOn(TOWN_BUTTON_RECTS[1]);
    ASSERT_TRUE(WaitFor([] { return At(RunMagicShopGreeting); }, 600));
    PassGreeting();
    ASSERT_TRUE(WaitFor([] { return At(RunMagicScreen); }, 600));
    const auto& magic = *static_cast<CMagicScreen*>(static_cast<CMemberPages*>(SceneTask.Object));
    int row = -1;
    for (int r = 0; r < SHOP_PAGE_LINES && row < 0; ++r)
        if (magic.Ids[r] > 0 && magic.Allowed[r] && !magic.Learned[r] && magic.Prices[r] <= PartyMoney) row = r;
    ASSERT_GE(row, 0) << "a spell the hero may learn and the party can pay for";
    const int32_t spell = magic.Ids[row], fee = magic.Prices[row];
    ClickOn(STOCK_ROW_RECTS[row]);
    ClickOn(BUY_SELL_RECTS[BUY_BUTTON]);
    EXPECT_NE(std::find(LearnedSpells[0], LearnedSpells[0] + LEARNED_SPELL_SLOTS, spell),
              LearnedSpells[0] + LEARNED_SPELL_SLOTS) << "learned";
    shopping += fee;
    EXPECT_EQ(PartyMoney, afterFirstBattle - shopping);
    ClickOn(SHOP_EXIT_RECTS[1]);
    ASSERT_TRUE(WaitFor([] { return At(RunTownMenu); }, 600));

    ClickOn(TOWN_BUTTON_RECTS[2]);
    ASSERT_TRUE(WaitFor([] { return At(PartyMenuInput); }, 600));
    RightClickAt(320, 240);
    ASSERT_TRUE(WaitFor([] { return At(RunTownMenu); }, 600));
    ClickOn(TOWN_BUTTON_RECTS[3]);
    EXPECT_EQ(PartyMoney, afterFirstBattle - shopping);

    // The second battle: lost once, the game-over menu, a retry.
    ASSERT_TRUE(ReachScript(DEMO_SECOND_BATTLE_SCENARIO));
    ASSERT_TRUE(PlayUntil([] { return ScriptMode == SCRIPT_MODE_BATTLE; }, 6000));
    EXPECT_EQ(SaveHeader.CurrentScene, uint32_t(DEMO_SECOND_STAGE_MAP));
    EXPECT_EQ(PcList->Units.Count(), 2) << "the party the town sent out";
    // Saved and loaded in the player phase once the hero is worn down (the
    // screenshots lose the battle from there), then lost.
    const auto heroWornDown = [] {
        const CUnit* hero = PcList->FindByType(0);
        return hero != nullptr && hero->Hp * 2 < hero->MaxHp && ScriptMode == SCRIPT_MODE_BATTLE &&
               BattlePhase == PHASE_PLAYER && BattleUi->State == UI_MAP && BattleRequest == REQUEST_NONE &&
               PcList->Current == nullptr;
    };
    ASSERT_EQ(PlayBattle(false, heroWornDown), RESULT_UNDECIDED) << BattleState();
    SaveAndLoadInBattle(2);
    ASSERT_EQ(PlayBattle(false), RESULT_DEFEAT) << BattleState();
    ASSERT_TRUE(WaitFor([] { return At(RunGameOverMenu); }, 400));
    EXPECT_EQ(DrawTask.Routine, DrawGameOverMenu);
    ClickOn(GAME_OVER_RECTS[2]);
    ASSERT_TRUE(PlayUntil([] { return ScriptMode == SCRIPT_MODE_BATTLE && BattleUi->Turn == 1; }, 6000));
    EXPECT_EQ(CurrentScriptNo, uint32_t(DEMO_SECOND_BATTLE_SCENARIO));
    EXPECT_EQ(EnemyList->Enemies.Count(), 5) << "the stage set up again";
    EXPECT_EQ(PartyMoney, afterFirstBattle - shopping) << "the party as the battle found it";

    // Saved and loaded in its first player phase, then won.
    ASSERT_TRUE(PlayUntil([] { return ScriptMode == SCRIPT_MODE_BATTLE && BattlePhase == PHASE_PLAYER &&
                                      BattleUi->State == UI_MAP && BattleRequest == REQUEST_NONE; }, 3000));
    SaveAndLoadInBattle(6);
    ASSERT_EQ(PlayBattle(true), RESULT_VICTORY) << BattleState();
    PassVictory(DEMO_QUESTS[0]);
    const int32_t afterSecondBattle = PartyMoney;
    EXPECT_GE(afterSecondBattle, DEMO_TRAINING_PRICE) << "the training can be paid for";

    // The festival night: its first page saved and loaded, then three nights.
    ASSERT_TRUE(ReachPage(DEMO_NIGHT_SCENARIO));
    EXPECT_EQ(StageState.StageFlag(DEMO_QUESTS[0]) & STAGE_DONE, STAGE_DONE);
    EXPECT_EQ(StageState.StageFlag(DEMO_QUESTS[1]) & STAGE_CLOSED, 0) << "the other quest's group is not the same";
    SaveAndLoadOnPage(3);
    LoadAutoSaveOnPage();
    const int32_t potions = ConsumableCounts[0];
    // The square's market, the tavern, the market again; its gift comes
    // once, the second visit plays the spot's other scene.
    constexpr int MARKET = 3, TAVERN = 0;
    const int spots[3] = {MARKET, TAVERN, MARKET};
    const int16_t scenes[3] = {12004, 12001, NIGHT_WALK_REVISIT_SCENARIO + MARKET};
    for (int night = 0; night < 3; ++night) {
        ASSERT_TRUE(PlayUntil([] { return At(RunNightWalk); }, 6000)) << "night " << night;
        EXPECT_EQ(StageState.NightWalkCounter, night);
        Wait(5);
        ClickOn(NIGHT_WALK_SPOT_RECTS[spots[night]]);
        ASSERT_TRUE(PlayUntil([] { return At(MessageWaitRoutine); }, 600));
        EXPECT_EQ(CurrentScriptNo, uint32_t(scenes[night])) << "night " << night;
    }
    EXPECT_EQ(ConsumableCounts[0], potions + 1) << "the market's gift";

    // The morning: a training paid for in the paid choice, the second
    // panel's: the knight's level goes up.
    ASSERT_TRUE(ReachPage(DEMO_MORNING_SCENARIO));
    SaveAndLoadOnPage(4);
    const int32_t knight = PartyRecords[PartyIndexOf(2)].Lv;
    ASSERT_TRUE(PlayUntil([] { return At(RunPaidChoice); }, 3000));
    ClickOn(PAID_CHOICE_PANEL_RECTS[1]);
    ASSERT_TRUE(WaitFor([] { return At(RunPaidChoiceConfirm); }, 60)) << "the panel slides to the right";
    ClickOn(PAID_CHOICE_BUTTON_RECTS[0]);
    ASSERT_TRUE(PlayUntil([] { return StageState.Variables[DEMO_TRAINING_VARIABLE] != 0; }, 600));
    EXPECT_EQ(StageState.Variables[DEMO_TRAINING_VARIABLE], 2);
    EXPECT_EQ(PartyMoney, afterSecondBattle - DEMO_TRAINING_PRICE);
    ASSERT_TRUE(PlayUntil([] { return CurrentScriptNo == uint32_t(DEMO_ENDING_SCENARIO); }, 3000));
    EXPECT_EQ(PartyRecords[PartyIndexOf(2)].Lv, knight + 1);

    // The ending: its replay tile, the credits (a click ends them), the
    // start-over save offered, then the title.
    ASSERT_TRUE(ReachPage(DEMO_ENDING_SCENARIO));
    ASSERT_TRUE(PlayUntil([] { return At(StaffRollWaitPicture); }, 3000));
    EXPECT_EQ(SystemData.RecollectionUnlocked[DEMO_ENDING_TILE], 1);
    EXPECT_EQ(SystemData.EndingSeen, 1);
    Wait(60);
    ClickAt(320, 240);
    const int32_t money = PartyMoney;
    ASSERT_TRUE(WaitFor([] { return At(SaveLoadInput); }, 600)) << "the start-over save is offered";
    ASSERT_TRUE(ChooseSlot(5));
    ASSERT_TRUE(WaitFor([] { return At(TitleMenuRoutine); }, 600));
    ASSERT_EQ(ProbeSaveSlot(5, probe), 0);
    EXPECT_EQ(probe.StartOver, 1u);
    EXPECT_EQ(probe.Stage, 1);
    EXPECT_EQ(PartyMoney, money) << "the start-over save keeps the money";
    EXPECT_TRUE(headless::Boxes().empty());

    // The music room offers every track now.
    ClickAt(TITLE_BUTTONS.Rects[2].left + 20, TITLE_BUTTONS.Rects[2].top + 10);
    ASSERT_TRUE(WaitFor([] { return At(ExtraMenuRoutine); }, 600));
    ClickAt(EXTRA_BUTTONS.Rects[0].left + 20, EXTRA_BUTTONS.Rects[0].top + 10);
    ASSERT_TRUE(WaitFor([] { return At(RunMusicRoom); }, 600));
    EXPECT_EQ(static_cast<CMusicRoom*>(SceneTask.Object)->TrackCount, MUSIC_ROOM_TRACK_COUNT);

    // scripts/demo-screenshots.sh starts the program on these saves, one a
    // chapter, where its hand cannot play a battle.
    if (const char* keep = std::getenv("PALISAN_KEEP_DEMO_SAVES")) {
        std::error_code error;
        std::filesystem::create_directories(keep, error);
        for (const auto& file : std::filesystem::directory_iterator(folder_ + "SaveData"))
            std::filesystem::copy_file(file.path(), std::filesystem::path(keep) / file.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
