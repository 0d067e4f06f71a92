// The battle's command menus: the item ids the row hit test answers, the
// bases it counts them from, and what the menus read of the player list.
#pragma once

#include <cstdint>

struct CUnit;

// BattleFieldMenu: the ids of the menu rows.
enum : int {
    MENU_NONE = 0,
    MENU_END_TURN = 10,
    MENU_OBJECTIVES = 11,
    MENU_MEMBER_MENU = 12,
    MENU_OVERVIEW = 13,
    MENU_ROSTER = 14,
    MENU_SYSTEM = 15,  // opens the system column
    MENU_SAVE = 17,
    MENU_LOAD = 18,
    MENU_SETTINGS = 19,
    MENU_RETRY = 20,
    MENU_SKIP = 21,
    MENU_QUIT = 22,
    MENU_STAND = 24,
    MENU_ATTACK = 25,
    MENU_SPELL = 26,
    MENU_ITEM = 27,
};

// Bases of the row hit test: row r of a list answers base + 1 + r.
enum : int {
    BASE_FIELD = 9,
    BASE_SYSTEM = 16,
    BASE_UNIT = 23,
    BASE_SPELLS = 28,
    BASE_ITEMS = 29,
};

constexpr int MENU_ROW_HEIGHT = 21;
constexpr int MENU_WIDTH = 66;
// A menu opened right of this x would leave the screen: it opens to the left.
constexpr int MENU_RIGHT_LIMIT = 574;
constexpr int LAST_SKIPPABLE_STAGE = 37;
constexpr int SUPER_MOVE_FIRST_SPELL = 49;

// The unit's spells as the list shows them: the count within its slots.
int ListedSpellCount(const CUnit& unit);
// How many consumable kinds the battle holds (counts above 0).
int HeldItemKinds();
// The consumable of the k-th held kind (1-based, id order), or -1.
int HeldItemAt(int k);
// The skip item works on a stage cleared in an earlier play-through.
bool SkipBattleAllowed();
