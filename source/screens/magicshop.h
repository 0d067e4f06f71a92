// The magic shop: spells taught to a member and consumables sold, the
// party's consumables bought back at half price.
#pragma once

#include <cstdint>

#include "shell/tasks.h"

// From the town menu: the shopkeeper's greeting first.
int32_t EnterMagicShop(CTask* task);
// From the party hub the shop opened: straight into the shop.
int32_t EnterMagicScreen(CTask* task);
