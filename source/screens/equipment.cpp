/*
 * Moves items within one member's row of EquipmentSlots, where the worn slots come first and the
 * carried ones follow. Both moves settle their reasons to refuse before the first write, so a
 * result of 0 leaves the row as it was. EquipmentAt is the bounds-checked read of the same rows.
 */
#include "screens/equipment.h"

#include "battle/party.h"
#include "game/tables.h"

namespace {

bool ValidMember(int partyIndex) { return partyIndex >= 0 && partyIndex < PARTY_ROWS; }

}  // namespace

int32_t EquipmentAt(int partyIndex, int slot) {
    if (!ValidMember(partyIndex) || slot < 0 || slot >= EQUIPMENT_SLOTS) return 0;
    return EquipmentSlots[partyIndex][slot];
}

int EquipFromSlot(int partyIndex, int carried, int target) {
    if (!ValidMember(partyIndex) || carried < 0 || carried >= CARRIED_SLOT_COUNT) return 0;
    int32_t* list = EquipmentSlots[partyIndex];
    const int from = FIRST_CARRIED_SLOT + carried;
    const int32_t item = list[from];
    if (item == 0) return 0;
    const ItemRow& row = Item(item);
    if (target == AUTO_TARGET) {
        switch (row.Category()) {
            case ITEM_WEAPON: target = 0; break;
            case ITEM_ARMOUR: target = 1; break;
            case ITEM_RING: target = list[3] == 0 ? 3 : 2; break;
            default: return 0;
        }
    }
    if (target < 0 || target >= WORN_SLOT_COUNT) return 0;
    if (!row.Equippable(partyIndex)) return 0;
    const int32_t held = list[target];
    if (held != 0) {
        if (Item(held).Category() != row.Category()) return 0;
        list[target] = item;
        list[from] = held;
        return 1;
    }
    // An empty target has no item to compare with, so the slot's own kind decides: a ring, kind 2,
    // fits slots 2 and 3 but is refused for slot 0.
    if (EQUIP_SLOT_KINDS[target] != row.Category()) return 0;
    list[target] = item;
    RemoveEquipEntry(list, from + 1);
    return 1;
}

int UnequipToBag(int partyIndex, int worn) {
    if (!ValidMember(partyIndex) || worn < 0 || worn >= WORN_SLOT_COUNT) return 0;
    int32_t* list = EquipmentSlots[partyIndex];
    if (list[worn] == 0) return 0;
    for (int i = FIRST_CARRIED_SLOT; i < EQUIPMENT_SLOTS; ++i) {
        if (list[i] != 0) continue;
        // Copied before the removal, which changes the worn entry. RemoveEquipEntry counts slots
        // from 1, hence worn + 1.
        list[i] = list[worn];
        RemoveEquipEntry(list, worn + 1);
        return 1;
    }
    return 0;
}
