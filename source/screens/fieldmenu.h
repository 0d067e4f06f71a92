// The field menu: the member menus' pages opened over a battle, with a
// fourth page of the party's units on the map and their battle values, and
// a leave tab that gives the battle back exactly as it was. Equipment
// changed here reaches the member's unit on the map too.
#pragma once

#include <cstdint>

#include "screens/memberpages.h"

struct CUnit;

constexpr int FIELD_UNITS = 5;

struct CFieldMenu : CMemberPages {
    CUnit* Units[FIELD_UNITS] = {};  // the player's units on the map by party index; null ends
    int32_t UnitPlaces[PARTY_MEMBERS] = {};  // by party index: the place in Units, -1 none

    static int32_t OpenStatusPage(CTask* task);
    static int32_t OpenEquipPage(CTask* task);
    static int32_t OpenItemsPage(CTask* task);
};

constexpr int FIELD_LEAVE_TAB = 4;
constexpr int FIELD_VIEW_BUTTON = 5;
extern const HitRect FIELD_MENU_TABS[5];
extern const HitRect FIELD_VIEW_BUTTON_RECT;
extern const MemberScreenKind FIELD_MENU_TABLE;

// Reuses `previous` (keeping its units) or makes a new object with its
// eighteen sheets and the units on the map; null when a sheet cannot be
// loaded.
CFieldMenu* CreateFieldMenu(CFieldMenu* previous);

int32_t EnterFieldUnits(CTask* task);
int32_t LeaveFieldMenu(CTask* task);
int32_t PopFieldMenu(CTask* task);
void ExitFieldMenu(CTask* task);

int32_t FieldStatusInput(CTask* task);
int32_t FieldEquipInput(CTask* task);
int32_t FieldItemsInput(CTask* task);
int32_t FieldUnitsInput(CTask* task);
int32_t DrawFieldMenu(CTask* task);
int32_t DrawFieldEquip(CTask* task);
int32_t DrawFieldItems(CTask* task);

// The equipment handling of the field's equipment page.
int FieldEquipFromSlot(int partyIndex, int carried, int target);
int32_t FieldEquipToSlot(CTask* task);
int32_t FieldDropOnSlot(CTask* task);
int32_t FieldItemCommand(CTask* task);
int32_t FieldChooseGiveTarget(CTask* task);
int32_t FieldWaitClick(CTask* task);
