/*
 * Runs the title menu and the extra menu on one screen object, which holds a picture for each and
 * a button sheet they share. Entering either menu builds the object, starts the music and fades
 * in, after which the input and draw routines are installed. A click looks up the routine for the
 * button hit and leaves it in the task. Moving between the two menus is a cross-fade on the same
 * object, so nothing is loaded again. ExitTitleScreen frees the object.
 */
#include "screens/title.h"

#include "battle/scene.h"
#include "battle/state.h"
#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "save/saveloadscreen.h"
#include "screens/gamestart.h"
#include "screens/namedialog.h"
#include "screens/screen.h"
#include "screens/musicroom.h"
#include "screens/opening.h"
#include "screens/replay.h"
#include "script/background.h"
#include "script/interpreter.h"
#include "script/message.h"
#include "game/stagestate.h"
#include "sound/players.h"

#include <cstdio>
#include <memory>

// New game, load, extras, quit.
const MenuButtons TITLE_BUTTONS = {
    {{213, 275, 428, 315}, {213, 315, 428, 355}, {213, 355, 428, 395}, {213, 395, 428, 435}},
    {{215, 0, 430, 40}, {215, 40, 430, 80}, {215, 80, 430, 120}, {215, 120, 430, 160}},
    {{0, 0, 215, 40}, {0, 40, 215, 80}, {0, 80, 215, 120}, {0, 120, 215, 160}},
};
// Music room, scene replay, the hero's name, back.
const MenuButtons EXTRA_BUTTONS = {
    {{65, 305, 280, 345}, {113, 385, 328, 425}, {356, 325, 571, 365}, {380, 365, 595, 405}},
    {{215, 160, 430, 200}, {215, 240, 430, 280}, {215, 280, 430, 320}, {215, 320, 430, 360}},
    {{0, 160, 215, 200}, {0, 240, 215, 280}, {0, 280, 215, 320}, {0, 320, 215, 360}},
};
// Indexed by the button hit, so the order must match TITLE_BUTTONS: a click at (300, 330) lies in
// the second rectangle, index 1, and picks TitleMenuLoad.
const TaskRoutine TITLE_MENU[MENU_BUTTON_COUNT] = {TitleMenuNewGame, TitleMenuLoad, TitleMenuExtra, TitleMenuQuit};
const TaskRoutine EXTRA_MENU[MENU_BUTTON_COUNT] = {ExtraMenuMusicRoom, ExtraToRecollection, ExtraMenuName,
                                                   ExtraMenuBack};

