#include "graphics/display.h"

int CreateFontHandle() { return 1; }
void CreateGlyphFonts() {}
void DeleteGlyphFonts() {}
