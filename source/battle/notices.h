// Battle notices: the small panel in the middle of the battle screen that
// tells what was found or gained, and what the notice grants. The panel is
// drawn by the command interface (CMouse::ShowNotice, CMouse::DrawNotice).
#pragma once

#include <cstdint>

enum : int {
    NOTICE_REWARD_ITEMS = 4,  // a, b, c item ids (-1 none), d money
    NOTICE_ITEM_FOUND = 5,    // d the item
    NOTICE_MONEY = 6,         // d the amount (the caller adds it)
    NOTICE_REWARD_MONEY = 9,  // d the amount, recorded only
    NOTICE_NO_REWARD = 10,
};

// Kinds 5 and 6 show for this long.
constexpr int32_t NOTICE_MS = 3000;

// The item or amount the notice shows.
extern int32_t NoticeValue;
// The stage reward's items (-1 none) and the position of the last one.
extern int32_t RewardItems[3];
extern int32_t RewardIndex;

// What the battle rules call: the notice on the command interface, and what
// it grants even when no interface exists.
void ShowBattleNotice(int kind, int a, int b, int c, int d);
// True while a notice shows; the stage routine's timed waits wait for it.
bool BattleNoticeShowing();
