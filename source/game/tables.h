// The game-data tables the battle rules read: their row layouts, the checked
// accessors and the content tables (defined in chartypes.cpp, items.cpp,
// spells.cpp, classrace.cpp, treasures.cpp and actoranims.cpp). The small
// fixed tables are in fixed_tables.h.
//
// Content texts are written in UTF-8 in the source; the accessors hand out
// the program's Shift-JIS form. Values from scripts and save files index
// these tables, so every accessor takes an int and answers something safe for
// an index out of range.
#pragma once

#include <cstdint>

constexpr int CHAR_TYPE_COUNT = 127;      // rows; types 0..121 are defined
constexpr int DEFINED_CHAR_TYPES = 122;
constexpr int ITEM_COUNT = 208;
constexpr int SPELL_COUNT = 61;
constexpr int SPELL_END = 61;             // ends a spell list: no spell
constexpr int PARTY_ROWS = 15;            // party record rows
constexpr int PARTY_MEMBERS = 11;         // party indexes 0..10 are defined
constexpr int NOT_A_MEMBER = 99;          // party index of every other type
constexpr int CONSUMABLE_COUNT = 20;      // counted consumables, ids 0..19
constexpr int STAGE_ROWS = 38;           // stage rows; row 0 belongs to no stage
constexpr int MONEY_ITEM = 208;           // an item id of 208 or more is money

// Item id ranges.
constexpr int FIRST_RING = 21;
constexpr int FIRST_WEAPON = 41;
constexpr int FIRST_ARMOUR = 176;
constexpr int SPECIAL_ITEM = 20;          // category 3, price 0, no effects

enum ItemCategory : uint32_t { ITEM_WEAPON = 0, ITEM_ARMOUR = 1, ITEM_RING = 2, ITEM_CONSUMABLE = 3 };

enum ItemEffectKind : int32_t {
    EFFECT_HP = 1,
    EFFECT_MP = 2,
    EFFECT_FULL = 3,
    EFFECT_CURE_POISON = 4,
    EFFECT_CURE_CONFUSION = 5,
    EFFECT_CURE_FREEZE = 6,
    EFFECT_CURE_PETRIFY = 7,
    EFFECT_CURE_ALL = 8,
    EFFECT_MAX_HP = 9,
    EFFECT_MAX_MP = 10,
    EFFECT_LEVEL_UP = 11,
    EFFECT_SP = 13,
    EFFECT_AP = 14,
    EFFECT_DP = 15,
    EFFECT_KP = 16,
    EFFECT_AMP = 17,
    EFFECT_QP = 18,
};

enum SpellClass : int32_t { SPELL_ATTACK = 0, SPELL_HEAL = 1, SPELL_CURE = 2, SPELL_STRENGTHEN = 3 };

struct CharTypeRow {
    int8_t partyIndex;     // 0..10 for a party member, 99 for every other type
    uint8_t flies;         // 1: moves ignoring terrain
    uint8_t noMelee;       // 1: never counter-attacks
    uint8_t rangeClass;    // 0 adjacent, 1 ranged, 2 thrust passing to the cell behind
    const char* name;      // UTF-8 in the table; see CharTypeName
    const char* secondName;
    uint8_t hitEffect;     // popup type shown when this type strikes
    int8_t attackSe;       // sound-effect numbers, 0 none
    int8_t hitSe;
    int8_t stepSe;
};

struct ItemEffect {
    int32_t kind;
    int32_t value;
};

struct ItemRow {
    int32_t id;
    int32_t price;
    int32_t status;        // inflicted by a weapon on a hit, 0 none
    uint32_t maskCategory; // low 16 bits equip mask by party index, high 16 bits category
    int32_t effectCount;   // 0..3
    ItemEffect effects[3];
    const char* name;      // UTF-8
    const char* effectText;
    const char* description;

