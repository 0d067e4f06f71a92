/*
 * Gives bounds-checked access to the game's constant tables. An index outside a table yields a
 * neutral row instead of a null, so callers can read the result without a test and the text
 * getters end up with an empty string. Table text passes through one conversion helper; only
 * character type 0 can bypass it, through a name bound at run time.
 */
#include "game/tables.h"

#include "shell/sjis.h"

namespace {

// These rows need static storage, because the accessors hand out references to them.
constexpr CharTypeRow NO_CHAR_TYPE = {NOT_A_MEMBER, 0, 0, 0, "", "", 0, 0, 0, 0};
constexpr ItemRow NO_ITEM = {-1, 0, 0, 0xFFFFu << 16, 0, {}, "", "", ""};
constexpr SpellRow NO_SPELL = {0, 0, 0, -1, "", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}};
constexpr ClassRaceRow NO_CLASS_RACE = {"", ""};
constexpr TreasureRow NO_TREASURE = {0, {}};

const char* HeroNameBinding = nullptr;

const char* Sjis(const char* utf8) { return (utf8 == nullptr || *utf8 == '\0') ? "" : SJ(utf8); }

}  // namespace

bool ValidCharType(int type) { return type >= 0 && type < CHAR_TYPE_COUNT; }
bool ValidItem(int id) { return id >= 0 && id < ITEM_COUNT; }
bool ValidSpell(int id) { return id >= 0 && id < SPELL_COUNT; }

const CharTypeRow& CharType(int type) { return ValidCharType(type) ? CHAR_TYPE_TABLE[type] : NO_CHAR_TYPE; }
const ItemRow& Item(int id) { return ValidItem(id) ? ITEM_TABLE[id] : NO_ITEM; }
const SpellRow& Spell(int id) { return ValidSpell(id) ? SPELL_TABLE[id] : NO_SPELL; }

const ClassRaceRow& ClassRace(int partyIndex) {
    return (partyIndex >= 0 && partyIndex < PARTY_ROWS) ? CLASS_RACE_TABLE[partyIndex] : NO_CLASS_RACE;
}

const TreasureRow& StageTreasureRow(int stage) {
    return (stage >= 0 && stage < STAGE_ROWS) ? TREASURE_TABLE[stage] : NO_TREASURE;
}

int MemberPartyIndex(int type) {
    if (type < 0 || type >= DEFINED_CHAR_TYPES) return -1;
    const int index = CHAR_TYPE_TABLE[type].partyIndex;
    return (index >= 0 && index < PARTY_MEMBERS) ? index : -1;
}

int MemberCharType(int partyIndex) {
    if (partyIndex < 0 || partyIndex >= PARTY_MEMBERS) return -1;
    // The lowest matching type wins if several rows share a party index.
    for (int type = 0; type < CHAR_TYPE_COUNT; ++type) {
        if (CHAR_TYPE_TABLE[type].partyIndex == partyIndex) return type;
    }
    return -1;
}

// Keeps the pointer, not a copy, so the caller's buffer must outlive its use, and later changes to
// it show in CharTypeName. Null brings back the table's name.
void BindCharTypeZeroName(const char* sjisName) { HeroNameBinding = sjisName; }

const char* CharTypeName(int type) {
    if (type == 0 && HeroNameBinding != nullptr) return HeroNameBinding;
    return Sjis(CharType(type).name);
}
const char* CharTypeSecondName(int type) { return Sjis(CharType(type).secondName); }
const char* ItemName(int id) { return Sjis(Item(id).name); }
const char* ItemEffectText(int id) { return Sjis(Item(id).effectText); }
const char* ItemDescription(int id) { return Sjis(Item(id).description); }
const char* SpellName(int id) { return Sjis(Spell(id).name); }
const char* SpellDescription(int id) { return Sjis(Spell(id).description); }
const char* ClassName(int partyIndex) { return Sjis(ClassRace(partyIndex).className); }
const char* RaceName(int partyIndex) { return Sjis(ClassRace(partyIndex).race); }

bool ActorAnimFrames(int type, int animation, int32_t& first, int32_t& last) {
    // Each animation takes two values, its first and last frame: animation 10 reads values 20 and
    // 21. Numbers below 10 are refused, and on false the outputs stay unchanged.
    if (!ValidCharType(type) || animation < 10 || 2 * animation + 1 >= ACTOR_ANIM_VALUES) return false;
    first = ACTOR_ANIM_TABLE[type][2 * animation];
    last = ACTOR_ANIM_TABLE[type][2 * animation + 1];
    return true;
}
