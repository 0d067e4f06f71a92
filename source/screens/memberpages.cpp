/*
 * Provides the status, equipment and items pages that several member screens share, with the
 * differences between screens reached through the Kind table. RenderMemberPage paints the parts
 * that stay fixed into m.Page, StartMemberPage then installs the page's routines, and from there
 * the input routines update hover, press and notice while the draw routines paint these over the
 * page. Commands work on the global EquipmentSlots, after which FinishChange rebuilds the texts
 * and statistics derived from them. A refusal or a gift swaps the task's routine for a while, and
 * BackToInput or a fresh page entry restores it.
 */
#include "screens/memberpages.h"

#include <algorithm>
#include <cstdio>

#include "game/members.h"
#include "game/stagestate.h"
#include "game/tables.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "screens/equipment.h"
#include "screens/menudraw.h"
#include "screens/screen.h"
#include "script/background.h"
#include "script/banners.h"
#include "script/message.h"
#include "shell/diagnostics.h"

namespace {

HitRect Row(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }

constexpr int32_t PULSE_MS = 600;
constexpr uint32_t MAIN_WINDOW_DC = 1;

// GMB01 entries of the three pages' pictures.
constexpr int32_t PAGE_ARCHIVE = 1;
// Indexed by page number minus one, so page 2 loads entry 11. RenderMemberPage replaces the last
// one with UNITS_STATS_ENTRY when HubView is 1.
constexpr int32_t PAGE_ENTRIES[4] = {9, 11, 10, 13};  // the units page's roster view
constexpr int32_t UNITS_STATS_ENTRY = 12;

constexpr int MONEY_X = 101, MONEY_Y = 368, MONEY_PLACES = 7;

// EquipIds, filled along with the texts, marks an empty slot with a negative number, whereas
// EquipmentSlots uses 0. Slot -1 is accepted and gives false.
bool HoldsItem(const CMemberPages& m, int slot) { return slot >= 0 && slot < EQUIPMENT_SLOTS && m.EquipIds[slot] >= 0; }

int SlotOf(int kind, int index) { return SlotOfKind(kind, index); }

// The pressed slot, else the hovered one, or -1.
int ShownSlot(const CMemberPages& m) {
    // Kinds other than worn and carried give -1, so while a command button is hovered the pressed
    // slot still supplies the description.
    const int pressed = SlotOf(m.PressedKind, m.PressedIndex);
    return pressed >= 0 ? pressed : SlotOf(m.HoverKind, m.HoverIndex);
}

// Input is indexed by the page number itself, and the clamp keeps the index within entries 1 to 4.
TaskRoutine InputOf(const CMemberPages& m) { return m.Kind->Input[std::clamp(m.PageNumber, 1, 4)]; }

void BackToInput(CTask* task, const CMemberPages& m) {
    task->Routine = InputOf(m);
    task->Next = nullptr;
}

int32_t Refuse(CTask* task, CMemberPages& m, int notice) { return RefuseWithNotice(task, m, notice); }

// After a command: the texts and statistics anew, hover and press cleared.
int32_t FinishChange(CTask* task, CMemberPages& m) {
    // The equipment has already changed by now, so a failure to render the texts is logged and the
    // command still counts as done.
    if (!BuildEquipmentTexts(m.EquipIds, m.EquipNames, m.EquipDescriptions, m.EquipShortTexts, m.Member))
        DebugPrintf("\tBuildEquipmentTexts() - No font to render the equipment with.\n");
    ComputeMemberStats(m);
    ClearHoverAndPress(m);
    BackToInput(task, m);
    return 1;
}

// The hook is optional. It is told the index of a member whose equipment has just changed, so a
// gift calls it twice, for giver and receiver.
void Changed(CMemberPages& m, int partyIndex) {
    if (m.Kind->Changed) m.Kind->Changed(m, partyIndex);
}


// Paints into m.Page and not the screen, so these numbers stay as they are until RenderMemberPage
// runs again.
void DrawStatusContents(CMemberPages& m) {
    CDDS7& dest = m.Page;
    CDDS7& digits = m.Sheets.StatusDigits;
    DrawNumberAuto(dest, 414, 91, m.Current.Hp, digits, 4);
    DrawNumberAuto(dest, 522, 91, m.Current.Whp, digits, 4);
    DrawNumberAuto(dest, 414, 121, m.Current.Mp, digits, 4);
    DrawNumberAuto(dest, 522, 121, m.Current.Wmp, digits, 4);
    const int32_t now[5] = {m.Current.Ap, m.Current.Dp, m.Current.Kp, m.Current.Amp, m.Current.Qp};
    const int32_t base[5] = {m.Base.Ap, m.Base.Dp, m.Base.Kp, m.Base.Amp, m.Base.Qp};
    for (int i = 0; i < 5; ++i) {
        DrawNumberAuto(dest, 414, 151 + 30 * i, now[i], digits, 4);
        // An unchanged statistic gets no arrow and no difference. With 25 now and 20 without
        // equipment, the upper arrow picture and a 5 are drawn; with 18 and 20, the lower one and
        // a 2.
        if (now[i] == base[i]) continue;
        const plat::Rect arrow = now[i] > base[i] ? plat::Rect{0, 0, 16, 17} : plat::Rect{0, 17, 16, 34};
        DrawSurfaceAt(dest, m.Sheets.Arrows, arrow, 500, 156 + 30 * i);
        DrawNumberAuto(dest, 522, 151 + 30 * i, std::abs(now[i] - base[i]), digits, 4);
    }
    DrawNumberAuto(dest, 449, 301, m.Current.Sp, digits, 2);
    // The class text in two lines of 32 bytes.
    const ClassTextLines lines = SplitClassText(CharTypeSecondName(MemberCharType(m.Member)));
    // Without a device context the class text is left out and the numbers above remain.
    if (!GlyphFont20Bold.BindDC(MAIN_WINDOW_DC)) return;
    const char* texts[2] = {lines.First, lines.Second};
    for (int i = 0; i < 2; ++i) {
        CAlphaMask mask;
        // A line that cannot be rendered is skipped with continue rather than return, so that the
        // ReleaseDC after the loop is still reached.
        if (!RenderTextMask(GlyphFont20Bold, texts[i], mask) || mask.Bits == nullptr) continue;
        const int y = i == 0 ? 348 : 370;
        // The mask is drawn twice in the same colour, one pixel apart diagonally, which thickens
        // the strokes.
        DrawMaskRecord(dest, mask, 296, y + 1, WHITE_TEXT, 255);
        DrawMaskRecord(dest, mask, 295, y, WHITE_TEXT, 255);
    }
    GlyphFont20Bold.ReleaseDC();
}

void DrawTabRow(CMemberPages& m) {
    // Tab k belongs to page k + 1, so page 2 lights tab 1.
    const int own = m.PageNumber - 1;
    for (int k = 0; k < m.Kind->TabCount; ++k) m.Kind->DrawTab(m, m.Page, k, k == own ? 2 : 0);
}

}  // namespace

