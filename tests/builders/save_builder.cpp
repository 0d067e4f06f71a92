/*
 * Fills save images with fixed sample values worked out from an index, so equal arguments give
 * equal images. SampleSaveImage sets the stage state, header and party data, then appends units,
 * enemies and actors made by the other functions. Live and backup party fields use different
 * formulas, so a mix-up between the two shows in the values. Positions grow with the index and
 * stay on the sample map only for short lists.
 */
#include "builders/save_builder.h"

#include <cstring>

namespace builders {

SaveLimits SampleSaveLimits() { return {SAMPLE_MAP_COLUMNS, SAMPLE_MAP_ROWS, 98}; }

// Only the type and side bytes depend on `side`; the rest comes from the index. The column is 2 +
// index, so a unit stays within the 20 sample columns up to index 17, while the row cycles through
// 3..7.
UnitImage SampleUnit(uint8_t side, int index) {
    UnitImage u{};
    u[SAVE_UNIT_TYPE] = static_cast<uint8_t>(side == SAVE_SIDE_PC ? index : 60 + index);
    u[SAVE_UNIT_SIDE] = side;
    u[SAVE_UNIT_FACING] = static_cast<uint8_t>(1 + index % 4);
    u[SAVE_UNIT_STATUS] = static_cast<uint8_t>(index % 2);  // some are poisoned
    SetUnitField(u, SAVE_UNIT_COLUMN, 2 + index);
    SetUnitField(u, SAVE_UNIT_ROW, 3 + index % 5);
    // All twelve slots are filled with 61 before the first gets its spell; in the other order the
    // fill would wipe that spell while the count below still said 1.
    for (size_t i = 0; i < 12; ++i) SetUnitField(u, SAVE_UNIT_SPELLS + 4 * i, 61);
    SetUnitField(u, SAVE_UNIT_SPELLS, 5 + index);
    SetUnitField(u, SAVE_UNIT_SPELL_COUNT, 1);
    SetUnitField(u, SAVE_UNIT_ITEMS, 41 + index);  // a weapon
    SetUnitField(u, SAVE_UNIT_ITEMS + 8, 21);      // a ring
    SetUnitField(u, SAVE_UNIT_LEVEL, 7 + index);
    SetUnitField(u, SAVE_UNIT_MAX_HP, 180 + 10 * index);
    // HP below zero: a poison tick may leave a character there before it goes down.
    SetUnitField(u, SAVE_UNIT_HP, index == 1 ? -12 : 150);
    SetUnitField(u, SAVE_UNIT_MAX_MP, 40 + index);
    SetUnitField(u, SAVE_UNIT_MP, 33);
    SetUnitField(u, SAVE_UNIT_SP, 5);
    SetUnitField(u, SAVE_UNIT_AP, 61 + index);
    SetUnitField(u, SAVE_UNIT_DP, 44);
    SetUnitField(u, SAVE_UNIT_KP, 30);
    SetUnitField(u, SAVE_UNIT_AMP, 28);
    SetUnitField(u, SAVE_UNIT_QP, 35);
    SetUnitField(u, SAVE_UNIT_EXP, 2 * index);
    SetUnitField(u, SAVE_UNIT_BONUS_AP, 12);
    SetUnitField(u, SAVE_UNIT_BONUS_DP, -3);  // a cursed ring lowers it
    SetUnitField(u, SAVE_UNIT_BONUS_KP, 0);
    SetUnitField(u, SAVE_UNIT_BONUS_AMP, 4);
    SetUnitField(u, SAVE_UNIT_BONUS_QP, -1);
    // Timed changes and the tail: values the per-field check does not look at.
    SetUnitField(u, 356, 9);
    SetUnitField(u, 360, -5);
    return u;
}

// Columns start at 12, so index 7 is the last one inside the 20 columns. HP falls by 7 while the
// maximum rises by 1: index 2 has 76 of 92.
EnemyImage SampleEnemy(int index) {
    EnemyImage e{};
    e[SAVE_ENEMY_TYPE] = static_cast<uint8_t>(20 + index);
    e[9] = 1;
    e[SAVE_ENEMY_FACING] = static_cast<uint8_t>(1 + (index + 1) % 4);
    SetEnemyField(e, SAVE_ENEMY_COLUMN, 12 + index);
    SetEnemyField(e, SAVE_ENEMY_ROW, 1 + index);
    for (size_t i = 0; i < 12; ++i) SetEnemyField(e, SAVE_ENEMY_SPELLS + 4 * i, 61);
    SetEnemyField(e, SAVE_ENEMY_LEVEL, 5 + index);
    SetEnemyField(e, SAVE_ENEMY_MAX_HP, 90 + index);
    SetEnemyField(e, SAVE_ENEMY_HP, 90 - 7 * index);
    SetEnemyField(e, SAVE_ENEMY_MAX_MP, 1);
    SetEnemyField(e, SAVE_ENEMY_MP, 1);
    SetEnemyField(e, SAVE_ENEMY_SP, 4);
    SetEnemyField(e, SAVE_ENEMY_AP, 40 + index);
    SetEnemyField(e, SAVE_ENEMY_DP, 20);
    SetEnemyField(e, SAVE_ENEMY_KP, 10);
    SetEnemyField(e, SAVE_ENEMY_AMP, 12);
    SetEnemyField(e, SAVE_ENEMY_QP, 18);
    e[264] = 1;                     // tactic type
    SetEnemyField(e, 276, 50 * index);  // reward
    return e;
}

// The type is a signed byte, so 100 + index fits up to index 27. The pixel position follows from
// the cell: index 0 stands in column 4, row 6, which gives X = 4 * 56 + 28 = 252 and Y = 6 * 48 +
// 29 = 317.
ScriptActorRecord SampleActor(int index) {
    ScriptActorRecord a;
    a.Type = static_cast<int8_t>(100 + index);
    a.Column = 4 + index;
    a.Row = 6;
    a.X = a.Column * 56 + 28;
    a.Y = a.Row * 48 + 29;
    a.Facing = static_cast<uint8_t>(2 + index);
    a.Emotion = static_cast<uint8_t>(index ? 21 : 0);
    a.EmotionClock = 0.75;
    a.IdleSpeed = 0.005;
    a.IdleWait = 1234 + index;
    a.Repeat = 110;
    a.LastFrame = 3;
    a.GestureClock = 1.5;
    return a;
}

namespace {

// Value k of the party records (22 to a member): level, ten statistics
// (some below zero), the written-back flag, EXP, the level offset and the
// reserved zeros.
int32_t SampleRecordValue(size_t k, size_t salt) {
    const size_t member = k / SAVE_PARTY_RECORD_VALUES;
    const size_t value = k % SAVE_PARTY_RECORD_VALUES;
    if (value == 0) return static_cast<int32_t>(member * salt % 99);
    // The result lies in -20..479. For k = 1 the salt 37 gives 17 and the salt 11 gives -9.
    if (value <= 10) return static_cast<int32_t>(k * salt % 500) - 20;
    switch (value) {
        case 11: return static_cast<int32_t>(member % 2);
        case 12: return member % 3 == 0 ? 100 : 0;
        case 13: return static_cast<int32_t>(member * salt % 4);
        default: return 0;
    }
}

}  // namespace

// A count of zero leaves its list empty. The index starts again at 0 for each list.
SaveImage SampleSaveImage(int allies, int pcs, int enemies, int actors) {
    SaveImage image;
    // The whole array is cleared first, so the entries set below are the only ones that are not
    // zero.
    for (size_t i = 0; i < image.StageState.size(); ++i) image.StageState[i] = 0;
    image.StageState[416] = 4;    // current stage
    image.StageState[498] = 2;    // member 1 in the party
    image.StageState[512] = 1;    // party count
    image.StageState[36] = 1;     // party list: member 1
    // The stage is 4 here, in the caption and in StageState[416]; change them together.
    image.Header.Scenario = 42;
    image.Header.BattleTurn = 3;
    image.Header.Stage = 4;
    image.Header.CurrentScene = 4;
    std::strcpy(image.Header.Caption, "St.04");
    const uint32_t time[6] = {2024, 5, 17, 21, 8, 59};
    std::memcpy(image.Header.SaveTime, time, sizeof time);
    image.Header.CameraX = 112.5;
    image.Header.CameraY = 48.0;
    image.Options = {0, 1, 1, 0};
    SavePartyData& p = image.Party;
    // The four bytes all differ, so reading them in the wrong order gives another amount.
    p.Money = 0x01020304;
    p.BackupMoney = 12345;
    for (size_t i = 0; i < SAVE_CONSUMABLE_KINDS; ++i) {
        p.Counts[i] = static_cast<int32_t>(i * 5 % 100);
        p.BackupCounts[i] = static_cast<int32_t>(i % 3);
        p.BattleCounts[i] = i == 0 ? 99 : static_cast<int32_t>(i * 7 % 100);
    }
    // Slot 0 holds 3, and the nine values after it are three for each treasure: (5, 6, -1), (7, 2,
    // 1500) and (9, 9, 180).
    p.Treasures[0] = 3;
    const int32_t treasures[9] = {5, 6, -1, 7, 2, 1500, 9, 9, 180};  // one picked up, money, a ring
    for (size_t i = 0; i < 9; ++i) p.Treasures[1 + i] = treasures[i];
    for (size_t i = 0; i < SAVE_RECORD_VALUES; ++i) {
        p.Records[i] = SampleRecordValue(i, 37);
        p.BackupRecords[i] = SampleRecordValue(i, 11);
    }
    for (size_t i = 0; i < SAVE_EQUIPMENT_VALUES; ++i) {
        // 208 is 16 * 13, so the live values repeat every 16 slots, while the backup values repeat
        // only after 208.
        p.Equipment[i] = static_cast<int32_t>(i * 13 % 208);
        p.BackupEquipment[i] = static_cast<int32_t>(i * 3 % 208);
    }
    for (size_t i = 0; i < SAVE_SPELL_VALUES; ++i) {
        // Stays in 0..60, so the 61 that fills the spell slots of the units does not occur here.
        p.Spells[i] = static_cast<uint16_t>(i % 61);
        p.BackupSpells[i] = static_cast<uint16_t>(i % 7);
    }
    for (int i = 0; i < allies; ++i) image.Allies.push_back({SampleUnit(SAVE_SIDE_ALLY, i)});
    for (int i = 0; i < pcs; ++i) image.Pcs.push_back({SampleUnit(SAVE_SIDE_PC, i)});
    for (int i = 0; i < enemies; ++i) image.Enemies.push_back({SampleEnemy(i)});
    for (int i = 0; i < actors; ++i) image.Actors.push_back({SampleActor(i)});
    image.KindsHeld = 17;
    image.EscapedAllies = 1;
    image.GameSetting = 2;
    return image;
}

}  // namespace builders
