/*
 * Shows the party in two views, a roster and a stats page, where members are put into or taken off
 * the sortie. RenderView paints each view's fixed content into the View surface once; the draw
 * routines copy it each frame and add icons and the hover. PartyMenuInput finds the button or
 * member under the cursor, and a button goes through LeavePartyMenu, which looks up the next
 * routine by mode and position. Switching views keeps the hub object and comes back through
 * ReenterPartyMenu, while the other buttons end it. Member states and the chosen view live in
 * StageState and outlast the object.
 */
#include "screens/partyhub.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "battle/party.h"
#include "game/members.h"
#include "game/quests.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/pixelroutines.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "screens/equipshop.h"
#include "screens/magicshop.h"
#include "screens/menudraw.h"
#include "screens/membermenu.h"
#include "screens/screen.h"
#include "script/background.h"
#include "script/message.h"
#include "script/scenarioexits.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"

// Rows are picked by TableOf, columns by button position. A null on a button in use sends
// LeavePartyMenu to LeaveDestination. The last button in use, by HubButtonCount the fifth for the
// town and the second otherwise, has to stay null because a right click uses it as the way out.
const TaskRoutine PARTY_MENU_TABLE[2][HUB_MAX_BUTTONS] = {
    {EnterMemberStatus, EnterMemberEquip, EnterMemberItems, TogglePartyView, nullptr},
    {TogglePartyView, nullptr, nullptr, nullptr, nullptr},
};