namespace {

constexpr int32_t TITLE_ENTRY = 2;
constexpr int32_t BUTTON_ENTRY = 3;

// The cast is unchecked, so this is for routines that run while the task holds a title screen. The
// drawing and exit code tests the object for null itself.
CTitleScreen* Screen(CTask* task) { return static_cast<CTitleScreen*>(task->Object); }

// Puts the unlit buttons into the picture itself, because the fades are given only that sheet.
// Position comes from the hit rectangle, size from the cell: the first title cell, 215 by 40,
// lands at (213, 275) to (428, 315).
void PasteNormalCells(CSpriteSheet& picture, CSpriteSheet& buttons, const MenuButtons& table) {
    for (int i = 0; i < MENU_BUTTON_COUNT; ++i) {
        const plat::Rect& cell = table.Normal[i];
        const HitRect& r = table.Rects[i];
        const plat::Rect at{r.left, r.top, r.left + (cell.right - cell.left), r.top + (cell.bottom - cell.top)};
        picture.Surface->Blt(&at, buttons.Surface, &cell, BLIT_WAIT);
    }
}

// The title music, unless it already plays (coming back from the music
// room keeps it running only when it is the title's own).
void StartTitleMusic() {
    // Recorded even when the tune is already playing and the next line returns.
    StageState.RequestedBgm = TITLE_BGM;
    if (CurrentBgmNumber == TITLE_BGM && BgmStream.ThreadRunning()) return;
    SetBgm(TITLE_BGM, 1);
}

int32_t MenuRoutine(CTask* task, const MenuButtons& buttons, const TaskRoutine (&routines)[MENU_BUTTON_COUNT]) {
    CTitleScreen* screen = Screen(task);
    const int hit = UpdateHover(screen->Hovered, buttons.Rects, MENU_BUTTON_COUNT, task);
    if (hit >= 0 && LeftClicked()) {
        PlayDecideSound();
        task->Routine = routines[hit];
        task->Next = nullptr;
    }
    return 1;
}

// The picture goes down first and the four cells over it, so a lit cell covers the unlit one
// pasted there. With Hovered at -1 no index matches and all four are drawn unlit.
void DrawMenu(CTask* task, CSpriteSheet CTitleScreen::*picture, const MenuButtons& buttons) {
    auto* screen = static_cast<CTitleScreen*>(task->Object);
    if (!screen) return;
    CSpriteSheet& sheet = screen->*picture;
    sheet.Blit(BLIT_PLAIN, {0, 0, static_cast<int32_t>(sheet.Width), static_cast<int32_t>(sheet.Height)},
               {0, 0, 0, 0});
    for (int i = 0; i < MENU_BUTTON_COUNT; ++i) {
        const plat::Rect& cell = i == screen->Hovered ? buttons.Hover[i] : buttons.Normal[i];
        screen->Buttons.Blit(BLIT_PLAIN, cell, {buttons.Rects[i].left, buttons.Rects[i].top, 0, 0});
    }
}

int32_t EnterMenu(CTask* task, bool extra) {
    CTitleScreen* screen = BuildTitleScreen();
    // A failed build returns before the music or the task is touched.
    if (!screen) return 0;
    StartTitleMusic();
    AdoptScreen(task, screen, ExitTitleScreen);
    return AwaitTransition(task, FadeBlackSheet(FADE_IN, MENU_FADE_MS, extra ? &screen->Extra : &screen->Title, nullptr),
                           extra ? EnterExtraMenuRoutines : EnterTitleMenuRoutines);
}

}  // namespace

CTitleScreen* BuildTitleScreen() {
    auto screen = std::make_unique<CTitleScreen>();
    char path[64];
    std::snprintf(path, sizeof path, MENU_ARCHIVE, 0);
    if (!LoadSpriteImage(path, TITLE_ENTRY, screen->Title, 1, 1)) return nullptr;
    if (!LoadSpriteImage(path, BUTTON_ENTRY, screen->Buttons, 1, 1)) return nullptr;
    if (!screen->Extra.CreateSurface(screen->Title.Width, screen->Title.Height, SURFACE_SYSTEM_MEMORY)) return nullptr;
    // The copy must come before the buttons are pasted, or the title's buttons would show in the
    // extra menu's picture too.
    screen->Extra.Surface->Blt(nullptr, screen->Title.Surface, nullptr, BLIT_WAIT);
    PasteNormalCells(screen->Title, screen->Buttons, TITLE_BUTTONS);
    PasteNormalCells(screen->Extra, screen->Buttons, EXTRA_BUTTONS);
    screen->Hovered = -1;
    return screen.release();
}

int32_t EnterTitle(CTask* task) {
    // The system menu leaves a screen (the town) for the title without
    // that screen's own way out: its object goes here.
    RunScreenExit(task);
    CloseMessageWindow();
    StopVoice();
    StopMusic();
    DestroyBattleScene();
    CurrentScriptNo = TITLE_SCRIPT_NO;
    GameSetting = 2;
    return EnterMenu(task, false);
}

// Unlike EnterTitle this does not stop the music, so StartTitleMusic can find the title tune still
// running and let it go on.
int32_t EnterExtraMenu(CTask* task) {
    CloseMessageWindow();
    StopVoice();
    CurrentScriptNo = TITLE_SCRIPT_NO;
    GameSetting = 2;
    return EnterMenu(task, true);
}

