// Fresh input as the command interface reads it: a button or key down now
// that was up in the previous frame. A click that has been used is swallowed
// by writing into the previous-frame button word, so that nothing later in
// the same frame sees it fresh. Sounds go through the battle services.
#pragma once

#include <cstdint>

#include "battle/services.h"
#include "shell/input.h"
#include "sound/soundtables.h"

// A right click or Esc: back out of a menu, a panel or a window.
inline bool BackOut() { return RightClicked() || KeyPressed(DIK_ESCAPE); }
inline bool SpacePressed() { return KeyPressed(DIK_SPACE); }
inline void SwallowLeftClick() { MouseLeftPrev = 1; }

// The cursor sound once each time the pointer comes onto another element.
inline void HoverSound(int32_t& remembered, int id) {
    if (id != remembered && id != 0) Services().PlaySe(SE_CURSOR);
    remembered = id;
}
