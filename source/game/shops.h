// The two shops' stock and their shopkeepers. The town-menu script command
// names the shop (0 to 17); a shop row lists, by category, the ids it
// sells in pages of eight. The equipment shop's categories 0 to 4 hold
// weapons, 5 armour and 6 rings; the magic shop's category 0 holds spells
// and 1 consumables, the rest stay empty.
#pragma once

#include <cstdint>

constexpr int SHOP_COUNT = 18;
constexpr int SHOP_CATEGORIES = 7;
constexpr int SHOP_CATEGORY_SLOTS = 36;
constexpr int SHOP_PAGE_ROWS = 8;

struct ShopCatalogueRow {
    uint8_t ids[SHOP_CATEGORIES][SHOP_CATEGORY_SLOTS];  // category c's page p at ids[c][8p]
    uint8_t counts[SHOP_CATEGORIES];
};
static_assert(sizeof(ShopCatalogueRow) == 259);

extern const ShopCatalogueRow ITEM_CATALOGUE[SHOP_COUNT];
extern const ShopCatalogueRow MAGIC_CATALOGUE[SHOP_COUNT];

enum ShopKindId : int { EQUIPMENT_SHOP = 0, MAGIC_SHOP = 1 };
enum : int { MAGIC_SPELLS = 0, MAGIC_CONSUMABLES = 1 };

// The shopkeeper by tier (0 early in the story, 1 from stage 16, 2 from
// stage 19): the speaker's name and the greeting (UTF-8, "#" ends a line),
// and the greeting's voice.
constexpr int SHOPKEEPER_TIERS = 3;
struct ShopkeeperText {
    const char* speaker;
    const char* greeting;
    int32_t voice;
};
extern const ShopkeeperText SHOPKEEPER_TEXTS[2][SHOPKEEPER_TIERS];
// A speaker's name and a greeting each fit a record of this many bytes
// (Shift-JIS, with the terminator).
constexpr int SHOPKEEPER_TEXT_BYTES = 260;

// 0 to 17; a shop number comes from a script.
bool ValidShopNumber(int shop);
// The stock table of a shop kind (null for anything else).
const ShopCatalogueRow* ShopCatalogue(int kind);
// How many ids a category of a shop lists, 0 outside the table.
int CatalogueCount(int kind, int shop, int category);
// The id at a position of a category, -1 outside the category's count.
int CatalogueId(int kind, int shop, int category, int position);
// A shop row fit to be shown: every count within 36 and every listed id
// of its category's kind (a weapon, armour or ring of ITEM_TABLE; a spell
// someone may learn; a counted consumable).
bool ShopRowValid(int kind, int shop);
// Every row of both tables.
bool ShopCataloguesValid();

// Shift-JIS texts of a shopkeeper ("" out of range), and the voice (0).
const char* ShopkeeperSpeaker(int kind, int tier);
const char* ShopkeeperGreeting(int kind, int tier);
int32_t ShopkeeperVoice(int kind, int tier);