// Turns a kind and its index into a position in EquipmentSlots, where the worn slots come first:
// carried index 2 becomes FIRST_CARRIED_SLOT + 2. Other kinds and indices out of range give -1,
// which callers take as no slot.
int SlotOfKind(int kind, int index) {
    if (kind == KIND_WORN && index >= 0 && index < WORN_SLOT_COUNT) return index;
    if (kind == KIND_CARRIED && index >= 0 && index < CARRIED_SLOT_COUNT) return FIRST_CARRIED_SLOT + index;
    return -1;
}

int32_t RefuseWithNotice(CTask* task, CMemberPages& m, int notice) {
    PlayRefusalSound();
    m.NoticeKind = notice;
    // WaitClick holds the page until a click. The press is kept meanwhile, so the refused slot
    // stays marked under the notice.
    task->Routine = m.Kind->WaitClick;
    task->Next = InputOf(m);
    return 1;
}

// The icons are 65 pixels wide but stand 55 apart, so neighbours overlap by 10 pixels.
const HitRect MEMBER_ICON_RECTS[MEMBER_ICON_COUNT] = {
    Row(13, 405, 78, 480),   Row(68, 405, 133, 480),  Row(123, 405, 188, 480), Row(178, 405, 243, 480),
    Row(233, 405, 298, 480), Row(288, 405, 353, 480), Row(343, 405, 408, 480), Row(398, 405, 463, 480),
    Row(453, 405, 518, 480), Row(508, 405, 573, 480), Row(563, 405, 628, 480),
};
// DrawEquipNames computes the top left corners of these and of the carried rectangles again by
// formula, so a change here needs the same change there.
const HitRect WORN_SLOT_RECTS[4] = {
    Row(324, 252, 450, 273), Row(324, 292, 450, 313), Row(324, 332, 450, 353), Row(324, 372, 450, 393)};
const HitRect CARRIED_SLOT_RECTS[6] = {
    Row(484, 272, 592, 290), Row(484, 293, 592, 311), Row(484, 314, 592, 332),
    Row(484, 335, 592, 353), Row(484, 356, 592, 374), Row(484, 377, 592, 395),
};
// The position in this list is the command number that PagesItemCommand receives, so the order
// must match the COMMAND_ constants.
const HitRect COMMAND_BUTTON_RECTS[4] = {
    Row(281, 44, 343, 74), Row(281, 75, 343, 105), Row(281, 106, 343, 136), Row(281, 137, 343, 167)};
// Index 0 goes back one list page, index 1 goes forward.
const HitRect LIST_ARROW_RECTS[2] = {Row(544, 30, 575, 60), Row(576, 30, 607, 60)};
// Numbered down the left column first, then down the right: cell 5 is the second one on the right.
const HitRect CONSUMABLE_CELL_RECTS[8] = {
    Row(293, 77, 401, 95),  Row(293, 98, 401, 116),  Row(293, 119, 401, 137), Row(293, 140, 401, 158),
    Row(455, 77, 563, 95),  Row(455, 98, 563, 116),  Row(455, 119, 563, 137), Row(455, 140, 563, 158),
};
// Two columns of five, numbered downwards; the index is also the index into the spell texts.
const HitRect SPELL_ROW_RECTS[10] = {
    Row(303, 281, 447, 299), Row(303, 302, 447, 320), Row(303, 323, 447, 341), Row(303, 344, 447, 362),
    Row(303, 365, 447, 383), Row(465, 281, 609, 299), Row(465, 302, 609, 320), Row(465, 323, 609, 341),
    Row(465, 344, 609, 362), Row(465, 365, 609, 383),
};

// Stops at the first sheet that fails and returns 0, leaving the earlier ones loaded for the
// caller to release.
int LoadMenuSheets(MemberSheets& sheets, const MenuSheetRow* rows, int count) {
    for (int i = 0; i < count; ++i) {
        const MenuSheetRow& row = rows[i];
        CDDS7& sheet = sheets.*row.Sheet;
        char path[64];
        std::snprintf(path, sizeof path, GMB_ARCHIVE, row.Archive);
        if (!mcrLoadMask(path, row.Entry, sheet, 1, row.VideoMemory ? 0 : 1)) return 0;
        // The top left pixel supplies the transparent colour, so a keyed picture needs its
        // background colour there.
        if (row.Keyed) sheet.SetColorKeyFromPixel(0, 0);
    }
    return 1;
}

