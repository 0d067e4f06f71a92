// The pixel-routine slots, filled once at start-up by drawing depth and
// processor, and every routine that can sit behind them: a plain form per
// depth and a SIMD form where the blend runs full screen or for every text.
//
// Every routine works on locked memory in the drawing format, takes colours
// and keys in display format unless it says 0x00BBGGRR, and cuts the block it
// is given to its source and destination, so that a rectangle reaching past a
// surface or a mask draws its inside part only.
#pragma once

#include <cstdint>

#include "graphics/mask.h"
#include "graphics/surface.h"
#include "platform/platform.h"

// Colour (0x00BBGGRR) through the mask block {sx, sy, w, h} at (dx, dy), at an
// opacity 0..255. 1, or 0 when the destination cannot be locked.
using MaskBlitRoutine = int (*)(const CAlphaMask* mask, int sx, int sy, int width, int height, CDDS7* dest, int dx,
                                int dy, uint32_t colour, uint32_t opacity);
// The block {sx, sy, w, h} of `source` through `alpha` (same size as the
// source) times `opacity`, onto (dx, dy). 0, or -1 when a lock fails.
using AlphaDrawRoutine = int (*)(CDDS7* source, const CAlphaMask* alpha, uint32_t opacity, int sx, int sy, int width,
                                 int height, CDDS7* dest, int dx, int dy);
// The second picture blended toward the first by alpha; key -1 for none;
// dest null: the first picture. 0, or -1 when a lock fails.
using CrossFadeRoutine = int (*)(CDDS7* first, const plat::Rect* firstRect, CDDS7* second,
                                 const plat::Rect* secondRect, uint32_t alpha, uint32_t key, CDDS7* dest,
                                 const plat::Rect* destRect);
// The source (null: the destination) blended toward the colour by level.
using ColourFadeRoutine = int (*)(CDDS7* dest, const plat::Rect* rect, uint32_t level, uint32_t colour,
                                  CDDS7* source);
using ColourFilterRoutine = int (*)(int mode, const plat::Rect* srcRect, CDDS7* source, CDDS7* dest);
using BrightRoutine = int (*)(const plat::Rect* destRect, const plat::Rect* srcRect, CDDS7* dest, CDDS7* source);

extern MaskBlitRoutine MaskFillBlit;
extern MaskBlitRoutine MaskEdgeBlit;
extern AlphaDrawRoutine AlphaDraw;
extern CrossFadeRoutine CrossFadeBlit;
extern ColourFadeRoutine ColourFadeBlit;
extern ColourFilterRoutine ColourFilterBlit;
extern BrightRoutine BrightBlit;

// The processor's MMX bit (SIMD forms available).
bool CpuHasMmx();
void SelectMaskBlitters(uint32_t bitsPerPixel, bool mmx);
// SelectPixelRoutines with the depth and the processor given.
void SelectPixelRoutinesFor(uint32_t bitsPerPixel, bool mmx);

// The forms, plain and SIMD.
int MaskFill16(const CAlphaMask*, int, int, int, int, CDDS7*, int, int, uint32_t, uint32_t);
int MaskFill24(const CAlphaMask*, int, int, int, int, CDDS7*, int, int, uint32_t, uint32_t);
int MaskFill24Mmx(const CAlphaMask*, int, int, int, int, CDDS7*, int, int, uint32_t, uint32_t);
int MaskEdge16(const CAlphaMask*, int, int, int, int, CDDS7*, int, int, uint32_t, uint32_t);
int MaskEdge24(const CAlphaMask*, int, int, int, int, CDDS7*, int, int, uint32_t, uint32_t);
int AlphaDraw16(CDDS7*, const CAlphaMask*, uint32_t, int, int, int, int, CDDS7*, int, int);
int AlphaDraw24(CDDS7*, const CAlphaMask*, uint32_t, int, int, int, int, CDDS7*, int, int);
int AlphaDraw24Mmx(CDDS7*, const CAlphaMask*, uint32_t, int, int, int, int, CDDS7*, int, int);
int CrossFadeBlit16(CDDS7*, const plat::Rect*, CDDS7*, const plat::Rect*, uint32_t, uint32_t, CDDS7*,
                    const plat::Rect*);
int CrossFadeBlit16Mmx(CDDS7*, const plat::Rect*, CDDS7*, const plat::Rect*, uint32_t, uint32_t, CDDS7*,
                       const plat::Rect*);
int CrossFadeBlit24(CDDS7*, const plat::Rect*, CDDS7*, const plat::Rect*, uint32_t, uint32_t, CDDS7*,
                    const plat::Rect*);
int CrossFadeBlit24Mmx(CDDS7*, const plat::Rect*, CDDS7*, const plat::Rect*, uint32_t, uint32_t, CDDS7*,
                       const plat::Rect*);
int ColourFadeBlit16(CDDS7*, const plat::Rect*, uint32_t, uint32_t, CDDS7*);
int ColourFadeBlit16Mmx(CDDS7*, const plat::Rect*, uint32_t, uint32_t, CDDS7*);
int ColourFadeBlit24(CDDS7*, const plat::Rect*, uint32_t, uint32_t, CDDS7*);
int ColourFadeBlit24Mmx(CDDS7*, const plat::Rect*, uint32_t, uint32_t, CDDS7*);
int ColourFilter16(int, const plat::Rect*, CDDS7*, CDDS7*);
int ColourFilter24(int, const plat::Rect*, CDDS7*, CDDS7*);
int BrightBlit16(const plat::Rect*, const plat::Rect*, CDDS7*, CDDS7*);
int BrightBlit24(const plat::Rect*, const plat::Rect*, CDDS7*, CDDS7*);

// Draws chosen by depth at each call (sprite blit modes 1, 4 and 15).
// Saturating add of the source's {sx, sy} corner over the destination
// rectangle's size; 0, or -1 when a lock fails.
int AdditiveBlit(const plat::Rect* destRect, const plat::Rect* srcRect, CDDS7* dest, CDDS7* source);
// Sprite mode 1: AdditiveBlit onto ScreenSurface when the rectangle meets the screen.
int DrawAdditive(int dl, int dt, int dr, int db, int sl, int st, int sr, int sb, MemSurface* source);
// Sprite mode 4: BrightBlit through temporary wrappers.
int DrawBrightened(int dl, int dt, int dr, int db, int sl, int st, int sr, int sb, MemSurface* source,
                   MemSurface* dest);
// Sprite mode 15: non-black source pixels over the destination rectangle's
// size; where the blend mask (one byte per map pixel) under a pixel is
// non-zero the pixel moves toward the source by `opacity`, elsewhere it is
// copied. (mapX, mapY) is the map pixel under the destination's corner;
// pixels whose map position is off the mask are copied.
struct BlendMaskView {
    const uint8_t* Rows = nullptr;
    int Pitch = 0;
    int Width = 0;
    int Height = 0;
};
int TranslucentShapeBlit(const plat::Rect* destRect, const plat::Rect* srcRect, CDDS7* dest, CDDS7* source,
                         const BlendMaskView& blend, int mapX, int mapY, uint32_t opacity);
