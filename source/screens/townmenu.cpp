/*
 * Runs the town screen as a chain of routines on the scene task, while DrawTask paints the same
 * CTownMenu through its own Object pointer. EnterTownMenu builds and adopts the object, then
 * RunTownMenu follows the mouse. A click leads to LeaveTownMenu, for setting out by way of
 * CheckTownMenuChoice, which may divert to a notice and back. The hovered index is shared state:
 * it picks the highlight to draw and later the routine to leave for.
 */
#include "screens/townmenu.h"

#include <cstdio>
#include <memory>

#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "graphics/drawsurfaces.h"
#include "graphics/resident.h"
#include "graphics/resourcekeys.h"
#include "graphics/transition.h"
#include "screens/equipshop.h"
#include "screens/magicshop.h"
#include "screens/menudraw.h"
#include "screens/partyhub.h"
#include "screens/popupmenu.h"
#include "screens/screen.h"
#include "script/background.h"
#include "script/banners.h"
#include "script/message.h"
#include "script/scenarioexits.h"
#include "shell/diagnostics.h"

// Indexed by the TOWN_ values: left column top and bottom, then the right column. The rectangles
// are 112 by 42, the size of a highlight cell.
const HitRect TOWN_BUTTON_RECTS[TOWN_BUTTONS] = {
    {45, 365, 157, 407},
    {45, 409, 157, 451},
    {165, 365, 277, 407},
    {165, 409, 277, 451},
};

namespace {

constexpr int32_t ARCHIVE = 0;
constexpr int32_t PANEL_ENTRY = 17, HIGHLIGHTS_ENTRY = 16;
constexpr int PANEL_X = 12, PANEL_Y = 344, PANEL_W = 299, PANEL_H = 127;
constexpr int HIGHLIGHT_W = 112, HIGHLIGHT_H = 42;

CTownMenu* Town(CTask* task) { return static_cast<CTownMenu*>(task->Object); }

int LoadMenuPicture(CDDS7& target, int32_t entry) {
    char path[64];
    std::snprintf(path, sizeof path, GMB_ARCHIVE, ARCHIVE);
    return mcrLoadMask(path, entry, target, 1, 1);
}

// The id's position in BACKGRD_KEYS, not the id itself, locates the picture: the quotient names
// the file, the remainder the entry. Position ENTRIES_PER_ARCHIVE is thus entry 0 of Backgrd01.
int LoadTownPicture(CDDS7& target, int32_t pictureId) {
    const int32_t position = BinarySearchKey(BACKGRD_KEYS, pictureId);
    if (position < 0) {
        DebugPrintf("\tBuildTownMenu() - picture %d is not a background.\n", pictureId);
        return 0;
    }
    char path[64];
    std::snprintf(path, sizeof path, ".\\HD\\Backgrd%02d.aif", position / ENTRIES_PER_ARCHIVE);
    return mcrLoadMask(path, position % ENTRIES_PER_ARCHIVE, target, 1, 1);
}

void DrawPictureAndPanel(CTownMenu& t) {
    t.Picture.Draw(ScreenSurface, 0, 0, nullptr);
    const plat::Rect panel{0, 0, PANEL_W, PANEL_H};
    t.Panel.Draw(ScreenSurface, PANEL_X, PANEL_Y, &panel);
}

TaskRoutine Destination(int button) {
    switch (button) {
        case TOWN_EQUIP_SHOP: return OpenEquipShopFromTown;
        case TOWN_MAGIC_SHOP: return EnterMagicShop;
        case TOWN_PARTY_HUB: return EnterPartyMenu;
        default: return SceneRoutine;
    }
}

}  // namespace

CTownMenu* BuildTownMenu(int32_t pictureId) {
    auto t = std::make_unique<CTownMenu>();
    if (!LoadTownPicture(t->Picture, pictureId)) return nullptr;
    // Painted into the picture itself, once, so the draw routines need no step for it.
    if (pictureId == WORLD_MAP_PICTURE) DrawConditionIcons(t->Picture, 0, 0, 1);
    if (!LoadMenuPicture(t->Panel, PANEL_ENTRY) || !LoadMenuPicture(t->Highlights, HIGHLIGHTS_ENTRY)) return nullptr;
    t->Hovered = -1;
    return t.release();
}