CMemberPages* Pages(CTask* task) { return static_cast<CMemberPages*>(task->Object); }

void ComputeMemberStats(CMemberPages& m) {
    // The first four slots are the worn ones; carried items do not count. Base is computed with
    // those slots empty, and the status page shows the difference between the two.
    const int32_t* slots = EquipmentSlots[m.Member];
    ComputeCharacterStats(m.Current, MemberIdOf(m.Member), slots[0], slots[1], slots[2], slots[3]);
    ComputeCharacterStats(m.Base, MemberIdOf(m.Member), 0, 0, 0, 0);
}

void ResetMemberPages(CMemberPages& m) {
    // The member is kept, merely forced into range, because SelectMember stores the new one before
    // the page is entered again and this runs.
    m.Member = std::clamp(m.Member, 0, MEMBER_ICON_COUNT - 1);
    m.ListPage = 0;
    m.HoverKind = m.PressedKind = KIND_NONE;
    m.HoverIndex = m.PressedIndex = -1;
    // This also wipes a pending notice, so one meant for the new page has to be set after the page
    // has been entered.
    m.NoticeKind = -1;
    // A zero length leaves no double-click time running from a press on the page before.
    m.Press.Start(0, 0, 0);
    m.Pulse.Start(PULSE_MS, 1, 3);
    ComputeMemberStats(m);
}

// Starts the double-click time as well; ClickEquipSlot takes a click made while it runs as the
// second of a pair.
void PressElement(CMemberPages& m, int kind, int index) {
    m.PressedKind = kind;
    m.PressedIndex = index;
    m.Press.Start(DOUBLE_CLICK_MS, 1, 0);
}

// Leaves NoticeKind alone; routines that end a notice or a choice reset it themselves.
void ClearHoverAndPress(CMemberPages& m) {
    m.HoverKind = m.PressedKind = KIND_NONE;
    m.HoverIndex = m.PressedIndex = -1;
}

// Returns 0 when the picture or the page's texts cannot be made, and EnterPage then does not start
// the page. The sheets must be loaded first, since digits, tabs and the character picture are
// copied from them.
int RenderMemberPage(CMemberPages& m) {
    const int page = std::clamp(m.PageNumber, 1, 4);
    char path[64];
    std::snprintf(path, sizeof path, GMB_ARCHIVE, PAGE_ARCHIVE);
    int32_t entry = PAGE_ENTRIES[page - 1];
    if (page == PAGE_UNITS && StageState.HubView == 1) entry = UNITS_STATS_ENTRY;
    // The picture is loaded anew on each call, so that the digits of the previous member or page
    // do not show through.
    if (!mcrLoadMask(path, entry, m.Page, 1, 1)) return 0;
    DrawNumberAuto(m.Page, MONEY_X, MONEY_Y, PartyMoney, m.Sheets.MoneyDigits, MONEY_PLACES);
    DrawCharacterPicture(m.Page, m.Sheets.CharacterPictures, m.Member);
    if (page != PAGE_UNITS) DrawPageTitle(m.Page, m.Sheets.NamePlates, m.Member);
    DrawTabRow(m);
    if (page == PAGE_STATUS || page == PAGE_EQUIP) {
        const CPartyRecord& record = PartyRecords[m.Member];
        // The upper figure includes the offset and the lower one does not: Lv 12 with LevelOffset
        // 3 shows 15 above 12.
        DrawNumberAuto(m.Page, 560, 17, record.Lv + record.LevelOffset, m.Sheets.LevelDigits, 2);
        DrawNumberAuto(m.Page, 529, 43, record.Lv, m.Sheets.RecordLevelDigits, 2);
    }
    switch (page) {
        case PAGE_STATUS: DrawStatusContents(m); return 1;
        case PAGE_EQUIP:
            return BuildEquipmentTexts(m.EquipIds, m.EquipNames, m.EquipDescriptions, m.EquipShortTexts, m.Member);
        case PAGE_ITEMS:
            // The spell texts are built only if the item texts succeeded; a failure of either
            // fails the page.
            return BuildItemListTexts(m.Counts, m.ConsumableNames, m.ConsumableDescriptions, m.ConsumableShortTexts,
                                      m.ListPage, *m.CountSource) &&
                   BuildMagicListTexts(m.SpellNames, m.SpellDescriptions, m.SpellCosts, m.Member);
        default: return 1;
    }
}

// Call it after RenderMemberPage, since the draw routine copies m.Page to the screen.
int32_t StartMemberPage(CTask* task, CMemberPages& m, ExitRoutine exit) {
    AdoptScreen(task, &m, exit);
    const int page = std::clamp(m.PageNumber, 1, 4);
    TaskRoutine input = m.Kind->Input[page];
    TaskRoutine draw = m.Kind->Draw[page];
    // With the screen already visible, as on a tab or member change, the routines are installed at
    // once and there is no fade.
    if (!ScreenCovered) {
        InstallScreenRoutines(task, input, draw);
        return 1;
    }
    // One frame is drawn before the fade in, so that ScreenSurface already holds the new page when
    // the fade takes it. Input starts after the transition.
    draw(&DrawTask);
    return AwaitTransition(task, FadeBlack(FADE_IN, MENU_FADE_MS, &ScreenSurface, draw), input);
}

