// The save file's layout, mixing and checks, on plain images.
#include "builders/save_builder.h"
#include "save/savefile.h"
#include "shell/fileio.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using builders::SampleSaveImage;
using builders::SampleSaveLimits;

// Checks the save format in memory, without using a save slot. EncodeSave turns a SaveImage into
// bytes; ParseSave turns them back, refusing a bad tag or a short file and recording failed node
// checks in CheckMask; ValidateSave then judges the values, either marking single nodes as not
// Valid or refusing the whole image. Most tests start from SampleSaveImage, whose arguments are
// the numbers of allies, player characters, enemies and actors, and change one thing before or
// after encoding. Fixed offsets hold only for the list sizes they were worked out for.
std::vector<uint8_t> Encode(const SaveImage& image) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeSave(image, bytes));
    return bytes;
}

// Gives the stored word its sign, so it can be compared with the signed fields of an image.
int32_t I32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<int32_t>(GetU32(bytes, offset));
}

// Offsets worked out by hand from the layout, for 0 allies, 3 player
// characters, 5 enemies and 2 actors.
struct Layout {
    size_t at;
    const char* what;
};
constexpr size_t ALLY_COUNT_AT = 738;
// Holds only while the ally list is empty, as each ally moves everything behind it by 421 bytes.
constexpr size_t PC_COUNT_AT = 2692;
// From the character count: 2692 + 1 + 3 * 433 = 3992 is money byte 1. Two money bytes, 18 bytes
// and two blocks of 1760 and 800 bytes later comes 6572.
constexpr size_t ENEMY_COUNT_AT = 6572;
// Five enemies of 301 bytes end at 6572 + 1 + 1505 = 8078. Five single bytes follow before this
// count: money byte 3, the backup's, kinds held, escaped allies and the game setting.
constexpr size_t ACTOR_COUNT_AT = 8083;
constexpr size_t MONEY0_AT = 715, MONEY2_AT = 739, MONEY1_AT = 3992, MONEY3_AT = 8078;
// The actor count and two records of 109 bytes: 8083 + 1 + 218 = 8302.
constexpr size_t FILE_SIZE = 8302;

