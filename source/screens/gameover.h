// The game-over menu after a lost battle: a picture with four buttons (a new
// game at the first scenario, load, retry the scenario, the title) over the
// game-over music, played once.
#pragma once

#include <cstdint>

#include "graphics/surface.h"
#include "platform/platform.h"
#include "shell/input.h"
#include "shell/tasks.h"

constexpr uint8_t GAME_OVER_BGM = 50;

struct CGameOverMenu {
    CDDS7 Picture;  // Menu00 #0
    CDDS7 Highlights;  // Menu00 #1
    int32_t Hovered = -1;
};

constexpr int GAME_OVER_BUTTONS = 4;
extern const HitRect GAME_OVER_RECTS[GAME_OVER_BUTTONS];
extern const plat::Rect GAME_OVER_HIGHLIGHTS[GAME_OVER_BUTTONS];
extern const TaskRoutine GAME_OVER_MENU[GAME_OVER_BUTTONS];

int32_t EnterGameOverMenu(CTask* task);
int32_t RunGameOverMenu(CTask* task);
int32_t GameOverNewGame(CTask* task);
int32_t GameOverLoad(CTask* task);
int32_t GameOverRetry(CTask* task);
int32_t GameOverTitle(CTask* task);
int32_t DrawGameOverMenu(CTask* task);
void ExitGameOverMenu(CTask* task);
