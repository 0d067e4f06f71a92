// The member menus between battles: one party member at a time on a status
// page, an equipment page (where equipment is put on, taken off, given and
// thrown away) and an items-and-magic page, opened from the party hub and
// going back to it.
#pragma once

#include <cstdint>

#include "screens/memberpages.h"

struct CMemberMenu : CMemberPages {};

extern const HitRect MEMBER_MENU_TABS[4];
extern const MemberScreenKind MEMBER_MENU_TABLE;

// The member icons between battles, which the shops share: any member
// present may be chosen and may receive a gift; the overlay shows who is
// in the sortie party.
bool MemberMenuSelectable(const CMemberPages& menu, int partyIndex);
int MemberMenuOverlay(const CMemberPages& menu, int partyIndex);
bool MemberMenuReceives(const CMemberPages& menu, int partyIndex);

// Reuses `previous` (a page or member change) or makes a new object with
// its sixteen sheets; null when a sheet cannot be loaded.
CMemberMenu* CreateMemberMenu(CMemberMenu* previous);

int32_t EnterMemberStatus(CTask* task);
int32_t EnterMemberEquip(CTask* task);
int32_t EnterMemberItems(CTask* task);
int32_t BackToPartyMenu(CTask* task);
void ExitMemberMenu(CTask* task);

int32_t MemberStatusInput(CTask* task);
int32_t MemberEquipInput(CTask* task);
int32_t MemberItemsInput(CTask* task);
int32_t DrawMemberStatus(CTask* task);
int32_t DrawMemberEquip(CTask* task);
int32_t DrawMemberItems(CTask* task);

// The equipment handling of the equipment page.
int32_t EquipToSlot(CTask* task);
int32_t DropOnSlot(CTask* task);
int32_t MemberItemCommand(CTask* task);  // the hovered command button
int32_t ChooseGiveTarget(CTask* task);
int32_t WaitClickToReturn(CTask* task);