// The list sizes must stay 0, 3, 5 and 2, since the offsets above are computed for them.
TEST(SaveFile, RoundTripKeepsEveryListAndLaysOutCountsMoneyAndNodes) {
    SaveImage image = SampleSaveImage(0, 3, 5, 2);
    std::vector<uint8_t> bytes = Encode(image);
    ASSERT_EQ(bytes.size(), FILE_SIZE);

    EXPECT_EQ(std::memcmp(bytes.data(), "NORVPalisanDown ", 16), 0);
    // The scenario state is preceded by its length. It starts at 20 and runs for 604 bytes, so the
    // header record begins at 624.
    EXPECT_EQ(I32At(bytes, 16), 604);
    EXPECT_EQ(bytes[20 + 416], 4);           // the scenario state, byte for byte
    EXPECT_EQ(I32At(bytes, 624), 87);        // header record length
    EXPECT_EQ(I32At(bytes, 628), 42);        // scenario
    EXPECT_EQ(bytes[711 + 1], 1);            // the sound-effect option
    EXPECT_EQ(bytes[ALLY_COUNT_AT], 0);
    EXPECT_EQ(bytes[PC_COUNT_AT], 3);
    EXPECT_EQ(bytes[ENEMY_COUNT_AT], 5);
    EXPECT_EQ(bytes[ACTOR_COUNT_AT], 2);
    // Money 0x01020304: bytes 0, 2, 1 and 3, each followed by the backup's.
    EXPECT_EQ(bytes[MONEY0_AT], 4);
    EXPECT_EQ(bytes[MONEY2_AT], 2);
    EXPECT_EQ(bytes[MONEY1_AT], 3);
    EXPECT_EQ(bytes[MONEY3_AT], 1);
    // The backup's 12345 is 0x3039, so its byte 0 is 0x39, byte 1 is 0x30 and byte 2 is 0.
    EXPECT_EQ(bytes[MONEY0_AT + 1], 12345 & 0xFF);
    EXPECT_EQ(bytes[MONEY2_AT + 1], 0);
    EXPECT_EQ(bytes[MONEY1_AT + 1], 12345 >> 8);
    // Node strides: each raw record sits behind its leading check bytes.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(I32At(bytes, PC_COUNT_AT + 1 + 433 * i + 17 + SAVE_UNIT_MAX_HP), UnitField(image.Pcs[i].Record, SAVE_UNIT_MAX_HP));
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(I32At(bytes, ENEMY_COUNT_AT + 1 + 301 * i + 11 + SAVE_ENEMY_AP), EnemyField(image.Enemies[i].Record, SAVE_ENEMY_AP));
    // Actor records have no check bytes in front. The second one's type, its first byte, lies 109
    // bytes behind the first one's.
    EXPECT_EQ(bytes[ACTOR_COUNT_AT + 1 + 109], image.Actors[1].Record.Type);
    EXPECT_EQ(bytes[MONEY3_AT + 2], 17);  // kinds held
    EXPECT_EQ(bytes[MONEY3_AT + 4], 2);   // game setting

    SaveImage back;
    ASSERT_EQ(ParseSave(bytes, back), SaveParse::Ok);
    EXPECT_EQ(back.StageState, image.StageState);
    EXPECT_EQ(back.Options, image.Options);
    EXPECT_EQ(back.Party.Money, image.Party.Money);
    EXPECT_EQ(back.Party.BackupMoney, image.Party.BackupMoney);
    EXPECT_EQ(back.Party.Counts, image.Party.Counts);
    EXPECT_EQ(back.Party.BackupCounts, image.Party.BackupCounts);
    EXPECT_EQ(back.Party.BattleCounts, image.Party.BattleCounts);
    EXPECT_EQ(back.Party.Treasures, image.Party.Treasures);
    EXPECT_EQ(back.Party.Records, image.Party.Records);
    EXPECT_EQ(back.Party.BackupRecords, image.Party.BackupRecords);
    EXPECT_EQ(back.Party.Equipment, image.Party.Equipment);
    EXPECT_EQ(back.Party.BackupEquipment, image.Party.BackupEquipment);
    EXPECT_EQ(back.Party.Spells, image.Party.Spells);
    EXPECT_EQ(back.Party.BackupSpells, image.Party.BackupSpells);
    // The sizes are asserted, not just expected, because the loops below index the lists.
    ASSERT_EQ(back.Allies.size(), 0u);
    ASSERT_EQ(back.Pcs.size(), 3u);
    ASSERT_EQ(back.Enemies.size(), 5u);
    ASSERT_EQ(back.Actors.size(), 2u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Pcs[i].CheckMask, 0u);
        EXPECT_EQ(back.Pcs[i].Record, image.Pcs[i].Record);
    }
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(back.Enemies[i].CheckMask, 0u);
        EXPECT_EQ(back.Enemies[i].Record, image.Enemies[i].Record);
    }
    EXPECT_EQ(back.Actors[1].Record.IdleWait, image.Actors[1].Record.IdleWait);
    EXPECT_EQ(back.KindsHeld, 17);
    EXPECT_EQ(back.EscapedAllies, 1);
    EXPECT_EQ(back.GameSetting, 2);
    // An undamaged sample has to pass validation too, or the refusals tested further down would
    // mean nothing.
    EXPECT_EQ(ValidateSave(back, SampleSaveLimits()), SaveCheck::Ok);
}

TEST(SaveFile, AllyNodesHaveTheirStrideAndCheck) {
    SaveImage image = SampleSaveImage(2, 1, 0, 0);
    std::vector<uint8_t> bytes = Encode(image);
    EXPECT_EQ(bytes[ALLY_COUNT_AT], 2);
    // With two allies, money byte 2 moves from 739 to 738 + 1 + 842 = 1581.
    EXPECT_EQ(bytes[ALLY_COUNT_AT + 1 + 2 * 421], 2);  // money byte 2 behind both nodes
    // The second ally's HP, changed in the raw record only.
    size_t hp = ALLY_COUNT_AT + 1 + 421 + 11 + SAVE_UNIT_HP;
    // The check bytes in front of the record still describe the old HP. The mismatch does not fail
    // the parse; it only sets the HP bit of this one node.
    bytes[hp] ^= 1;
    SaveImage back;
    ASSERT_EQ(ParseSave(bytes, back), SaveParse::Ok);
    EXPECT_EQ(back.Allies[0].CheckMask, 0u);
    EXPECT_EQ(back.Allies[1].CheckMask, 1u << CHECK_HP);
}

