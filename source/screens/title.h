// The title menu (new game, load, extras, quit) and the extra menu drawn
// over the same picture (music room, scene replay, the hero's name, back),
// one screen object for both.
#pragma once

#include <cstdint>

#include "graphics/spritesheet.h"
#include "shell/input.h"
#include "shell/tasks.h"

constexpr uint8_t TITLE_BGM = 23;
constexpr uint32_t TITLE_SCRIPT_NO = 999;  // CurrentScriptNo while the title shows

struct CTitleScreen {
    CSpriteSheet Title;    // Menu00 #2 with the title buttons' normal cells
    CSpriteSheet Extra;    // the same picture as loaded, with the extra buttons' normal cells
    CSpriteSheet Buttons;  // Menu00 #3: the button cells and the name dialog's background
    int32_t Hovered = -1;
};

// A menu's buttons: where each lies (and is drawn from its top-left
// corner) and its two cells in the button sheet.
constexpr int MENU_BUTTON_COUNT = 4;
struct MenuButtons {
    HitRect Rects[MENU_BUTTON_COUNT];
    plat::Rect Normal[MENU_BUTTON_COUNT];
    plat::Rect Hover[MENU_BUTTON_COUNT];
};
extern const MenuButtons TITLE_BUTTONS;
extern const MenuButtons EXTRA_BUTTONS;
extern const TaskRoutine TITLE_MENU[MENU_BUTTON_COUNT];
extern const TaskRoutine EXTRA_MENU[MENU_BUTTON_COUNT];

// Null when an image cannot be loaded.
CTitleScreen* BuildTitleScreen();

int32_t EnterTitle(CTask* task);
int32_t EnterExtraMenu(CTask* task);
int32_t EnterTitleMenuRoutines(CTask* task);
int32_t EnterExtraMenuRoutines(CTask* task);
int32_t TitleMenuRoutine(CTask* task);
int32_t ExtraMenuRoutine(CTask* task);

int32_t TitleMenuNewGame(CTask* task);
int32_t TitleStartGame(CTask* task);
int32_t TitleMenuLoad(CTask* task);
int32_t TitleMenuExtra(CTask* task);
int32_t TitleMenuQuit(CTask* task);
int32_t ExtraMenuMusicRoom(CTask* task);
int32_t ExtraToRecollection(CTask* task);
int32_t ExtraMenuName(CTask* task);
int32_t ExtraMenuBack(CTask* task);

int32_t DrawTitleMenu(CTask* task);
int32_t DrawExtraMenu(CTask* task);
void ExitTitleScreen(CTask* task);
