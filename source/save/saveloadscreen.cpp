/*
 * Runs the save/load overlay as a chain of task routines that share one CSaveLoad object. Open
 * builds the object and hangs it on the calling task and on DrawTask; from then on SaveLoadInput
 * leads to scrolling, cancelling or the confirmation, and the confirmation leads to SaveLoadDoSave
 * or SaveLoadDoLoad. A finished save or load ends in CloseSaveLoad, a right click on the list in
 * CancelSaveLoad, and both restore what was taken over before they free the object. The drawing
 * routines only read the object's state. A routine returns 0 when it cannot go on.
 */
#include "save/saveloadscreen.h"

#include "battle/scene.h"
#include "game/scriptmode.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/pixelroutines.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "save/save-load.h"
#include "script/background.h"
#include "script/message.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"
#include "shell/systemdata.h"
#include "sound/players.h"
#include "sound/soundtables.h"

#include <cstdio>
#include <cstring>
#include <memory>

int32_t PendingLoadSlot = 0;
SaveScreenExits SaveScreenExitRoutines;

// Indexed by the SAVE_BUTTON_ values, so a hit test's result is the button itself. Each rectangle
// has the size of its entry in ROW_HIGHLIGHT_SOURCES: button 1 is 376 by 33 in both. Change the
// two tables together.
const HitRect SAVE_LIST_RECTS[SAVE_BUTTON_COUNT] = {
    {131, 92, 507, 117},   // scroll up
    {131, 123, 507, 156},  // rows 1 to 5
    {131, 162, 507, 195},
    {131, 201, 507, 234},
    {131, 240, 507, 273},
    {131, 279, 507, 312},
    {131, 318, 507, 343},  // scroll down
    {131, 367, 507, 400},  // the automatic-save row
};
const HitRect SAVE_CONFIRM_RECTS[SAVE_CONFIRM_COUNT] = {{280, 247, 330, 263}, {350, 247, 400, 263}};

