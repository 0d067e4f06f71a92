/*
 * Keeps the party in global arrays indexed by party index and turns those rows into battle units'
 * figures and back. InitParty fills the arrays from templates, and BackupParty and RestoreParty
 * copy them out and in as a whole. StoreUnitToParty takes a unit's figures apart again, removing
 * level growth, while ComputeCharacterStats goes the other way and adds equipment and growth to a
 * record. The list functions all rely on one slot layout: weapon, armour, two rings, then six
 * carried items. ChangeEquipment edits the list inside the battle unit, so the arrays learn of it
 * when the unit is stored.
 */
#include "battle/party.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "game/fixed_tables.h"
#include "game/members.h"
#include "battle/lists.h"
#include "battle/state.h"
#include "battle/unit.h"
#include "game/stagestate.h"
#include "shell/diagnostics.h"

CPartyRecord PartyRecords[PARTY_ROWS];
int32_t EquipmentSlots[PARTY_ROWS][EQUIPMENT_SLOTS];
uint16_t LearnedSpells[PARTY_ROWS][LEARNED_SPELL_SLOTS];
int32_t ConsumableCounts[CONSUMABLE_COUNT];
int32_t PartyMoney = 0;
PartyArrays PartyBackup;
TreasureRow StageTreasures;

namespace {

constexpr const char* STATS_HEADING = "Lv, HP  , MP  , SP  , AP  , DP  , KP  , AMP , QP  , WHP , WMP ,\n";
constexpr const char* STATS_LINE = "%-2d, %-4d, %-4d, %-4d, %-4d, %-4d, %-4d, %-4d, %-4d, %-4d, %-4d,\n";

bool ValidPartyIndex(int partyIndex) { return partyIndex >= 0 && partyIndex < PARTY_ROWS; }

// Derived values are summed wide and held at the ends of the 32-bit range:
// a record from a save can be anything the file holds.
int32_t Saturated(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The statistic an equipment effect of kind 13 to 18 adds to, or null.
int32_t* EquipmentStat(CPartyRecord& record, int kind) {
    switch (kind) {
        case EFFECT_SP: return &record.Sp;
        case EFFECT_AP: return &record.Ap;
        case EFFECT_DP: return &record.Dp;
        case EFFECT_KP: return &record.Kp;
        case EFFECT_AMP: return &record.Amp;
        case EFFECT_QP: return &record.Qp;
        default: return nullptr;
    }
}

// Adds (sign 1) or takes off (sign -1) an item's kinds 14 to 18 in the
// unit's five bonus fields.
void ApplyUnitBonuses(CUnit& unit, int item, int sign) {
    const ItemRow& row = Item(item);
    // The clamp keeps the loop inside the three effect pairs whatever count the row holds.
    const int pairs = std::clamp(row.effectCount, 0, 3);
    for (int i = 0; i < pairs; ++i) {
        const int kind = row.effects[i].kind;
        // The kind's distance from EFFECT_AP is the index in Bonus: AP goes to 0 and QP, the last,
        // to 4. An SP effect is passed over because Bonus has no field for it.
        if (kind >= EFFECT_AP && kind <= EFFECT_QP) unit.Bonus[kind - EFFECT_AP] += sign * row.effects[i].value;
    }
}

// A lone ring ends up in slot 2, which ChangeEquipment counts on when it picks the ring position.
void CompactEquipment(int32_t list[EQUIPMENT_SLOTS]) {
    if (list[2] == 0 && list[3] != 0) {
        list[2] = list[3];
        list[3] = 0;
    }
    // One pass only: two holes side by side leave one behind.
    for (int i = FIRST_CARRIED_SLOT; i < EQUIPMENT_SLOTS - 1; ++i) {
        // With carried slots 0, 0, A, B, 0, 0 the pass gives 0, A, B, 0, 0, 0. One hole at a time
        // closes fully, the later entries each moving down by one.
        if (list[i] == 0) {
            list[i] = list[i + 1];
            list[i + 1] = 0;
        }
    }
}

// Sign 1 puts the growth on and -1 takes the same amount off, so the two callers undo each other
// as long as no value reaches the 32-bit ends. A growth of 12 over 5 levels changes the value by
// 60. SP has no growth column and stays as it is.
void AddGrowth(CPartyRecord& record, int partyIndex, int64_t levels, int sign) {
    const auto grow = [&](int32_t& value, int column) {
        value = Saturated(static_cast<int64_t>(value) + sign * Growth(partyIndex, column) * levels);
    };
    // Current and maximum values use the same column, which keeps the pair equal in the record.
    grow(record.Whp, GROW_HP);
    grow(record.Hp, GROW_HP);
    grow(record.Wmp, GROW_MP);
    grow(record.Mp, GROW_MP);
    grow(record.Ap, GROW_AP);
    grow(record.Dp, GROW_DP);
    grow(record.Kp, GROW_KP);
    grow(record.Amp, GROW_AMP);
    grow(record.Qp, GROW_QP);
}

}  // namespace

void DebugStatsHeading() { DebugPrintf("%s", STATS_HEADING); }

void DebugStatsLine(int lv, int hp, int mp, int sp, int ap, int dp, int kp, int amp, int qp, int whp, int wmp) {
    DebugPrintf(STATS_LINE, lv, hp, mp, sp, ap, dp, kp, amp, qp, whp, wmp);
}

int Growth(int partyIndex, int column) {
    if (!ValidPartyIndex(partyIndex) || column < 0 || column >= GROW_COLUMNS) return 0;
    int growth = GROWTH_TABLE[partyIndex][column];
    // Settings 1 to 3 use mode rows 0 to 2; any other setting leaves the plain table value.
    if (GameSetting >= 1 && GameSetting <= 3) growth += MODE_GROWTH_TABLE[GameSetting - 1][column];
    return growth;
}

// A negative amount lowers the money, below zero too, since the sum is held only at the 32-bit
// ends.
void AddPartyMoney(int64_t amount) {
    PartyMoney = Saturated(static_cast<int64_t>(PartyMoney) + amount);
}

void InitParty() {
    std::copy(std::begin(CONSUMABLE_TEMPLATE), std::end(CONSUMABLE_TEMPLATE), ConsumableCounts);
    for (int p = 0; p < PARTY_ROWS; ++p) {
        const PartyTemplateRow& t = PARTY_RECORD_TEMPLATE[p];
        // A fresh record zeroes what the template does not give: level, experience, level offset
        // and the written-back mark.
        CPartyRecord record;
        record.Hp = record.Whp = t.hp;
        record.Mp = record.Wmp = t.mp;
        record.Sp = t.sp;
        record.Ap = t.ap;
        record.Dp = t.dp;
        record.Kp = t.kp;
        record.Amp = t.amp;
        record.Qp = t.qp;
        PartyRecords[p] = record;
        std::copy(std::begin(EQUIPMENT_TEMPLATE[p]), std::end(EQUIPMENT_TEMPLATE[p]), EquipmentSlots[p]);
        std::fill(std::begin(LearnedSpells[p]), std::end(LearnedSpells[p]), 0);
        // The template's spells end at the first 0; the slots after it keep the 0 from the fill
        // above.
        for (int i = 0; i < LEARNED_SPELL_SLOTS && INITIAL_SPELLS[p][i] != 0; ++i) {
            LearnedSpells[p][i] = static_cast<uint16_t>(INITIAL_SPELLS[p][i]);
        }
    }
    PartyMoney = 0;
}

// RestoreParty must mirror this copy for copy, so a new party array needs a place in PartyArrays
// and a line in both functions.
void BackupParty() {
    std::memcpy(PartyBackup.Consumables, ConsumableCounts, sizeof ConsumableCounts);
    PartyBackup.Money = PartyMoney;
    std::copy(std::begin(PartyRecords), std::end(PartyRecords), PartyBackup.Records);
    std::memcpy(PartyBackup.Equipment, EquipmentSlots, sizeof EquipmentSlots);
    std::memcpy(PartyBackup.Spells, LearnedSpells, sizeof LearnedSpells);
    // Treasures are not part of the backup but are read anew from the stage's row, so CurrentStage
    // has to be set before this call.
    StageTreasures = StageTreasureRow(StageState.CurrentStage);
}

void RestoreParty() {
    std::memcpy(ConsumableCounts, PartyBackup.Consumables, sizeof ConsumableCounts);
    PartyMoney = PartyBackup.Money;
    std::copy(std::begin(PartyBackup.Records), std::end(PartyBackup.Records), PartyRecords);
    std::memcpy(EquipmentSlots, PartyBackup.Equipment, sizeof EquipmentSlots);
    std::memcpy(LearnedSpells, PartyBackup.Spells, sizeof LearnedSpells);
    // Reading the row again brings back the treasures picked up in the abandoned attempt.
    StageTreasures = StageTreasureRow(StageState.CurrentStage);
}

void CopyItemCountsToBattle() {
    if (PcList == nullptr) return;
    // KindsHeld is counted up from zero here and lowered in SelectAllyTarget when the last of a
    // kind is used.
    PcList->KindsHeld = 0;
    for (int i = 0; i < CONSUMABLE_COUNT; ++i) {
        PcList->ItemCounts[i] = ConsumableCounts[i];
        if (ConsumableCounts[i] != 0) ++PcList->KindsHeld;
    }
}

// The order matters: timed changes come off first, the statistics are copied, growth is taken off,
// and the level is replaced last.
void StoreUnitToParty(CUnit& unit) {
    const int partyIndex = MemberPartyIndex(unit.Type);
    if (partyIndex < 0) return;
    for (TimedChange& change : unit.Timed) {
        if (change.Expiry != 0) {
            // An entry's place in Timed names the statistic it changed. Taking the amount off here
            // keeps a passing change from becoming part of the record.
            TimedStatistic(unit, static_cast<int>(&change - unit.Timed)) -= change.Amount;
            change.Expiry = 0;
        }
    }
    CPartyRecord& record = PartyRecords[partyIndex];
    // Read before Lv is overwritten below. A record at level 5 with offset 2 has 7 levels of
    // growth taken off, even if the unit has reached 8.
    const int64_t levels = static_cast<int64_t>(record.Lv) + record.LevelOffset;
    // The maximum goes into both fields, so damage taken in the battle does not reach the record.
    record.Whp = record.Hp = unit.MaxHp;
    record.Wmp = record.Mp = unit.MaxMp;
    record.Sp = unit.Sp;
    record.Ap = unit.Ap;
    record.Dp = unit.Dp;
    record.Kp = unit.Kp;
    record.Amp = unit.Amp;
    record.Qp = unit.Qp;
    record.WrittenBack = 1;
    record.Exp = unit.Exp;
    // The growth taken off is that of the level the record held, so a level
    // gained inside the battle keeps its growth in the record as well.
    AddGrowth(record, partyIndex, levels, -1);
    // The offset comes off again: with offset 2, a unit of level 8 is stored as level 6.
    record.Lv = Saturated(static_cast<int64_t>(unit.Level) - record.LevelOffset);
    DebugStatsHeading();
    DebugStatsLine(record.Lv, record.Hp, record.Mp, record.Sp, record.Ap, record.Dp, record.Kp, record.Amp, record.Qp,
                   record.Whp, record.Wmp);
    // Negative entries become 0, the mark of an empty slot.
    for (int i = 0; i < EQUIPMENT_SLOTS; ++i) EquipmentSlots[partyIndex][i] = std::max(unit.Items[i], 0);
}

void BuildSpellList(CUnit& unit) {
    const int partyIndex = MemberPartyIndex(unit.Type);
    if (partyIndex < 0) return;
    std::fill(std::begin(unit.Spells), std::end(unit.Spells), 0);
    unit.SpellCount = 0;
    // The end mark is set before any spell and moved behind each one added, so the list is ended
    // even when empty. Spells needs room for all ten learned ids and the mark.
    unit.Spells[0] = SPELL_END;
    for (const uint16_t id : LearnedSpells[partyIndex]) {
        // Only ids the spell table has; a save may hold anything.
        if (id == 0 || id >= SPELL_COUNT) continue;
        unit.Spells[unit.SpellCount++] = id;
        unit.Spells[unit.SpellCount] = SPELL_END;
    }
}

void ApplyEquipmentBonuses(CPartyRecord& out, const CPartyRecord& base, const int32_t equipment[4]) {
    out = base;
    for (int slot = 0; slot < 4; ++slot) {
        const int id = equipment[slot];
        // Ids below the first ring are empty slots or consumables, which give no worn bonus.
        if (id < FIRST_RING || !ValidItem(id)) continue;
        const ItemRow& row = ITEM_TABLE[id];
        for (int i = 0; i < std::clamp(row.effectCount, 0, 3); ++i) {
            if (int32_t* stat = EquipmentStat(out, row.effects[i].kind))
                *stat = Saturated(static_cast<int64_t>(*stat) + row.effects[i].value);
        }
    }
}

void ComputeCharacterStats(CPartyRecord& out, int member, int eq0, int eq1, int eq2, int eq3) {
    // Cleared first, so that a refused member leaves zeros. For the same reason out must not be a
    // row of PartyRecords, which is read afterwards.
    out = CPartyRecord{};
    const int partyIndex = PartyIndexOf(member);
    if (!ValidPartyIndex(partyIndex)) return;
    const int32_t equipment[4] = {eq0, eq1, eq2, eq3};
    ApplyEquipmentBonuses(out, PartyRecords[partyIndex], equipment);
    // Growth counts the stage's offset, but out.Lv itself stays without it.
    AddGrowth(out, partyIndex, static_cast<int64_t>(out.Lv) + out.LevelOffset, 1);
}

// Removing the first ring moves the second into its place, and removing a carried item closes the
// gap. Weapon, armour and second ring just leave a 0.
void RemoveEquipEntry(int32_t list[EQUIPMENT_SLOTS], int position) {
    if (position < 1 || position > EQUIPMENT_SLOTS) return;
    list[position - 1] = 0;
    if (position == 3) {
        list[2] = list[3];
        list[3] = 0;
    } else if (position > FIRST_CARRIED_SLOT) {
        // For position 7, index 6 takes index 7, and so on up to 9, which is then emptied.
        for (int i = position - 1; i < EQUIPMENT_SLOTS - 1; ++i) list[i] = list[i + 1];
        list[EQUIPMENT_SLOTS - 1] = 0;
    }
}

// Searches the six carried slots alone; when they are full it returns 0 and leaves the list as it
// was.
int AddEquipEntry(int32_t list[EQUIPMENT_SLOTS], int id) {
    for (int i = FIRST_CARRIED_SLOT; i < EQUIPMENT_SLOTS; ++i) {
        if (list[i] == 0) {
            list[i] = id;
            return 1;
        }
    }
    return 0;
}

int ItemsOnPage(int total, int page) {
    // Pages count from 0: of 19 items, page 2 holds 3. The rest is kept in a byte, so page * 8
    // must not exceed total and the rest must stay below 256.
    const uint8_t left = static_cast<uint8_t>(total - page * 8);
    return std::min<int>(left, 8);
}

// The old bonuses must come off before the copy, while Items still names the items that gave them.
// Only the four worn slots count.
void ReplaceUnitEquipment(CUnit& unit, const int32_t (&list)[EQUIPMENT_SLOTS]) {
    for (int i = 0; i < 4; ++i) {
        if (unit.Items[i] > 0) ApplyUnitBonuses(unit, unit.Items[i], -1);
    }
    std::copy(std::begin(list), std::end(list), unit.Items);
    for (int i = 0; i < 4; ++i) {
        if (unit.Items[i] > 0) ApplyUnitBonuses(unit, unit.Items[i], 1);
    }
}

int CPartyStatus::ChangeEquipment(int partyIndex, int item, int slot, int mode) {
    const int type = MemberCharType(partyIndex);
    // The change is made on the unit in the battle list, so it is refused for a member who is not
    // there.
    CUnit* unit = (type >= 0 && PcList != nullptr) ? PcList->FindByType(type) : nullptr;
    if (unit == nullptr || item <= 0 || !ValidItem(item)) return 0;
    int32_t* list = unit->Items;
    int removed = 0;
    if (mode == EQUIP) {
        int position;
        if (item >= FIRST_RING && item < FIRST_WEAPON) {
            // A new ring fills the first ring position if free; otherwise it replaces whatever is
            // in the second.
            position = list[2] == 0 ? 2 : 3;
        } else if (item >= FIRST_WEAPON) {
            if (!ITEM_TABLE[item].Equippable(partyIndex)) return 0;
            position = item < FIRST_ARMOUR ? 0 : 1;
        } else {
            return 0;  // consumables are never worn
        }
        removed = list[position];
        // The caller must pass the position that really holds the item, since that entry is
        // overwritten without being compared.
        const bool fromList = slot >= 1 && slot <= EQUIPMENT_SLOTS;
        // With no position to put it back into, a displaced item goes among
        // the carried ones; when they are full nothing changes.
        if (removed != 0 && !fromList) {
            // The trial runs on a copy because a refusal must leave the unit's list untouched.
            int32_t probe[EQUIPMENT_SLOTS];
            std::copy(list, list + EQUIPMENT_SLOTS, probe);
            if (AddEquipEntry(probe, removed) == 0) return 0;
        }
        list[position] = item;
        if (removed != 0) {
            if (fromList) {
                // A swap: a weapon equipped from position 6 goes to index 0 and the old one to
                // index 5.
                list[slot - 1] = removed;
            } else {
                AddEquipEntry(list, removed);
            }
        } else if (fromList) {
            list[slot - 1] = 0;
        }
    } else if (mode == ADD) {
        if (AddEquipEntry(list, item) == 0) return 0;
    } else {
        return 0;
    }
    CompactEquipment(list);
    // An added item is carried, not worn, so ADD leaves the bonuses alone.
    if (mode == EQUIP) {
        ApplyUnitBonuses(*unit, item, 1);
        if (removed != 0) ApplyUnitBonuses(*unit, removed, -1);
    }
    return 1;
}
