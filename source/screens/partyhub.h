// The party hub between battles: the party as a roster (a cell per member)
// or as a table of statistics with the next stage's quest, the choice of who
// goes on the next stage within its sortie size (its forced members always
// go), and, when it was opened from the town, the way to the member menus.
// Where it was opened from (its mode) decides where it goes back to.
#pragma once

#include <cstdint>

#include "graphics/mask.h"
#include "graphics/surface.h"
#include "shell/input.h"
#include "shell/tasks.h"

enum : uint32_t { HUB_VIEW_ROSTER = 0, HUB_VIEW_STATS = 1 };
enum : uint32_t { HUB_FROM_TOWN = 0, HUB_FROM_EQUIP_SHOP = 1, HUB_FROM_MAGIC_SHOP = 2, HUB_FROM_SCRIPT = 3 };

constexpr int HUB_MEMBER_CELLS = 10;  // member ids 2 to 11; the hero has none
constexpr int HUB_MAX_BUTTONS = 5;

struct CPartyMenu {
    CDDS7 View;  // first: the view's picture with the view drawn into it
    CDDS7 Icons, Buttons, NamePlates, Labels, LevelDigits, Digits, ModeLabels;
    CAlphaMask MemberFrame;  // 55 by 75, one pixel wide
    int32_t Mode = 0;
    int32_t ViewKind = 0;
    int32_t HoverGroup = -1;  // 0 a button, 1 a member cell
    int32_t Hovered = -1;
};

// The buttons of a mode in a view, and the routines behind them (null:
// leave to where the hub was opened from).
int HubButtonCount(int32_t mode);
HitRect HubButtonRect(int32_t view, int i);
HitRect HubMemberRect(int32_t view, int cell);
extern const TaskRoutine PARTY_MENU_TABLE[2][HUB_MAX_BUTTONS];

// The stage's sortie size as the hub keeps it: never above the party list.
int HubSortieSize();

// Reuses `previous` with its images (the view switch) or loads them; the
// view of PartyMenuView rendered. Null when an image cannot be loaded.
CPartyMenu* CreatePartyMenu(CPartyMenu* previous);

int32_t EnterPartyMenu(CTask* task);
int32_t ReenterPartyMenu(CTask* task);
int32_t PartyMenuInput(CTask* task);
int32_t LeavePartyMenu(CTask* task);
int32_t TogglePartyView(CTask* task);
// A member id 2 to 11 in or out of the sortie party.
void ToggleSortieMember(int id);
int32_t DrawPartyRoster(CTask* task);
int32_t DrawPartyStats(CTask* task);
void ExitPartyMenu(CTask* task);
