// Battle notices: what a notice grants, applied when it is given; the panel
// itself is shown through the battle services.
#pragma once

enum : int {
    NOTICE_REWARD_ITEMS = 4,  // a, b, c item ids (-1 none), d money
    NOTICE_ITEM_FOUND = 5,    // d the item
    NOTICE_MONEY = 6,         // d the amount (the caller adds it)
    NOTICE_REWARD_MONEY = 9,  // d the amount, recorded only
    NOTICE_NO_REWARD = 10,
};

void ShowBattleNotice(int kind, int a, int b, int c, int d);
