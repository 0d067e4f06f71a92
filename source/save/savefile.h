// The save file: its layout, the mixing of the party data and the unit
// records, and the per-field check of every unit record. Everything here
// works on plain images (no game object is touched): `SaveImage` holds a
// whole file's contents, `EncodeSave` writes it and `ParseSave` reads it.
#pragma once

#include "save/actorrecord.h"
#include "game/saveheader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ByteReader;
class ByteWriter;

constexpr int SAVE_SLOT_COUNT = 51;
constexpr int AUTO_SAVE_SLOT = 50;  // written only by the automatic save
constexpr const char* SAVE_FOLDER = ".\\SaveData\\";
constexpr const char* SAVE_PATH_FORMAT = ".\\SaveData\\Palisan%03d.bin";  // slot + 1
constexpr size_t SAVE_TAG_SIZE = 16;
constexpr char SAVE_TAG[] = "NORVPalisanDown ";
constexpr char UNUSABLE_SAVE_TAG[] = "NORVPalisan     ";  // listed as unusable
static_assert(sizeof SAVE_TAG - 1 == SAVE_TAG_SIZE && sizeof UNUSABLE_SAVE_TAG - 1 == SAVE_TAG_SIZE);

constexpr size_t SAVE_STAGE_STATE_SIZE = 604;
constexpr size_t SAVE_UNIT_RECORD_SIZE = 400;
constexpr size_t SAVE_ENEMY_RECORD_SIZE = 280;
constexpr size_t ALLY_NODE_SIZE = 1 + 10 + SAVE_UNIT_RECORD_SIZE + 10;     // 421
constexpr size_t PC_NODE_SIZE = 17 + SAVE_UNIT_RECORD_SIZE + 16;           // 433
constexpr size_t ENEMY_NODE_SIZE = 1 + 10 + SAVE_ENEMY_RECORD_SIZE + 10;   // 301

// A file whose four lists are empty.
constexpr size_t EMPTY_SAVE_SIZE = 5280;

constexpr size_t SAVE_CONSUMABLE_KINDS = 20;
constexpr size_t SAVE_PARTY_INDEXES = 15;
constexpr size_t SAVE_PARTY_RECORD_VALUES = 22;
constexpr size_t SAVE_RECORD_VALUES = SAVE_PARTY_INDEXES * SAVE_PARTY_RECORD_VALUES;  // 330
constexpr size_t SAVE_EQUIPMENT_VALUES = SAVE_PARTY_INDEXES * 10;                // 150
constexpr size_t SAVE_SPELL_VALUES = SAVE_PARTY_INDEXES * 10;                    // 150
constexpr size_t SAVE_TREASURE_VALUES = 25;
// The first five members' records and slots are stored apart from the rest.
constexpr size_t SAVE_FIRST_RECORD_VALUES = 110;
constexpr size_t SAVE_FIRST_EQUIPMENT_VALUES = 50;

// "Save data file %d is damaged." with the file number (slot + 1).
constexpr const char* SAVE_DAMAGED_TEXT = "データファイル %d が壊れています。";

using UnitImage = std::array<uint8_t, SAVE_UNIT_RECORD_SIZE>;
using EnemyImage = std::array<uint8_t, SAVE_ENEMY_RECORD_SIZE>;

// The fields a unit node checks, in file order. Ally and enemy nodes check
// the first ten; player-character nodes all fifteen.
enum CheckedField : int {
    CHECK_MAX_HP,
    CHECK_MAX_MP,
    CHECK_HP,
    CHECK_MP,
    CHECK_AP,
    CHECK_DP,
    CHECK_KP,
    CHECK_AMP,
    CHECK_QP,
    CHECK_SP,
    CHECK_BONUS_AMP,
    CHECK_BONUS_AP,
    CHECK_BONUS_DP,
    CHECK_BONUS_KP,
    CHECK_BONUS_QP,
    CHECKED_FIELD_COUNT,
};
constexpr int NPC_CHECKED_FIELDS = 10;

struct CheckedFieldInfo {
    const char* Name;
    size_t UnitOffset;   // in the 400-byte unit record
    size_t EnemyOffset;  // in the 280-byte enemy record (first ten only)
    uint16_t Addend;
};