    uint32_t Category() const { return maskCategory >> 16; }
    bool Equippable(int partyIndex) const {
        return partyIndex >= 0 && partyIndex < 16 && (maskCategory >> partyIndex & 1) != 0;
    }
};

struct SpellPicture {
    int32_t picture;       // < 100 a numbered magic image, 100 + k the picture of entry k
    int32_t delay;         // hundredths of a second
};

struct SpellRow {
    int32_t price;
    int32_t learnMask;     // read as 16 bits, by party index
    int32_t picture;       // spell-name picture number
    int32_t spellClass;
    const char* name;      // UTF-8
    const char* description;
    int32_t superMove;     // super-move number played by the cast, 0 none
    int32_t mpCost;
    int32_t range;
    int32_t areaType;      // 0 cell, 1..3 rings, 4 whole map (other side), 5 whole map (own side)
    int32_t frozenView;
    int32_t filterMode;
    int32_t quakeRow;
    int32_t status;
    int32_t sound;
    int32_t pictureCount;
    SpellPicture pictures[5];

    bool Learnable(int partyIndex) const {
        return partyIndex >= 0 && partyIndex < 16 && (static_cast<uint16_t>(learnMask) >> partyIndex & 1) != 0;
    }
};

struct ClassRaceRow {
    const char* className; // UTF-8
    const char* race;
};

struct TreasureEntry {
    int32_t column;
    int32_t row;
    int32_t item;          // 208 or more: an amount of money
};

struct TreasureRow {
    int32_t count;         // 0..8
    TreasureEntry entries[8];
};
static_assert(sizeof(TreasureRow) == 25 * 4);

constexpr int ACTOR_ANIM_VALUES = 75;

extern const CharTypeRow CHAR_TYPE_TABLE[CHAR_TYPE_COUNT];
extern const ItemRow ITEM_TABLE[ITEM_COUNT];
extern const SpellRow SPELL_TABLE[SPELL_COUNT];
extern const ClassRaceRow CLASS_RACE_TABLE[PARTY_ROWS];
extern const TreasureRow TREASURE_TABLE[STAGE_ROWS];
extern const int32_t ACTOR_ANIM_TABLE[CHAR_TYPE_COUNT][ACTOR_ANIM_VALUES];

// Checked row access. An index out of range answers an empty row: a
// character type that is nobody (party index 99, no flags), an item of
// category "none" (category 0xFFFF, no effects, price 0), a spell of no
// class with no cost, a class and race without texts, a stage without
// treasure.
const CharTypeRow& CharType(int type);
const ItemRow& Item(int id);
const SpellRow& Spell(int id);
const ClassRaceRow& ClassRace(int partyIndex);
const TreasureRow& StageTreasureRow(int stage);
bool ValidCharType(int type);
bool ValidItem(int id);
bool ValidSpell(int id);

// The party index of a character type when it is one of the eleven members
// (types 0..121 only: the all-zero rows 122..126 are nobody), else -1.
int MemberPartyIndex(int type);
// The first character type whose party index is `partyIndex` (0..10), or -1.
int MemberCharType(int partyIndex);

// Shift-JIS texts. Type 0's name is the hero's name once BindHeroName has
// run (see BindCharTypeZeroName). Every text is non-null; a missing one is "".
const char* CharTypeName(int type);
const char* CharTypeSecondName(int type);
const char* ItemName(int id);
const char* ItemEffectText(int id);
const char* ItemDescription(int id);
const char* SpellName(int id);
const char* SpellDescription(int id);
const char* ClassName(int partyIndex);
const char* RaceName(int partyIndex);

// Points character type 0's name at `sjisName` (kept, not copied); null
// returns it to the table's own name.
void BindCharTypeZeroName(const char* sjisName);

// (first frame, last frame) of actor animation n (10 and up) of a type;
// false when the type or the animation has no row entry.
bool ActorAnimFrames(int type, int animation, int32_t& first, int32_t& last);