// The input routines call this first, including those that wait for a click or a receiver, so the
// icons go on blinking there. The press time simply runs out, while the pulse starts over.
void AdvanceMemberTimers(CMemberPages& m) {
    m.Press.Advance(FrameClock.Ms);
    m.Pulse.Advance(FrameClock.Ms);
    if (!m.Pulse.Running()) m.Pulse.Start(PULSE_MS, 1, 3);
}

// The member on display gives -1 too, so clicking that icon does not enter the page again.
int HoverMemberIcon(const CMemberPages& m, const CTask* task) {
    const int hit = HitTestRects(MEMBER_ICON_RECTS, MEMBER_ICON_COUNT, task->CursorX, task->CursorY);
    if (hit < 0 || hit == m.Member || !m.Kind->Selectable(m, hit)) return -1;
    return hit;
}

// The tab of the current page counts as no hit, which keeps it from being hovered or clicked.
int HoverTab(const CMemberPages& m, const CTask* task, int own) {
    const int hit = HitTestRects(m.Kind->TabRects, m.Kind->TabCount, task->CursorX, task->CursorY);
    return hit == own ? -1 : hit;
}

int32_t SelectMember(CTask* task, int partyIndex) {
    CMemberPages& m = *Pages(task);
    m.Member = std::clamp(partyIndex, 0, MEMBER_ICON_COUNT - 1);
    // Enters the same page again through its tab routine, which renders it for the new member.
    // Page 2 uses Tabs[1].
    return m.Kind->Tabs[std::clamp(m.PageNumber, 1, 4) - 1](task);
}

namespace {

// The hover of the tabs and member icons, common to every page: true when
// one is hovered.
bool HoverTabsAndIcons(CMemberPages& m, const CTask* task) {
    // Hover is worked out from scratch on each call. When neither a tab nor an icon is hit it is
    // cleared, and the page's own hover test may then fill it in.
    const int tab = HoverTab(m, task, m.PageNumber - 1);
    if (tab >= 0) {
        m.HoverKind = KIND_TAB;
        m.HoverIndex = tab;
        return true;
    }
    const int icon = HoverMemberIcon(m, task);
    if (icon >= 0) {
        m.HoverKind = KIND_MEMBER;
        m.HoverIndex = icon;
        return true;
    }
    m.HoverKind = KIND_NONE;
    m.HoverIndex = -1;
    return false;
}

// The command buttons react only while a slot is pressed, because they act on that slot.
void HoverEquipParts(CMemberPages& m, const CTask* task) {
    if (HoverEquipSlots(m, task)) return;
    const bool pressed = m.PressedKind != KIND_NONE;
    const bool onSlot = HitTestRects(WORN_SLOT_RECTS, WORN_SLOT_COUNT, task->CursorX, task->CursorY) >= 0 ||
                        HitTestRects(CARRIED_SLOT_RECTS, CARRIED_SLOT_COUNT, task->CursorX, task->CursorY) >= 0;
    if (onSlot || !pressed) return;
    const int command = HitTestRects(COMMAND_BUTTON_RECTS, COMMAND_COUNT, task->CursorX, task->CursorY);
    if (command < 0) return;
    // A worn item cannot be put on again, nor a carried one taken off; DrawMemberEquipParts shows
    // the buttons as unavailable in the same cases.
    if (command == COMMAND_EQUIP && m.PressedKind == KIND_WORN) return;
    if (command == COMMAND_TAKE_OFF && m.PressedKind == KIND_CARRIED) return;
    m.HoverKind = KIND_COMMAND;
    m.HoverIndex = command;
}

// Arrow 0 is at its end on list page 0, arrow 1 on page CONSUMABLE_PAGE_COUNT - 1.
bool ListArrowPastEnd(const CMemberPages& m, int arrow) {
    return arrow == 0 ? m.ListPage <= 0 : m.ListPage >= CONSUMABLE_PAGE_COUNT - 1;
}

}  // namespace

bool HoverEquipSlots(CMemberPages& m, const CTask* task) {
    const bool pressed = m.PressedKind != KIND_NONE;
    const int worn = HitTestRects(WORN_SLOT_RECTS, WORN_SLOT_COUNT, task->CursorX, task->CursorY);
    // With nothing pressed a slot must hold an item to be hovered. Once a slot is pressed empty
    // ones count too, since they can be the destination.
    if (worn >= 0 && (pressed || HoldsItem(m, worn))) {
        m.HoverKind = KIND_WORN;
        m.HoverIndex = worn;
        return true;
    }
    const int carried = HitTestRects(CARRIED_SLOT_RECTS, CARRIED_SLOT_COUNT, task->CursorX, task->CursorY);
    if (carried >= 0 && (pressed || HoldsItem(m, FIRST_CARRIED_SLOT + carried))) {
        m.HoverKind = KIND_CARRIED;
        m.HoverIndex = carried;
        return true;
    }
    return false;
}