TEST(SaveFile, EachCheckedFieldOfAPlayerCharacterSetsItsOwnBit) {
    SaveImage image = SampleSaveImage(0, 2, 0, 0);
    const std::vector<uint8_t> bytes = Encode(image);
    // Works out to 2692 + 1 + 433 + 17 = 3143, where 17 is the number of check bytes in front of a
    // character's record.
    const size_t record = PC_COUNT_AT + 1 + 433 + 17;  // the second character
    // The order must be that of SAVE_MIX.Fields, because the index f also names the expected bit.
    // The offsets themselves are not ascending.
    const size_t offsets[CHECKED_FIELD_COUNT] = {336, 340, 280, 284, 292, 296, 300, 304,
                                                 308, 288, 328, 316, 320, 324, 332};
    for (int f = 0; f < CHECKED_FIELD_COUNT; ++f) {
        std::vector<uint8_t> damaged = bytes;
        // A change of one is the smallest the check has to notice. Each pass works on a fresh
        // copy, so only one field is wrong at a time.
        PutU32(damaged, record + offsets[f], GetU32(damaged, record + offsets[f]) + 1);
        SaveImage back;
        ASSERT_EQ(ParseSave(damaged, back), SaveParse::Ok);
        EXPECT_EQ(back.Pcs[0].CheckMask, 0u) << SAVE_MIX.Fields[f].Name;
        EXPECT_EQ(back.Pcs[1].CheckMask, 1u << f) << SAVE_MIX.Fields[f].Name;
        // A damaged node does not condemn the file: the result stays Ok, and the caller must look
        // at Valid for each node.
        EXPECT_EQ(ValidateSave(back, SampleSaveLimits()), SaveCheck::Ok);
        EXPECT_TRUE(back.Pcs[0].Valid);
        EXPECT_FALSE(back.Pcs[1].Valid);
    }
    // Level and EXP are carried but not checked.
    for (size_t offset : {size_t{SAVE_UNIT_LEVEL}, size_t{SAVE_UNIT_EXP}}) {
        std::vector<uint8_t> changed = bytes;
        // The mask stays 0, so a changed level or EXP goes unnoticed by the node check.
        changed[record + offset] ^= 1;
        SaveImage back;
        ASSERT_EQ(ParseSave(changed, back), SaveParse::Ok);
        EXPECT_EQ(back.Pcs[1].CheckMask, 0u);
    }
}

TEST(SaveFile, EveryRealValueOfACheckedFieldPasses) {
    struct Case {
        size_t offset;
        int32_t value;
    };
    // Zero, negative and large values, since HP can fall below zero and bonuses can be negative.
    // None of them may look like damage.
    const Case cases[] = {
        {SAVE_UNIT_HP, -999},      {SAVE_UNIT_HP, 0},          {SAVE_UNIT_MAX_HP, 9999}, {SAVE_UNIT_MP, 0},
        {SAVE_UNIT_BONUS_AP, -99}, {SAVE_UNIT_BONUS_QP, -250}, {SAVE_UNIT_AP, 999},      {SAVE_UNIT_SP, 0},
    };
    for (const Case& c : cases) {
        SaveImage image = SampleSaveImage(1, 1, 0, 0);
        SetUnitField(image.Pcs[0].Record, c.offset, c.value);
        // Characters and allies share one record layout, so the same offset serves both, although
        // their check bytes differ in length.
        SetUnitField(image.Allies[0].Record, c.offset, c.value);
        SaveImage back;
        ASSERT_EQ(ParseSave(Encode(image), back), SaveParse::Ok);
        EXPECT_EQ(back.Pcs[0].CheckMask, 0u) << c.offset << " = " << c.value;
        EXPECT_EQ(back.Allies[0].CheckMask, 0u) << c.offset << " = " << c.value;
        EXPECT_EQ(UnitField(back.Pcs[0].Record, c.offset), c.value);
    }
    // The whole range that the addends allow.
    for (int f = 0; f < CHECKED_FIELD_COUNT; ++f) {
        // An addend between 30000 and 35535 keeps the sum of value and addend within 0 to 65535
        // for values from -30000 to 30000. HP of -999 with an addend of 30000, for instance, gives
        // 29001.
        const CheckedFieldInfo& info = SAVE_MIX.Fields[f];
        EXPECT_GE(info.Addend, 30000) << info.Name;
        EXPECT_LE(info.Addend, 65535 - 30000) << info.Name;
    }
    // Counts up to 99 fit one byte; treasures keep -1 and money amounts.
    for (uint8_t addend : SAVE_MIX.ConsumableAddend) EXPECT_LE(99 + addend, 255);
    // An addend of at least 1 lifts the -1 of a treasure already taken to 0 or more. The next line
    // caps it at 5535, so an amount of 60000 still fits two bytes.
    EXPECT_GE(SAVE_MIX.TreasureAddend, 1);
    EXPECT_LE(60000 + SAVE_MIX.TreasureAddend, 65535);
}