// Reached both from the fade-in and from the extra menu's cross-fade; the task already holds the
// screen either way.
int32_t EnterTitleMenuRoutines(CTask* task) {
    InstallScreenRoutines(task, TitleMenuRoutine, DrawTitleMenu);
    return 1;
}

int32_t EnterExtraMenuRoutines(CTask* task) {
    InstallScreenRoutines(task, ExtraMenuRoutine, DrawExtraMenu);
    return 1;
}

int32_t TitleMenuRoutine(CTask* task) { return MenuRoutine(task, TITLE_BUTTONS, TITLE_MENU); }
int32_t ExtraMenuRoutine(CTask* task) { return MenuRoutine(task, EXTRA_BUTTONS, EXTRA_MENU); }

int32_t TitleMenuNewGame(CTask* task) {
    CTitleScreen* screen = Screen(task);
    if (!RunNameDialog(screen->Buttons)) return 0;
    PlayDecideSound();
    return AwaitTransition(task, FadeBlackSheet(FADE_OUT, PAGE_FADE_MS, &screen->Title, nullptr), TitleStartGame);
}

int32_t TitleStartGame(CTask* task) {
    StopMusic();
    // Freed only now, after the fade-out, which was given the screen's own Title sheet.
    RunScreenExit(task);
    task->Routine = EnterOpening;
    task->Next = nullptr;
    return 1;
}

int32_t TitleMenuLoad(CTask* task) {
    // MenuRoutine left this function in Routine, so the menu is put back before the load menu
    // opens.
    task->Routine = TitleMenuRoutine;
    task->Next = TitleMenuRoutine;
    return OpenLoadMenu(task);
}

int32_t TitleMenuExtra(CTask* task) {
    CTitleScreen* screen = Screen(task);
    // Both menus share Hovered: index 2, extras here, would carry over as the hero's name button
    // there.
    screen->Hovered = -1;
    return AwaitTransition(task, CrossFadeTo(MENU_FADE_MS, &ScreenSurface, &screen->Extra, &ScreenRect, nullptr),
                           EnterExtraMenuRoutines);
}

int32_t TitleMenuQuit(CTask*) {
    StopMusic();
    return -1;
}

int32_t ExtraMenuMusicRoom(CTask* task) { return LeaveScreen(task, PAGE_FADE_MS, EnterMusicRoom); }
int32_t ExtraToRecollection(CTask* task) { return LeaveScreen(task, PAGE_FADE_MS, EnterRecollection); }

int32_t ExtraMenuName(CTask* task) {
    if (!RunNameDialog(Screen(task)->Buttons)) return 0;
    PlayDecideSound();
    // Without this the task would still name this routine and open the dialog again.
    task->Routine = ExtraMenuRoutine;
    task->Next = nullptr;
    return 1;
}

int32_t ExtraMenuBack(CTask* task) {
    CTitleScreen* screen = Screen(task);
    // Index 3, back, would otherwise carry over to the title menu as quit.
    screen->Hovered = -1;
    return AwaitTransition(task, CrossFadeTo(MENU_FADE_MS, &ScreenSurface, &screen->Title, &ScreenRect, nullptr),
                           EnterTitleMenuRoutines);
}

int32_t DrawTitleMenu(CTask* task) {
    DrawMenu(task, &CTitleScreen::Title, TITLE_BUTTONS);
    return 1;
}

int32_t DrawExtraMenu(CTask* task) {
    DrawMenu(task, &CTitleScreen::Extra, EXTRA_BUTTONS);
    return 1;
}

// DrawTask may point at the same object, so its pointer is cleared before the delete; DrawMenu
// then returns early on null. A second call finds no object and does nothing.
void ExitTitleScreen(CTask* task) {
    auto* screen = static_cast<CTitleScreen*>(task->Object);
    if (!screen) return;
    if (DrawTask.Object == screen) DrawTask.Object = nullptr;
    delete screen;  // the sheets go with it
    task->Object = nullptr;
    task->Exit = nullptr;
}
