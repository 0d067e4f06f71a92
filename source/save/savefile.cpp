/*
 * Turns a SaveImage into the bytes of a save file and back, and judges whether a parsed image can
 * be used. EncodeSave and ParseSave walk the same fixed sequence of sections, in which money,
 * counts, treasures and records are split up and spread between the node lists; a change to one
 * needs the same change in the other. Both take their addends and byte orders from SAVE_MIX.
 * ParseSave looks only at the tag, the length and the check bytes, whose result it leaves in each
 * node's CheckMask. ValidateSave must follow it, since it turns the masks and value ranges into
 * Valid flags and a verdict on the file.
 */
#include "save/savefile.h"

#include "shell/fileio.h"

#include <cstdio>
#include <cstring>

// The rows stand in the order of CheckedField, because the row number is both the position of the
// check byte in a node and the bit in its mask. Enemy nodes use only the first ten rows, so the
// bonus rows have no enemy offset. A maximum HP of 100 gives 100 + 0x7C35 = 0x7C99, stored as low
// byte 0x99 and high byte 0x7C. Changing a field's addend makes that field fail its check in every
// node already saved with it.
const SaveMixTable SAVE_MIX = {
    {
        {"maximum HP", SAVE_UNIT_MAX_HP, SAVE_ENEMY_MAX_HP, 0x7C35},
        {"maximum MP", SAVE_UNIT_MAX_MP, SAVE_ENEMY_MAX_MP, 0x8A17},
        {"HP", SAVE_UNIT_HP, SAVE_ENEMY_HP, 0x7E93},
        {"MP", SAVE_UNIT_MP, SAVE_ENEMY_MP, 0x85C1},
        {"AP", SAVE_UNIT_AP, SAVE_ENEMY_AP, 0x7A4D},
        {"DP", SAVE_UNIT_DP, SAVE_ENEMY_DP, 0x8362},
        {"KP", SAVE_UNIT_KP, SAVE_ENEMY_KP, 0x7D08},
        {"AMP", SAVE_UNIT_AMP, SAVE_ENEMY_AMP, 0x88B9},
        {"QP", SAVE_UNIT_QP, SAVE_ENEMY_QP, 0x7B76},
        {"SP", SAVE_UNIT_SP, SAVE_ENEMY_SP, 0x81EA},
        {"AMP bonus", SAVE_UNIT_BONUS_AMP, 0, 0x7F2C},
        {"AP bonus", SAVE_UNIT_BONUS_AP, 0, 0x84D3},
        {"DP bonus", SAVE_UNIT_BONUS_DP, 0, 0x7B9E},
        {"KP bonus", SAVE_UNIT_BONUS_KP, 0, 0x8647},
        {"QP bonus", SAVE_UNIT_BONUS_QP, 0, 0x7D5A},
    },
    0x3B,
    0x79E1,
    {0x5B, 0x2E, 0x71},
    0x0137,
    {2, 0, 3, 1},
    {1, 3, 0, 2},
};

