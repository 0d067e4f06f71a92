// Which cell of the condition icons (and which label row of the objectives
// banner) stands for a character named by a victory or defeat condition.
#pragma once

#include <cstdint>

#include "game/tables.h"

// The fixed icons; characters' icons follow from 14 on.
enum : uint8_t {
    ICON_ALL_ENEMIES = 0,
    ICON_AREA = 1,
    ICON_TURNS = 2,
    ICON_ALL_DOWN = 13,
    ICON_NONE = 255,
};

extern const uint8_t CONDITION_ICONS[CHAR_TYPE_COUNT];
// ICON_NONE for a type outside the table.
uint8_t ConditionIcon(int type);