namespace {

constexpr int32_t LOAD_FADE_MS = 1200;
constexpr uint32_t BLACK = 0x00000000;
constexpr uint32_t WHITE = 0x00FFFFFF;
constexpr uint32_t INDICATOR_COLOUR = 0x00F7B982;

// Where each button's highlight lies in the row-highlight picture.
constexpr plat::Rect ROW_HIGHLIGHT_SOURCES[SAVE_BUTTON_COUNT] = {
    {0, 0, 376, 25},    {0, 25, 376, 58},   {0, 58, 376, 91},   {0, 91, 376, 124},
    {0, 124, 376, 157}, {0, 157, 376, 190}, {0, 190, 376, 215}, {0, 215, 376, 248},
};
constexpr plat::Rect FRAME_SOURCE = {0, 0, 434, 378};
constexpr plat::Rect STRIP_SOURCES[2] = {{176, 0, 352, 48}, {0, 0, 176, 48}};  // load, save
constexpr plat::Rect BOX_SOURCES[2] = {{186, 0, 372, 88}, {0, 0, 186, 88}};    // load, save
constexpr plat::Rect YES_NO_SOURCES[SAVE_CONFIRM_COUNT] = {{0, 0, 50, 16}, {0, 16, 50, 32}};

constexpr const char* ORDINALS[3] = {"1st", "2nd", "3rd"};
constexpr const char* NO_DATE = "----/--/--  --:--:--";

CSaveLoad* Screen(CTask* task) { return static_cast<CSaveLoad*>(task->Object); }

// Clears Next as well, so that no continuation from an earlier step is left behind.
void GoTo(CTask* task, TaskRoutine routine) {
    task->Routine = routine;
    task->Next = nullptr;
}

void DrawMask(const CAlphaMask& mask, int x, int y, uint32_t colour) {
    // Nothing is drawn for a mask without bits or while no fill routine is set.
    if (!mask.Bits || !MaskFillBlit) return;
    MaskFillBlit(&mask, 0, 0, static_cast<int>(mask.Width), static_cast<int>(mask.Height), &ScreenSurface, x, y,
                 colour, 255);
}

// The rows' lines of the slots in view, rendered anew after every scroll.
int RenderRows(CSaveLoad& s) {
    // A failed bind or render ends the loop and comes back as 0, and the fonts are released on
    // that path too.
    int ok = GlyphFont17.BindDC(1) && GlyphFont10.BindDC(1);
    for (int row = 0; row < SAVE_SHOWN_ROWS && ok; ++row) {
        // The masks belong to visible rows, not to slots: masks 0 to 4 follow Top, and mask 5
        // holds the automatic save whatever the scroll position.
        const int32_t slot = row < SAVE_LIST_ROWS ? SaveListSlot(s.Top, row) : AUTO_SAVE_SLOT;
        ok = RenderTextMask(GlyphFont17, s.TitleLines[slot], s.TitleMasks[row]) &&
             RenderTextMask(GlyphFont10, s.DateLines[slot], s.DateMasks[row]);
    }
    GlyphFont17.ReleaseDC();
    GlyphFont10.ReleaseDC();
    return ok;
}

void ProbeRow(CSaveLoad& s, int slot) {
    CSaveHeader header;
    const int probe = ProbeSaveSlot(slot, header);
    // Valid is set only for a probe of 0; SaveLoadInput relies on it to refuse a load from any
    // other slot.
    s.Valid[slot] = probe == 0 ? 1 : 0;
    FormatSaveRow(slot + 1, probe, header, s.TitleLines[slot], s.DateLines[slot]);
}

// The list row (1 to 5, or 7 for the automatic save) that shows a slot.
int RowOfSlot(const CSaveLoad& s, int32_t slot) {
    if (slot == AUTO_SAVE_SLOT) return SAVE_BUTTON_AUTO;
    // The inverse of SaveListSlot, as a button number. The remainder of a negative number is
    // negative in C++, hence the added SAVE_LIST_SLOTS and the second remainder. With 50 slots and
    // Top 48, slot 1 gives -47, then 3, then button 4. Only a slot in view gives a list row.
    return ((slot - s.Top) % SAVE_LIST_SLOTS + SAVE_LIST_SLOTS) % SAVE_LIST_SLOTS + SAVE_BUTTON_FIRST_ROW;
}

void DrawBase(CSaveLoad& s) {
    // The frozen copy goes down first and wipes the previous frame's highlight and text.
    s.ScreenCopy.Draw(ScreenSurface, 0, 0, nullptr);
    s.Frame.Draw(ScreenSurface, 103, 51, &FRAME_SOURCE);
    s.TitleStrip.Draw(ScreenSurface, 64, 30, &STRIP_SOURCES[s.Mode == SAVE_MODE_SAVE]);
}

void DrawRowHighlight(CSaveLoad& s, int button) {
    // Hovered is -1 when the cursor is on no button, and that ends here before the tables are
    // indexed.
    if (button < 0 || button >= SAVE_BUTTON_COUNT) return;
    s.RowHighlight.Draw(ScreenSurface, SAVE_LIST_RECTS[button].left, SAVE_LIST_RECTS[button].top,
                        &ROW_HIGHLIGHT_SOURCES[button]);
}

void DrawRows(CSaveLoad& s) {
    for (int row = 0; row < SAVE_LIST_ROWS; ++row) {
        const HitRect& r = SAVE_LIST_RECTS[SAVE_BUTTON_FIRST_ROW + row];
        // Marks the list slot last saved to or loaded from, 12 pixels left of its row. The
        // automatic-save row lies outside this loop and gets no mark.
        if (SaveListSlot(s.Top, row) == SystemData.LastSaveSlot) DrawMask(s.Indicator, r.left - 12, r.top, INDICATOR_COLOUR);
        // The black copy, one pixel right and down, must be drawn before the white one to show as
        // its shadow.
        DrawMask(s.TitleMasks[row], r.left + 9, r.top + 5, BLACK);
        DrawMask(s.TitleMasks[row], r.left + 8, r.top + 4, WHITE);
        DrawMask(s.DateMasks[row], r.left + 255, r.top + 21, WHITE);
    }
    DrawMask(s.TitleMasks[SAVE_LIST_ROWS], 140, 372, BLACK);
    DrawMask(s.TitleMasks[SAVE_LIST_ROWS], 139, 371, WHITE);
    DrawMask(s.DateMasks[SAVE_LIST_ROWS], 387, 389, BLACK);
    DrawMask(s.DateMasks[SAVE_LIST_ROWS], 386, 388, WHITE);
}

// The list again, from the confirmation or after a refused save or load.
void BackToList(CTask* task, CSaveLoad& s) {
    // Hovered is an index into the rectangles of whichever page shows. Left as it was, "yes" (0)
    // would be read as the scroll-up button (0) on the list.
    s.Hovered = -1;
    GoTo(task, SaveLoadInput);
    DrawTask.Routine = SaveLoadDraw;
    DrawTask.Next = nullptr;
}

// The slot, DrawTask and WindowTask get back what the screen took over;
// the slot's routine is the caller's `routine`.
void GiveBack(CTask* task, const CSaveLoad& s, TaskRoutine routine) {
    task->Routine = routine;
    task->Next = nullptr;
    task->Exit = s.CallerExit;
    task->Object = s.CallerObject;
    DrawTask.Routine = s.DrawRoutine;
    DrawTask.Next = nullptr;
    DrawTask.Exit = s.DrawExit;
    DrawTask.Object = s.DrawObject;
    // Open changes only Routine and Next of WindowTask, so its object and exit need no restoring.
    WindowTask.Routine = s.WindowRoutine;
    WindowTask.Next = nullptr;
    ShowMessageWindow(nullptr, 1, 0);
}

void TearDown(CTask* task) {
    task->Routine = nullptr;
    task->Next = nullptr;
    // Exit is cleared before the call, so the same exit cannot be run a second time from this
    // task.
    if (ExitRoutine exit = task->Exit) {
        task->Exit = nullptr;
        exit(task);
    }
}

int32_t Open(CTask* task, uint32_t mode) {
    // Comes before any change to the tasks, because CreateSaveLoad records their present routines,
    // exits and objects for GiveBack. Until the release below, an early return frees the screen.
    std::unique_ptr<CSaveLoad> s(CreateSaveLoad(task));
    if (!s) return 0;
    ShowMessageWindow(nullptr, 0, 0);
    // A failure here leaves the tasks untouched; only the message window has to be shown again.
    if (!RenderRows(*s)) {
        ShowMessageWindow(nullptr, 1, 0);
        return 0;
    }
    s->Mode = mode;
    // From here the task's Object owns the screen. DrawTask.Object is a second pointer to it and
    // must not outlive it.
    CSaveLoad* screen = s.release();
    task->Object = screen;
    task->Exit = ExitSaveLoad;
    DrawTask.Object = screen;
    // DrawTask's own exit waits in the object, so that nothing runs it on
    // the screen's object.
    DrawTask.Exit = nullptr;
    WindowTask.Routine = nullptr;
    WindowTask.Next = nullptr;
    GoTo(task, SaveLoadInput);
    DrawTask.Routine = SaveLoadDraw;
    DrawTask.Next = nullptr;
    return 1;
}

}  // namespace