namespace {

// Scenario state fields whose values index tables.
enum : size_t {
    // Byte offsets into the 604-byte state. The variables are 16 bits wide, so variable 10 lies at
    // 16 + 2 * 10 = 36.
    SS_VARIABLES = 16,
    SS_PARTY_LIST = SS_VARIABLES + 2 * 10,  // variables 10 to 14
    SS_CURRENT_STAGE = 416,
    SS_QUEST_CANDIDATES = 484,
    SS_MEMBER_STATES = 498,  // members 1 to 11
    SS_PARTY_COUNT = 512,
};
constexpr int32_t STAGE_COUNT = 37;
constexpr int32_t MEMBER_COUNT = 11;
constexpr int32_t PARTY_LIST_SIZE = 5;

constexpr int32_t CHAR_TYPE_COUNT = 127;
constexpr int32_t ITEM_ID_COUNT = 208;
constexpr int32_t SPELL_END = 61;  // the end marker of spell lists
constexpr int32_t SPELL_LIST_SIZE = 12;
constexpr int32_t MAX_ITEM_COUNT = 99;
constexpr int32_t TREASURE_SLOTS = 8;
constexpr size_t NODE_COUNT_LIMIT = 127;  // count bytes are read as signed
// The actor count is read back as an unsigned byte, so its list may be longer than the unit lists.
constexpr size_t ACTOR_COUNT_LIMIT = 255;

// What the game makes of each of a party record's 22 values. Level-ups by
// item and script stop at 99 and victories add one per three, so no game
// comes near 999; statistics stay within the 16 bits that a deployed unit's
// check bytes carry; EXP reaches 100 at most (the level-up item sets it); the
// level offset is the stage command's byte; the reserved values are never
// written.
struct ValueRange {
    // Both bounds are included.
    int32_t Low, High;
};
constexpr int32_t MAX_RECORD_LEVEL = 999;
constexpr ValueRange STATISTIC = {INT16_MIN, INT16_MAX};
constexpr ValueRange RESERVED = {0, 0};
// The row is the value's position within one member's record, so the order must match the record's
// layout. A row left out would be filled with {0, 0} at the end and let only zero through there.
constexpr ValueRange RECORD_VALUE_RANGES[SAVE_PARTY_RECORD_VALUES] = {
    {0, MAX_RECORD_LEVEL},                                   // Lv
    STATISTIC, STATISTIC, STATISTIC, STATISTIC, STATISTIC,   // HP, MP, SP, AP, DP
    STATISTIC, STATISTIC, STATISTIC, STATISTIC, STATISTIC,   // KP, AMP, QP, WHP, WMP
    {0, 1},                                                  // written back
    {0, INT16_MAX},                                          // EXP
    {0, UINT8_MAX},                                          // level offset
    RESERVED, RESERVED, RESERVED, RESERVED, RESERVED, RESERVED, RESERVED, RESERVED,
};

int32_t GetI32(std::span<const uint8_t> image, size_t offset) {
    return static_cast<int32_t>(GetU32(image, offset));
}

// The sum that a checked field's two check bytes carry.
uint32_t Mixed(int32_t value, uint16_t addend) { return static_cast<uint32_t>(value) + addend; }

// Undoes Mixed for values from -addend to 65535 - addend. Outside that range the lost upper bits
// show: 40000 + 0x7C35 is 71797, of which two bytes keep 6261, and this gives back -25536, so the
// field counts as damaged.
int32_t Unmixed(uint8_t low, uint8_t high, uint16_t addend) {
    return static_cast<int32_t>(low + 256 * high) - addend;
}

// With the order {2, 0, 3, 1} the value 0x11223344 is written as 22 44 11 33.
void WriteOrdered(ByteWriter& out, int32_t value, const uint8_t (&order)[4]) {
    uint32_t v = static_cast<uint32_t>(value);
    for (uint8_t byte : order) out.U8(static_cast<uint8_t>(v >> (8 * byte)));
}

// Puts each byte back at the place its order entry names. The order must hold each of 0 to 3 once,
// or two bytes would be merged into one place and another would stay zero.
int32_t ReadOrdered(ByteReader& in, const uint8_t (&order)[4]) {
    uint32_t v = 0;
    for (uint8_t byte : order) v |= static_cast<uint32_t>(in.U8()) << (8 * byte);
    return static_cast<int32_t>(v);
}

// Consumable pass p covers elements p, p + 3, p + 6, ... below 20.
void WriteConsumablePass(ByteWriter& out, const SavePartyData& party, int pass) {
    // Passes 0 and 1 cover seven kinds each and pass 2 covers six, so the three passes together
    // reach all 20 kinds once. Each kind takes three bytes: the battle copy, the backup and the
    // current count.
    uint8_t addend = SAVE_MIX.ConsumableAddend[pass];
    for (size_t e = static_cast<size_t>(pass); e < SAVE_CONSUMABLE_KINDS; e += 3)
        for (int32_t v : {party.BattleCounts[e], party.BackupCounts[e], party.Counts[e]})
            out.U8(static_cast<uint8_t>(v + addend));
}

// The addend is taken off without wrapping, so a byte below it gives a negative count: 0x5A in
// pass 0 becomes -1. PartyUsable refuses such a count later.
void ReadConsumablePass(ByteReader& in, SavePartyData& party, int pass) {
    uint8_t addend = SAVE_MIX.ConsumableAddend[pass];
    for (size_t e = static_cast<size_t>(pass); e < SAVE_CONSUMABLE_KINDS; e += 3)
        for (int32_t* v : {&party.BattleCounts[e], &party.BackupCounts[e], &party.Counts[e]})
            *v = static_cast<int32_t>(in.U8()) - addend;
}

// Writes one byte of both money values; four calls, spread over the file, make them whole. Of 1000
// (0x3E8), byte 0 is 0xE8, byte 1 is 0x03 and the other two are 0.
void WriteMoneyByte(ByteWriter& out, const SavePartyData& party, int byte) {
    out.U8(static_cast<uint8_t>(static_cast<uint32_t>(party.Money) >> (8 * byte)));
    out.U8(static_cast<uint8_t>(static_cast<uint32_t>(party.BackupMoney) >> (8 * byte)));
}

// The byte is merged into what is already there, so both values must be 0 before the first of the
// four calls; the order of the calls does not matter. ParseSave sees to this by resetting the
// image.
void ReadMoneyByte(ByteReader& in, SavePartyData& party, int byte) {
    for (int32_t* v : {&party.Money, &party.BackupMoney})
        *v = static_cast<int32_t>(static_cast<uint32_t>(*v) | static_cast<uint32_t>(in.U8()) << (8 * byte));
}

// Current and backup values alternate, index by index, from first up to but not including end.
// ReadPaired has to be called with the same bounds and order.
template <size_t N>
void WritePaired(ByteWriter& out, const std::array<int32_t, N>& values, const std::array<int32_t, N>& backup,
                 size_t first, size_t end, const uint8_t (&order)[4]) {
    for (size_t k = first; k < end; ++k) {
        WriteOrdered(out, values[k], order);
        WriteOrdered(out, backup[k], order);
    }
}

template <size_t N>
void ReadPaired(ByteReader& in, std::array<int32_t, N>& values, std::array<int32_t, N>& backup, size_t first,
                size_t end, const uint8_t (&order)[4]) {
    for (size_t k = first; k < end; ++k) {
        values[k] = ReadOrdered(in, order);
        backup[k] = ReadOrdered(in, order);
    }
}

// Ally and enemy nodes: level byte, ten low bytes, the record, ten high bytes.
template <size_t N>
void WriteNpcNode(ByteWriter& out, const std::array<uint8_t, N>& record, size_t levelOffset, bool enemy) {
    // The flag picks the column of offsets, because the same field lies at different places in the
    // two kinds of record.
    auto sum = [&](int f) {
        const CheckedFieldInfo& info = SAVE_MIX.Fields[f];
        return Mixed(GetI32(record, enemy ? info.EnemyOffset : info.UnitOffset), info.Addend);
    };
    out.U8(static_cast<uint8_t>(Mixed(GetI32(record, levelOffset), SAVE_MIX.LevelAddend)));
    for (int f = 0; f < NPC_CHECKED_FIELDS; ++f) out.U8(static_cast<uint8_t>(sum(f)));
    out.Bytes(record.data(), N);
    for (int f = 0; f < NPC_CHECKED_FIELDS; ++f) out.U8(static_cast<uint8_t>(sum(f) >> 8));
}

// Takes the node apart in the order WriteNpcNode wrote it and compares each checked field in the
// record with the value its two check bytes carry. Bit f of the result is set when field f
// disagrees; the record is kept either way, and ValidateSave decides what becomes of it.
template <size_t N>
uint32_t ReadNpcNode(ByteReader& in, std::array<uint8_t, N>& record, bool enemy) {
    uint8_t low[NPC_CHECKED_FIELDS];
    uint8_t high[NPC_CHECKED_FIELDS];
    in.U8();  // the level byte is not checked
    in.Bytes(low, sizeof low);
    in.Bytes(record.data(), N);
    in.Bytes(high, sizeof high);
    // Words 0 and 4 are the list links in unit and enemy records alike. A link from the file would
    // point nowhere in this run; neither word is a checked field, so clearing them does not affect
    // the mask.
    PutU32(record, 0, 0);
    PutU32(record, 4, 0);
    uint32_t mask = 0;
    for (int f = 0; f < NPC_CHECKED_FIELDS; ++f) {
        const CheckedFieldInfo& info = SAVE_MIX.Fields[f];
        if (Unmixed(low[f], high[f], info.Addend) != GetI32(record, enemy ? info.EnemyOffset : info.UnitOffset))
            mask |= 1u << f;
    }
    return mask;
}

// Reads a signed count byte; 128 and more mean an empty list.
size_t ReadNodeCount(ByteReader& in) {
    int8_t count = in.I8();
    // Without the test a byte of 0x80 (-128) would turn into an enormous size_t and be passed to
    // resize.
    return count < 0 ? 0 : static_cast<size_t>(count);
}

// Records where each section starts and how long it is, taken from the reader's position. With a
// null list both calls do nothing. Begin and End must alternate, since End always completes the
// entry added last, and the reader must outlive this object because only a reference is kept.
class Sections {
public:
    Sections(std::vector<SaveSection>* list, const ByteReader& in) : list_(list), in_(in) {}
    void Begin(const char* name) {
        if (!list_) return;
        list_->push_back({name, in_.Position(), 0});
    }
    void End() {
        if (list_ && !list_->empty()) list_->back().Size = in_.Position() - list_->back().Offset;
    }

private:
    std::vector<SaveSection>* list_;
    const ByteReader& in_;
};

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// Cells count from 0, so a map 20 columns wide takes columns 0 to 19. A map of 0 x 0 takes none.
bool CellInMap(int32_t column, int32_t row, const SaveLimits& limits) {
    return InRange(column, 0, limits.MapColumns - 1) && InRange(row, 0, limits.MapRows - 1);
}

template <size_t N>
bool SpellListUsable(const std::array<uint8_t, N>& record, size_t listOffset, size_t countOffset) {
    // The count may be 11 at most, one less than the list has entries. All 12 entries are checked
    // all the same, also those past the count, and the end marker 61 is a permitted value.
    if (!InRange(GetI32(record, countOffset), 0, SPELL_LIST_SIZE - 1)) return false;
    for (int i = 0; i < SPELL_LIST_SIZE; ++i)
        if (!InRange(GetI32(record, listOffset + 4 * static_cast<size_t>(i)), 0, SPELL_END)) return false;
    return true;
}

// Every field tested here is used as a table index, so a single bad one refuses the whole file.
// Zero is accepted in the party list and as a stage number.
bool StageStateUsable(const std::array<uint8_t, SAVE_STAGE_STATE_SIZE>& state) {
    uint32_t partyCount = GetU32(state, SS_PARTY_COUNT);
    if (partyCount > PARTY_LIST_SIZE) return false;
    for (int i = 0; i < PARTY_LIST_SIZE; ++i) {
        int16_t member = static_cast<int16_t>(GetU16(state, SS_PARTY_LIST + 2 * static_cast<size_t>(i)));
        if (!InRange(member, 0, MEMBER_COUNT)) return false;
    }
    for (int m = 0; m < MEMBER_COUNT; ++m)
        if (state[SS_MEMBER_STATES + static_cast<size_t>(m)] > 2) return false;
    if (GetU16(state, SS_CURRENT_STAGE) > STAGE_COUNT) return false;
    for (int i = 0; i < 3; ++i)
        if (state[SS_QUEST_CANDIDATES + static_cast<size_t>(i)] > STAGE_COUNT) return false;
    return true;
}

template <size_t N>
bool AllInRange(const std::array<int32_t, N>& values, int32_t low, int32_t high) {
    for (int32_t v : values)
        if (!InRange(v, low, high)) return false;
    return true;
}

bool RecordsUsable(const std::array<int32_t, SAVE_RECORD_VALUES>& records) {
    for (size_t k = 0; k < SAVE_RECORD_VALUES; ++k) {
        // The remainder finds the value's row within its member's record: index 23 is value 1 of
        // the second record and is held to the range of HP.
        const ValueRange& range = RECORD_VALUE_RANGES[k % SAVE_PARTY_RECORD_VALUES];
        if (!InRange(records[k], range.Low, range.High)) return false;
    }
    return true;
}

// Holds the current and the backup copy to the same ranges. One value outside them refuses the
// file, unlike a bad node, which is dropped by itself.
bool PartyUsable(const SavePartyData& party) {
    if (!RecordsUsable(party.Records) || !RecordsUsable(party.BackupRecords)) return false;
    for (const auto* counts : {&party.BattleCounts, &party.BackupCounts, &party.Counts})
        if (!AllInRange(*counts, 0, MAX_ITEM_COUNT)) return false;
    if (!AllInRange(party.Equipment, 0, ITEM_ID_COUNT - 1)) return false;
    if (!AllInRange(party.BackupEquipment, 0, ITEM_ID_COUNT - 1)) return false;
    for (const auto* spells : {&party.Spells, &party.BackupSpells})
        for (uint16_t id : *spells)
            if (id > SPELL_END) return false;
    if (!InRange(party.Treasures[0], 0, TREASURE_SLOTS)) return false;
    // A picked-up treasure is -1; money amounts are 208 and up.
    for (int t = 0; t < TREASURE_SLOTS; ++t)
        if (party.Treasures[3 + 3 * static_cast<size_t>(t)] < -1) return false;
    return true;
}

}  // namespace