TEST(SaveFile, PartyValuesAreStoredInTheirPermutedOrders) {
    SaveImage image = SampleSaveImage(0, 0, 0, 0);
    // Byte k of this value, counted from the lowest, is 0x11 * (k + 1), so a stored byte tells
    // which source byte it came from.
    image.Party.Records[0] = 0x44332211;
    // The first value of the second group, which is stored further back and in another byte order.
    image.Party.Records[SAVE_FIRST_RECORD_VALUES] = 0x44332211;
    std::vector<uint8_t> bytes = Encode(image);
    const size_t first = 787;                                   // records of party indexes 0 to 4
    // Comes to 2713, and only for an image without allies and player characters, as their nodes
    // would push it back.
    const size_t second = 2692 + 1 + 2 + 18;                    // the rest, after pass C
    for (int i = 0; i < 4; ++i) {
        // If the order's entry is 2, the byte stored here must be 0x33, the value's byte 2.
        EXPECT_EQ(bytes[first + static_cast<size_t>(i)], 0x11 * (1 + SAVE_MIX.OrderOne[i]));
        EXPECT_EQ(bytes[second + static_cast<size_t>(i)], 0x11 * (1 + SAVE_MIX.OrderTwo[i]));
    }
    // Neither order is the natural one, and they differ.
    EXPECT_NE(std::memcmp(SAVE_MIX.OrderOne, "\0\1\2\3", 4), 0);
    EXPECT_NE(std::memcmp(SAVE_MIX.OrderTwo, "\0\1\2\3", 4), 0);
    EXPECT_NE(std::memcmp(SAVE_MIX.OrderOne, SAVE_MIX.OrderTwo, 4), 0);
}

TEST(SaveFile, TagsAndShortFilesAreRefused) {
    std::vector<uint8_t> bytes = Encode(SampleSaveImage(1, 2, 2, 1));
    SaveImage back;
    std::vector<uint8_t> unusable = bytes;
    // This tag is recognised but not accepted, and gets its own result, apart from the BadTag of
    // an unknown one.
    std::memcpy(unusable.data(), "NORVPalisan     ", 16);
    EXPECT_EQ(ParseSave(unusable, back), SaveParse::UnusableTag);
    std::vector<uint8_t> wrong = bytes;
    wrong[3] = 'x';
    EXPECT_EQ(ParseSave(wrong, back), SaveParse::BadTag);
    // Ten bytes cannot hold the 16-byte tag, so this counts as a bad tag. From 16 bytes on the tag
    // is complete, and a missing rest is Truncated instead.
    EXPECT_EQ(ParseSave(std::span<const uint8_t>(bytes.data(), 10), back), SaveParse::BadTag);
    // Every cut below the full size is noticed; a longer file is not an error.
    for (size_t size = 16; size < bytes.size(); ++size)
        ASSERT_EQ(ParseSave(std::span<const uint8_t>(bytes.data(), size), back), SaveParse::Truncated) << size;
    bytes.push_back(0);
    EXPECT_EQ(ParseSave(bytes, back), SaveParse::Ok);
}

TEST(SaveFile, CountBytesOfHalfAByteAndMoreMeanAnEmptyList) {
    SaveImage image = SampleSaveImage(0, 0, 0, 0);
    std::vector<uint8_t> bytes = Encode(image);
    // 0x80 is the first value with the top bit set. The image has no allies, so the following
    // bytes still line up when the list is taken as empty.
    bytes[ALLY_COUNT_AT] = 0x80;
    SaveImage back;
    ASSERT_EQ(ParseSave(bytes, back), SaveParse::Ok);
    EXPECT_TRUE(back.Allies.empty());
    // The writer refuses a list its count byte could not carry back.
    image.Enemies.resize(128);
    std::vector<uint8_t> out;
    // 128 is 0x80 and would read back as no enemies at all, so 127 is the longest list that can be
    // written.
    EXPECT_FALSE(EncodeSave(image, out));
}

