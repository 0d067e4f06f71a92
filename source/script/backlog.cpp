/*
 * Keeps the list of past messages and runs the view that scrolls through them. EnterBacklogView
 * saves the state of the scene task and DrawTask, ShowBacklog prepares the background,
 * StartBacklog renders the text and RunBacklog handles input, handing over to DragBacklogThumb
 * while the thumb is held. Both tasks share one CBacklogView, which the scene task's Exit frees. A
 * change of Top through ScrollBacklog must be followed by LayoutBacklog, because masks and voice
 * ids are stored by visible row.
 */
#include "script/backlog.h"

#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/pixelroutines.h"
#include "graphics/resident.h"
#include "script/message.h"
#include "shell/input.h"
#include "shell/sjis.h"
#include "sound/players.h"
#include "sound/soundtables.h"

CBacklogList Backlog;

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t VOICE_ROW = 0x00FFFF;  // 0x00BBGGRR
constexpr uint32_t FRAME_OPACITY = 190;
constexpr int ARROW = 15;
constexpr int THUMB_W = 15;
constexpr int THUMB_H = 71;
// The 480 screen lines less two arrows of 15 and the thumb's 71 leave 379.
constexpr int THUMB_TRAVEL = 379;
constexpr int UP_ARROW_Y = 0;
constexpr int DOWN_ARROW_Y = 465;

// The voice id, or -1, of the row under the mouse; the row's hit rectangles.
constexpr HitRect ROW_RECTS[BACKLOG_LINES] = {
    {5, 3, 625, 121}, {5, 122, 625, 240}, {5, 241, 625, 359}, {5, 360, 625, 478}};

CBacklogView* ViewOf(CTask* task) { return static_cast<CBacklogView*>(task->Object); }

void FreeMasks(CBacklogView& view) {
    for (auto& row : view.Masks)
        for (CAlphaMask& mask : row) mask.Free();
}

void StopVoice() {
    if (VoiceStream.ThreadRunning()) {
        VoiceStream.Stop();
        VoiceStream.WaitThread();
    }
}

// There is room for one level: a second save before RestoreSlot would overwrite the first.
void SaveSlots(CTask* task) {
    task->SavedRoutine = task->Routine;
    task->SavedNext = task->Next;
    task->SavedExit = task->Exit;
    task->SavedObject = task->Object;
    DrawTask.SavedRoutine = DrawTask.Routine;
    DrawTask.SavedNext = DrawTask.Next;
    DrawTask.SavedExit = DrawTask.Exit;
    DrawTask.SavedObject = DrawTask.Object;
}

void RestoreSlot(CTask& slot) {
    slot.Routine = slot.SavedRoutine;
    slot.Next = slot.SavedNext;
    slot.Exit = slot.SavedExit;
    slot.Object = slot.SavedObject;
    slot.SavedRoutine = slot.SavedNext = nullptr;
    slot.SavedExit = nullptr;
    slot.SavedObject = nullptr;
}

// Blended once into ScratchScreens[2], so DrawBacklog has a plain copy to make per frame.
void DrawBacklogBackground() {
    ScreenSurface.Draw(ScratchScreens[2], 0, 0, nullptr);
    DialogueSurface3.Opacity = FRAME_OPACITY;
    DialogueSurface3.AlphaDraw(0, 0, static_cast<int>(DialogueSurface3.Width),
                               static_cast<int>(DialogueSurface3.Height), &ScratchScreens[2], 0, 0);
}

void DrawBarCell(int cellX, int cellY, int width, int height, int x, int y) {
    NameBarSurface.Opacity = 255;
    NameBarSurface.AlphaDraw(cellX, cellY, width, height, &ScreenSurface, x, y);
}

// The black copy goes first, one pixel right and down, so the coloured text lies over its shadow.
// Masks without text have no Bits and are passed over.
void DrawMask(const CAlphaMask& mask, int x, int y, uint32_t colour) {
    if (!mask.Bits || !MaskFillBlit) return;
    const int w = static_cast<int>(mask.Width), h = static_cast<int>(mask.Height);
    MaskFillBlit(&mask, 0, 0, w, h, &ScreenSurface, x + 1, y + 1, BLACK, 255);
    MaskFillBlit(&mask, 0, 0, w, h, &ScreenSurface, x, y, colour, 255);
}

}  // namespace

// Sets no limit on the list; dropping entries is left to RemoveOldest. LineCount keeps the number
// passed in, even above BACKLOG_LINES, where the copying stops.
void CBacklogList::Add(uint32_t voiceId, const char* name, uint32_t lineCount, const char* const lines[4]) {
    BacklogEntry& entry = entries_.emplace_back();
    entry.VoiceId = voiceId;
    entry.LineCount = lineCount;
    // SjisCopy cuts at a character boundary, so a cut never leaves half a
    // double-byte character at the end.
    for (uint32_t i = 0; i < lineCount && i < BACKLOG_LINES; ++i)
        if (lines && lines[i]) SjisCopy(entry.Lines[i], BACKLOG_TEXT_BYTES, lines[i]);
    if (name) SjisCopy(entry.Name, BACKLOG_TEXT_BYTES, name);
}