std::string SaveSlotPath(int slot) {
    char path[64];
    std::snprintf(path, sizeof path, SAVE_PATH_FORMAT, slot + 1);
    return path;
}

int32_t UnitField(const UnitImage& unit, size_t offset) { return GetI32(unit, offset); }
// Changes the record alone. The check bytes are computed when the node is written, so nothing else
// needs updating, but a CheckMask from an earlier read keeps its old value.
void SetUnitField(UnitImage& unit, size_t offset, int32_t value) { PutU32(unit, offset, static_cast<uint32_t>(value)); }
int32_t EnemyField(const EnemyImage& enemy, size_t offset) { return GetI32(enemy, offset); }
void SetEnemyField(EnemyImage& enemy, size_t offset, int32_t value) {
    PutU32(enemy, offset, static_cast<uint32_t>(value));
}

// The level has one check byte and no high half, which is why 17 bytes stand before the record and
// only 16 after it. EXP comes ahead of the fifteen table fields on both sides.
void WriteUnitRecord(const UnitImage& unit, ByteWriter& out) {
    uint32_t sums[CHECKED_FIELD_COUNT];
    for (int f = 0; f < CHECKED_FIELD_COUNT; ++f)
        sums[f] = Mixed(GetI32(unit, SAVE_MIX.Fields[f].UnitOffset), SAVE_MIX.Fields[f].Addend);
    uint32_t exp = Mixed(GetI32(unit, SAVE_UNIT_EXP), SAVE_MIX.ExpAddend);
    out.U8(static_cast<uint8_t>(Mixed(GetI32(unit, SAVE_UNIT_LEVEL), SAVE_MIX.LevelAddend)));
    out.U8(static_cast<uint8_t>(exp));
    for (uint32_t s : sums) out.U8(static_cast<uint8_t>(s));
    out.Bytes(unit.data(), unit.size());
    out.U8(static_cast<uint8_t>(exp >> 8));
    for (uint32_t s : sums) out.U8(static_cast<uint8_t>(s >> 8));
}

