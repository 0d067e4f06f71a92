/*
 * Shows a map on which the player picks a place to visit at night. CreateNightWalk paints the idle
 * labels of the offered spots into the map and keeps the lit ones apart; RunNightWalk records the
 * hovered place, which DrawNightWalk lights up. A left click leads to ChooseNightWalkSpot, which
 * picks the scenario, rewrites later nights and leaves for the scene, and a right click opens the
 * system menu, answered by PopupCommand. Spots are held by position, while labels and map
 * rectangles go by spot id.
 */
#include "screens/nightwalk.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "game/quests.h"
#include "game/saveheader.h"
#include "game/stagestate.h"
#include "graphics/drawsurfaces.h"
#include "graphics/resident.h"
#include "graphics/resourcekeys.h"
#include "graphics/transition.h"
#include "save/saveloadscreen.h"
#include "screens/popupmenu.h"
#include "screens/screen.h"
#include "screens/settingsoverlay.h"
#include "screens/title.h"
#include "script/background.h"
#include "script/commands_party.h"
#include "script/interpreter.h"
#include "script/message.h"
#include "script/scenarioexits.h"
#include "shell/sjis.h"
#include "shell/window.h"
#include "sound/players.h"

// Indexed by spot id, with the home last. Each rectangle measures 139 by 54, the size of a label
// cell, so labels are drawn unscaled at its corner.
const HitRect NIGHT_WALK_SPOT_RECTS[NIGHT_WALK_HOME + 1] = {
    {462, 294, 601, 348}, {501, 88, 640, 142},  {45, 179, 184, 233},  {474, 220, 613, 274}, {264, 306, 403, 360},
    {237, 156, 376, 210}, {69, 39, 208, 93},    {347, 101, 486, 155}, {222, 46, 361, 100},
};

namespace {

constexpr int32_t LABELS_ARCHIVE = 0;
constexpr int32_t LABELS_ENTRY = 18;
constexpr int LABEL_W = 139, LABEL_H = 54;
constexpr int32_t MENU_CURSOR_X = 320, MENU_CURSOR_Y = 240;
constexpr uint32_t NO_KEY = 0xFFFFFFFFu;

CNightWalk* Walk(CTask* task) { return static_cast<CNightWalk*>(task->Object); }

// Clears Next as well, so no routine set by an earlier step is left behind.
void GoTo(CTask* task, TaskRoutine routine) {
    task->Routine = routine;
    task->Next = nullptr;
}

// The label of a spot id (8 the home) in either half of the label image.
plat::Rect LabelCell(int id) { return {0, LABEL_H * id, LABEL_W, LABEL_H * id + LABEL_H}; }

// The rectangle of what is hovered: a spot position or the home.
const HitRect& HoveredRect(const CNightWalk& w) {
    return w.Hovered == NIGHT_WALK_HOME ? NIGHT_WALK_SPOT_RECTS[NIGHT_WALK_HOME] : w.SpotRects[w.Hovered];
}

int HoveredLabel(const CNightWalk& w) { return w.Hovered == NIGHT_WALK_HOME ? NIGHT_WALK_HOME : w.SpotIds[w.Hovered]; }

// The walk set's spots, by position (the position also names the spot's
// scenario in each night's row). A set the table does not have (a damaged
// save) offers none; an id the map has no place for ends the list.
void FillSpots(CNightWalk& w) {
    std::fill(std::begin(w.SpotIds), std::end(w.SpotIds), -1);
    std::fill(std::begin(w.SpotRects), std::end(w.SpotRects), HitRect{-1, -1, -1, -1});
    w.SpotCount = 0;
    // Sets count from 1: set 1 reads row 0, and 0 offers no spots.
    const int set = StageState.NightWalkSet;
    if (set < 1 || set > NIGHT_WALK_SETS) return;
    const NightWalkSpots& spots = NIGHT_WALK_SPOTS[set - 1];
    const int count = std::min<int>(spots.count, NIGHT_WALK_SPOT_POSITIONS);
    for (int position = 0; position < count; ++position) {
        const int id = spots.spots[position];
        if (id >= NIGHT_WALK_HOME) break;
        w.SpotIds[position] = id;
        w.SpotRects[position] = NIGHT_WALK_SPOT_RECTS[id];
        w.SpotCount = position + 1;
    }
}

// The place of the key in the sorted table gives both file and entry: with N entries per archive,
// place N + 2 is entry 2 of archive 01. An unknown key returns 0.
int LoadMap(CDDS7& map, uint32_t picture) {
    const int32_t position = BinarySearchKey(BACKGRD_KEYS, static_cast<int32_t>(picture));
    if (position < 0) return 0;
    char path[64];
    std::snprintf(path, sizeof path, ".\\HD\\Backgrd%02d.aif", position / ENTRIES_PER_ARCHIVE);
    return mcrLoadMask(path, position % ENTRIES_PER_ARCHIVE, map, 1, 1);
}

void DrawLabel(CDDS7& labels, CDDS7& map, int id, const HitRect& at) {
    const plat::Rect cell = LabelCell(id);
    labels.Draw(map, at.left, at.top, &cell);
}

// Going back to the map is the default, set first; the cases that lead elsewhere overwrite it.
int32_t PopupCommand(CTask* task, int32_t command) {
    GoTo(task, RunNightWalk);
    switch (command) {
        case COMMAND_SETTINGS:
            PopupReturnRoutine = RunNightWalk;
            GoTo(task, EnterSettings);
            break;
        case COMMAND_MESSAGE_FADE: MessageFade = MessageFade ? 0 : 1; break;
        case COMMAND_LOAD:
            task->CursorX = MENU_CURSOR_X;
            task->CursorY = MENU_CURSOR_Y;
            task->Routine = task->Next = RunNightWalk;
            return OpenLoadMenu(task);
        case COMMAND_SAVE:
            // The save holds the counter as it was before the step command
            // that opened the map: a load runs that command again.
            StageState.NightWalkCounter = static_cast<uint16_t>(StageState.NightWalkCounter - NightWalkStep);
            task->CursorX = MENU_CURSOR_X;
            task->CursorY = MENU_CURSOR_Y;
            task->Routine = task->Next = NightWalkAfterSave;
            return OpenSaveMenu(task);
        case COMMAND_TITLE:
            GoTo(task, NightWalkToTitle);
            CloseMessageWindow();
            break;
        case COMMAND_SCREEN_SWITCH: HandleWindowEvent({plat::EventKind::Command, COMMAND_SCREEN_SWITCH}); break;
        default: break;
    }
    return 1;
}

}  // namespace