namespace {

constexpr int32_t HUB_ARCHIVE = 0;
constexpr int32_t VIEW_ENTRIES[2] = {11, 12};
constexpr int32_t ICONS_ENTRY = 50, NAME_PLATES_ENTRY = 55, LABELS_ENTRY = 54, LEVEL_DIGITS_ENTRY = 58,
                  DIGITS_ENTRY = 60, MODE_LABELS_ENTRY = 15;
constexpr int32_t BUTTON_ENTRIES[2] = {13, 14};  // the town's bar, the others'
constexpr int ICON_W = 55, ICON_H = 61;
constexpr int ICON_ROW_IN_PARTY = 0, ICON_ROW_AVAILABLE = 183, ICON_ROW_FRAME = 366, ICON_ROW_ABSENT = 549;
constexpr int BUTTON_W = 45, BUTTON_STEP = 46, BAR_H = 30;
constexpr int FRAME_W = 55, FRAME_H = 75;
constexpr uint32_t MAIN_WINDOW_DC = 1;

CPartyMenu* Hub(CTask* task) { return static_cast<CPartyMenu*>(task->Object); }

int TableOf(int32_t mode) { return mode == HUB_FROM_TOWN ? 0 : 1; }

// Read from StageState on each call rather than kept in the hub, so a toggled member shows in the
// next frame.
uint8_t State(int id) { return StageState.MemberState(id); }

int IconRow(uint8_t state) {
    switch (state) {
        case MEMBER_IN_PARTY: return ICON_ROW_IN_PARTY;
        case MEMBER_AVAILABLE: return ICON_ROW_AVAILABLE;
        default: return ICON_ROW_ABSENT;
    }
}

void Blit(CDDS7& dest, CDDS7& sheet, int sx, int sy, int w, int h, int x, int y) {
    DrawSurfaceAt(dest, sheet, {sx, sy, sx + w, sy + h}, x, y);
}

int Load(CDDS7& target, int32_t entry, bool keyed) {
    char path[64];
    std::snprintf(path, sizeof path, GMB_ARCHIVE, HUB_ARCHIVE);
    if (!mcrLoadMask(path, entry, target, 1, 1)) return 0;
    if (keyed) target.SetColorKeyFromPixel(0, 0);
    return 1;
}

// The value the hub shows of a member: equipment and level growth included.
CPartyRecord MemberValues(int partyIndex) {
    CPartyRecord out;
    const int32_t* slots = EquipmentSlots[partyIndex];
    // EquipmentSlots goes by party index but the calculation wants the member's id, hence
    // MemberIdOf.
    ComputeCharacterStats(out, MemberIdOf(partyIndex), slots[0], slots[1], slots[2], slots[3]);
    return out;
}

void DrawModeLabel(CPartyMenu& hub, int x, int y) {
    if (hub.Mode == HUB_FROM_TOWN)
        Blit(hub.View, hub.ModeLabels, 0, 34, 64, 32, x, y);
    else
        Blit(hub.View, hub.ModeLabels, 0, 0, 64, 32, x, y);
}

void DrawButtonBar(CPartyMenu& hub, int x, int y) {
    Blit(hub.View, hub.Buttons, 0, 0, static_cast<int>(hub.Buttons.Width), BAR_H, x, y);
}

void RenderRosterCell(CPartyMenu& hub, int partyIndex, int x, int y) {
    CDDS7& v = hub.View;
    // The frame goes down first and the icon of an available member over it at the same place.
    // DrawPartyRoster covers that icon each frame for members in the party.
    Blit(v, hub.Icons, ICON_W * partyIndex, ICON_ROW_FRAME, ICON_W, ICON_H, x + 3, y + 6);
    Blit(v, hub.Icons, ICON_W * partyIndex, ICON_ROW_AVAILABLE, ICON_W, ICON_H, x + 3, y + 6);
    Blit(v, hub.NamePlates, 100, 24 * partyIndex, 100, 24, x + 48, y + 14);
    const int labelAt[5][2] = {{50, 47}, {152, 16}, {238, 16}, {152, 46}, {238, 46}};
    for (int i = 0; i < 5; ++i) Blit(v, hub.Labels, 0, 18 * i, 30, 18, x + labelAt[i][0], y + labelAt[i][1]);
    const CPartyRecord values = MemberValues(partyIndex);
    const CPartyRecord& record = PartyRecords[partyIndex];
    DrawNumberAuto(v, x + 188, y + 17, values.Whp, hub.Digits, 4);
    DrawNumberAuto(v, x + 270, y + 17, values.Wmp, hub.Digits, 4);
    DrawNumberAuto(v, x + 188, y + 48, values.Ap, hub.Digits, 4);
    DrawNumberAuto(v, x + 270, y + 48, values.Dp, hub.Digits, 4);
    DrawNumberAuto(v, x + 50, y + 46, record.Lv + record.LevelOffset, hub.LevelDigits, 4);
    DrawNumberAuto(v, x + 105, y + 48, record.Lv, hub.Digits, 4);
}

void RenderRoster(CPartyMenu& hub) {
    // Party index 0 has a place of its own above the cells. It is drawn without a look at its
    // state and gets its in-party icon below, since the cells, and so the clicks, begin at id 2.
    RenderRosterCell(hub, 0, 0, 0);
    for (int cell = 0; cell < HUB_MEMBER_CELLS; ++cell) {
        const int id = cell + 2;
        if (State(id) == MEMBER_ABSENT) continue;
        const HitRect r = HubMemberRect(HUB_VIEW_ROSTER, cell);
        RenderRosterCell(hub, PartyIndexOf(id), r.left, r.top);
    }
    Blit(hub.View, hub.Icons, 0, ICON_ROW_IN_PARTY, ICON_W, ICON_H, 3, 6);
    DrawButtonBar(hub, 400, 40);
    DrawModeLabel(hub, 328, 8);
    DrawNumberAuto(hub.View, 582, 14, HubSortieSize(), hub.Digits, 1);
}

void RenderShadowed(CDDS7& dest, CGlyphFont& font, const char* text, int x, int y, int shadowX, int shadowY,
                    bool centred) {
    // The font has to be bound by the caller. One mask serves both passes, black first and white
    // over it.
    CAlphaMask mask;
    if (!RenderTextMask(font, text, mask) || mask.Bits == nullptr) return;
    if (centred) x -= static_cast<int>(mask.Width) / 2;
    DrawMaskRecord(dest, mask, x + shadowX, y + shadowY, 0x000000, 255);
    DrawMaskRecord(dest, mask, x, y, WHITE_TEXT, 255);
}

void RenderStats(CPartyMenu& hub) {
    CDDS7& v = hub.View;
    for (int id = 1; id <= MEMBER_COUNT; ++id) {
        const int p = PartyIndexOf(id);
        const uint8_t state = State(id);
        if (state != MEMBER_ABSENT) {
            const int x = 96 + 48 * p;
            const CPartyRecord values = MemberValues(p);
            const CPartyRecord& record = PartyRecords[p];
            const int32_t column[10] = {record.Lv + record.LevelOffset, record.Lv, values.Whp, values.Wmp,
                                        values.Ap, values.Dp, values.Kp, values.Amp, values.Qp, values.Sp};
            for (int i = 0; i < 10; ++i) DrawNumberAuto(v, x, 165 + 21 * i, column[i], hub.Digits, 4);
        }
        Blit(v, hub.Icons, ICON_W * p, IconRow(state), ICON_W, ICON_H, 18 + ICON_W * p, 411);
    }
    DrawButtonBar(hub, 23, 113);
    DrawModeLabel(hub, 100, 8);
    DrawNumberAuto(v, 576, 32, HubSortieSize(), hub.Digits, 1);
    const QuestRow& quest = Quest(StageState.CurrentStage);
    if (GlyphFont24.BindDC(MAIN_WINDOW_DC)) {
        // The title's shadow lies two pixels right and down of the text.
        RenderShadowed(v, GlyphFont24, SJ(quest.title), 290, 26, 2, 2, false);
        GlyphFont24.ReleaseDC();
    }
    // The lines land in the shared MessageLines, so they have to be drawn before another text is
    // split. The count is cut to MESSAGE_LINES to bound the loop below.
    const int lines = std::min(SplitMessageText(SJ(quest.description)), MESSAGE_LINES);
    if (GlyphFont18Bold.BindDC(MAIN_WINDOW_DC)) {
        int y = 80;
        for (int i = 0; i < lines; ++i) {
            RenderShadowed(v, GlyphFont18Bold, MessageLines[i], 454, y, 1, 1, true);
            y += GlyphFont18Bold.LineHeight + 2;
        }
        GlyphFont18Bold.ReleaseDC();
    }
}

int RenderView(CPartyMenu& hub) {
    const int view = hub.ViewKind == HUB_VIEW_STATS ? 1 : 0;
    // Loading the background anew also wipes what the other view painted when the hub is used
    // again.
    if (!Load(hub.View, VIEW_ENTRIES[view], false)) return 0;
    if (view == 0)
        RenderRoster(hub);
    else
        RenderStats(hub);
    return 1;
}

int MakeFrame(CAlphaMask& frame) {
    if (!frame.Create(FRAME_W, FRAME_H, 0)) return 0;
    const plat::Rect edges[4] = {{0, 0, FRAME_W, 1}, {0, FRAME_H - 1, FRAME_W, FRAME_H}, {0, 0, 1, FRAME_H},
                                 {FRAME_W - 1, 0, FRAME_W, FRAME_H}};
    for (const plat::Rect& edge : edges) frame.Fill(255, &edge);
    return 1;
}

TaskRoutine DrawRoutineOf(const CPartyMenu& hub) {
    return hub.ViewKind == HUB_VIEW_STATS ? DrawPartyStats : DrawPartyRoster;
}

// Draws the view once and fades it in.
int32_t FadeInView(CTask* task, CPartyMenu& hub) {
    const TaskRoutine draw = DrawRoutineOf(hub);
    // The draw routine takes the hub from DrawTask.Object, so AdoptScreen has to come before this,
    // as it does in both callers. Drawing now puts the view on the screen surface that the fade
    // works on.
    draw(&DrawTask);
    return AwaitTransition(task, FadeBlack(FADE_IN, MENU_FADE_MS, &ScreenSurface, draw), PartyMenuInput);
}

// Where leaving the hub goes, by the mode it was opened in.
TaskRoutine LeaveDestination(int32_t mode) {
    // The town's routine is the one destination that can be null; this starting value also covers
    // an unknown mode, and both end in the scene.
    TaskRoutine to = nullptr;
    switch (mode) {
        case HUB_FROM_TOWN: to = ScenarioExitRoutines.EnterTownMenu; break;
        case HUB_FROM_EQUIP_SHOP: return OpenEquipShop;
        case HUB_FROM_MAGIC_SHOP: return EnterMagicScreen;
        case HUB_FROM_SCRIPT: return SceneRoutine;
        default: break;
    }
    if (to == nullptr) {
        DebugPrintf("\tLeavePartyMenu() - Mode %d has no screen to go back to; the scenario goes on.\n", mode);
        return SceneRoutine;
    }
    return to;
}

// The sheet's rows are 0 for the plain bar, 1 for hovered and 2 for pressed. Cells lie 46 apart in
// the sheet as on the screen, so button 3 is cut from x 138 to 183.
void DrawButtonCell(CPartyMenu& hub, CDDS7& dest, int i, int row) {
    const HitRect r = HubButtonRect(hub.ViewKind, i);
    Blit(dest, hub.Buttons, BUTTON_STEP * i, BAR_H * row, BUTTON_W, BAR_H, r.left, r.top);
}

}  // namespace