uint32_t ReadUnitRecord(UnitImage& unit, ByteReader& in, bool& ok) {
    uint8_t low[CHECKED_FIELD_COUNT];
    uint8_t high[CHECKED_FIELD_COUNT];
    in.Skip(2);  // level and EXP are not checked
    in.Bytes(low, sizeof low);
    in.Bytes(unit.data(), unit.size());
    in.Skip(1);
    in.Bytes(high, sizeof high);
    // The reader's state is handed out separately because the mask says nothing useful about a
    // node that was cut off.
    ok = in.Ok();
    PutU32(unit, SAVE_UNIT_NEXT, 0);
    PutU32(unit, SAVE_UNIT_PREV, 0);
    uint32_t mask = 0;
    for (int f = 0; f < CHECKED_FIELD_COUNT; ++f) {
        const CheckedFieldInfo& info = SAVE_MIX.Fields[f];
        if (Unmixed(low[f], high[f], info.Addend) != GetI32(unit, info.UnitOffset)) mask |= 1u << f;
    }
    return mask;
}

// The output is cleared first, so a refusal leaves it empty and not with the bytes of an earlier
// call. The order of the writes below is the file format itself.
bool EncodeSave(const SaveImage& image, std::vector<uint8_t>& out) {
    out.clear();
    if (image.Allies.size() > NODE_COUNT_LIMIT || image.Pcs.size() > NODE_COUNT_LIMIT ||
        image.Enemies.size() > NODE_COUNT_LIMIT || image.Actors.size() > ACTOR_COUNT_LIMIT)
        return false;
    const SavePartyData& party = image.Party;
    ByteWriter w(16384);
    w.Bytes(SAVE_TAG, SAVE_TAG_SIZE);
    w.U32(SAVE_STAGE_STATE_SIZE);
    w.Bytes(image.StageState.data(), image.StageState.size());
    image.Header.Write(w);
    w.Bytes(image.Options.data(), image.Options.size());
    WriteMoneyByte(w, party, 0);
    WriteConsumablePass(w, party, 0);
    w.U8(static_cast<uint8_t>(image.Allies.size()));
    for (const UnitNode& ally : image.Allies) WriteNpcNode(w, ally.Record, SAVE_UNIT_LEVEL, false);
    // The money bytes go out in the order 0, 2, 1, 3.
    WriteMoneyByte(w, party, 2);
    WriteConsumablePass(w, party, 1);
    // High bytes come here and low bytes only after the first records. A picked-up treasure, -1,
    // becomes 0x0136 and so leaves 0x01 here and 0x36 there.
    for (int32_t t : party.Treasures) w.U8(static_cast<uint8_t>(Mixed(t, SAVE_MIX.TreasureAddend) >> 8));
    // 110 values are five members of 22 each. The other ten members follow after the player
    // characters, in the second byte order.
    WritePaired(w, party.Records, party.BackupRecords, 0, SAVE_FIRST_RECORD_VALUES, SAVE_MIX.OrderOne);
    for (int32_t t : party.Treasures) w.U8(static_cast<uint8_t>(Mixed(t, SAVE_MIX.TreasureAddend)));
    WritePaired(w, party.Equipment, party.BackupEquipment, 0, SAVE_FIRST_EQUIPMENT_VALUES, SAVE_MIX.OrderOne);
    for (const auto* spells : {&party.Spells, &party.BackupSpells})
        for (uint16_t id : *spells) w.U16(id);
    w.U8(static_cast<uint8_t>(image.Pcs.size()));
    for (const UnitNode& pc : image.Pcs) WriteUnitRecord(pc.Record, w);
    WriteMoneyByte(w, party, 1);
    WriteConsumablePass(w, party, 2);
    WritePaired(w, party.Records, party.BackupRecords, SAVE_FIRST_RECORD_VALUES, SAVE_RECORD_VALUES, SAVE_MIX.OrderTwo);
    WritePaired(w, party.Equipment, party.BackupEquipment, SAVE_FIRST_EQUIPMENT_VALUES, SAVE_EQUIPMENT_VALUES,
                SAVE_MIX.OrderTwo);
    w.U8(static_cast<uint8_t>(image.Enemies.size()));
    for (const EnemyNode& enemy : image.Enemies) WriteNpcNode(w, enemy.Record, SAVE_ENEMY_LEVEL, true);
    WriteMoneyByte(w, party, 3);
    w.U8(image.KindsHeld);
    w.U8(image.EscapedAllies);
    w.U8(image.GameSetting);
    w.U8(static_cast<uint8_t>(image.Actors.size()));
    for (const ActorNode& actor : image.Actors) WriteScriptActor(actor.Record, w);
    out = std::move(w.Data());
    return true;
}

