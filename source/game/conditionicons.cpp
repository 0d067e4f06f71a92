// The condition icons of the characters that conditions name: the eleven
// party members (for "is down"), the three bosses and the bandit chief (for
// "defeat").
#include "game/conditionicons.h"

const uint8_t CONDITION_ICONS[CHAR_TYPE_COUNT] = {
    14, 255, 255, 24, 15, 255, 18, 255, 22, 255, 255, 23, 255, 255, 21, 255,  // 0-15
    17, 255, 19, 255, 255, 255, 255, 16, 255, 20, 255, 255, 255, 255, 255, 255,  // 16-31
    28, 255, 255, 255, 255, 255, 255, 255, 25, 26, 255, 255, 255, 255, 255, 255,  // 32-47
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  // 48-63
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  // 64-79
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  // 80-95
    255, 255, 255, 255, 255, 255, 255, 255, 255, 27, 255, 255, 255, 255, 255, 255,  // 96-111
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  // 112-126
};

uint8_t ConditionIcon(int type) { return ValidCharType(type) ? CONDITION_ICONS[type] : uint8_t{ICON_NONE}; }
