/*
 * Chooses which form of each pixel routine the rest of the program calls through the function
 * pointers. SelectPixelRoutines passes on the drawing depth and the processor's MMX bit, and the
 * slots are then set together, the mask ones through SelectMaskBlitters.
 */
#include "graphics/pixelroutines.h"

#include "graphics/display.h"
#include "graphics/pixelformat.h"
#include "shell/program.h"

// The slots start on the plain 24-bit forms, so a call made before selection still finds a
// routine.
MaskBlitRoutine MaskFillBlit = MaskFill24;
MaskBlitRoutine MaskEdgeBlit = MaskEdge24;
AlphaDrawRoutine AlphaDraw = AlphaDraw24;
CrossFadeRoutine CrossFadeBlit = CrossFadeBlit24;
ColourFadeRoutine ColourFadeBlit = ColourFadeBlit24;
ColourFilterRoutine ColourFilterBlit = ColourFilter24;
BrightRoutine BrightBlit = BrightBlit24;

bool CpuHasMmx() { return (CpuFeatures & (1u << 23)) != 0; }

void SelectMaskBlitters(uint32_t bpp, bool mmx) {
    if (bpp < 24) {
        MaskFillBlit = MaskFill16;
        MaskEdgeBlit = MaskEdge16;
    } else {
        MaskFillBlit = mmx ? MaskFill24Mmx : MaskFill24;
        // The edge routine has no SIMD form, so `mmx` does not matter here.
        MaskEdgeBlit = MaskEdge24;
    }
}

void SelectPixelRoutinesFor(uint32_t bpp, bool mmx) {
    SelectMaskBlitters(bpp, mmx);
    if (bpp < 24) AlphaDraw = AlphaDraw16;
    else AlphaDraw = mmx ? AlphaDraw24Mmx : AlphaDraw24;
    // This test and the `< 24` ones agree for depths 16, 24 and 32.
    if (bpp == 16) {
        CrossFadeBlit = mmx ? CrossFadeBlit16Mmx : CrossFadeBlit16;
        ColourFadeBlit = mmx ? ColourFadeBlit16Mmx : ColourFadeBlit16;
        ColourFilterBlit = ColourFilter16;
        BrightBlit = BrightBlit16;
    } else {
        CrossFadeBlit = mmx ? CrossFadeBlit24Mmx : CrossFadeBlit24;
        ColourFadeBlit = mmx ? ColourFadeBlit24Mmx : ColourFadeBlit24;
        ColourFilterBlit = ColourFilter24;
        BrightBlit = BrightBlit24;
    }
}

// By the drawing depth, which is never below 16 bits: under a desktop of
// fewer bits the display draws at 32.
void SelectPixelRoutines() { SelectPixelRoutinesFor(DrawingBpp, CpuHasMmx()); }