// Fills the image as far as the file goes, so after Truncated it is only partly read and must not
// be restored. Section entries are appended to the caller's list, which is not cleared first.
SaveParse ParseSave(std::span<const uint8_t> file, SaveImage& image, std::vector<SaveSection>* sections) {
    // The reset matters beyond tidiness: ReadMoneyByte merges bytes into the old value, and nodes
    // of an earlier parse would otherwise linger.
    image = SaveImage{};
    if (file.size() < SAVE_TAG_SIZE) return SaveParse::BadTag;
    if (std::memcmp(file.data(), UNUSABLE_SAVE_TAG, SAVE_TAG_SIZE) == 0) return SaveParse::UnusableTag;
    if (std::memcmp(file.data(), SAVE_TAG, SAVE_TAG_SIZE) != 0) return SaveParse::BadTag;

    ByteReader in(file);
    Sections s(sections, in);
    SavePartyData& party = image.Party;
    s.Begin("tag");
    in.Skip(SAVE_TAG_SIZE);
    s.End();
    s.Begin("scenario state size");
    in.U32();  // the size word; the state has one size
    s.End();
    s.Begin("scenario state");
    in.Bytes(image.StageState.data(), image.StageState.size());
    s.End();
    s.Begin("save header");
    image.Header.Read(in);
    s.End();
    s.Begin("options");
    in.Bytes(image.Options.data(), image.Options.size());
    s.End();
    s.Begin("money byte 0");
    ReadMoneyByte(in, party, 0);
    s.End();
    s.Begin("consumables pass A");
    ReadConsumablePass(in, party, 0);
    s.End();
    s.Begin("allies");
    // The count is at most 127, so a damaged byte cannot ask for a large allocation.
    image.Allies.resize(ReadNodeCount(in));
    for (UnitNode& ally : image.Allies) ally.CheckMask = ReadNpcNode(in, ally.Record, false);
    s.End();
    s.Begin("money byte 2");
    ReadMoneyByte(in, party, 2);
    s.End();
    s.Begin("consumables pass B");
    ReadConsumablePass(in, party, 1);
    s.End();
    s.Begin("treasures byte 1");
    uint8_t treasureHigh[SAVE_TREASURE_VALUES];
    in.Bytes(treasureHigh, sizeof treasureHigh);
    s.End();
    s.Begin("party records 0-4");
    ReadPaired(in, party.Records, party.BackupRecords, 0, SAVE_FIRST_RECORD_VALUES, SAVE_MIX.OrderOne);
    s.End();
    s.Begin("treasures byte 0");
    // The low byte arriving now is joined with the high byte kept from the earlier section: 0x36
    // and 0x01 give 310 - 311 = -1.
    for (size_t t = 0; t < SAVE_TREASURE_VALUES; ++t) party.Treasures[t] = Unmixed(in.U8(), treasureHigh[t], SAVE_MIX.TreasureAddend);
    s.End();
    s.Begin("equipment 0-4");
    ReadPaired(in, party.Equipment, party.BackupEquipment, 0, SAVE_FIRST_EQUIPMENT_VALUES, SAVE_MIX.OrderOne);
    s.End();
    s.Begin("learned spells");
    for (auto* spells : {&party.Spells, &party.BackupSpells})
        for (uint16_t& id : *spells) id = in.U16();
    s.End();
    s.Begin("player characters");
    image.Pcs.resize(ReadNodeCount(in));
    for (UnitNode& pc : image.Pcs) {
        // The flag is not looked at per node; a file that ends early is reported once, by the
        // reader's state at the end.
        bool ok = true;
        pc.CheckMask = ReadUnitRecord(pc.Record, in, ok);
    }
    s.End();
    s.Begin("money byte 1");
    ReadMoneyByte(in, party, 1);
    s.End();
    s.Begin("consumables pass C");
    ReadConsumablePass(in, party, 2);
    s.End();
    s.Begin("party records 5-14");
    ReadPaired(in, party.Records, party.BackupRecords, SAVE_FIRST_RECORD_VALUES, SAVE_RECORD_VALUES, SAVE_MIX.OrderTwo);
    s.End();
    s.Begin("equipment 5-14");
    ReadPaired(in, party.Equipment, party.BackupEquipment, SAVE_FIRST_EQUIPMENT_VALUES, SAVE_EQUIPMENT_VALUES,
               SAVE_MIX.OrderTwo);
    s.End();
    s.Begin("enemies");
    image.Enemies.resize(ReadNodeCount(in));
    for (EnemyNode& enemy : image.Enemies) enemy.CheckMask = ReadNpcNode(in, enemy.Record, true);
    s.End();
    s.Begin("money byte 3");
    ReadMoneyByte(in, party, 3);
    s.End();
    s.Begin("kinds held, escaped allies, game setting");
    image.KindsHeld = in.U8();
    image.EscapedAllies = in.U8();
    image.GameSetting = in.U8();
    s.End();
    s.Begin("script actors");
    // This count is unsigned, unlike those of the unit lists, so 200 means 200 actors and not an
    // empty list.
    image.Actors.resize(in.U8());
    for (ActorNode& actor : image.Actors) ReadScriptActor(actor.Record, in);
    s.End();
    return in.Ok() ? SaveParse::Ok : SaveParse::Truncated;
}