int32_t EnterTownMenu(CTask* task) {
    // The scene's last page would go on being drawn over the town, and a
    // background animation would keep its exit in DrawTask under the town's
    // object: the animation stops (its frame stays as the background).
    CloseMessageWindow();
    StopBgAnimation();
    CTownMenu* t = BuildTownMenu(task->Param[TOWN_PARAM_PICTURE]);
    if (t == nullptr) return 0;
    AdoptScreen(task, t, ExitTownMenu);
    DrawTownMenu(&DrawTask);
    return AwaitTransition(task, FadeBlack(FADE_IN, PAGE_FADE_MS, &ScreenSurface, DrawTownMenu), RunTownMenu);
}

int32_t RunTownMenu(CTask* task) {
    CTownMenu& t = *Town(task);
    const int hit = UpdateHover(t.Hovered, TOWN_BUTTON_RECTS, TOWN_BUTTONS, task);
    // Held, not pressed: with Space down the menu opens again each time it
    // closes.
    if (RightClicked() || KeyDown(DIK_SPACE)) {
        // RunTownMenu needs the CTownMenu still in task->Object when it resumes, so this way out
        // does not run the exit routine.
        PopupReturnRoutine = RunTownMenu;
        task->Routine = SystemMenuTask;
        task->Next = nullptr;
        return 1;
    }
    if (LeftClicked() && hit >= 0) {
        PlayDecideSound();
        task->Routine = hit == TOWN_SET_OUT ? CheckTownMenuChoice : LeaveTownMenu;
        task->Next = nullptr;
    }
    return 1;
}

// Refuses a party that is too large as well as one too small: with PartyCount 5, a sortie of 4 or
// 6 brings up the notice.
int32_t CheckTownMenuChoice(CTask* task) {
    if (static_cast<uint32_t>(HubSortieSize()) != StageState.PartyCount) {
        task->Routine = RunTownMenuNotice;
        DrawTask.Routine = DrawTownMenuNotice;
    } else {
        task->Routine = LeaveTownMenu;
    }
    task->Next = nullptr;
    DrawTask.Next = nullptr;
    return 1;
}

int32_t RunTownMenuNotice(CTask* task) {
    if (!LeftClicked() && !RightClicked()) return 1;
    Town(task)->Hovered = -1;
    InstallScreenRoutines(task, RunTownMenu, DrawTownMenu);
    return 1;
}

int32_t LeaveTownMenu(CTask* task) {
    // Looked up first, while the CTownMenu still exists to be read. Setting out has no case in
    // Destination and takes the default, SceneRoutine.
    const TaskRoutine next = Destination(Town(task)->Hovered);
    // The hub goes back to the town.
    StageState.HubMode = HUB_FROM_TOWN;
    return LeaveScreen(task, MENU_FADE_MS, next);
}

int32_t DrawTownMenu(CTask* task) {
    CTownMenu* t = Town(task);
    if (t == nullptr) return 1;
    DrawPictureAndPanel(*t);
    if (t->Hovered >= 0 && t->Hovered < TOWN_BUTTONS) {
        const HitRect& r = TOWN_BUTTON_RECTS[t->Hovered];
        // The cells are stacked in button order: button 2 takes rows 84 to 126 and lands at (165,
        // 365).
        const plat::Rect cell{0, HIGHLIGHT_H * t->Hovered, HIGHLIGHT_W, HIGHLIGHT_H * (t->Hovered + 1)};
        t->Highlights.Draw(ScreenSurface, r.left, r.top, &cell);
    }
    return 1;
}

int32_t DrawTownMenuNotice(CTask* task) {
    CTownMenu* t = Town(task);
    if (t == nullptr) return 1;
    DrawPictureAndPanel(*t);
    DrawLabelFrame(ScreenSurface, NOTICE_TOWN);
    return 1;
}

void ExitTownMenu(CTask* task) {
    CTownMenu* t = Town(task);
    if (t == nullptr) return;
    // DrawTask holds the same pointer without owning it. Once it is null the draw routines return
    // early instead of reading freed memory.
    if (DrawTask.Object == t) DrawTask.Object = nullptr;
    delete t;  // the three surfaces go with it
    task->Object = nullptr;
    task->Exit = nullptr;
}