// Returns null if a picture or the surface fails, and the unique_ptr then frees the partly built
// object.
CNightWalk* CreateNightWalk() {
    auto w = std::make_unique<CNightWalk>();
    FillSpots(*w);
    if (!LoadMap(w->Map, StageState.NightWalkPicture)) return nullptr;
    CDDS7 labels;
    char path[64];
    std::snprintf(path, sizeof path, GMB_ARCHIVE, LABELS_ARCHIVE);
    if (!mcrLoadMask(path, LABELS_ENTRY, labels, 1, 1)) return nullptr;
    // Idle labels become part of the map once, so each frame draws the map and at most one lit
    // label.
    for (int position = 0; position < w->SpotCount; ++position)
        DrawLabel(labels, w->Map, w->SpotIds[position], w->SpotRects[position]);
    // The home has a label only while NightWalkFlag is set, the same condition RunNightWalk uses
    // for its hit test.
    if (StageState.NightWalkFlag)
        DrawLabel(labels, w->Map, NIGHT_WALK_HOME, NIGHT_WALK_SPOT_RECTS[NIGHT_WALK_HOME]);
    const int half = static_cast<int>(labels.Width / 2);
    if (half <= 0 || !w->Highlighted.CreateSurface(static_cast<uint32_t>(half), labels.Height, SURFACE_SYSTEM_MEMORY,
                                                  NO_KEY))
        return nullptr;
    // The right half holds the lit labels. An image 278 pixels wide gives a half of 139 and a
    // source from 139 to 278.
    const plat::Rect right{half, 0, 2 * half, static_cast<int>(labels.Height)};
    labels.Draw(w->Highlighted, 0, 0, &right);
    w->Hovered = -1;
    return w.release();
}

int32_t EnterNightWalk(CTask* task) {
    SjisCopy(SaveHeader.Caption, sizeof SaveHeader.Caption, SJ("夜の散策"));
    // The scene's last page would go on being drawn over the map.
    CloseMessageWindow();
    CNightWalk* w = CreateNightWalk();
    if (w == nullptr) return 0;
    AdoptScreen(task, w, ExitNightWalk);
    StageState.RequestedBgm = NIGHT_WALK_BGM;
    // Music that is already playing goes on without a restart.
    if (CurrentBgmNumber != NIGHT_WALK_BGM || !BgmStream.ThreadRunning()) SetBgm(NIGHT_WALK_BGM, 1);
    return AwaitTransition(task, FadeBlack(FADE_IN, PAGE_FADE_MS, &w->Map, DrawNightWalk), RunNightWalk);
}

