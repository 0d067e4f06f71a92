// The equipment shop: weapons, armour and rings from the town's catalogue,
// bought back at half price, with the member menus' equipment handling.
#pragma once

#include <cstdint>

#include "screens/shopcommon.h"
#include "shell/tasks.h"

struct CEquipShop : CShopScreen {
    int32_t Equippable[SHOP_PAGE_LINES] = {};  // the member may wear the row's item
};

extern const HitRect EQUIP_CATEGORY_RECTS[SHOP_CATEGORIES];
extern const MemberScreenKind EQUIP_SHOP_PAGES;
extern const ShopScreenKind EQUIP_SHOP_KIND;

// From the town menu: the shopkeeper's greeting first.
int32_t OpenEquipShopFromTown(CTask* task);
// From the party hub the shop opened: straight into the shop.
int32_t OpenEquipShop(CTask* task);
// Null when the shop number is out of range or a picture is missing.
CEquipShop* CreateEquipShop(int shop);
// Leaves through the hovered exit (the town menu's for a right click).
int32_t ExitEquipShopRoutine(CTask* task);
void ExitEquipShop(CTask* task);

int32_t ShopGreeting(CTask* task);
int32_t ShopGreetingWait(CTask* task);
int32_t StartEquipShop(CTask* task);
int32_t ShopInputRoutine(CTask* task);
int32_t DrawEquipShop(CTask* task);
// The equippable flags, the equipment texts and the statistics of the
// member now served; back to input.
int32_t ShopChangeCharacter(CTask* task);
// Buy (0) the pressed catalogue row or sell (1) the pressed slot's item.
int32_t ShopBuySell(CTask* task, int button);

// The equipment handling, over the member pages' rules.
int EquipItem(int partyIndex, int carried, int target);
int32_t ShopSwapToEquipment(CTask* task);
int32_t ShopSwapToInventory(CTask* task);
int32_t ShopEquip(CTask* task);  // the hovered command button
int32_t ShopChooseGiveTarget(CTask* task);
int32_t ShopWaitClick(CTask* task);
