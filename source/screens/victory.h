// The victory screen after a won battle: over a frozen picture of the
// battle a banner drops into place, the stage's reward items show one at a
// time in a message box, then the money; a click or a key grants the
// rewards, makes the battle scene anew and fades back to the scenario, which
// skips to its battle-end marker.
#pragma once

#include <cstdint>

#include "graphics/mask.h"
#include "graphics/surface.h"
#include "graphics/timedlerp.h"
#include "shell/tasks.h"

constexpr int32_t VICTORY_SE = 65;
constexpr int VICTORY_LINES = 3;
constexpr int VICTORY_DIGITS = 8;

struct CVictoryScreen {
    CDDS7 Snapshot;  // ScreenSurface as the battle left it
    CTimedLerp Animation;
    int32_t ShownLine = 0;
    int32_t LineCount = 0;  // 0 to 3
    CAlphaMask Names[VICTORY_LINES];
    uint8_t Digits[VICTORY_DIGITS] = {};  // ones first
    int32_t TopDigit = 0;
};

// The money's eight lowest decimal digits, ones first; the index of the
// highest one to show (0 for 0, so that a single 0 shows).
int SplitRewardMoney(int32_t money, uint8_t (&digits)[VICTORY_DIGITS]);

// Null when the snapshot cannot be made.
CVictoryScreen* BuildVictoryScreen();

int32_t EnterVictoryScreen(CTask* task);
int32_t RunVictoryStep1(CTask* task);
int32_t RunVictoryStep2(CTask* task);
int32_t RunVictoryStep3(CTask* task);
int32_t RunVictoryWait(CTask* task);
int32_t DrawVictoryIntro(CTask* task);
int32_t DrawVictoryStep1(CTask* task);
int32_t DrawVictoryRewards(CTask* task);
void ExitVictoryScreen(CTask* task);