int HubButtonCount(int32_t mode) { return mode == HUB_FROM_TOWN ? 5 : 2; }

HitRect HubButtonRect(int32_t view, int i) {
    if (view == HUB_VIEW_STATS) return {23 + 46 * i, 113, 68 + 46 * i, 143};
    return {400 + 46 * i, 40, 445 + 46 * i, 70};
}

HitRect HubMemberRect(int32_t view, int cell) {
    if (view == HUB_VIEW_STATS) return {73 + 55 * cell, 405, 128 + 55 * cell, 480};
    // Five cells go to a column: cell 6 lies in the second column and second row, at 320, 160 to
    // 639, 239.
    const int x = 320 * (cell / 5), y = 80 + 80 * (cell % 5);
    return {x, y, x + 319, y + 79};
}

int HubSortieSize() {
    // A quest row asking for more than the party list holds would let the
    // list run past its end.
    return std::clamp<int>(Quest(StageState.CurrentStage).sortieSize, 0, PARTY_SIZE);
}

// Without a previous hub this makes one, owned by the local pointer until it is complete, so a
// failed load frees it. With one, the sheets are kept and just the view is painted again; that hub
// stays the task's, also on failure.
CPartyMenu* CreatePartyMenu(CPartyMenu* previous) {
    std::unique_ptr<CPartyMenu> made;
    CPartyMenu* hub = previous;
    if (hub == nullptr) {
        made = std::make_unique<CPartyMenu>();
        hub = made.get();
        hub->Mode = static_cast<int32_t>(StageState.HubMode);
        if (!Load(hub->Icons, ICONS_ENTRY, true) ||
            !Load(hub->Buttons, BUTTON_ENTRIES[hub->Mode == HUB_FROM_TOWN ? 0 : 1], true) ||
            !Load(hub->NamePlates, NAME_PLATES_ENTRY, true) || !Load(hub->Labels, LABELS_ENTRY, true) ||
            !Load(hub->LevelDigits, LEVEL_DIGITS_ENTRY, true) || !Load(hub->Digits, DIGITS_ENTRY, true) ||
            !Load(hub->ModeLabels, MODE_LABELS_ENTRY, true) || !MakeFrame(hub->MemberFrame))
            return nullptr;
    }
    hub->ViewKind = StageState.HubView == HUB_VIEW_STATS ? HUB_VIEW_STATS : HUB_VIEW_ROSTER;
    if (!RenderView(*hub)) return nullptr;
    hub->Mode = static_cast<int32_t>(StageState.HubMode);
    hub->HoverGroup = -1;
    hub->Hovered = -1;
    made.release();
    return hub;
}