// Guards the values that a matching check byte does not vouch for, such as type, side, cell,
// spells and items. The side must be that of the list the node came from, so an ally record among
// the player characters is dropped.
bool UnitNodeUsable(const UnitImage& unit, uint8_t side, const SaveLimits& limits) {
    return unit[SAVE_UNIT_TYPE] < CHAR_TYPE_COUNT && unit[SAVE_UNIT_SIDE] == side && InRange(unit[SAVE_UNIT_FACING], 1, 4) &&
           unit[SAVE_UNIT_STATUS] <= 4 &&
           // A player character's state is reset on load; an ally keeps it.
           (side == SAVE_SIDE_PC || unit[SAVE_UNIT_STATE] <= 22) &&
           CellInMap(GetI32(unit, SAVE_UNIT_COLUMN), GetI32(unit, SAVE_UNIT_ROW), limits) &&
           SpellListUsable(unit, SAVE_UNIT_SPELLS, SAVE_UNIT_SPELL_COUNT) && [&] {
               // An item slot may hold -1 here, while the equipment in PartyUsable starts at 0.
               for (size_t i = 0; i < 10; ++i)
                   if (!InRange(GetI32(unit, SAVE_UNIT_ITEMS + 4 * i), -1, ITEM_ID_COUNT - 1)) return false;
               return true;
           }() &&
           // Both are divisors of the gauges.
           GetI32(unit, SAVE_UNIT_MAX_HP) >= 1 && GetI32(unit, SAVE_UNIT_MAX_MP) >= 1;
}