int32_t RunNightWalk(CTask* task) {
    CNightWalk& w = *Walk(task);
    int hit = HitTestRects(w.SpotRects, w.SpotCount, task->CursorX, task->CursorY);
    // The home answers only where no spot lies.
    if (hit < 0 && StageState.NightWalkFlag &&
        HitTestRects(&NIGHT_WALK_SPOT_RECTS[NIGHT_WALK_HOME], 1, task->CursorX, task->CursorY) == 0)
        hit = NIGHT_WALK_HOME;
    if (hit >= 0 && hit != w.Hovered) PlayCursorSound();
    w.Hovered = hit;
    // Needs a hovered place; a left click on empty map does nothing.
    if (LeftClicked() && hit >= 0) {
        PlayDecideSound();
        GoTo(task, ChooseNightWalkSpot);
    } else if (RightClicked()) {
        GoTo(task, NightWalkPopup);
    }
    return 1;
}

// Turns the hovered place into a scenario number and a result for the script. The result is the id
// plus one: 4 for spot 3, 9 for the home.
int32_t ChooseNightWalkSpot(CTask* task) {
    const CNightWalk& w = *Walk(task);
    int16_t scenario = 0;
    if (w.Hovered == NIGHT_WALK_HOME) {
        scenario = NIGHT_WALK_HOME_SCENARIO;
        StageState.Variables[VAR_RESULT] = NIGHT_WALK_HOME + 1;
    } else if (w.Hovered >= 0 && w.Hovered < w.SpotCount) {
        const int id = w.SpotIds[w.Hovered];
        // Counters past the last night use the last row.
        const int night = std::min<int>(StageState.NightWalkCounter, NIGHT_WALK_NIGHTS - 1);
        scenario = StageState.NightWalkScenario(night, w.Hovered);
        // A visited spot does not repeat its scene: the same position in all later nights gets the
        // revisit scenario of its id. For spot 3 that is NIGHT_WALK_REVISIT_SCENARIO + 3.
        // Tonight's entry stays as it is.
        for (int later = night + 1; later < NIGHT_WALK_NIGHTS; ++later)
            StageState.SetNightWalkScenario(later, w.Hovered, static_cast<int16_t>(NIGHT_WALK_REVISIT_SCENARIO + id));
        StageState.Variables[VAR_RESULT] = static_cast<int16_t>(id + 1);
    } else {
        // With nothing valid hovered, the map simply goes on.
        GoTo(task, RunNightWalk);
        return 1;
    }
    // A missing scenario leaves nothing to run: the box names it, and the
    // program ends.
    if (!SwitchScript(scenario)) return 0;
    return LeaveScreen(task, PAGE_FADE_MS, SceneRoutine);
}

int32_t NightWalkPopup(CTask* task) { return OpenPopupMenu(task, PrepareSystemMenu(), PopupCommand); }

// Runs once the save menu is done and puts back the step that PopupCommand took off, so the walk
// goes on with its true counter.
int32_t NightWalkAfterSave(CTask* task) {
    StageState.NightWalkCounter = static_cast<uint16_t>(StageState.NightWalkCounter + NightWalkStep);
    GoTo(task, RunNightWalk);
    return 1;
}

// The screen's exit runs first, so the fade works on ScreenSurface and has no draw routine that
// would need the CNightWalk. A covered screen goes to the title without a fade.
int32_t NightWalkToTitle(CTask* task) {
    RunScreenExit(task);
    if (ScreenCovered) {
        GoTo(task, EnterTitle);
        return 1;
    }
    return AwaitTransition(task, FadeBlack(FADE_OUT, PAGE_FADE_MS, &ScreenSurface, nullptr), EnterTitle);
}

int32_t DrawNightWalk(CTask* task) {
    CNightWalk* w = Walk(task);
    // Without an object there is nothing to draw, and the task still goes on.
    if (w == nullptr) return 1;
    w->Map.Draw(ScreenSurface, 0, 0, nullptr);
    if (w->Hovered >= 0) {
        const HitRect& at = HoveredRect(*w);
        const plat::Rect cell = LabelCell(HoveredLabel(*w));
        // Covers the idle label in the map at the same corner; when the cursor leaves, redrawing
        // the map brings the idle one back.
        w->Highlighted.Draw(ScreenSurface, at.left, at.top, &cell);
    }
    return 1;
}

void ExitNightWalk(CTask* task) {
    CNightWalk* w = Walk(task);
    if (w == nullptr) return;
    // Cleared before the delete, so the draw task keeps no pointer to the freed object.
    if (DrawTask.Object == w) DrawTask.Object = nullptr;
    delete w;  // both surfaces go with it
    // With Object null, a second call returns at once.
    task->Object = nullptr;
    task->Exit = nullptr;
}