// The one table of mixing values, used by the writer and the reader. A
// checked field survives the 16-bit check when -addend <= v <= 65535 - addend;
// the addends near 0x8000 let every real value through, negative ones too (HP
// after a poison death, lowered bonuses). Counts are stored in one byte and
// need v + addend <= 255 for 0..99; treasures in two bytes, -1 included.
struct SaveMixTable {
    CheckedFieldInfo Fields[CHECKED_FIELD_COUNT];
    uint16_t LevelAddend;
    uint16_t ExpAddend;
    uint8_t ConsumableAddend[3];  // passes A, B and C
    uint16_t TreasureAddend;
    // File position i of a 32-bit value holds byte Order[i] of it.
    uint8_t OrderOne[4];
    uint8_t OrderTwo[4];
};
extern const SaveMixTable SAVE_MIX;

// Offsets of the unit and enemy record fields the reader looks at.
enum : size_t {
    SAVE_UNIT_NEXT = 0,
    SAVE_UNIT_PREV = 4,
    SAVE_UNIT_TYPE = 12,
    SAVE_UNIT_SIDE = 13,
    SAVE_UNIT_STATE = 88,
    SAVE_UNIT_FACING = 89,
    SAVE_UNIT_STATUS = 91,
    SAVE_UNIT_COLUMN = 112,
    SAVE_UNIT_ROW = 116,
    SAVE_UNIT_SPELLS = 180,  // i32[12]
    SAVE_UNIT_ITEMS = 228,   // i32[10]
    SAVE_UNIT_SPELL_COUNT = 268,
    SAVE_UNIT_LEVEL = 276,
    SAVE_UNIT_HP = 280,
    SAVE_UNIT_MP = 284,
    SAVE_UNIT_SP = 288,
    SAVE_UNIT_AP = 292,
    SAVE_UNIT_DP = 296,
    SAVE_UNIT_KP = 300,
    SAVE_UNIT_AMP = 304,
    SAVE_UNIT_QP = 308,
    SAVE_UNIT_EXP = 312,
    SAVE_UNIT_BONUS_AP = 316,
    SAVE_UNIT_BONUS_DP = 320,
    SAVE_UNIT_BONUS_KP = 324,
    SAVE_UNIT_BONUS_AMP = 328,
    SAVE_UNIT_BONUS_QP = 332,
    SAVE_UNIT_MAX_HP = 336,
    SAVE_UNIT_MAX_MP = 340,

    SAVE_ENEMY_NEXT = 0,
    SAVE_ENEMY_PREV = 4,
    SAVE_ENEMY_TYPE = 8,
    SAVE_ENEMY_STATE = 72,
    SAVE_ENEMY_FACING = 73,
    SAVE_ENEMY_STATUS = 74,
    SAVE_ENEMY_COLUMN = 88,
    SAVE_ENEMY_ROW = 92,
    SAVE_ENEMY_SPELLS = 148,  // i32[12]
    SAVE_ENEMY_SPELL_COUNT = 196,
    SAVE_ENEMY_LEVEL = 200,
    SAVE_ENEMY_HP = 204,
    SAVE_ENEMY_MP = 208,
    SAVE_ENEMY_SP = 212,
    SAVE_ENEMY_AP = 216,
    SAVE_ENEMY_DP = 220,
    SAVE_ENEMY_KP = 224,
    SAVE_ENEMY_AMP = 228,
    SAVE_ENEMY_QP = 232,
    SAVE_ENEMY_MAX_HP = 256,
    SAVE_ENEMY_MAX_MP = 260,
};

enum : uint8_t { SAVE_SIDE_PC = 2, SAVE_SIDE_ALLY = 3 };

// One node as read: its record and the mask of checked fields that disagree
// with their check bytes (bit n = field n of CheckedField; 0 = intact).
struct UnitNode {
    UnitImage Record{};
    uint32_t CheckMask = 0;
    bool Valid = true;  // set by ValidateSave: intact and every value usable
};
struct EnemyNode {
    EnemyImage Record{};
    uint32_t CheckMask = 0;
    bool Valid = true;
};
struct ActorNode {
    ScriptActorRecord Record{};
    bool Valid = true;
};

