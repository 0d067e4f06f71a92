#include "graphics/pixelroutines.h"

#include "graphics/display.h"

void SelectPixelRoutines() {}
