// UnitSpriteCache: one character sheet per character type, shared by every
// enemy and ally of the type. Each of them holds one reference; the sheet is
// loaded with the first reference and freed with the last.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/spritesheet.h"
#include "game/tables.h"

struct UnitSpriteEntry {
    int32_t References = 0;
    std::unique_ptr<CSpriteSheet> Sheet;
};
extern UnitSpriteEntry UnitSpriteCache[CHAR_TYPE_COUNT];

// Takes a reference to the type's sheet, loading it (keyed from its top left
// pixel) when it is the first. A sheet that cannot be loaded stays empty: the
// unit is placed and not drawn. Null for a type outside the table.
CSpriteSheet* AcquireUnitSprite(int type);
// Gives the reference back; the last one frees the sheet.
void ReleaseUnitSprite(int type);
// Every sheet freed and every count 0, whoever still holds references.
void FreeUnitSprites();

// The type's sheet while anyone holds it, else null.
CSpriteSheet* UnitSprite(int type);
// Height of cell 0 of the type's sheet; 0 without a sheet or cells.
int UnitSpriteCellHeight(int type);