void HoverMemberItemParts(CMemberPages& m, const CTask* task) {
    const int arrow = HitTestRects(LIST_ARROW_RECTS, 2, task->CursorX, task->CursorY);
    if (arrow >= 0) {
        // An arrow at its end is not hovered, but the cursor is still on it, so the search stops
        // here.
        if (!ListArrowPastEnd(m, arrow)) {
            m.HoverKind = KIND_ARROW;
            m.HoverIndex = arrow;
        }
        return;
    }
    const int cell = HitTestRects(CONSUMABLE_CELL_RECTS, CONSUMABLES_PER_PAGE, task->CursorX, task->CursorY);
    if (cell >= 0) {
        // The last list page has just four entries, so its right column, cells 4 to 7, does not
        // react. A consumable with a count of 0 does not react either.
        const bool onPage = m.ListPage < CONSUMABLE_PAGE_COUNT - 1 || cell < 4;
        if (onPage && m.Counts[cell] > 0) {
            m.HoverKind = KIND_CARRIED;
            m.HoverIndex = cell;
        }
        return;
    }
    const int spell = HitTestRects(SPELL_ROW_RECTS, LEARNED_SPELL_SLOTS, task->CursorX, task->CursorY);
    if (spell >= 0) {
        m.HoverKind = KIND_SPELL;
        m.HoverIndex = spell;
    }
}

namespace {

// A click on a tab or a member icon; false for anything else.
bool ClickTabOrIcon(CTask* task, CMemberPages& m, int32_t& result) {
    // Result is written only when true is returned. Callers then return it at once, as the routine
    // called may have moved the task to another page or screen.
    if (m.HoverKind == KIND_TAB) {
        PlayDecideSound();
        result = m.Kind->Tabs[m.HoverIndex](task);
        return true;
    }
    if (m.HoverKind == KIND_MEMBER) {
        PlayDecideSound();
        result = SelectMember(task, m.HoverIndex);
        return true;
    }
    return false;
}

int32_t RightClickBack(CTask* task, CMemberPages& m) {
    PlayDecideSound();
    return m.Kind->Tabs[m.Kind->BackTab](task);
}

}  // namespace

int32_t MemberPagesStatusInput(CTask* task) {
    CMemberPages& m = *Pages(task);
    AdvanceMemberTimers(m);
    HoverTabsAndIcons(m, task);
    int32_t result = 1;
    if (LeftClicked() && m.HoverIndex >= 0 && ClickTabOrIcon(task, m, result)) return result;
    if (RightClicked()) return RightClickBack(task, m);
    return 1;
}

int32_t MemberPagesItemsInput(CTask* task) {
    CMemberPages& m = *Pages(task);
    AdvanceMemberTimers(m);
    if (!HoverTabsAndIcons(m, task)) HoverMemberItemParts(m, task);
    int32_t result = 1;
    if (LeftClicked() && m.HoverIndex >= 0) {
        if (ClickTabOrIcon(task, m, result)) return result;
        if (m.HoverKind == KIND_ARROW) {
            PlayDecideSound();
            // The clamp keeps the list within its pages: going back from page 0 gives -1 and then
            // 0 again.
            m.ListPage = std::clamp(m.ListPage + (m.HoverIndex == 0 ? -1 : 1), 0, CONSUMABLE_PAGE_COUNT - 1);
            if (!BuildItemListTexts(m.Counts, m.ConsumableNames, m.ConsumableDescriptions, m.ConsumableShortTexts,
                                    m.ListPage, *m.CountSource))
                DebugPrintf("\tBuildItemListTexts() - No font to render the list with.\n");
            // The cells now stand for other consumables, so the old hover must not carry over to
            // them.
            ClearHoverAndPress(m);
        }
        // Consumables and spells only show their texts.
        return 1;
    }
    if (RightClicked()) return RightClickBack(task, m);
    return 1;
}

// A click is offered to the tabs and icons first, then to the command buttons, and what remains is
// a slot.
int32_t MemberPagesEquipInput(CTask* task) {
    CMemberPages& m = *Pages(task);
    AdvanceMemberTimers(m);
    if (!HoverTabsAndIcons(m, task)) HoverEquipParts(m, task);
    int32_t result = 1;
    if (LeftClicked() && m.HoverIndex >= 0) {
        if (ClickTabOrIcon(task, m, result)) return result;
        PlayDecideSound();
        if (m.HoverKind == KIND_COMMAND) return PagesItemCommand(task, m.HoverIndex);
        return ClickEquipSlot(task, m);
    }
    if (RightClicked()) {
        // With a slot pressed, a right click just lets go of it; the next one leaves the page.
        if (m.PressedKind == KIND_NONE) return RightClickBack(task, m);
        ClearHoverAndPress(m);
    }
    return 1;
}

// Two clicks on slots of different kinds move an item between worn and carried. That test comes
// before the double-click test, so a quick click from a carried to a worn slot equips the item
// there. Otherwise a first click presses the slot, and a second within the time takes off or
// equips the pressed item.
int32_t ClickEquipSlot(CTask* task, CMemberPages& m) {
    const bool doubleClick = m.Press.Running();
    switch (m.HoverKind) {
        case KIND_WORN:
            if (m.PressedKind == KIND_CARRIED) return PagesEquipToSlot(task);
            if (!doubleClick) {
                PressElement(m, KIND_WORN, m.HoverIndex);
                return 1;
            }
            return PagesItemCommand(task, COMMAND_TAKE_OFF);
        case KIND_CARRIED:
            if (m.PressedKind == KIND_WORN) return PagesDropOnSlot(task);
            if (!doubleClick) {
                PressElement(m, KIND_CARRIED, m.HoverIndex);
                return 1;
            }
            return PagesItemCommand(task, COMMAND_EQUIP);
        default: return 1;
    }
}

int32_t PagesEquipToSlot(CTask* task) {
    CMemberPages& m = *Pages(task);
    // Expects a carried slot pressed and a worn slot hovered, as ClickEquipSlot ensures; the
    // indices count within their kind and are not EquipmentSlots positions.
    if (!m.Kind->EquipFromSlot(m.Member, m.PressedIndex, m.HoverIndex)) return Refuse(task, m, NOTICE_CANNOT_EQUIP);
    Changed(m, m.Member);
    return FinishChange(task, m);
}