// An enemy record is tested for neither side nor items, and its highest state is 21 where an
// ally's is 22.
bool EnemyNodeUsable(const EnemyImage& enemy, const SaveLimits& limits) {
    return enemy[SAVE_ENEMY_TYPE] < CHAR_TYPE_COUNT && enemy[SAVE_ENEMY_STATE] <= 21 && InRange(enemy[SAVE_ENEMY_FACING], 1, 4) &&
           enemy[SAVE_ENEMY_STATUS] <= 4 && CellInMap(GetI32(enemy, SAVE_ENEMY_COLUMN), GetI32(enemy, SAVE_ENEMY_ROW), limits) &&
           SpellListUsable(enemy, SAVE_ENEMY_SPELLS, SAVE_ENEMY_SPELL_COUNT) && GetI32(enemy, SAVE_ENEMY_MAX_HP) >= 1 &&
           GetI32(enemy, SAVE_ENEMY_MAX_MP) >= 1;
}

bool ActorNodeUsable(const ScriptActorRecord& actor, const SaveLimits& limits) {
    // States 5 to 9 are refused although 10 is accepted.
    bool stateKnown = actor.State <= 4 || actor.State == 10;
    // The type indexes the 127 rows of the character table and the sheets.
    return actor.Type >= 0 && actor.Type < CHAR_TYPE_COUNT && stateKnown && InRange(actor.Facing, 1, 4) && actor.ArrivalAction <= 5 &&
           CellInMap(actor.Column, actor.Row, limits);
}