void CBacklogList::RemoveOldest() {
    if (!entries_.empty()) entries_.pop_front();
}

void CBacklogList::Clear() { entries_.clear(); }

// Index 0 is the oldest entry. The pointer leads into the list itself, so it ends when that entry
// is removed or the list is cleared.
const BacklogEntry* CBacklogList::At(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

void ResetBacklog() { Backlog.Clear(); }
void FreeBacklog() { Backlog.Clear(); }

// A delta of 0 is a reset to the newest entries, not a scroll: 10 entries in four rows give Top 6.
// Another delta moves Top within the list, so +3 from 6 stays at 6.
void ScrollBacklog(CBacklogView& view, int32_t delta) {
    view.Count = static_cast<int32_t>(Backlog.Count());
    if (delta == 0) {
        if (view.Count > BACKLOG_LINES) {
            view.VisibleRows = BACKLOG_LINES;
            view.Top = view.Count - BACKLOG_LINES;
        } else {
            view.VisibleRows = view.Count;
            view.Top = 0;
        }
    } else {
        view.Top += delta;
        const int32_t last = view.Count - BACKLOG_LINES;
        if (view.Top > last) view.Top = last;
        // This test has to come second: with 2 entries last is -2, and Top is brought back to 0
        // here.
        if (view.Top < 0) view.Top = 0;
    }
    view.First = Backlog.At(view.Top);
}

// Mask 0 of a row is the name, the following ones its lines. An empty line ends the entry, even if
// a later one has text.
void LayoutBacklog(CBacklogView& view) {
    for (uint32_t& id : view.VoiceIds) id = 0;
    FreeMasks(view);
    GlyphFont20.BindDC(1);
    for (int row = 0; row < view.VisibleRows && row < BACKLOG_LINES; ++row) {
        const BacklogEntry* entry = Backlog.At(view.Top + row);
        if (!entry) break;
        view.VoiceIds[row] = entry->VoiceId;
        if (entry->Name[0]) RenderTextMask(GlyphFont20, entry->Name, view.Masks[row][0]);
        for (int line = 0; line < BACKLOG_LINES; ++line) {
            if (!entry->Lines[line][0]) break;
            RenderTextMask(GlyphFont20, entry->Lines[line], view.Masks[row][line + 1]);
        }
    }
    GlyphFont20.ReleaseDC();
}

// Returns -1 when the entries fit in the rows, and DrawBacklog then leaves out the bar. The step
// has 16 fraction bits: 10 entries at Top 3 give 4139690 * 3 >> 16 = 189 pixels below the minimum.
// The end is returned directly because rounding down would make it 378 instead of 379.
int32_t BacklogThumbY(const CBacklogView& view) {
    if (view.Count < BACKLOG_LINES + 1) return -1;
    const int32_t range = view.Count - BACKLOG_LINES;
    if (view.Top >= range) return BACKLOG_THUMB_MAX;
    return BACKLOG_THUMB_MIN + static_cast<int32_t>(((THUMB_TRAVEL << 16) / range * view.Top) >> 16);
}

// Turns a dragged thumb back into a Top: 10 entries take 379 / 6 = 63 pixels a step, so 200 pixels
// below the minimum is Top 3. The result may lie outside the list, and ScrollBacklog clamps it.
// Beyond 379 steps perEntry is 0, and Top is kept rather than divided by zero.
int32_t BacklogTopFromY(const CBacklogView& view) {
    if (view.Count < BACKLOG_LINES + 1) return -1;
    const int32_t perEntry = THUMB_TRAVEL / (view.Count - BACKLOG_LINES);
    if (perEntry <= 0) return view.Top;
    return (view.DragOffset + view.ThumbY - BACKLOG_THUMB_MIN) / perEntry;
}

int32_t EnterBacklogView(CTask* task) {
    SaveSlots(task);
    auto* view = new CBacklogView;
    ScrollBacklog(*view, 0);
    if (CMessageWindow* w = MessageWindow()) ShowMessageWindow(nullptr, 0, w->BustupShown);
    task->Object = view;
    task->Exit = ExitBacklogView;
    task->Routine = ShowBacklog;
    task->Next = nullptr;
    return 1;
}

void ExitBacklogView(CTask* task) {
    if (CBacklogView* view = ViewOf(task)) {
        FreeMasks(*view);
        delete view;
    }
    task->Object = nullptr;
    task->Exit = nullptr;
}

int32_t ShowBacklog(CTask* task) {
    DrawBacklogBackground();
    ShowMessageWindow(nullptr, 0, 0);
    // DrawTask borrows the view; its Exit is left as it was, so the view keeps a single owner.
    DrawTask.Object = task->Object;
    DrawTask.Routine = DrawBacklog;
    DrawTask.Next = nullptr;
    task->Routine = StartBacklog;
    return 1;
}

int32_t StartBacklog(CTask* task) {
    if (CBacklogView* view = ViewOf(task)) LayoutBacklog(*view);
    task->Routine = RunBacklog;
    return 1;
}

int32_t RunBacklog(CTask* task) {
    CBacklogView* view = ViewOf(task);
    if (!view) return 1;
    // A step of 0 must not reach ScrollBacklog, which would jump to the newest entries. Clearing
    // WheelStep keeps one turn from being applied twice.
    if (WheelStep != 0) {
        ScrollBacklog(*view, WheelStep);
        LayoutBacklog(*view);
        WheelStep = 0;
    }
    view->ThumbY = BacklogThumbY(*view);

    // Zone tells what Hovered counts: in zone 0 a message row, in zone 1 the up arrow (0), the
    // down arrow (1) or the thumb (2).
    view->Zone = -1;
    view->Hovered = HitTestRects(ROW_RECTS, view->VisibleRows, MouseX, MouseY);
    if (view->Hovered >= 0) {
        view->Zone = 0;
    } else if (view->VisibleRows == BACKLOG_LINES) {
        const HitRect bar[3] = {{BACKLOG_BAR_X, UP_ARROW_Y, 640, UP_ARROW_Y + ARROW},
                                {BACKLOG_BAR_X, DOWN_ARROW_Y, 640, DOWN_ARROW_Y + ARROW},
                                {BACKLOG_BAR_X, view->ThumbY, 640, view->ThumbY + THUMB_H}};
        view->Hovered = HitTestRects(bar, 3, MouseX, MouseY);
        if (view->Hovered >= 0) view->Zone = 1;
    }

    if (LeftClicked() && view->Hovered >= 0) {
        view->PressX = MouseX;
        view->PressY = MouseY;
        if (view->Zone == 0) {
            const uint32_t voice = view->VoiceIds[view->Hovered];
            if (voice) {
                StopVoice();
                PlayVoice(static_cast<int32_t>(voice));
            }
        } else if (view->Hovered < 2) {
            PlaySE(SE_DECIDE);
            ScrollBacklog(*view, view->Hovered == 0 ? -1 : 1);
            LayoutBacklog(*view);
        } else {
            task->Routine = DragBacklogThumb;
        }
    } else if (RightClicked()) {
        // The exit frees the view while DrawTask still points to it, so DrawTask's slot has to be
        // restored before it draws again. The task gets its earlier Exit and Object back, but its
        // routine is then replaced by MessageWaitRoutine.
        if (task->Exit) task->Exit(task);
        RestoreSlot(*task);
        RestoreSlot(DrawTask);
        ShowMessageWindow(nullptr, 1, 0);
        task->Routine = MessageWaitRoutine;
        task->Next = nullptr;
    }
    return 1;
}

// ThumbY keeps its value from the press while DragOffset follows the mouse; their sum is where the
// thumb is drawn. On release ThumbY is worked out anew from the Top reached.
int32_t DragBacklogThumb(CTask* task) {
    CBacklogView* view = ViewOf(task);
    if (!view) return 1;
    if (MouseLeft) {
        view->DragOffset = MouseY - view->PressY;
        const int32_t top = BacklogTopFromY(*view);
        // Without this test an unmoved thumb would pass a delta of 0 and throw the list to its
        // newest entries.
        if (top != view->Top) {
            ScrollBacklog(*view, top - view->Top);
            LayoutBacklog(*view);
        }
    } else {
        view->ThumbY = BacklogThumbY(*view);
        view->DragOffset = 0;
        task->Routine = RunBacklog;
    }
    return 1;
}

int32_t DrawBacklog(CTask* task) {
    auto* view = static_cast<CBacklogView*>(task->Object);
    if (!view) return 1;
    ScratchScreens[2].Draw(ScreenSurface, 0, 0, nullptr);
    if (view->ThumbY >= 1) {
        const bool clicked = LeftClicked();
        for (int arrow = 0; arrow < 2; ++arrow) {
            int state = 0;
            if (view->Zone == 1 && view->Hovered == arrow) state = clicked ? 2 : 1;
            // Three cells per arrow, the up arrow's first: normal, hovered, clicked. A hovered
            // down arrow starts at 45 + 15 = 60.
            const int cellY = arrow * 3 * ARROW + state * ARROW;
            DrawBarCell(0, cellY, ARROW, ARROW, BACKLOG_BAR_X, arrow == 0 ? UP_ARROW_Y : DOWN_ARROW_Y);
        }
        int32_t y = view->ThumbY + view->DragOffset;
        if (y < BACKLOG_THUMB_MIN) y = BACKLOG_THUMB_MIN;
        if (y > BACKLOG_THUMB_MAX) y = BACKLOG_THUMB_MAX;
        DrawBarCell(ARROW, 0, THUMB_W, THUMB_H, BACKLOG_BAR_X, y);
    }
    for (int row = 0; row < view->VisibleRows && row < BACKLOG_LINES; ++row) {
        // Voice id 0 means no voice: such a row stays white, and a click on it plays nothing.
        const bool lit = view->Zone == 0 && view->Hovered == row && view->VoiceIds[row] != 0;
        for (int m = 0; m < 5; ++m)
            DrawMask(view->Masks[row][m], BACKLOG_ROW_X, BACKLOG_ROW_Y[row] + BACKLOG_LINE_STEP * m,
                     lit ? VOICE_ROW : WHITE);
    }
    return 1;
}
