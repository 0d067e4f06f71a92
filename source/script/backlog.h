// The message history: the last 50 text pages the scenario showed, and the
// viewer that lists them four at a time over a darkened copy of the screen,
// scrolls with arrows, a draggable thumb and the wheel, and replays a page's
// voice on a click.
#pragma once

#include <cstdint>
#include <deque>

#include "graphics/mask.h"
#include "shell/tasks.h"

constexpr int BACKLOG_CAPACITY = 50;
constexpr int BACKLOG_TEXT_BYTES = 63;  // 62 bytes of text and the terminator
constexpr int BACKLOG_LINES = 4;

struct BacklogEntry {
    uint32_t VoiceId = 0;  // 0: the page had no voice
    uint32_t LineCount = 0;
    char Lines[5][BACKLOG_TEXT_BYTES] = {};  // four are used
    char Name[BACKLOG_TEXT_BYTES] = {};      // empty when nobody spoke
};

class CBacklogList {
public:
    uint32_t Capacity = BACKLOG_CAPACITY;

    // Copies the voice, the first `lineCount` lines (at most four) and the
    // name (null: none), each cut to 62 bytes at a character boundary, as the
    // newest entry. The caller makes room first (RemoveOldest).
    void Add(uint32_t voiceId, const char* name, uint32_t lineCount, const char* const lines[4]);
    void RemoveOldest();
    void Clear();

    uint32_t Count() const { return static_cast<uint32_t>(entries_.size()); }
    // Entry `index`, 0 the oldest; null past the newest.
    const BacklogEntry* At(int32_t index) const;

private:
    std::deque<BacklogEntry> entries_;  // oldest first
};

extern CBacklogList Backlog;

// Start-up: an empty history. Shut-down: every entry freed.
void ResetBacklog();
void FreeBacklog();

// The viewer, the overlay's object in SceneTask and DrawTask.
struct CBacklogView {
    uint32_t VoiceIds[BACKLOG_LINES] = {};
    CAlphaMask Masks[BACKLOG_LINES][5];  // per row: the name, then lines 1 to 4
    const BacklogEntry* First = nullptr;
    int32_t Count = -1;
    int32_t Top = -1;
    int32_t VisibleRows = -1;
    int32_t ThumbY = -1;  // -1 while no scroll bar shows
    int32_t DragOffset = 0;
    int32_t PressX = 0, PressY = 0;
    int32_t Zone = -1;     // -1 none, 0 the rows, 1 the scroll bar
    int32_t Hovered = -1;  // a row in zone 0; 0 up, 1 down, 2 thumb in zone 1
};

// Layout.
constexpr int BACKLOG_ROW_X = 5;
constexpr int BACKLOG_ROW_Y[BACKLOG_LINES] = {3, 122, 241, 360};
constexpr int BACKLOG_LINE_STEP = 22;
constexpr int BACKLOG_BAR_X = 625;
constexpr int BACKLOG_THUMB_MIN = 15;
constexpr int BACKLOG_THUMB_MAX = 394;

// The text window's history request.
int32_t EnterBacklogView(CTask* task);
void ExitBacklogView(CTask* task);
int32_t ShowBacklog(CTask* task);
int32_t StartBacklog(CTask* task);
int32_t RunBacklog(CTask* task);
int32_t DragBacklogThumb(CTask* task);
int32_t DrawBacklog(CTask* task);

void ScrollBacklog(CBacklogView& view, int32_t delta);
void LayoutBacklog(CBacklogView& view);
int32_t BacklogThumbY(const CBacklogView& view);
int32_t BacklogTopFromY(const CBacklogView& view);
