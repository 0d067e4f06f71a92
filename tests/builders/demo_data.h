// The demo data set: a small game made from nothing but code. Placeholder
// pictures drawn here (with their texts rendered in the program's own glyph
// fonts), tones for the music, the voices and the sound effects, and a short
// story script. It is test data and a showcase, not content of the game.
//
// It plays as a small complete game: the logo, the title and the opening
// lead to the first story scene (scenario 10) and the battle at the harbour
// (scenario 11); after it the town with its quests, its menu, shops and hub,
// the second battle in the harbour cave (lost, it shows the game-over menu
// and its retry), a night walk over three nights, a training paid for in
// the paid choice, and the ending with the credits and the start-over save,
// which opens the music room's last track and the ending's replay tile.
#pragma once

#include "builders/archive_builder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace builders {

// Game path (".\HD\Menu00.aif") to file contents.
using DemoFiles = std::map<std::string, std::vector<uint8_t>>;

// The parts, each a set of files.
DemoFiles DemoMenuImages();   // Menu00 with the resident entry and the screens' pictures
DemoFiles DemoSaveScreen();   // GMB01 with the resident entry, the save/load screen's and the member menus' pictures
DemoFiles DemoAfterBattleScreens();  // GMB00: the resident entries, the hub's pictures and the menu sheets
DemoFiles DemoSoundEffects(); // every battle sound-effect set in use
DemoFiles DemoMusic();        // every music number; the title's and the story's are tunes
DemoFiles DemoStory();        // scenario 10 with its faces and every chapter's voices
DemoFiles DemoBattle();       // scenario 11: a battle stage with its grids, sheets and banners; won, it opens the hub
DemoFiles DemoExtras();       // Extra00: the music room's and the scene replay's pages
DemoFiles DemoChapters();     // the scripts after the first battle and the second stage's grids
DemoFiles DemoBackgrounds();  // every background: story, stage maps, chapters, opening, credits
DemoFiles DemoShopVoices();   // the second voice pack, closed by the shopkeepers' greetings

// The shops' pictures and sheets, laid into the after-battle archives: the
// magic shop's pages and keepers, its tabs, the buy and sell buttons and the
// price coin (GMB00); the equipment shop's, its tabs and the exits (GMB01).
std::map<int32_t, EntrySpec> ShopGmb00Entries();
std::map<int32_t, EntrySpec> ShopGmb01Entries();

// GMB00's pictures of the quest selection (6 to 10), the town menu (16, 17)
// and the paid choice (45 to 48).
std::map<int32_t, EntrySpec> DemoTownGmb00();

// GMB00 #18: the night walk's spot labels (139 by 54 a cell, a row per spot
// id and the home last; plain on the left, highlighted on the right).
struct EntrySpec;
EntrySpec NightWalkLabels();

// Every file of the set, built once per process and kept.
const DemoFiles& DemoDataFiles();

// Writes the resident images and the set below `root` (a folder ending in
// '/', or "" for the current folder). False with the reason in `error`.
bool WriteDemoData(const std::string& root, std::string* error = nullptr);

// Story constants the tests share with the script.
constexpr int32_t DEMO_SCENARIO = 10;
constexpr int32_t DEMO_BACKGROUNDS[2] = {1000, 1001};
constexpr int32_t DEMO_VOICES[6] = {10020001, 10020002, 10020003, 10020004, 10020005, 10020006};
constexpr int32_t DEMO_STORY_BGM = 1;
// The battle after the story: scenario 11 on stage 3.
constexpr int32_t DEMO_BATTLE_SCENARIO = 11;
constexpr int32_t DEMO_STAGE = 3;
constexpr int32_t DEMO_BATTLE_COLUMNS = 20, DEMO_BATTLE_ROWS = 14;
// The town: the new game's scene, where the opening ends and the credits begin.
constexpr uint32_t DEMO_TOWN_SCENE = 400501;
// The scene replay's tile that plays scenario 10; the story unlocks it.
constexpr int DEMO_REPLAY_TILE = 2;
constexpr int16_t DEMO_ROUTE = 5;

// The chapters after the first battle, by scenario: the town (the quest
// choice between the two quests, the town menu on its picture), the second
// battle on the harbour cave's map, the festival night (the night walk on
// its map with walk set 2), the morning (a training paid for in the paid
// choice) and
// the ending (its replay tile, the credits, the start-over save).
constexpr int32_t DEMO_TOWN_SCENARIO = 20;
constexpr int32_t DEMO_SECOND_BATTLE_SCENARIO = 21;
constexpr int32_t DEMO_NIGHT_SCENARIO = 22;
constexpr int32_t DEMO_MORNING_SCENARIO = 23;
constexpr int32_t DEMO_ENDING_SCENARIO = 40;
constexpr uint8_t DEMO_QUESTS[2] = {21, 22};
constexpr int32_t DEMO_SECOND_STAGE_MAP = 21;
constexpr uint32_t DEMO_TOWN_PICTURE = 400502;
constexpr uint32_t DEMO_NIGHT_MAP = 1002;
constexpr int16_t DEMO_WALK_SET = 2;
constexpr int32_t DEMO_TRAINING_PRICE = 10000;  // what the paid choice takes
constexpr int DEMO_ENDING_TILE = 7;
// Where the scripts keep the chosen quest's stage and the training chosen.
constexpr int DEMO_QUEST_VARIABLE = 50;
constexpr int DEMO_TRAINING_VARIABLE = 51;
// The shopkeepers' voices, in the order of the voice table.
constexpr int32_t DEMO_SHOP_VOICES[4] = {20429999, 20839999, 20849999, 21019999};

}  // namespace builders