int32_t PagesDropOnSlot(CTask* task) {
    CMemberPages& m = *Pages(task);
    // The roles are reversed from PagesEquipToSlot: here the pressed slot is worn and the hovered
    // one carried.
    const int carried = m.HoverIndex, worn = m.PressedIndex;
    // An empty carried slot means taking the item off, and UnequipToBag is not told which slot was
    // clicked. An occupied one has its item equipped into the pressed worn slot instead.
    if (EquipmentAt(m.Member, FIRST_CARRIED_SLOT + carried) == 0) {
        if (!UnequipToBag(m.Member, worn)) return Refuse(task, m, NOTICE_BAG_FULL);
    } else if (!m.Kind->EquipFromSlot(m.Member, carried, worn)) {
        return Refuse(task, m, NOTICE_CANNOT_EQUIP);
    }
    Changed(m, m.Member);
    return FinishChange(task, m);
}

// Acts on the pressed slot, not the hovered one. A command that does not fit the pressed kind
// changes nothing and, like a finished one, ends in FinishChange, which clears the press.
int32_t PagesItemCommand(CTask* task, int command) {
    CMemberPages& m = *Pages(task);
    const int slot = SlotOf(m.PressedKind, m.PressedIndex);
    if (slot < 0 || EquipmentAt(m.Member, slot) == 0) return FinishChange(task, m);
    switch (command) {
        case COMMAND_EQUIP:
            if (m.PressedKind != KIND_CARRIED) break;
            // AUTO_TARGET stands in for the worn slot, as a button or double click names none.
            if (!m.Kind->EquipFromSlot(m.Member, m.PressedIndex, AUTO_TARGET)) return Refuse(task, m, NOTICE_CANNOT_EQUIP);
            Changed(m, m.Member);
            break;
        case COMMAND_TAKE_OFF:
            if (m.PressedKind != KIND_WORN) break;
            if (!UnequipToBag(m.Member, m.PressedIndex)) return Refuse(task, m, NOTICE_BAG_FULL);
            Changed(m, m.Member);
            break;
        case COMMAND_GIVE:
            // Hover is cleared but the press stays, because PagesChooseGiveTarget reads the item
            // to give from it. Hence the direct return, past FinishChange.
            m.NoticeKind = NOTICE_CHOOSE_RECEIVER;
            m.HoverKind = KIND_NONE;
            m.HoverIndex = -1;
            task->Routine = m.Kind->ChooseReceiver;
            task->Next = nullptr;
            return 1;
        case COMMAND_DISCARD:
            // A worn slot is emptied in place, so the other worn items keep their positions. A
            // carried item goes through RemoveEquipEntry, which counts entries from 1, hence slot
            // + 1.
            if (slot < WORN_SLOT_COUNT)
                EquipmentSlots[m.Member][slot] = 0;
            else
                RemoveEquipEntry(EquipmentSlots[m.Member], slot + 1);
            Changed(m, m.Member);
            break;
        default: break;
    }
    return FinishChange(task, m);
}

int32_t PagesChooseGiveTarget(CTask* task) {
    CMemberPages& m = *Pages(task);
    AdvanceMemberTimers(m);
    // HoverMemberIcon is not used because it hides the giver's own icon, and a click on that icon
    // cancels the gift here.
    const int hit = HitTestRects(MEMBER_ICON_RECTS, MEMBER_ICON_COUNT, task->CursorX, task->CursorY);
    const bool other = hit >= 0 && hit != m.Member && StageState.MemberState(MemberIdOf(hit)) != MEMBER_ABSENT;
    m.HoverKind = other ? KIND_MEMBER : KIND_NONE;
    m.HoverIndex = other ? hit : -1;
    const auto cancel = [&] {
        ClearHoverAndPress(m);
        m.NoticeKind = -1;
        BackToInput(task, m);
        return 1;
    };
    if (LeftClicked()) {
        if (hit >= 0 && hit == m.Member) {
            PlayDecideSound();
            return cancel();
        }
        // A click beside the icons, or on an absent member, is ignored and the choice goes on.
        if (!other) return 1;
        PlayDecideSound();
        if (!m.Kind->Receives(m, hit)) return cancel();
        const int slot = SlotOf(m.PressedKind, m.PressedIndex);
        const int32_t item = EquipmentAt(m.Member, slot);
        if (item == 0) return cancel();
        // Saved now because SelectMember changes m.Member to the receiver.
        const int giver = m.Member;
        const bool added = AddEquipEntry(EquipmentSlots[hit], item) != 0;
        // The item leaves the giver only after the receiver has taken it, so a full receiver costs
        // nothing.
        if (added) {
            RemoveEquipEntry(EquipmentSlots[giver], slot + 1);
            Changed(m, giver);
            Changed(m, hit);
        }
        // The page turns to the receiver whether or not the gift worked. The notice has to follow,
        // since entering the page resets NoticeKind, and it is skipped when the entry returned 0.
        // Pages(task) is read again because the entry may have set the task's object anew.
        const int32_t result = SelectMember(task, hit);
        if (!added && result > 0) return Refuse(task, *Pages(task), NOTICE_RECEIVER_FULL);
        return result;
    }
    if (RightClicked()) return cancel();
    return 1;
}

