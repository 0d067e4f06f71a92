// The display: created at start-up for the main window, presented once per
// frame, re-made on a windowed/full-screen switch.
#pragma once

#include <cstdint>

#include "graphics/surface.h"
#include "platform/platform.h"

// What stands for the display's device object: the picture layout the
// backend shows and the cooperative level in force.
struct DisplayObject {
    plat::PixelLayout Layout = plat::PixelLayout::Bgrx32;
    uint32_t Level = 0;
    bool Clipper = false;
};

// Cooperative levels; the full-screen flag of a level is its lowest bit.
constexpr uint32_t LEVEL_NORMAL = 8;
constexpr uint32_t LEVEL_FULL_SCREEN = 0x13;

class CD3DX7 : public CDDRef {
public:
    uint32_t Window = 0;  // 1 while it is bound to the main window
    uint32_t Bpp = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;

    int Init(uint32_t window, bool windowed, uint32_t bitsPerPixel, uint32_t width, uint32_t height,
             bool backInVideoMemory);
    int CreateDD7();
    int SetCooperativeLevel(uint32_t window, uint32_t level);
    int SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
    int CreateSurfaces(bool fullScreen, bool backInVideoMemory);
    int CreatePrimarySurface();
    int CreateBackSurface(bool videoMemory);
    int AttachClipper(uint32_t window);
    int ToWindowed(uint32_t window);
    int Recreate(uint32_t window, uint32_t level, bool backInVideoMemory);
    static void ReleaseAll();
};

extern CD3DX7 DisplayDevice;
extern DisplayObject* DirectDrawInterface;
extern MemSurface* PrimaryDDSurface;
extern MemSurface* BackDDSurface;
extern CDDS7 PrimarySurface;
extern CDDS7 BackSurface;
extern const plat::Rect ScreenRect;  // {0, 0, 640, 480}

// The layout the display shows for a desktop depth (below 16 bits: 32).
plat::PixelLayout LayoutForDepth(uint32_t bitsPerPixel);

void PresentScreen();

// Start-up and shut-down steps, in the order the shell calls them.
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
