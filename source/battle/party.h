// The party between battles: base statistics, equipment, learned spells,
// consumable counts and money, the backup a retry restores, and the
// derived statistics the menus show. Records are stored without level
// growth and without equipment; a battle unit adds both.
#pragma once

#include <cstdint>

#include "game/tables.h"

struct CUnit;

struct CPartyRecord {
    int32_t Lv = 0;          // without the stage's level offset
    int32_t Hp = 0;          // always written equal to Whp
    int32_t Mp = 0;          // always written equal to Wmp
    int32_t Sp = 0;
    int32_t Ap = 0;
    int32_t Dp = 0;
    int32_t Kp = 0;
    int32_t Amp = 0;
    int32_t Qp = 0;
    int32_t Whp = 0;         // maximum HP
    int32_t Wmp = 0;         // maximum MP
    int32_t WrittenBack = 0; // 1 once a battle has written the record back
    int32_t Exp = 0;
    int32_t LevelOffset = 0; // levels added while the current stage lasts
    int32_t Reserved[8] = {};
};
static_assert(sizeof(CPartyRecord) == 22 * 4);

constexpr int EQUIPMENT_SLOTS = 10;  // 0 weapon, 1 armour, 2 and 3 rings, 4 to 9 carried
constexpr int FIRST_CARRIED_SLOT = 4;
constexpr int LEARNED_SPELL_SLOTS = 10;

struct PartyArrays {
    CPartyRecord Records[PARTY_ROWS];
    int32_t Equipment[PARTY_ROWS][EQUIPMENT_SLOTS];
    uint16_t Spells[PARTY_ROWS][LEARNED_SPELL_SLOTS];
    int32_t Consumables[CONSUMABLE_COUNT];
    int32_t Money;
};

extern CPartyRecord PartyRecords[PARTY_ROWS];
extern int32_t EquipmentSlots[PARTY_ROWS][EQUIPMENT_SLOTS];
extern uint16_t LearnedSpells[PARTY_ROWS][LEARNED_SPELL_SLOTS];
extern int32_t ConsumableCounts[CONSUMABLE_COUNT];  // at most 99 each
extern int32_t PartyMoney;
extern PartyArrays PartyBackup;
// The current stage's treasures; a picked-up entry's item becomes -1.
extern TreasureRow StageTreasures;

// Growth per level of a party index in one growth column (GrowthColumn),
// the mode row of GameSetting included; 0 for anything out of range.
int Growth(int partyIndex, int column);

// The debugger's heading and line of a record's or a unit's first eleven
// statistics: level, HP, MP, SP, AP, DP, KP, AMP, QP, maximum HP and MP.
void DebugStatsHeading();
void DebugStatsLine(int lv, int hp, int mp, int sp, int ap, int dp, int kp, int amp, int qp, int whp, int wmp);

// Adds to the party's money without overflowing.
void AddPartyMoney(int64_t amount);

void InitParty();
void BackupParty();
void RestoreParty();
void CopyItemCountsToBattle();
void StoreUnitToParty(CUnit& unit);
void BuildSpellList(CUnit& unit);
// `member` runs 1 to 15; out is all zero for any other.
void ComputeCharacterStats(CPartyRecord& out, int member, int eq0, int eq1, int eq2, int eq3);
void ApplyEquipmentBonuses(CPartyRecord& out, const CPartyRecord& base, const int32_t equipment[4]);
// `position` 1 to 10.
void RemoveEquipEntry(int32_t list[EQUIPMENT_SLOTS], int position);
int AddEquipEntry(int32_t list[EQUIPMENT_SLOTS], int id);
int ItemsOnPage(int total, int page);

// The unit's ten item ids become `list` (a menu changed the member's
// equipment while the unit stands on the map), its equipment bonuses
// following what it now wears.
void ReplaceUnitEquipment(CUnit& unit, const int32_t (&list)[EQUIPMENT_SLOTS]);

class CPartyStatus {
public:
    enum : int { EQUIP = 1, ADD = 2 };
    // 1 done, 0 refused. `slot` is the list position (1 to 10) the item
    // came from, 0 for none.
    static int ChangeEquipment(int partyIndex, int item, int slot, int mode);
};