int32_t PagesWaitClick(CTask* task) {
    CMemberPages& m = *Pages(task);
    AdvanceMemberTimers(m);
    // Either button dismisses the notice. The click does nothing else, and the press that led to
    // the refusal is dropped.
    if (!LeftClicked() && !RightClicked()) return 1;
    ClearHoverAndPress(m);
    m.NoticeKind = -1;
    BackToInput(task, m);
    return 1;
}

void DrawMemberPageBase(CMemberPages& m) {
    m.Page.Draw(ScreenSurface, 0, 0, nullptr);
    if (m.HoverKind == KIND_TAB && m.HoverIndex >= 0 && m.HoverIndex < m.Kind->TabCount)
        m.Kind->DrawTab(m, ScreenSurface, m.HoverIndex, 1);
    // The items a shown slot holds blink on the members who may wear them.
    int32_t blinkItem = 0;
    // On the other pages blinkItem stays 0, for which WearersOf returns an empty mask.
    if (m.PageNumber == PAGE_EQUIP) {
        const int slot = ShownSlot(m);
        if (slot >= 0) blinkItem = EquipmentAt(m.Member, slot);
    }
    DrawMemberIcons(m, WearersOf(blinkItem));
}

// Bit k stands for party index k: an item that members 0 and 3 can wear gives 1 + 8 = 9. Zero or a
// negative item gives 0.
uint32_t WearersOf(int32_t item) {
    if (item <= 0) return 0;
    uint32_t mask = 0;
    for (int k = 0; k < MEMBER_ICON_COUNT; ++k)
        if (Item(item).Equippable(k)) mask |= 1u << k;
    return mask;
}

void DrawMemberIcons(CMemberPages& m, uint32_t blinking) {
    // The pulse is started from 1 to 3, and the clamp folds its end value 3 into column 2. Icons
    // that do not blink use column 0.
    const int blink = std::clamp(m.Pulse.Integer(), 1, 2);
    for (int k = 0; k < MEMBER_ICON_COUNT; ++k) {
        const int column = (blinking >> k & 1) != 0 ? blink : 0;
        // The member on display gets a portrait and frame cell 2, the others cell 3. The overlay
        // comes last so that it lies on top.
        if (k == m.Member) {
            DrawPortraitCell(m.Sheets.Portraits, k);
            DrawMemberStateCell(m.Sheets.MemberFrames, k, 2, column);
        } else {
            DrawMemberStateCell(m.Sheets.MemberFrames, k, 3, column);
        }
        const int overlay = m.Kind->Overlay(m, k);
        if (overlay >= 0) DrawMemberStateCell(m.Sheets.MemberFrames, k, overlay, column);
    }
}

void DrawMemberEquipParts(CMemberPages& m) {
    const int32_t* slots = EquipmentSlots[m.Member];
    const int shown = ShownSlot(m);
    // Statistics are compared for a carried item only; a worn one already counts in m.Current.
    if (shown >= FIRST_CARRIED_SLOT && HoldsItem(m, shown)) {
        int32_t list[EQUIPMENT_SLOTS];
        // DrawStatsCompare is given a copy of the slots, so the party's real equipment stays out
        // of its reach.
        std::copy(slots, slots + EQUIPMENT_SLOTS, list);
        DrawStatsCompare(ScreenSurface, m.Sheets.SmallDigits, m.Sheets.Arrows, m.Current, list, m.Member,
                         m.EquipIds[shown]);
    } else {
        DrawStatsPanel(ScreenSurface, m.Sheets.SmallDigits, &m.Current);
    }
    for (int b = 0; b < COMMAND_COUNT; ++b) {
        // Column 3 is the unavailable look, 1 the hovered and 0 the plain one.
        int column = 3;
        const bool unavailable = m.PressedKind == KIND_NONE || (m.PressedKind == KIND_WORN && b == COMMAND_EQUIP) ||
                                 (m.PressedKind == KIND_CARRIED && b == COMMAND_TAKE_OFF);
        if (!unavailable) column = m.HoverKind == KIND_COMMAND && m.HoverIndex == b ? 1 : 0;
        DrawListButton(ScreenSurface, m.Sheets.CommandButtons, b, column);
    }
    DrawEquipNames(m);
    if (shown >= 0 && HoldsItem(m, shown))
        DrawItemDescription(m.EquipDescriptions[shown], m.EquipShortTexts[shown]);
    // Drawn last, so that the notice lies over the rest of the page.
    if (m.NoticeKind >= 0) DrawLabelFrame(ScreenSurface, m.NoticeKind);
}

void DrawItemDescription(const CAlphaMask& description, const CAlphaMask& second) {
    DrawShadowedText(ScreenSurface, description, 296, 187, LIST_PLAIN);
    // The second text starts right below the first, however tall that is: with a description 40
    // pixels high it is drawn at y 227.
    DrawShadowedTextColour(ScreenSurface, second, 296, 187 + static_cast<int>(description.Height), SHORT_TEXT_COLOUR);
}

void DrawEquipNames(CMemberPages& m) {
    const int pressedSlot = SlotOf(m.PressedKind, m.PressedIndex);
    const int hoveredSlot = SlotOf(m.HoverKind, m.HoverIndex);
    for (int slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
        if (!HoldsItem(m, slot)) continue;
        int state = LIST_PLAIN;
        // Grey comes first, so an item this member cannot wear stays grey even when hovered or
        // pressed. Hover in turn outranks pressed.
        if (!Item(m.EquipIds[slot]).Equippable(m.Member))
            state = LIST_GREY;
        else if (slot == hoveredSlot)
            state = LIST_HOVERED;
        else if (slot == pressedSlot)
            state = LIST_PRESSED;
        const int x = slot < WORN_SLOT_COUNT ? 324 : 484;
        // These match the tops of the slot rectangles: worn slot 2 gives 252 + 80 = 332, the
        // fourth carried slot 272 + 63 = 335.
        const int y = slot < WORN_SLOT_COUNT ? 252 + 40 * slot : 272 + 21 * (slot - FIRST_CARRIED_SLOT);
        DrawShadowedText(ScreenSurface, m.EquipNames[slot], x, y, state);
    }
}

