// The drawing surfaces: the canvas, the surface every drawing call targets,
// and the three scratch pictures.
#pragma once

#include <cstdint>

#include "graphics/surface.h"

extern CDDS7 CanvasSurface;     // owned, 640x480, system memory
extern CDDS7 ScreenSurface;     // attached to the canvas or to BackSurface's surface
extern CDDS7 ScratchScreens[3];
extern CDDS7* ScratchScreenPtrs[3];  // the scratch screens that were made
// 0: ScreenSurface wraps the canvas; 1: it wraps the back surface.
extern uint32_t DrawingSurfaceSetting;

// Points ScreenSurface at the surface DrawingSurfaceSetting names, copying
// the current picture into it (nothing when it already wraps it).
void ApplyDrawingSurfaceSetting();

// The final release of every graphics object, in shut-down order.
void ReleaseAllGraphics();

// The resident-image module's steps of the start-up and the release.
void CreateNamePlates();
void FreeNamePlates();
void ReleaseResidentImages();
void CreateResidentList();
