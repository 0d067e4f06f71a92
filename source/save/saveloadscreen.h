// The save/load screen: one overlay for both, opened over whatever shows. It
// takes over the slot that opens it and DrawTask, empties WindowTask and
// hides the text window, shows a frozen copy of the screen under a list of
// five slot rows and the automatic-save row, asks for confirmation, then
// saves and gives the caller its slot back, or loads and hands over to the
// game start's continuation.
#pragma once

#include <cstdint>

#include "game/saveheader.h"
#include "graphics/mask.h"
#include "graphics/surface.h"
#include "save/savefile.h"
#include "shell/input.h"
#include "shell/tasks.h"

constexpr int SAVE_LIST_ROWS = 5;
constexpr int SAVE_ROW_TEXT_BYTES = 65;
// Visible rows: 0 to 4 the list, 5 the automatic-save row.
constexpr int SAVE_SHOWN_ROWS = SAVE_LIST_ROWS + 1;

enum : int32_t {
    SAVE_BUTTON_UP = 0,
    SAVE_BUTTON_FIRST_ROW = 1,  // to 5
    SAVE_BUTTON_DOWN = 6,
    SAVE_BUTTON_AUTO = 7,
    SAVE_BUTTON_COUNT = 8,
};
enum : int32_t { SAVE_CONFIRM_YES = 0, SAVE_CONFIRM_NO = 1, SAVE_CONFIRM_COUNT = 2 };
extern const HitRect SAVE_LIST_RECTS[SAVE_BUTTON_COUNT];
extern const HitRect SAVE_CONFIRM_RECTS[SAVE_CONFIRM_COUNT];

// GMB01: the frame, the confirmation box, the yes/no highlight, the title
// strip and the row highlight.
constexpr int32_t SAVE_SCREEN_ARCHIVE = 1;
constexpr int32_t SAVE_PICTURE_ENTRIES[5] = {6, 5, 8, 7, 4};

struct CSaveLoad {
    CDDS7 ScreenCopy;
    CDDS7 Frame, ConfirmBox, YesNo, TitleStrip, RowHighlight;
    char DateLines[SAVE_SLOT_COUNT][SAVE_ROW_TEXT_BYTES] = {};
    char TitleLines[SAVE_SLOT_COUNT][SAVE_ROW_TEXT_BYTES] = {};
    CAlphaMask TitleMasks[SAVE_SHOWN_ROWS];
    CAlphaMask DateMasks[SAVE_SHOWN_ROWS];
    uint32_t Valid[SAVE_SLOT_COUNT] = {};
    CAlphaMask Indicator;
    uint32_t Mode = 0;  // 1 save, 0 load
    int32_t Top = 0;
    int32_t Hovered = -1;
    int32_t Chosen = -1;
    // What the screen took over, given back when it closes.
    TaskRoutine CallerRoutine = nullptr;
    TaskRoutine CallerNext = nullptr;  // the caller's routine when it had no next
    ExitRoutine CallerExit = nullptr;
    void* CallerObject = nullptr;
    TaskRoutine DrawRoutine = nullptr;
    ExitRoutine DrawExit = nullptr;
    void* DrawObject = nullptr;
    TaskRoutine WindowRoutine = nullptr;
};

enum : uint32_t { SAVE_MODE_LOAD = 0, SAVE_MODE_SAVE = 1 };

// The slot a load hands to the game start's continuation.
extern int32_t PendingLoadSlot;

// Where the screen and the start-over save go on, in the layers above:
// the continuation after a load and the title. Filled at start-up.
struct SaveScreenExits {
    TaskRoutine ContinueGame = nullptr;
    TaskRoutine EnterTitle = nullptr;
};
extern SaveScreenExits SaveScreenExitRoutines;

// The two lines of a slot in the list, from its probe. `number` is the file
// number (slot + 1).
void FormatSaveRow(int number, int probe, const CSaveHeader& header, char (&title)[SAVE_ROW_TEXT_BYTES],
                   char (&date)[SAVE_ROW_TEXT_BYTES]);
// The slot of list row 0 to 4 below `top`, wrapping past 49.
int32_t SaveListSlot(int32_t top, int row);

// Null when a picture cannot be loaded.
CSaveLoad* CreateSaveLoad(CTask* task);

// Callers put the routine to come back to into the slot's Routine (and
// Next) first. 0 when the screen cannot be built (the program ends).
int32_t OpenSaveMenu(CTask* task);
int32_t OpenLoadMenu(CTask* task);

int32_t SaveLoadInput(CTask* task);
int32_t SaveLoadConfirmInput(CTask* task);
int32_t SaveLoadScrollUp(CTask* task);
int32_t SaveLoadScrollDown(CTask* task);
int32_t SaveLoadDoSave(CTask* task);
int32_t SaveLoadDoLoad(CTask* task);
int32_t CloseSaveLoad(CTask* task);
int32_t CancelSaveLoad(CTask* task);
// The slot's exit while the screen is open (the shut-down).
void ExitSaveLoad(CTask* task);
int32_t SaveLoadDraw(CTask* task);
int32_t SaveLoadDrawConfirm(CTask* task);

// "Save data file %d could not be written." with the file number.
constexpr const char* SAVE_FAILED_TEXT = "データファイル %d を保存できませんでした。";
