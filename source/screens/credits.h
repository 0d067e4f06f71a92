// The ending credits: the staff roll's lines scroll up over about four
// minutes on top of nine pictures that cross-fade into each other, with the
// ending music; the ninth picture follows the story's route. A click or
// Enter ends it once the first picture shows. It is a timed sequence that
// steps its own cross-fades, and it goes back to the scenario at its end.
#pragma once

#include <cstdint>
#include <vector>

#include "game/staffroll.h"
#include "graphics/mask.h"
#include "shell/tasks.h"

constexpr int32_t STAFF_ROLL_BGM = 21;
constexpr int32_t STAFF_ROLL_DURATION_MS = 238100;  // the whole text passes in this time

struct RollPosition {
    int32_t X = 0, Y = 0;  // 16.16 pixels
};

struct CStaffRoll {
    int32_t LineCount = STAFF_ROLL_LINE_COUNT;
    std::vector<CAlphaMask> Lines;
    std::vector<RollPosition> Positions;
    int32_t Speed = 0;         // 16.16 pixels per millisecond
    int32_t PictureIndex = -1;  // -1 before the first
    int32_t TimeOffset = 0;
    int32_t Timer = 0;  // ms
    StaffRollPicture Steps[STAFF_ROLL_PICTURE_COUNT] = {};
};

// The roll for the route in variable 15; null when a font or a line cannot
// be made.
CStaffRoll* CreateStaffRoll();
int32_t StartStaffRoll(CTask* task);
int32_t StaffRollPlayMusic(CTask* task);
int32_t StaffRollWaitStart(CTask* task);
int32_t StaffRollScroll(CTask* task);
int32_t StaffRollFirstPicture(CTask* task);
int32_t StaffRollWaitFade(CTask* task);
int32_t StaffRollWaitPicture(CTask* task);
int32_t StaffRollNextPicture(CTask* task);
int32_t StaffRollWaitEnd(CTask* task);
int32_t EndStaffRoll(CTask* task);
void ExitStaffRoll(CTask* task);
void ScrollRollLines(CStaffRoll& roll);
// WindowTask's routine while the lines show.
int32_t DrawStaffRoll(CTask* task);

// Where a line of `height` rows at y lands on the screen's 480 rows: false
// when no row shows; else the rows of the mask to draw (top, bottom) and the
// screen row they start at.
bool ClipRollLine(int32_t y, int32_t height, int32_t& top, int32_t& bottom, int32_t& screenY);