// The nodes are marked first, so their flags are set even when the file is then refused. A node
// that is not valid does not change the result; the file-level tests run in a fixed order and the
// first that fails is returned.
SaveCheck ValidateSave(SaveImage& image, const SaveLimits& limits) {
    for (UnitNode& ally : image.Allies)
        ally.Valid = ally.CheckMask == 0 && UnitNodeUsable(ally.Record, SAVE_SIDE_ALLY, limits);
    for (UnitNode& pc : image.Pcs) pc.Valid = pc.CheckMask == 0 && UnitNodeUsable(pc.Record, SAVE_SIDE_PC, limits);
    for (EnemyNode& enemy : image.Enemies)
        enemy.Valid = enemy.CheckMask == 0 && EnemyNodeUsable(enemy.Record, limits);
    for (ActorNode& actor : image.Actors) actor.Valid = ActorNodeUsable(actor.Record, limits);

    if (!image.Header.CaptionTerminated()) return SaveCheck::BadHeader;
    if (!StageStateUsable(image.StageState)) return SaveCheck::BadStageState;
    if (!PartyUsable(image.Party) || image.KindsHeld > SAVE_CONSUMABLE_KINDS) return SaveCheck::BadParty;
    // Every node in the file takes a block while it is read, damaged or not.
    if (image.Allies.size() + image.Pcs.size() > limits.FreeUnitBlocks) return SaveCheck::TooManyUnits;
    return SaveCheck::Ok;
}