int32_t EnterPartyMenu(CTask* task) {
    // Opened by the script, the hub comes over the scene's last page, which
    // the text window would go on drawing over it.
    CloseMessageWindow();
    CPartyMenu* hub = CreatePartyMenu(nullptr);
    if (hub == nullptr) return 0;
    AdoptScreen(task, hub, ExitPartyMenu);
    return FadeInView(task, *hub);
}

int32_t ReenterPartyMenu(CTask* task) {
    CPartyMenu* hub = Hub(task);
    if (hub == nullptr || CreatePartyMenu(hub) == nullptr) return 0;
    AdoptScreen(task, hub, ExitPartyMenu);
    return FadeInView(task, *hub);
}

int32_t PartyMenuInput(CTask* task) {
    CPartyMenu& hub = *Hub(task);
    const int previousGroup = hub.HoverGroup, previous = hub.Hovered;
    const int buttons = HubButtonCount(hub.Mode);
    int group = -1, hit = -1;
    // Buttons are tried first; cells are tested just when none is hit.
    for (int i = 0; i < buttons && hit < 0; ++i) {
        const HitRect r = HubButtonRect(hub.ViewKind, i);
        if (HitTestRects(&r, 1, task->CursorX, task->CursorY) == 0) {
            group = 0;
            hit = i;
        }
    }
    if (hit < 0) {
        for (int c = 0; c < HUB_MEMBER_CELLS; ++c) {
            const HitRect r = HubMemberRect(hub.ViewKind, c);
            if (HitTestRects(&r, 1, task->CursorX, task->CursorY) != 0) continue;
            // An absent member's cell ends the search without a hit, so it gives no hover, sound
            // or click.
            if (State(c + 2) != MEMBER_ABSENT) {
                group = 1;
                hit = c;
            }
            break;
        }
    }
    hub.HoverGroup = group;
    hub.Hovered = hit;
    if (hit >= 0 && (group != previousGroup || hit != previous)) PlayCursorSound();
    if (LeftClicked() && hit >= 0) {
        PlayDecideSound();
        if (group == 0) {
            task->Routine = LeavePartyMenu;
            task->Next = nullptr;
        } else {
            ToggleSortieMember(hit + 2);
        }
    } else if (RightClicked()) {
        PlayDecideSound();
        // Acts as a click on the last button, so LeavePartyMenu draws that one pressed and finds
        // the null entry.
        hub.HoverGroup = 0;
        hub.Hovered = buttons - 1;
        task->Routine = LeavePartyMenu;
        task->Next = nullptr;
    }
    return 1;
}