int32_t SaveListSlot(int32_t top, int row) {
    // The second remainder brings a negative top into range as well: with 50 slots, top -1 and row
    // 0 give 49. CreateSaveLoad uses this to bring the stored list position into range.
    return ((top + row) % SAVE_LIST_SLOTS + SAVE_LIST_SLOTS) % SAVE_LIST_SLOTS;
}

void FormatSaveRow(int number, int probe, const CSaveHeader& header, char (&title)[SAVE_ROW_TEXT_BYTES],
                   char (&date)[SAVE_ROW_TEXT_BYTES]) {
    // For a negative probe the header is not read, so it may hold anything. -2 has a line of its
    // own, and the other negative values share the placeholder line below.
    if (probe == -2) {
        std::snprintf(title, sizeof title, SJ("%02d: このセーブデータは利用できません"), number);
        std::snprintf(date, sizeof date, "%s", NO_DATE);
        return;
    }
    if (probe < 0) {
        std::snprintf(title, sizeof title, SJ("%02d: St.--  ＊＊＊＊＊＊＊＊＊＊＊＊  --th"), number);
        std::snprintf(date, sizeof date, "%s", NO_DATE);
        return;
    }
    char caption[SAVE_CAPTION_BYTES];
    SjisCopy(caption, sizeof caption, header.Caption);
    const int stage = header.Stage;
    const uint32_t turn = header.BattleTurn;
    // Turn 0 adds no turn to the line. Turns 1 to 3 take their word from ORDINALS, so turn 2 reads
    // entry 1, "2nd". From 4 on the last two digits are shown, which keeps the number within its
    // two columns: turn 112 ends in "12th".
    if (turn < 1)
        std::snprintf(title, sizeof title, "%02d: St.%02d  %-24s", number, stage, caption);
    else if (turn <= 3)
        std::snprintf(title, sizeof title, "%02d: St.%02d  %-24s  %-4s", number, stage, caption, ORDINALS[turn - 1]);
    else
        std::snprintf(title, sizeof title, "%02d: St.%02d  %-24s  %-2dth", number, stage, caption,
                      static_cast<int>(turn % 100));
    const uint32_t* t = header.SaveTime;
    std::snprintf(date, sizeof date, "%4d/%2d/%2d  %02d:%02d:%02d", static_cast<int>(t[0]), static_cast<int>(t[1]),
                  static_cast<int>(t[2]), static_cast<int>(t[3]), static_cast<int>(t[4]), static_cast<int>(t[5]));
}