// Calls the node tests directly, without encoding. They catch values that are consistent with
// their check bytes, or not covered by them, but that the game could not use.
TEST(SaveFile, ValuesTheCheckDoesNotCoverAreValidated) {
    struct NodeCase {
        const char* what;
        size_t offset;
        int width;  // 1 or 4 bytes
        int32_t value;
    };
    // Many values lie just outside a range: facing is refused at 0 and at 5, and items at -2 and
    // at 208. An ally's side is refused because the node is tested as a player character.
    const NodeCase unitCases[] = {
        {"type", SAVE_UNIT_TYPE, 1, 127},       {"side", SAVE_UNIT_SIDE, 1, SAVE_SIDE_ALLY}, {"facing", SAVE_UNIT_FACING, 1, 0},
        {"facing", SAVE_UNIT_FACING, 1, 5},     {"status", SAVE_UNIT_STATUS, 1, 5},     {"column", SAVE_UNIT_COLUMN, 4, 20},
        {"row", SAVE_UNIT_ROW, 4, -1},          {"spell", SAVE_UNIT_SPELLS + 4, 4, 62}, {"spell count", SAVE_UNIT_SPELL_COUNT, 4, 12},
        {"item", SAVE_UNIT_ITEMS + 12, 4, 208}, {"item", SAVE_UNIT_ITEMS, 4, -2},
    };
    SaveLimits limits = SampleSaveLimits();
    for (const NodeCase& c : unitCases) {
        UnitImage unit = builders::SampleUnit(SAVE_SIDE_PC, 0);
        // The untouched sample must pass, so the refusal below is due to the one changed field.
        ASSERT_TRUE(UnitNodeUsable(unit, SAVE_SIDE_PC, limits));
        if (c.width == 1)
            unit[c.offset] = static_cast<uint8_t>(c.value);
        else
            SetUnitField(unit, c.offset, c.value);
        EXPECT_FALSE(UnitNodeUsable(unit, SAVE_SIDE_PC, limits)) << c.what << " = " << c.value;
    }
    // Maximum HP and MP: the check passes a changed pair, the validation not.
    for (size_t offset : {size_t{SAVE_UNIT_MAX_HP}, size_t{SAVE_UNIT_MAX_MP}}) {
        // Uses an ally, so the rule is also tried outside the player characters. A maximum of 0 is
        // refused for HP and for MP.
        UnitImage unit = builders::SampleUnit(SAVE_SIDE_ALLY, 0);
        SetUnitField(unit, offset, 0);
        EXPECT_FALSE(UnitNodeUsable(unit, SAVE_SIDE_ALLY, limits));
    }
    UnitImage ally = builders::SampleUnit(SAVE_SIDE_ALLY, 0);
    ally[SAVE_UNIT_STATE] = 23;
    EXPECT_FALSE(UnitNodeUsable(ally, SAVE_SIDE_ALLY, limits));

    // Enemies have a record layout of their own, with their own offsets and setter, so the cases
    // cannot be shared with the units.
    const NodeCase enemyCases[] = {
        {"type", SAVE_ENEMY_TYPE, 1, 200}, {"state", SAVE_ENEMY_STATE, 1, 22},         {"facing", SAVE_ENEMY_FACING, 1, 0},
        {"status", SAVE_ENEMY_STATUS, 1, 9}, {"column", SAVE_ENEMY_COLUMN, 4, 1 << 20}, {"spell count", SAVE_ENEMY_SPELL_COUNT, 4, -1},
        {"max HP", SAVE_ENEMY_MAX_HP, 4, 0},
    };
    for (const NodeCase& c : enemyCases) {
        EnemyImage enemy = builders::SampleEnemy(0);
        ASSERT_TRUE(EnemyNodeUsable(enemy, limits));
        if (c.width == 1)
            enemy[c.offset] = static_cast<uint8_t>(c.value);
        else
            SetEnemyField(enemy, c.offset, c.value);
        EXPECT_FALSE(EnemyNodeUsable(enemy, limits)) << c.what << " = " << c.value;
    }

    ScriptActorRecord actor = builders::SampleActor(0);
    ASSERT_TRUE(ActorNodeUsable(actor, limits));
    // The unary plus turns each lambda into a plain function pointer. Without it every lambda has
    // its own type and the list could not be deduced.
    for (auto change : {+[](ScriptActorRecord& a) { a.Type = -1; }, +[](ScriptActorRecord& a) { a.State = 5; },
                        +[](ScriptActorRecord& a) { a.Facing = 0; }, +[](ScriptActorRecord& a) { a.ArrivalAction = 6; },
                        +[](ScriptActorRecord& a) { a.Column = -1; }}) {
        // Each change is made to a copy, so the faults do not pile up.
        ScriptActorRecord bad = actor;
        change(bad);
        EXPECT_FALSE(ActorNodeUsable(bad, limits));
    }
    // No map loaded: no unit has a cell to stand on.
    EXPECT_FALSE(UnitNodeUsable(builders::SampleUnit(SAVE_SIDE_PC, 0), SAVE_SIDE_PC, SaveLimits{0, 0, 98}));
}

