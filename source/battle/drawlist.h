// The draw list: battle sprites are not drawn where they are asked for but
// queued, and drawn once a frame in ascending sort y, so that a sprite lower
// on the map covers one higher up. The flush also steps the two values the
// sprite sheet's blinking (4) and translucent (15) modes read.
#pragma once

#include <cstdint>

#include "graphics/spritesheet.h"
#include "platform/platform.h"

struct DrawItem {
    DrawItem* Next = nullptr;
    DrawItem* Prev = nullptr;
    uint32_t Key = 0;       // sort y + 200, compared unsigned
    uint32_t Sequence = 0;  // the node count after this push
    plat::Rect Adjust{0, 0, 0, 0};  // source {left shift, top shift, width growth, height growth}
    uint16_t Mode = 0;      // blit mode of CSpriteSheet
    int32_t X = 0, Y = 0;   // screen position of the cell's anchor
    int32_t Frame = 0;      // cell index
    CSpriteSheet* Sheet = nullptr;  // not owned
};

// The sentinel while a battle scene exists (null otherwise) and the number
// of queued requests.
extern DrawItem* DrawList;
extern uint32_t DrawListCount;
// What the sprite sheet's blinking and translucent modes read: the blink
// counter (0..10) and the translucency level (20..130) with its step per
// millisecond, +0.1 or -0.1.
extern int32_t BlinkCounter;
extern double PulseOpacity;
extern double PulseStep;

// The empty sentinel, count 0; then FreeDrawList drops every queued node and
// the sentinel. Made and freed by the battle scene.
void CreateDrawList();
void FreeDrawList();

// Queues a cell; the most recent request stands first in the list. Without a
// draw list, or when memory runs out, the request is dropped.
void PushDrawItem(int mode, int sortY, int x, int y, int frame, CSpriteSheet* sheet);
// The same with a part of the cell: `adjust` moves and grows its source.
void PushDrawItemRect(int mode, int sortY, int x, int y, const plat::Rect& adjust, int frame, CSpriteSheet* sheet);
// Drops the queued requests of a sheet about to be freed: requests queued
// after one frame's flush wait for the next.
void DropDrawItemsOf(const CSpriteSheet* sheet);
// Steps the blink counter and the pulse, then draws and frees every queued
// request in ascending key (the later of equal keys first). While the view is
// frozen (BattleRequest 9) only additive and blinking cells are drawn.
void FlushDrawList();
