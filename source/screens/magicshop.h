// The magic shop: spells taught to a member and consumables sold, the
// party's consumables bought back at half price. Its right half is the
// member menus' items page: the party's consumables and the member's spells.
#pragma once

#include <cstdint>

#include "screens/shopcommon.h"
#include "shell/tasks.h"

struct CMagicScreen : CShopScreen {
    int32_t Allowed[SHOP_PAGE_LINES] = {};  // the member may learn the row's spell (always for consumables)
    int32_t Learned[SHOP_PAGE_LINES] = {};  // the member knows it already
};

extern const HitRect MAGIC_CATEGORY_RECTS[2];
extern const MemberScreenKind MAGIC_SHOP_PAGES;
extern const ShopScreenKind MAGIC_SHOP_KIND;

// From the town menu: the shopkeeper's greeting first.
int32_t EnterMagicShop(CTask* task);
// From the party hub the shop opened: straight into the shop.
int32_t EnterMagicScreen(CTask* task);
// Null when the shop number is out of range or a picture is missing.
CMagicScreen* BuildMagicScreen(int shop);
// Leaves through the hovered exit (the town menu's for a right click).
int32_t LeaveMagicScreen(CTask* task);
void ExitMagicScreen(CTask* task);

int32_t MagicShopGreeting(CTask* task);
int32_t RunMagicShopGreeting(CTask* task);
int32_t OpenMagicPage(CTask* task);
int32_t RunMagicScreen(CTask* task);
int32_t DrawMagicScreen(CTask* task);
// Buy (0) the pressed catalogue row or sell (1) one of the pressed cell's
// consumable.
int32_t MagicShopBuySell(CTask* task, int button);
// The flags and the spell texts of the member now served; back to input.
int32_t ChangeMagicMember(CTask* task);

void BuildMagicFlags(CShopScreen& shop);
// Whether a party index knows a spell (its list ends at the first 0).
bool IsMagicLearned(int partyIndex, int spell);

// How a catalogue row is drawn: its colour pair of LIST_TEXT_COLOURS, the
// digit row of its price and the row of its price icon.
struct MagicRowLook {
    int Colour, DigitRow, IconRow;
    bool operator==(const MagicRowLook&) const = default;
};
MagicRowLook MagicRowLookOf(const CMagicScreen& shop, int row);
// A row the member may press: affordable, and a consumable or a spell the
// member may learn and does not know.
bool MagicRowPressable(const CMagicScreen& shop, int row);
