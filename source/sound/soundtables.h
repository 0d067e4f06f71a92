// The number tables of the numbered sound players. A number's position in
// its ascending table picks the pack and the entry.
#pragma once

#include <array>
#include <cstdint>
#include <span>

constexpr int32_t BGM_ENTRIES_PER_PACK = 32;
constexpr int32_t SOUND_ENTRIES_PER_PACK = 512;

extern const std::span<const int32_t> BGM_NUMBERS;          // 24 rows
extern const std::span<const int32_t> SCENARIO_SE_NUMBERS;  // 69 rows
extern const std::span<const int32_t> VOICE_KEYS;           // 547 rows

struct BattleSeRow {
    uint32_t InUse;
    uint32_t Voices;    // 1 to 3
    uint16_t Number;    // the row index
    uint16_t Location;  // pack × 512 + entry in ".\HD\SEBtl%02d.dat"; 0xFFFF none
};
constexpr int32_t BATTLE_SE_ROWS = 90;
constexpr uint16_t SE_NO_LOCATION = 0xFFFF;
extern const std::array<BattleSeRow, BATTLE_SE_ROWS> BATTLE_SE_TABLE;

// Sound-effect sets shared by every menu: the decide, cursor and refusal
// sounds, the battle's command menus opening, the victory screen.
constexpr int32_t SE_DECIDE = 37;
constexpr int32_t SE_CURSOR = 38;
constexpr int32_t SE_REFUSE = 62;
constexpr int32_t SE_MENU_OPEN = 63;
constexpr int32_t SE_VICTORY = 65;