void ToggleSortieMember(int id) {
    const QuestRow& quest = Quest(StageState.CurrentStage);
    for (uint8_t forced : quest.forced) {
        // A 0 closes the list early; a member named before it can be neither added nor removed.
        if (forced == 0) break;
        if (forced == id) return;
    }
    const uint8_t state = State(id);
    // The state, which the icons go by, and the party list change together. With HubSortieSize at
    // 4 and PartyCount at 4 a further member is ignored until one is taken off, and a click on an
    // absent one has no effect.
    if (state == MEMBER_IN_PARTY) {
        StageState.SetMemberState(id, MEMBER_AVAILABLE);
        StageState.RemoveMember(static_cast<uint8_t>(id));
    } else if (state == MEMBER_AVAILABLE && StageState.PartyCount < static_cast<uint32_t>(HubSortieSize())) {
        StageState.SetMemberState(id, MEMBER_IN_PARTY);
        StageState.AddMember(static_cast<int16_t>(id));
    }
}

int32_t LeavePartyMenu(CTask* task) {
    CPartyMenu& hub = *Hub(task);
    const int table = TableOf(hub.Mode);
    const int i = std::clamp(hub.Hovered, 0, HubButtonCount(hub.Mode) - 1);
    DrawButtonCell(hub, ScreenSurface, i, 2);
    // Picked before the exit runs, since the hub's mode cannot be read afterwards.
    TaskRoutine entry = PARTY_MENU_TABLE[table][i];
    if (entry == nullptr) entry = LeaveDestination(hub.Mode);
    // Switching views needs the object again in ReenterPartyMenu; the other routines get a task
    // without it.
    if (entry != TogglePartyView) RunScreenExit(task);
    return AwaitTransition(task, FadeBlack(FADE_OUT, MENU_FADE_MS, &ScreenSurface, nullptr), entry);
}