TEST(SaveFile, FileLevelFaultsRefuseTheWholeFile) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to this pointer type, which lets each table row carry
        // its own change.
        void (*change)(SaveImage&);
        SaveCheck expected;
    };
    // A caption filled to its last byte has no terminator. A party record has 22 values, so 22 *
    // 14 + 9 is value 9 of the fifteenth record and 329 is the very last value. The pool case has
    // 60 + 39 = 99 units: each list fits its count byte, and only their sum is too large.
    const Case cases[] = {
        {"caption", [](SaveImage& s) { std::memset(s.Header.Caption, 'a', SAVE_CAPTION_BYTES); }, SaveCheck::BadHeader},
        {"party count", [](SaveImage& s) { s.StageState[512] = 6; }, SaveCheck::BadStageState},
        {"party member", [](SaveImage& s) { s.StageState[38] = 12; }, SaveCheck::BadStageState},
        {"member state", [](SaveImage& s) { s.StageState[500] = 3; }, SaveCheck::BadStageState},
        {"stage", [](SaveImage& s) { s.StageState[416] = 38; }, SaveCheck::BadStageState},
        {"quest candidate", [](SaveImage& s) { s.StageState[486] = 40; }, SaveCheck::BadStageState},
        {"count", [](SaveImage& s) { s.Party.Counts[4] = 100; }, SaveCheck::BadParty},
        {"battle count", [](SaveImage& s) { s.Party.BattleCounts[19] = -1; }, SaveCheck::BadParty},
        {"equipment", [](SaveImage& s) { s.Party.BackupEquipment[149] = 208; }, SaveCheck::BadParty},
        {"spell", [](SaveImage& s) { s.Party.Spells[3] = 62; }, SaveCheck::BadParty},
        {"treasure count", [](SaveImage& s) { s.Party.Treasures[0] = 9; }, SaveCheck::BadParty},
        {"treasure item", [](SaveImage& s) { s.Party.Treasures[6] = -2; }, SaveCheck::BadParty},
        {"kinds held", [](SaveImage& s) { s.KindsHeld = 21; }, SaveCheck::BadParty},
        {"record level", [](SaveImage& s) { s.Party.Records[22] = -1; }, SaveCheck::BadParty},
        {"record attack", [](SaveImage& s) { s.Party.Records[4] = INT32_MAX; }, SaveCheck::BadParty},
        {"backup HP", [](SaveImage& s) { s.Party.BackupRecords[22 * 14 + 9] = 32768; }, SaveCheck::BadParty},
        {"written-back flag", [](SaveImage& s) { s.Party.Records[11] = 2; }, SaveCheck::BadParty},
        {"EXP", [](SaveImage& s) { s.Party.BackupRecords[12] = -1; }, SaveCheck::BadParty},
        {"level offset", [](SaveImage& s) { s.Party.Records[13] = 256; }, SaveCheck::BadParty},
        {"reserved", [](SaveImage& s) { s.Party.Records[329] = 1; }, SaveCheck::BadParty},
        {"pool", [](SaveImage& s) { s.Allies.resize(60); s.Pcs.resize(39); }, SaveCheck::TooManyUnits},
    };
    for (const Case& c : cases) {
        // The image is changed before encoding, so the file is well formed and its node checks
        // agree with the contents.
        SaveImage image = SampleSaveImage(1, 1, 1, 1);
        c.change(image);
        SaveImage back;
        // The parser must accept these files. Refusing them is left to ValidateSave, so a caller
        // may not use an image on the strength of ParseSave alone.
        ASSERT_EQ(ParseSave(Encode(image), back), SaveParse::Ok) << c.what;
        EXPECT_EQ(ValidateSave(back, SampleSaveLimits()), c.expected) << c.what;
    }
}

}  // namespace