CSaveLoad* CreateSaveLoad(CTask* task) {
    auto s = std::make_unique<CSaveLoad>();
    // The unique_ptr frees the half-built screen on each early return, and the tasks have not been
    // changed at that point.
    if (!s->ScreenCopy.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu)) return nullptr;
    ScreenSurface.Draw(s->ScreenCopy, 0, 0, nullptr);
    char path[64];
    std::snprintf(path, sizeof path, GMB_ARCHIVE, SAVE_SCREEN_ARCHIVE);
    // Must stay in the order of SAVE_PICTURE_ENTRIES, which pairs with it by index: the
    // confirmation box is second here and takes entry 5, the second there.
    CDDS7* pictures[5] = {&s->Frame, &s->ConfirmBox, &s->YesNo, &s->TitleStrip, &s->RowHighlight};
    for (int i = 0; i < 5; ++i)
        if (!mcrLoadMask(path, SAVE_PICTURE_ENTRIES[i], *pictures[i], 1, 1)) return nullptr;
    // The colour of each picture's top left pixel becomes its transparent colour, so that corner
    // must stay background in the artwork.
    for (CDDS7* keyed : {&s->Frame, &s->ConfirmBox, &s->TitleStrip})
        if (!keyed->SetColorKeyFromPixel(0, 0)) return nullptr;
    if (!s->Indicator.Create(10, 25, 255)) return nullptr;

    s->CallerRoutine = task->Routine;
    // A completed save goes on here, while a cancel returns to CallerRoutine. A caller that set no
    // Next gets its own routine in both cases.
    s->CallerNext = task->Next ? task->Next : task->Routine;
    s->CallerExit = task->Exit;
    s->CallerObject = task->Object;
    s->DrawRoutine = DrawTask.Routine;
    s->DrawExit = DrawTask.Exit;
    s->DrawObject = DrawTask.Object;
    s->WindowRoutine = WindowTask.Routine;

    // Each slot is probed once, on opening. Scrolling then only renders the stored lines again and
    // reads no file.
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) ProbeRow(*s, slot);
    s->Top = SaveListSlot(SystemData.SaveListTop, 0);
    s->Hovered = -1;
    s->Chosen = -1;
    return s.release();
}

int32_t OpenSaveMenu(CTask* task) { return Open(task, SAVE_MODE_SAVE); }
int32_t OpenLoadMenu(CTask* task) { return Open(task, SAVE_MODE_LOAD); }

