// The display: created at start-up for the main window, presented once per
// frame, re-made on a windowed/full-screen switch.
#pragma once

#include <cstdint>

int CreateFontHandle();    // the small 16-pixel font; 1 on success
void CreateGlyphFonts();   // the nine glyph fonts
void DeleteGlyphFonts();
int CreateDisplay(bool windowed, uint32_t bitsPerPixel);  // 1 on success
void AttachDisplaySurfaces();  // wrappers of the display's surfaces, pixel format
void SelectPixelRoutines();
int CreateDrawingSurfaces();
int LoadSystemImages();    // 0 after its own message box
void FreeMaskBuffers();
void ReleaseGraphics();
void PresentFrame();       // ScreenSurface to the window
// The windowed/full-screen switch: drop the display's surfaces, then make
// them anew for the new mode (1 on success).
void DropDisplay();
int RemakeDisplay(bool windowed);
