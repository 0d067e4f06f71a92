// Resident images: the sheets and alpha pictures every screen uses, loaded at
// start-up and kept for the whole run, the name plates of the character
// types, and the two loaders that fill a sheet or an alpha surface from one
// archive entry.
#pragma once

#include <cstdint>

#include "graphics/alphasurface.h"
#include "graphics/archive.h"
#include "graphics/mask.h"
#include "graphics/spritesheet.h"

// One entry of `file` into the sheet. With `create` the sheet is released
// and made anew at the entry's size (in system memory when `systemMemory`,
// else in video memory); without it the sheet's surface is reused. The
// entry's data part, when it has one, becomes the cell table. 1/0; failures
// go to the debugger only.
// The steps every picture loader shares: the decoders' format, the count and
// index checks (with their debug lines), and the entry.
bool ReadLoadableEntry(const char* file, int32_t index, AifEntry& entry);
// Decodes the entry's picture into the whole of `picture` (and its alpha
// channel into `alpha`); the surface's size bounds the decode. 0 when the
// surface cannot be locked or the picture not decoded. `lockedAt`, when
// given, gets the address of the locked pixels (null when the lock failed).
int DecodeInto(const char* file, int32_t index, CDDS7& picture, const CAlphaMask* alpha,
               uint8_t** lockedAt = nullptr);

int LoadSpriteImage(const char* file, int32_t index, CSpriteSheet& sheet, int create, int systemMemory);
// Likewise into an alpha surface; a PNG's alpha channel fills its alpha, the
// entry's separate alpha part (or its grey values) its mask.
int LoadAlphaImage(const char* file, int32_t index, CAlphaDDS7& surface, int create, int systemMemory);

// A row of SYSTEM_IMAGES: archive path format and number, entry, the sheet or
// the alpha surface it fills, memory kind, colour-key pixel (x -1: no key)
// and the image's name for the failure message.
struct SystemImage {
    const char* PathFormat;
    int32_t Archive;
    int32_t Entry;
    CSpriteSheet* Sheet;
    CAlphaDDS7* Surface;
    uint32_t VideoMemory;
    int32_t KeyX;
    int32_t KeyY;
    const char* Name;
};
constexpr int SYSTEM_IMAGE_COUNT = 36;
extern const SystemImage SYSTEM_IMAGES[SYSTEM_IMAGE_COUNT];

constexpr const char* GMB_ARCHIVE = ".\\HD\\GMB%02d.aif";
constexpr const char* MENU_ARCHIVE = ".\\HD\\Menu%02d.aif";
constexpr const char* SPR_ARCHIVE = ".\\HD\\Spr%02d.aif";

// Loads every row in order: 1, or 0 after the box for the first that fails.
int LoadSystemImages();
// Releases the resident sheets, forgets their list nodes and releases the
// five resident alpha surfaces.
void ReleaseResidentImages();
// How many resident sheets the release list holds.
size_t ResidentImageCount();

constexpr int NAME_PLATE_COUNT = 127;
// Each character type's name rendered in GlyphFont14, by type.
extern CAlphaMask NamePlateMasks[NAME_PLATE_COUNT];

extern CSpriteSheet CursorSheet, WarningSheet, SellNumberSheet, Ld1BarSheet, TileSheet, AllConditionSheet,
    AllSignalSheet, PopupSheet, Popup2Sheet, MMenuSheet, CeInfoBoxSheet, CInfoBoxSheet, TMenuSheet, MsgBoxSheet,
    QuitSheet, RestartSheet, EnviSheet, ConditionSheet, HitSheet, OkMissSheet, NumberSheet, EmotionSheet, DieSheet,
    SnowSheet, StarSheet, EtcSheet, StatusUpSheet, PilSheet, CircleSheet, ArrowSheet, NameBarSheet;
extern CAlphaDDS7 ShadowSurface, DialogueSurface, DialogueSurface2, DialogueSurface3, NameBarSurface;
