/*
 * Shows a full-screen picture with four buttons and waits for a click. EnterGameOverMenu starts
 * the music, loads the two sheets and wipes the picture in, after which RunGameOverMenu polls the
 * mouse. A click only swaps the task's routine through GAME_OVER_MENU; three of the choices then
 * fade out and leave, while the load choice keeps the menu to come back to. The menu object hangs
 * on the task, where both the input and the drawing find it, until ExitGameOverMenu frees it.
 */
#include "screens/gameover.h"

#include <cstdio>
#include <memory>

#include "battle/scene.h"
#include "battle/state.h"
#include "game/stagestate.h"
#include "graphics/drawsurfaces.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "save/saveloadscreen.h"
#include "screens/gamestart.h"
#include "screens/screen.h"
#include "screens/title.h"
#include "script/background.h"
#include "sound/players.h"

// These rectangles, the highlight sources and GAME_OVER_MENU share one button index, so they must
// keep the same order. Each pair also matches in size: button 1 spans 57 to 228 on screen and 171
// to 342 in the sheet, both 171 wide.
const HitRect GAME_OVER_RECTS[GAME_OVER_BUTTONS] = {
    {11, 39, 182, 81}, {57, 84, 228, 126}, {103, 131, 274, 173}, {148, 178, 319, 220}};
const plat::Rect GAME_OVER_HIGHLIGHTS[GAME_OVER_BUTTONS] = {
    {0, 54, 171, 96}, {171, 54, 342, 96}, {0, 96, 171, 138}, {171, 96, 342, 138}};
const TaskRoutine GAME_OVER_MENU[GAME_OVER_BUTTONS] = {GameOverNewGame, GameOverLoad, GameOverRetry, GameOverTitle};

namespace {

constexpr int32_t PICTURE_ENTRY = 0, HIGHLIGHT_ENTRY = 1;

CGameOverMenu* Menu(CTask* task) { return static_cast<CGameOverMenu*>(task->Object); }

CGameOverMenu* BuildGameOverMenu() {
    auto menu = std::make_unique<CGameOverMenu>();
    char path[64];
    std::snprintf(path, sizeof path, MENU_ARCHIVE, 0);
    if (!mcrLoadMask(path, PICTURE_ENTRY, menu->Picture, 1, 1)) return nullptr;
    if (!mcrLoadMask(path, HIGHLIGHT_ENTRY, menu->Highlights, 1, 1)) return nullptr;
    menu->Hovered = -1;
    BattleResult = RESULT_UNDECIDED;
    return menu.release();
}

int32_t Leave(CTask* task, TaskRoutine next) { return LeaveScreen(task, MENU_FADE_MS, next); }

}  // namespace

int32_t EnterGameOverMenu(CTask* task) {
    StageState.RequestedBgm = GAME_OVER_BGM;
    // Music already playing under this number is left alone, so it does not start over.
    if (CurrentBgmNumber != GAME_OVER_BGM) SetBgm(GAME_OVER_BGM, 0);
    ClearAllUnits();
    CGameOverMenu* menu = BuildGameOverMenu();
    if (menu == nullptr) return 0;
    AdoptScreen(task, menu, ExitGameOverMenu);
    return AwaitTransition(task, StripWipeTo(MENU_FADE_MS, &ScreenSurface, &menu->Picture, DrawGameOverMenu),
                           RunGameOverMenu);
}

int32_t RunGameOverMenu(CTask* task) {
    CGameOverMenu& menu = *Menu(task);
    // The highlight follows the mouse without the cursor sound.
    menu.Hovered = HitTestRects(GAME_OVER_RECTS, GAME_OVER_BUTTONS, task->CursorX, task->CursorY);
    if (menu.Hovered >= 0 && LeftClicked()) {
        PlayDecideSound();
        task->Routine = GAME_OVER_MENU[menu.Hovered];
        // No follow-up routine may stay behind from the menu once a choice takes over.
        task->Next = nullptr;
    }
    return 1;
}

int32_t GameOverNewGame(CTask* task) { return Leave(task, StartNewGame); }
int32_t GameOverRetry(CTask* task) { return Leave(task, RetryScenario); }
int32_t GameOverTitle(CTask* task) { return Leave(task, EnterTitle); }

int32_t GameOverLoad(CTask* task) {
    // Both routines point back to the menu before the load screen opens over it, and the menu
    // object is not given up here.
    task->Routine = RunGameOverMenu;
    task->Next = RunGameOverMenu;
    return OpenLoadMenu(task);
}

int32_t DrawGameOverMenu(CTask* task) {
    CGameOverMenu* menu = Menu(task);
    if (menu == nullptr) return 1;
    menu->Picture.Draw(ScreenSurface, 0, 0, nullptr);
    if (menu->Hovered >= 0 && menu->Hovered < GAME_OVER_BUTTONS) {
        const HitRect& at = GAME_OVER_RECTS[menu->Hovered];
        menu->Highlights.Draw(ScreenSurface, at.left, at.top, &GAME_OVER_HIGHLIGHTS[menu->Hovered]);
    }
    return 1;
}

void ExitGameOverMenu(CTask* task) {
    CGameOverMenu* menu = Menu(task);
    if (menu == nullptr) return;
    // The draw task can hold the same pointer; it is cleared before the delete, or the next draw
    // would read freed memory.
    if (DrawTask.Object == menu) DrawTask.Object = nullptr;
    delete menu;
    task->Object = nullptr;
    task->Exit = nullptr;
}
