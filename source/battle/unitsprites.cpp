/*
 * Shares one reference-counted sheet per character type. Acquire loads and counts, release counts
 * down, and both the last release and the full clear go through FreeSheet. Lookups leave the count
 * alone.
 */
#include "battle/unitsprites.h"

#include "battle/drawlist.h"
#include "graphics/numbered.h"

UnitSpriteEntry UnitSpriteCache[CHAR_TYPE_COUNT];

namespace {

UnitSpriteEntry* EntryOf(int type) { return ValidCharType(type) ? &UnitSpriteCache[type] : nullptr; }

// A request queued since the last flush would draw from the freed sheet.
void FreeSheet(UnitSpriteEntry& entry) {
    // Must precede the reset, which nulls the pointer that identifies the requests.
    DropDrawItemsOf(entry.Sheet.get());
    entry.References = 0;
    entry.Sheet.reset();
}

}  // namespace

CSpriteSheet* AcquireUnitSprite(int type) {
    UnitSpriteEntry* entry = EntryOf(type);
    if (entry == nullptr) return nullptr;
    // A failed load still leaves a sheet object, so it is not retried while references remain.
    if (entry->References == 0 || !entry->Sheet) {
        entry->Sheet = std::make_unique<CSpriteSheet>();
        if (LoadChar(*entry->Sheet, type, 1)) entry->Sheet->SetColorKeyFromPixel(0, 0);
    }
    ++entry->References;
    return entry->Sheet.get();
}

void ReleaseUnitSprite(int type) {
    UnitSpriteEntry* entry = EntryOf(type);
    // A surplus release, as after FreeUnitSprites, stops here and the count never goes negative.
    if (entry == nullptr || entry->References == 0) return;
    if (--entry->References == 0) FreeSheet(*entry);
}

void FreeUnitSprites() {
    for (UnitSpriteEntry& entry : UnitSpriteCache) {
        if (entry.References != 0 || entry.Sheet) FreeSheet(entry);
    }
}

CSpriteSheet* UnitSprite(int type) {
    UnitSpriteEntry* entry = EntryOf(type);
    return entry != nullptr ? entry->Sheet.get() : nullptr;
}

int UnitSpriteCellHeight(int type) {
    const CSpriteSheet* sheet = UnitSprite(type);
    return sheet != nullptr && sheet->CellCount() > 0 ? sheet->Cells[0].Height : 0;
}
