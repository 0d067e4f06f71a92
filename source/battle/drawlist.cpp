/*
 * Collects the sprites of a frame in a circular, doubly linked list and draws them by ascending
 * key, so that those lower on the map cover those behind. DrawList is a sentinel that carries no
 * sprite; CreateDrawList must run first, since pushes without it are dropped. FlushDrawList draws
 * and frees each item, leaving the list empty for the next frame, and also advances the shared
 * blink and pulse values.
 */
#include "battle/drawlist.h"

#include <new>

#include "battle/Back.h"
#include "battle/state.h"
#include "shell/tasks.h"

DrawItem* DrawList = nullptr;
uint32_t DrawListCount = 0;
double PulseStep = -0.1;
int32_t BlinkCounter = 0;
double PulseOpacity = 20.0;

namespace {

// Keeps keys of sprites slightly above the view in order although they are unsigned: a sort y of
// -50 becomes 150, below the 230 of a sort y of 30.
constexpr uint32_t KEY_OFFSET = 200;
constexpr int32_t BLINK_LAST = 10;
constexpr double PULSE_HIGH = 130.0;
constexpr double PULSE_LOW = 20.0;
constexpr double PULSE_RATE = 0.1;

// Inserts right behind the sentinel, so a walk along Next meets the newest item first.
void Link(DrawItem* item) {
    item->Prev = DrawList;
    item->Next = DrawList->Next;
    DrawList->Next->Prev = item;
    DrawList->Next = item;
}

void Unlink(DrawItem* item) {
    item->Prev->Next = item->Next;
    item->Next->Prev = item->Prev;
}

void Push(int mode, int sortY, int x, int y, const plat::Rect& adjust, int frame, CSpriteSheet* sheet) {
    if (DrawList == nullptr) return;
    DrawItem* item = new (std::nothrow) DrawItem;
    if (item == nullptr) return;
    ++DrawListCount;
    // The key wraps for a sort y below -200: such a sprite is drawn last.
    item->Key = static_cast<uint32_t>(sortY) + KEY_OFFSET;
    // Counts from 1 after a flush. DropDrawItemsOf lowers the count, so a later push can repeat a
    // number.
    item->Sequence = DrawListCount;
    item->Adjust = adjust;
    item->Mode = static_cast<uint16_t>(mode);
    item->X = x;
    item->Y = y;
    item->Frame = frame;
    item->Sheet = sheet;
    Link(item);
}

void StepPulse() {
    if (++BlinkCounter > BLINK_LAST) BlinkCounter = 0;
    // At 0.1 per millisecond, the 110 between the limits take about 1100 ms each way. The blink
    // counter instead advances once per flush, whatever the frame time.
    PulseOpacity += LastFrameMs * PulseStep;
    if (PulseOpacity > PULSE_HIGH) {
        PulseStep = -PULSE_RATE;
        // Pinning to the limit keeps a long frame from overshooting the range.
        PulseOpacity = PULSE_HIGH;
    } else if (PulseOpacity < PULSE_LOW) {
        PulseStep = PULSE_RATE;
        PulseOpacity = PULSE_LOW;
    }
}

void DrawItemCell(const DrawItem& item, const MapBlitInputs& map) {
    if (item.Sheet == nullptr) return;
    // The still view of a spell keeps only the spell's own cells.
    if (BattleRequest == REQUEST_FROZEN && item.Mode != BLIT_ADDITIVE && item.Mode != BLIT_BLINK) return;
    const plat::Rect& a = item.Adjust;
    // An all-zero rectangle stands for the whole cell.
    if (a.left != 0 || a.top != 0 || a.right != 0 || a.bottom != 0)
        item.Sheet->DrawCellPart(item.Mode, item.X, item.Y, a, item.Frame, map);
    else
        item.Sheet->DrawCell(item.Mode, item.X, item.Y, item.Frame, map);
}

}  // namespace

void CreateDrawList() {
    // Frees an earlier list, so calling this again leaks nothing.
    FreeDrawList();
    DrawList = new DrawItem;
    DrawList->Next = DrawList->Prev = DrawList;
    DrawListCount = 0;
}

void FreeDrawList() {
    if (DrawList == nullptr) return;
    for (DrawItem* item = DrawList->Next; item != DrawList;) {
        DrawItem* next = item->Next;
        delete item;
        item = next;
    }
    delete DrawList;
    DrawList = nullptr;
    DrawListCount = 0;
}

void PushDrawItem(int mode, int sortY, int x, int y, int frame, CSpriteSheet* sheet) {
    Push(mode, sortY, x, y, plat::Rect{0, 0, 0, 0}, frame, sheet);
}

void PushDrawItemRect(int mode, int sortY, int x, int y, const plat::Rect& adjust, int frame, CSpriteSheet* sheet) {
    Push(mode, sortY, x, y, adjust, frame, sheet);
}

// Items hold a bare pointer to their sheet, so this must run before a sheet with queued items is
// destroyed.
void DropDrawItemsOf(const CSpriteSheet* sheet) {
    if (DrawList == nullptr || sheet == nullptr) return;
    for (DrawItem* item = DrawList->Next; item != DrawList;) {
        DrawItem* next = item->Next;
        if (item->Sheet == sheet) {
            Unlink(item);
            delete item;
            if (DrawListCount != 0) --DrawListCount;
        }
        item = next;
    }
}

void FlushDrawList() {
    StepPulse();
    if (DrawList == nullptr) {
        DrawListCount = 0;
        return;
    }
    const MapBlitInputs map = CurrentMapBlitInputs();
    // Each pass searches the whole remaining list for the smallest key, so the cost grows with the
    // square of the number of sprites.
    while (DrawListCount != 0) {
        DrawItem* best = nullptr;
        // Strictly smaller only: of equal keys the first met, the most
        // recent push, is drawn first and so ends under the older one.
        for (DrawItem* item = DrawList->Next; item != DrawList; item = item->Next) {
            if (best == nullptr || item->Key < best->Key) best = item;
        }
        if (best == nullptr) {
            // The list ran out before the count did; counting down lets the loop end.
            --DrawListCount;
            continue;
        }
        DrawItemCell(*best, map);
        Unlink(best);
        delete best;
        --DrawListCount;
    }
}