void DrawMemberItemParts(CMemberPages& m) {
    for (int arrow = 0; arrow < 2; ++arrow) {
        const int row = ListArrowPastEnd(m, arrow) ? 3 : (m.HoverKind == KIND_ARROW && m.HoverIndex == arrow ? 1 : 0);
        DrawCellSmallButton(ScreenSurface, m.Sheets.ListArrows, 544, 30, arrow, row);
    }
    // MemberPagesItemsInput presses no cell itself; the pressed look serves a screen whose own
    // input does.
    const int pressedCell = m.PressedKind == KIND_CARRIED ? m.PressedIndex : -1;
    const int hoveredCell = m.HoverKind == KIND_CARRIED ? m.HoverIndex : -1;
    for (int c = 0; c < CONSUMABLES_PER_PAGE; ++c) {
        // A cell without a name has no consumable to show. One with a name but a count of 0 is
        // still drawn, in grey.
        if (m.ConsumableNames[c].Bits == nullptr) continue;
        const HitRect& cell = CONSUMABLE_CELL_RECTS[c];
        const bool hovered = hoveredCell == c;
        const bool none = m.Counts[c] == 0;
        int textState = none ? LIST_GREY : hovered ? LIST_HOVERED : LIST_PLAIN;
        int iconRow = none ? 3 : hovered ? 1 : 0;
        int digitRow = none ? DIGITS_NONE_LEFT : hovered ? DIGITS_HOVERED : DIGITS_PLAIN;
        // Pressed replaces the looks chosen above, including the one for a count of 0.
        if (c == pressedCell) {
            textState = LIST_PRESSED;
            iconRow = 2;
            digitRow = DIGITS_LOWER;
        }
        // The row within the column: cell 5 gives r = 1, so its number stands at y 99 and its icon
        // at y 97.
        const int r = c % 4;
        DrawShadowedText(ScreenSurface, m.ConsumableNames[c], cell.left, cell.top, textState);
        DrawNumber(ScreenSurface, c < 4 ? 407 : 569, 78 + 21 * r, m.Counts[c], m.Sheets.SmallDigits, SMALL_DIGIT_WIDTH,
                   SMALL_DIGIT_HEIGHT, 2, 0, digitRow * SMALL_DIGIT_HEIGHT);
        DrawSurfaceAt(ScreenSurface, m.Sheets.StockIcon, {0, 18 * iconRow, 18, 18 * iconRow + 18}, c < 4 ? 431 : 593,
                      76 + 21 * r);
    }
    for (int s = 0; s < LEARNED_SPELL_SLOTS; ++s) {
        if (m.SpellNames[s].Bits == nullptr) continue;
        DrawShadowedText(ScreenSurface, m.SpellNames[s], SPELL_ROW_RECTS[s].left, SPELL_ROW_RECTS[s].top, LIST_PLAIN);
    }
    // A pressed cell keeps its description while the cursor is over another; spell texts appear
    // only when no cell is pressed or hovered.
    const int shownCell = pressedCell >= 0 ? pressedCell : hoveredCell;
    if (shownCell >= 0 && shownCell < CONSUMABLES_PER_PAGE) {
        DrawItemDescription(m.ConsumableDescriptions[shownCell], m.ConsumableShortTexts[shownCell]);
    } else if (m.HoverKind == KIND_SPELL && m.HoverIndex >= 0 && m.HoverIndex < LEARNED_SPELL_SLOTS) {
        DrawItemDescription(m.SpellDescriptions[m.HoverIndex], m.SpellCosts[m.HoverIndex]);
    }
}

// Frees the surfaces and text masks but not the object, which the caller deletes. It covers sheets
// that the member menu does not load, as the structure is shared with other screens.
void ReleaseMemberPages(CMemberPages& m) {
    m.Page.ReleaseSurface();
    MemberSheets& s = m.Sheets;
    for (CDDS7* sheet : {&s.SmallDigits, &s.ListArrows, &s.MoneyDigits, &s.CommandButtons, &s.NamePlates,
                         &s.RosterLabels, &s.LevelDigits, &s.RecordLevelDigits, &s.RosterSlashes, &s.Arrows,
                         &s.StockIcon, &s.Unused, &s.Portraits, &s.MemberFrames, &s.CharacterPictures, &s.Tabs,
                         &s.BackTab, &s.ViewButton, &s.StatusDigits})
        sheet->ReleaseSurface();
    // The limits 8 and 10 are the lengths of the text arrays written out, so they must change
    // along with them.
    for (int i = 0; i < 8; ++i) {
        m.ConsumableNames[i].Free();
        m.ConsumableDescriptions[i].Free();
        m.ConsumableShortTexts[i].Free();
    }
    for (int i = 0; i < 10; ++i) {
        m.SpellNames[i].Free();
        m.SpellDescriptions[i].Free();
        m.SpellCosts[i].Free();
        m.EquipNames[i].Free();
        m.EquipDescriptions[i].Free();
        m.EquipShortTexts[i].Free();
    }
}
