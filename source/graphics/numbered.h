// Numbered pictures: a kind's number is looked up in its key table, and its
// position there names the archive of the kind's series (position / 64) and
// the entry in it (position % 64). Each loader makes its target afresh at the
// entry's size, in system memory when `systemMemory` is non-zero; 1/0.
#pragma once

#include <cstdint>

#include "graphics/alphasurface.h"
#include "graphics/spritesheet.h"

int LoadBustup(CAlphaDDS7& surface, int32_t a, int32_t b, int systemMemory);   // a x 100 + b
int LoadFace(CAlphaDDS7& surface, int32_t a, int32_t b, int systemMemory);     // a x 100 + b
int LoadChar(CSpriteSheet& sheet, int32_t number, int systemMemory);
int LoadScriptImage(CSpriteSheet& sheet, int32_t number, int systemMemory);
int LoadMagic(CSpriteSheet& sheet, int32_t number, int alternate, int systemMemory);  // +100 when alternate
int LoadMagicSim(CSpriteSheet& sheet, int32_t a, int32_t b, int systemMemory);  // a x 100 + b
int LoadBackgrd(CSpriteSheet& sheet, int32_t number, int systemMemory);
int LoadBGAni(CSpriteSheet& sheet, int32_t a, int32_t b, int systemMemory);     // a x 100 + b
