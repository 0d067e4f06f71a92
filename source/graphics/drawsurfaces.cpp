/*
 * Keeps the current picture on one of two surfaces, the canvas or the back surface, with
 * ScreenSurface attached to whichever DrawingSurfaceSetting picks. Start-up makes the canvas and
 * switches to it; the release detaches ScreenSurface before the canvas it may share is released.
 */
#include "graphics/drawsurfaces.h"

#include "graphics/display.h"

CDDS7 CanvasSurface;
CDDS7 ScreenSurface;
CDDS7 ScratchScreens[3];
CDDS7* ScratchScreenPtrs[3] = {};
uint32_t DrawingSurfaceSetting = 1;

void ApplyDrawingSurfaceSetting() {
    CDDS7& target = DrawingSurfaceSetting == 0 ? CanvasSurface : BackSurface;
    if (!target.Surface || ScreenSurface.Surface == target.Surface) return;
    ScreenSurface.Detach();
    CDDS7& from = DrawingSurfaceSetting == 0 ? BackSurface : CanvasSurface;
    // The copy comes from the surface not chosen, so the picture survives the switch.
    from.Draw(target, 0, 0, &ScreenRect);
    ScreenSurface.Attach(target.Surface);
}

int CreateDrawingSurfaces() {
    PrimarySurface.Cls(0, nullptr);
    BackSurface.Cls(0, nullptr);
    CanvasSurface.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu);
    DrawingSurfaceSetting = 0;
    ApplyDrawingSurfaceSetting();
    CreateResidentList();
    for (int i = 0; i < 3; ++i) {
        // The first failure ends the loop, so the scratch pointers that are set have no gaps
        // before them.
        if (!ScratchScreens[i].CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu)) break;
        ScratchScreenPtrs[i] = &ScratchScreens[i];
    }
    CreateNamePlates();
    return 1;
}

void ReleaseAllGraphics() {
    if (!DirectDrawInterface) return;
    for (int i = 0; i < 3; ++i) {
        ScratchScreens[i].ReleaseSurface();
        ScratchScreenPtrs[i] = nullptr;
    }
    PrimarySurface.Detach();
    BackSurface.Detach();
    ScreenSurface.Detach();
    FreeNamePlates();
    CanvasSurface.ReleaseSurface();
    CD3DX7::ReleaseAll();
}

void ReleaseGraphics() {
    ReleaseResidentImages();
    ReleaseAllGraphics();
}
