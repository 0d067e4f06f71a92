// The pages the member menus and the field menu share: one member at a time
// on a status page, an equipment page and an items-and-magic page, eleven
// member icons along the bottom, a row of tabs. The two screens differ in a
// few points (their tabs, which icons may be chosen, the overlay of the
// icons, who may receive a gift, what an equipment change touches besides
// the party arrays); a MemberScreenKind names them and the shared routines
// read it from the screen object.
#pragma once

#include <cstdint>

#include "battle/party.h"
#include "graphics/mask.h"
#include "graphics/surface.h"
#include "graphics/timedlerp.h"
#include "shell/input.h"
#include "shell/tasks.h"

enum : int32_t {
    PAGE_STATUS = 1,
    PAGE_EQUIP = 2,
    PAGE_ITEMS = 3,
    PAGE_UNITS = 4,  // the field menu's
};

// Hover and pressed kinds.
enum : int32_t {
    KIND_NONE = -1,
    KIND_TAB = 0,
    KIND_MEMBER = 1,
    KIND_WORN = 2,
    KIND_CARRIED = 3,  // a carried slot on the equipment page, a consumable cell on the items page
    KIND_COMMAND = 4,
    KIND_SPELL = 5,
    KIND_ARROW = 6,
};

constexpr int MEMBER_ICON_COUNT = 11;
constexpr int MAX_TABS = 6;
extern const HitRect MEMBER_ICON_RECTS[MEMBER_ICON_COUNT];
extern const HitRect WORN_SLOT_RECTS[4];
extern const HitRect CARRIED_SLOT_RECTS[6];
extern const HitRect COMMAND_BUTTON_RECTS[4];
extern const HitRect LIST_ARROW_RECTS[2];
extern const HitRect CONSUMABLE_CELL_RECTS[8];
extern const HitRect SPELL_ROW_RECTS[10];

struct CMemberPages;

struct MemberScreenKind {
    const HitRect* TabRects;
    int TabCount;
    TaskRoutine Tabs[MAX_TABS];
    int BackTab;                 // the tab a right click runs
    TaskRoutine Input[5];        // by page
    TaskRoutine Draw[5];
    TaskRoutine WaitClick;       // holds a notice until a click
    TaskRoutine ChooseReceiver;  // the gift's receiver choice
    // A member icon that may be chosen (besides the current member's).
    bool (*Selectable)(const CMemberPages& menu, int partyIndex);
    // The overlay row of an icon, -1 for none.
    int (*Overlay)(const CMemberPages& menu, int partyIndex);
    // A member that may receive a gift.
    bool (*Receives)(const CMemberPages& menu, int partyIndex);
    int (*EquipFromSlot)(int partyIndex, int carried, int target);
    // After an equipment change of the member.
    void (*Changed)(CMemberPages& menu, int partyIndex);
    // Tab k in a state row (0 plain, 1 hovered, 2 the page's own or pressed).
    void (*DrawTab)(CMemberPages& menu, CDDS7& dest, int k, int row);
};

// The sheets; the screens load the ones they use.
struct MemberSheets {
    CDDS7 SmallDigits, ListArrows, MoneyDigits, CommandButtons, NamePlates, RosterLabels, LevelDigits,
        RecordLevelDigits, RosterSlashes, Arrows, StockIcon, Unused, Portraits, MemberFrames, CharacterPictures, Tabs,
        BackTab, ViewButton, StatusDigits;
};

struct CMemberPages {
    CDDS7 Page;  // first: the page picture with its fixed contents
    MemberSheets Sheets;
    const MemberScreenKind* Kind = nullptr;
    int32_t Member = 0;  // party index
    int32_t PageNumber = PAGE_STATUS;
    CTimedLerp Pulse;  // 1.0 to 3.0 over 600 ms: the blink column of the member frames
    CTimedLerp Press;  // 500 ms from a press: a second click is a double click
    int32_t ListPage = 0;
    int32_t Counts[8] = {};
    CAlphaMask ConsumableNames[8], ConsumableDescriptions[8], ConsumableShortTexts[8];
    CAlphaMask SpellNames[10], SpellDescriptions[10], SpellCosts[10];
    int32_t EquipIds[10] = {};
    CAlphaMask EquipNames[10], EquipDescriptions[10], EquipShortTexts[10];
    CPartyRecord Current, Base;
    int32_t HoverKind = KIND_NONE, PressedKind = KIND_NONE;
    int32_t HoverIndex = -1, PressedIndex = -1;
    int32_t NoticeKind = -1;
    // The consumable counts the items page shows.
    const int32_t (*CountSource)[CONSUMABLE_COUNT] = &ConsumableCounts;
};

