// The equipment shop: weapons, armour and rings from the town's catalogue,
// bought back at half price, with the member menus' equipment handling.
#pragma once

#include <cstdint>

#include "shell/tasks.h"

// From the town menu: the shopkeeper's greeting first.
int32_t OpenEquipShopFromTown(CTask* task);
// From the party hub the shop opened: straight into the shop.
int32_t OpenEquipShop(CTask* task);
