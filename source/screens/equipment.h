// Changing a member's equipment with the mouse on the menu screens: the
// rules that move items between the four worn slots and the six carried
// ones of EquipmentSlots, shared by the member menus, the field menu and the
// equipment shop.
#pragma once

#include <cstdint>

// The category each worn slot takes: weapon, armour, ring, ring.
inline constexpr uint32_t EQUIP_SLOT_KINDS[4] = {0, 1, 2, 2};
constexpr int CARRIED_SLOT_COUNT = 6;
constexpr int WORN_SLOT_COUNT = 4;
constexpr int32_t AUTO_TARGET = -1;
// The press that a second click within this time turns into a double click.
constexpr int32_t DOUBLE_CLICK_MS = 500;

// Commands of the four buttons.
enum : int { COMMAND_EQUIP = 0, COMMAND_TAKE_OFF = 1, COMMAND_GIVE = 2, COMMAND_DISCARD = 3, COMMAND_COUNT = 4 };

// The item of carried slot c (0 to 5) of party index p into worn slot t
// (0 to 3), or by its category with AUTO_TARGET (a ring into the second
// ring slot while that is empty, else the first). An occupied target swaps
// with the carried slot. 1 changed, 0 refused (nothing changes).
int EquipFromSlot(int partyIndex, int carried, int target);
// Worn slot s (0 to 3) into the first empty carried slot; taking off the
// first ring moves the second into its place. 1 changed, 0 refused (the bag
// is full).
int UnequipToBag(int partyIndex, int worn);
// The item a slot (0 to 9) holds, 0 for none or out of range.
int32_t EquipmentAt(int partyIndex, int slot);