// One sheet of a menu's load table.
struct MenuSheetRow {
    CDDS7 MemberSheets::*Sheet;
    int32_t Archive;  // GMB archive number
    int32_t Entry;
    bool Keyed;       // colour key from pixel (0, 0)
    bool VideoMemory;
};
// 1, or 0 when one cannot be loaded.
int LoadMenuSheets(MemberSheets& sheets, const MenuSheetRow* rows, int count);

CMemberPages* Pages(CTask* task);

// The state every build and every page change resets: list page, hover,
// press and notice, the timers, the statistics of the member.
void ResetMemberPages(CMemberPages& menu);
// Loads the page's picture and draws its fixed contents; 0 on a failure.
int RenderMemberPage(CMemberPages& menu);
// Installs the object and starts its page (a fade in on a covered screen).
int32_t StartMemberPage(CTask* task, CMemberPages& menu, ExitRoutine exit);
// The current member's statistics with and without the worn items.
void ComputeMemberStats(CMemberPages& menu);

// Per frame of every page: the timers.
void AdvanceMemberTimers(CMemberPages& menu);
// The hovered member icon that may be chosen (not the current member), or -1.
int HoverMemberIcon(const CMemberPages& menu, const CTask* task);
// The hovered tab other than `own`, or -1.
int HoverTab(const CMemberPages& menu, const CTask* task, int own);
void ClearHoverAndPress(CMemberPages& menu);
// Presses an element (kind and index) and starts the double-click time.
void PressElement(CMemberPages& menu, int kind, int index);
// The slot (0 to 9) a worn or carried kind and index name, or -1.
int SlotOfKind(int kind, int index);
// A worn or carried slot under the cursor: one holding an item, or any
// while something is pressed. False when none is hovered.
bool HoverEquipSlots(CMemberPages& menu, const CTask* task);
// The items page's list arrows, consumable cells and spell rows.
void HoverMemberItemParts(CMemberPages& menu, const CTask* task);
// A click on a worn or carried slot (the decide sound played): presses it,
// or moves the pressed item, or a double click's command.
int32_t ClickEquipSlot(CTask* task, CMemberPages& menu);
// The refusal sound and a notice, held until a click.
int32_t RefuseWithNotice(CTask* task, CMemberPages& menu, int notice);

// The page routines shared by both screens.
int32_t MemberPagesStatusInput(CTask* task);
int32_t MemberPagesEquipInput(CTask* task);
int32_t MemberPagesItemsInput(CTask* task);
// Drawing of the page picture, the hovered tab and the member icons.
void DrawMemberPageBase(CMemberPages& menu);
// The eleven member icons; bit k of `blinking` makes icon k blink.
void DrawMemberIcons(CMemberPages& menu, uint32_t blinking);
// The members who may wear an item, as icon bits.
uint32_t WearersOf(int32_t item);
// The names of the ten slots, by their state.
void DrawEquipNames(CMemberPages& menu);
// A description at its place with the line under it.
void DrawItemDescription(const CAlphaMask& description, const CAlphaMask& second);
void DrawMemberEquipParts(CMemberPages& menu);
void DrawMemberItemParts(CMemberPages& menu);

// The equipment routines, read through the object's kind.
int32_t PagesEquipToSlot(CTask* task);
int32_t PagesDropOnSlot(CTask* task);
int32_t PagesItemCommand(CTask* task, int command);
int32_t PagesChooseGiveTarget(CTask* task);
int32_t PagesWaitClick(CTask* task);

// Selecting member k: the member and its page anew.
int32_t SelectMember(CTask* task, int partyIndex);

// Frees every mask and surface of the object.
void ReleaseMemberPages(CMemberPages& menu);