int32_t TogglePartyView(CTask* task) {
    StageState.HubView = StageState.HubView == HUB_VIEW_STATS ? HUB_VIEW_ROSTER : HUB_VIEW_STATS;
    task->Routine = ReenterPartyMenu;
    task->Next = nullptr;
    return 1;
}

int32_t DrawPartyRoster(CTask* task) {
    CPartyMenu* hub = Hub(task);
    if (hub == nullptr) return 1;
    hub->View.Draw(ScreenSurface, 0, 0, nullptr);
    for (int c = 0; c < HUB_MEMBER_CELLS; ++c) {
        if (State(c + 2) != MEMBER_IN_PARTY) continue;
        // The offsets are those of RenderRosterCell plus the 80 pixels above the cells, so the
        // icon covers the one painted there: cell 6 gets 323, 166.
        Blit(ScreenSurface, hub->Icons, ICON_W * (c + 1), ICON_ROW_IN_PARTY, ICON_W, ICON_H, 320 * (c / 5) + 3,
             80 * (c % 5) + 86);
    }
    if (hub->HoverGroup == 1 && hub->Hovered >= 0) {
        const int c = hub->Hovered;
        // The sheet's left column holds the hovered plates, drawn at the same 48, 14 in the cell
        // as the plain ones from x 100.
        Blit(ScreenSurface, hub->NamePlates, 0, 24 * (c + 1), 100, 24, 320 * (c / 5) + 48, 80 * (c % 5) + 94);
    } else if (hub->HoverGroup == 0 && hub->Hovered >= 0) {
        DrawButtonCell(*hub, ScreenSurface, hub->Hovered, 1);
    }
    return 1;
}

int32_t DrawPartyStats(CTask* task) {
    CPartyMenu* hub = Hub(task);
    if (hub == nullptr) return 1;
    hub->View.Draw(ScreenSurface, 0, 0, nullptr);
    // Painted again over the icons in the view, because a click can change a state after
    // RenderStats ran.
    for (int p = 0; p < MEMBER_COUNT; ++p)
        Blit(ScreenSurface, hub->Icons, ICON_W * p, IconRow(State(MemberIdOf(p))), ICON_W, ICON_H, 18 + ICON_W * p,
             411);
    if (hub->HoverGroup == 1 && hub->Hovered >= 0) {
        // Cell 0 is party index 1, whose icon starts at 18 + 55 = 73; the icon at 18 belongs to
        // index 0 and gets no frame.
        DrawMaskRecord(ScreenSurface, hub->MemberFrame, 73 + 55 * hub->Hovered, 405, 0x0000FF, 255);
    } else if (hub->HoverGroup == 0 && hub->Hovered >= 0) {
        DrawButtonCell(*hub, ScreenSurface, hub->Hovered, 1);
    }
    return 1;
}

void ExitPartyMenu(CTask* task) {
    CPartyMenu* hub = Hub(task);
    if (hub == nullptr) return;
    if (DrawTask.Object == hub) DrawTask.Object = nullptr;
    delete hub;  // surfaces and the frame go with it
    task->Object = nullptr;
    task->Exit = nullptr;
}