int32_t SaveLoadInput(CTask* task) {
    CSaveLoad& s = *Screen(task);
    const int hit = HitTestRects(SAVE_LIST_RECTS, SAVE_BUTTON_COUNT, task->CursorX, task->CursorY);
    // The sound is tied to a change of button, so resting on one does not repeat it every frame.
    if (hit >= 0 && hit != s.Hovered) PlaySE(SE_CURSOR);
    s.Hovered = hit;
    if (hit >= 0 && LeftClicked()) {
        if (hit == SAVE_BUTTON_UP || hit == SAVE_BUTTON_DOWN) {
            PlaySE(SE_DECIDE);
            GoTo(task, hit == SAVE_BUTTON_UP ? SaveLoadScrollUp : SaveLoadScrollDown);
        } else {
            const bool autoRow = hit == SAVE_BUTTON_AUTO;
            const int32_t slot = autoRow ? AUTO_SAVE_SLOT : SaveListSlot(s.Top, hit - SAVE_BUTTON_FIRST_ROW);
            // The automatic-save slot is written only by the automatic save.
            const bool accepted = s.Mode == SAVE_MODE_SAVE ? !autoRow : s.Valid[slot] != 0;
            if (accepted) {
                PlaySE(SE_DECIDE);
                s.Chosen = slot;
                s.Hovered = -1;
                GoTo(task, SaveLoadConfirmInput);
                DrawTask.Routine = SaveLoadDrawConfirm;
                DrawTask.Next = nullptr;
            }
        }
    }
    // Tested last, so a right click wins over a left click in the same frame. GiveBack restores
    // DrawTask even if the confirmation has just been set up.
    if (RightClicked()) GoTo(task, CancelSaveLoad);
    return 1;
}

int32_t SaveLoadConfirmInput(CTask* task) {
    CSaveLoad& s = *Screen(task);
    const int hit = HitTestRects(SAVE_CONFIRM_RECTS, SAVE_CONFIRM_COUNT, task->CursorX, task->CursorY);
    if (hit >= 0 && hit != s.Hovered) PlaySE(SE_CURSOR);
    s.Hovered = hit;
    if (hit >= 0 && LeftClicked()) {
        PlaySE(SE_DECIDE);
        if (hit == SAVE_CONFIRM_YES) {
            s.Hovered = -1;
            GoTo(task, s.Mode == SAVE_MODE_SAVE ? SaveLoadDoSave : SaveLoadDoLoad);
        } else {
            BackToList(task, s);
        }
    } else if (RightClicked()) {
        // A right click has the effect of "no", but without the decision sound.
        BackToList(task, s);
    }
    return 1;
}

int32_t SaveLoadScrollUp(CTask* task) {
    CSaveLoad& s = *Screen(task);
    // One slot per click: from slot 0 the list wraps to the last slot, and SaveLoadInput takes
    // over again once the rows are rendered.
    s.Top = s.Top == 0 ? SAVE_LIST_SLOTS - 1 : s.Top - 1;
    if (!RenderRows(s)) return 0;
    GoTo(task, SaveLoadInput);
    return 1;
}

int32_t SaveLoadScrollDown(CTask* task) {
    CSaveLoad& s = *Screen(task);
    // The automatic-save slot is not part of this cycle; after the last list slot comes slot 0.
    s.Top = s.Top >= SAVE_LIST_SLOTS - 1 ? 0 : s.Top + 1;
    if (!RenderRows(s)) return 0;
    GoTo(task, SaveLoadInput);
    return 1;
}

int32_t SaveLoadDoSave(CTask* task) {
    CSaveLoad& s = *Screen(task);
    if (!SaveData(s.Chosen)) {
        // The old file is still there; the player may try another slot.
        MessageBoxf(true, MB_EXCLAMATION, WINDOW_TITLE, SJ(SAVE_FAILED_TEXT), s.Chosen + 1);
        s.Chosen = -1;
        BackToList(task, s);
        return 1;
    }
    // Chosen is left set, because CloseSaveLoad records it as the last slot used.
    return CloseSaveLoad(task);
}

int32_t SaveLoadDoLoad(CTask* task) {
    CSaveLoad& s = *Screen(task);
    // The file may have changed since the list was read: refuse it here,
    // while the screen is still there to go back to.
    CSaveHeader header;
    if (ProbeSaveSlot(s.Chosen, header) != 0) {
        MessageBoxf(true, MB_EXCLAMATION, WINDOW_TITLE, SJ(SAVE_DAMAGED_TEXT), s.Chosen + 1);
        // Refreshes the slot's text and its Valid flag, so the list shows the new state and
        // refuses the slot next time. Chosen is still needed for this and is cleared afterwards.
        ProbeRow(s, s.Chosen);
        s.Chosen = -1;
        if (!RenderRows(s)) return 0;
        BackToList(task, s);
        return 1;
    }
    // The check above has to come before these calls, since no path from here leads back to the
    // list.
    ClearAllUnits();
    DestroyBattleScene();
    CreateBattleScene();
    // Has to be stored before CloseSaveLoad, which frees the object that holds Chosen.
    PendingLoadSlot = s.Chosen;
    return CloseSaveLoad(task);
}