// The party's data between battles, as the file carries it.
struct SavePartyData {
    int32_t Money = 0;
    int32_t BackupMoney = 0;
    std::array<int32_t, SAVE_CONSUMABLE_KINDS> BattleCounts{};  // the player list's battle copy
    std::array<int32_t, SAVE_CONSUMABLE_KINDS> BackupCounts{};
    std::array<int32_t, SAVE_CONSUMABLE_KINDS> Counts{};
    std::array<int32_t, SAVE_TREASURE_VALUES> Treasures{};
    std::array<int32_t, SAVE_RECORD_VALUES> Records{};
    std::array<int32_t, SAVE_RECORD_VALUES> BackupRecords{};
    std::array<int32_t, SAVE_EQUIPMENT_VALUES> Equipment{};
    std::array<int32_t, SAVE_EQUIPMENT_VALUES> BackupEquipment{};
    std::array<uint16_t, SAVE_SPELL_VALUES> Spells{};
    std::array<uint16_t, SAVE_SPELL_VALUES> BackupSpells{};
};

struct SaveImage {
    std::array<uint8_t, SAVE_STAGE_STATE_SIZE> StageState{};
    CSaveHeader Header{};
    // SpareSaveFlag, the sound-effect flag, FastMapScroll, DrawingSurfaceSetting.
    std::array<uint8_t, 4> Options{};
    SavePartyData Party{};
    std::vector<UnitNode> Allies;  // oldest first, as stored
    std::vector<UnitNode> Pcs;
    std::vector<EnemyNode> Enemies;
    std::vector<ActorNode> Actors;
    uint8_t KindsHeld = 0;     // the player list's number of consumable kinds held
    uint8_t EscapedAllies = 0; // the ally list's last word
    uint8_t GameSetting = 0;
};

// Where each part of a file lies, for the inspection tool.
struct SaveSection {
    std::string Name;
    size_t Offset;
    size_t Size;
};

enum class SaveParse {
    Ok,
    BadTag,       // any tag but the two known ones, or a file too short for one
    UnusableTag,  // "NORVPalisan     "
    Truncated,    // the file ends before its last record
};

// The file for a slot (0 to 50): ".\SaveData\Palisan001.bin" for slot 0.
std::string SaveSlotPath(int slot);

// The whole file. False when a list is too long for its count byte (more
// than 127 units, allies or enemies, or more than 255 actors), so that no
// file is written that would read back as something else.
bool EncodeSave(const SaveImage& image, std::vector<uint8_t>& out);
SaveParse ParseSave(std::span<const uint8_t> file, SaveImage& image, std::vector<SaveSection>* sections = nullptr);

// The player-character node: 17 check bytes, the record, 16 check bytes.
void WriteUnitRecord(const UnitImage& unit, ByteWriter& out);
// Returns the mask of the checked fields that disagree (0 = intact); the
// record's link words are cleared. `ok` is false when the reader ran short.
uint32_t ReadUnitRecord(UnitImage& unit, ByteReader& in, bool& ok);

// What the running game can take: the battle map's size in cells (0 when
// no map is loaded) and the free blocks of the unit node pool.
struct SaveLimits {
    int32_t MapColumns = 0;
    int32_t MapRows = 0;
    size_t FreeUnitBlocks = 0;
};

enum class SaveCheck {
    Ok,
    BadHeader,      // the caption does not end inside its field
    BadStageState,  // an index of the scenario state out of range
    BadParty,       // a count, item, spell or treasure out of range
    TooManyUnits,   // more allies and player characters than the pool holds
};
// Checks what the per-field check does not cover. File-level faults refuse
// the whole file; a node that fails is marked not valid and is dropped alone.
SaveCheck ValidateSave(SaveImage& image, const SaveLimits& limits);
bool UnitNodeUsable(const UnitImage& unit, uint8_t side, const SaveLimits& limits);
bool EnemyNodeUsable(const EnemyImage& enemy, const SaveLimits& limits);
bool ActorNodeUsable(const ScriptActorRecord& actor, const SaveLimits& limits);

int32_t UnitField(const UnitImage& unit, size_t offset);
void SetUnitField(UnitImage& unit, size_t offset, int32_t value);
int32_t EnemyField(const EnemyImage& enemy, size_t offset);
void SetEnemyField(EnemyImage& enemy, size_t offset, int32_t value);