int32_t CloseSaveLoad(CTask* task) {
    std::unique_ptr<CSaveLoad> s(Screen(task));
    // Must precede the tear-down below: with the caller's exit and object back in place, TearDown
    // runs the caller's exit on its own object and not ExitSaveLoad on a freed screen.
    GiveBack(task, *s, s->CallerNext);
    // The automatic save lies outside this range, so loading it changes neither the marked slot
    // nor the remembered list position.
    if (s->Chosen >= 0 && s->Chosen < AUTO_SAVE_SLOT) {
        SystemData.SaveListTop = s->Top;
        SystemData.LastSaveSlot = s->Chosen;
    }
    const bool loaded = s->Mode == SAVE_MODE_LOAD;
    s.reset();
    if (!loaded) return 1;

    // The caller's screen goes: the game is rebuilt from the file.
    TearDown(task);
    TearDown(&DrawTask);
    TearDown(&WindowTask);
    ScriptMode = SCRIPT_MODE_TO_SCENE;
    TaskRoutine next = SaveScreenExitRoutines.ContinueGame;
    if (!next) {
        DebugPrintf("\tCloseSaveLoad() - No continuation after a load is installed.\n");
        return 0;
    }
    // On a covered screen the game goes on at once. Otherwise the screen first fades to black, and
    // the continuation waits in Next behind WaitTransitionTask.
    if (ScreenCovered) {
        GoTo(task, next);
        return 1;
    }
    if (!FadeBlack(FADE_OUT, LOAD_FADE_MS, &ScreenSurface, nullptr)) return 0;
    task->Routine = WaitTransitionTask;
    task->Next = next;
    return 1;
}

int32_t CancelSaveLoad(CTask* task) {
    std::unique_ptr<CSaveLoad> s(Screen(task));
    // Returns to the routine that was running, not to CallerNext, so the caller can tell a cancel
    // from a save. A scrolled list position is not remembered.
    GiveBack(task, *s, s->CallerRoutine);
    return 1;
}

void ExitSaveLoad(CTask* task) {
    std::unique_ptr<CSaveLoad> s(Screen(task));
    if (!s) return;
    // The caller's object must be back before its exit runs, since that exit works on the caller's
    // data. The same holds for DrawTask below, whose pointer would otherwise outlast the screen.
    task->Object = s->CallerObject;
    task->Exit = nullptr;
    if (ExitRoutine exit = s->CallerExit) exit(task);
    DrawTask.Object = s->DrawObject;
    DrawTask.Exit = nullptr;
    if (ExitRoutine exit = s->DrawExit) exit(&DrawTask);
}

int32_t SaveLoadDraw(CTask* task) {
    CSaveLoad* s = Screen(task);
    if (!s) return 1;
    DrawBase(*s);
    // The highlight goes under the rows' text, so it has to be drawn before it.
    DrawRowHighlight(*s, s->Hovered);
    DrawRows(*s);
    return 1;
}

int32_t SaveLoadDrawConfirm(CTask* task) {
    CSaveLoad* s = Screen(task);
    if (!s) return 1;
    DrawBase(*s);
    // Hovered now refers to yes and no, so the row in question is found from Chosen. Top cannot
    // change during the confirmation, which keeps that row in view.
    if (s->Chosen >= 0) DrawRowHighlight(*s, RowOfSlot(*s, s->Chosen));
    DrawRows(*s);
    s->ConfirmBox.Draw(ScreenSurface, 227, 196, &BOX_SOURCES[s->Mode == SAVE_MODE_SAVE]);
    if (s->Hovered >= 0 && s->Hovered < SAVE_CONFIRM_COUNT)
        s->YesNo.Draw(ScreenSurface, SAVE_CONFIRM_RECTS[s->Hovered].left, SAVE_CONFIRM_RECTS[s->Hovered].top,
                      &YES_NO_SOURCES[s->Hovered]);
    return 1;
}
