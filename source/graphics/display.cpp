/*
 * Owns the display object and its primary and back surfaces, builds them in a fixed order and
 * shows the drawn frame in the window. CreateDisplay runs the chain of object, level, primary
 * surface and back surface, where later steps rely on what earlier ones stored.
 * AttachDisplaySurfaces then points the global wrappers at the raw surfaces. A mode switch is
 * DropDisplay followed by RemakeDisplay, which share the note of where ScreenSurface was pointing.
 */
#include "graphics/display.h"

#include "graphics/drawsurfaces.h"
#include "graphics/pixelformat.h"
#include "platform/faults.h"
#include "shell/diagnostics.h"
#include "shell/window.h"

CD3DX7 DisplayDevice;
DisplayObject* DirectDrawInterface = nullptr;
MemSurface* PrimaryDDSurface = nullptr;
MemSurface* BackDDSurface = nullptr;
CDDS7 PrimarySurface;
CDDS7 BackSurface;
const plat::Rect ScreenRect{0, 0, 640, 480};

namespace {
DisplayObject TheDisplayObject;

void ReleaseSurfacePair() {
    if (BackDDSurface) BackDDSurface->Release();
    BackDDSurface = nullptr;
    // A primary exists only while the platform display is open, so the two are closed together.
    // The null pointers let this run twice in a row, as it does in DropDisplay and then
    // RemakeDisplay.
    if (PrimaryDDSurface) {
        PrimaryDDSurface->Release();
        plat::CloseDisplay();
    }
    PrimaryDDSurface = nullptr;
}

void NoFlip() {}
}  // namespace

plat::PixelLayout LayoutForDepth(uint32_t bpp) {
    switch (bpp) {
        case 16: return plat::PixelLayout::Rgb565;
        case 24: return plat::PixelLayout::Bgr24;
        default: return plat::PixelLayout::Bgrx32;
    }
}

int CD3DX7::CreateDD7() {
    // Repeated calls keep the object and its state; after ReleaseAll has cleared the pointer, the
    // next call resets it to defaults.
    if (DirectDrawInterface) return 1;
    if (plat::FaultActive("display.object")) {
        DebugPrintf("CD3DX7::CreateDD7()");
        ReportDDResult(SurfaceResult::Failed);
        return 0;
    }
    TheDisplayObject = DisplayObject{};
    DirectDrawInterface = &TheDisplayObject;
    return 1;
}

int CD3DX7::SetCooperativeLevel(uint32_t, uint32_t level) {
    if (!DirectDrawInterface || plat::FaultActive("display.level")) {
        DebugPrintf("CD3DX7::SetCooperativeLevel()\n");
        ReportDDResult(SurfaceResult::Failed);
        return 0;
    }
    DirectDrawInterface->Level = level;
    return 1;
}

int CD3DX7::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    if (!DirectDrawInterface || plat::FaultActive("display.mode")) {
        DebugPrintf("CD3DX7::SetDisplayMode()\n");
        ReportDDResult(SurfaceResult::Failed);
        return 0;
    }
    // Only records the mode; the surfaces made next take their size and depth from these fields.
    Width = width;
    Height = height;
    Bpp = bitsPerPixel;
    return 1;
}

int CD3DX7::CreatePrimarySurface() {
    // Bit 0 of the level decides: 0x13 & 1 is 1, full screen; 8 & 1 is 0, windowed. The level must
    // therefore be set before this call.
    bool windowed = !(DirectDrawInterface && (DirectDrawInterface->Level & 1));
    plat::PixelLayout layout = LayoutForDepth(Bpp);
    MemSurface* s = nullptr;
    if (DirectDrawInterface && plat::OpenDisplay(windowed, layout)) {
        s = MemSurface::Create(static_cast<int>(Width), static_cast<int>(Height), BitsPerPixelOf(layout),
                               SURFACE_PRIMARY);
        // Undoes OpenDisplay here, since ReleaseSurfacePair closes the display only when a primary
        // exists.
        if (!s) plat::CloseDisplay();
    }
    if (!s) {
        DebugPrintf("CD3DX7::CreatePrimarySurface()");
        ReportDDResult(SurfaceResult::Failed);
        return 0;
    }
    // CreateBackSurface takes its depth from this, which is why the primary has to come first.
    DirectDrawInterface->Layout = layout;
    PrimaryDDSurface = s;
    return 1;
}

int CD3DX7::CreateBackSurface(bool videoMemory) {
    MemSurface* s = nullptr;
    if (DirectDrawInterface)
        s = MemSurface::Create(static_cast<int>(Width), static_cast<int>(Height),
                               BitsPerPixelOf(DirectDrawInterface->Layout),
                               SURFACE_OFFSCREEN | (videoMemory ? SURFACE_VIDEO_MEMORY : SURFACE_SYSTEM_MEMORY));
    if (!s) {
        DebugPrintf("CD3DX7::CreateBackSurface()");
        ReportDDResult(SurfaceResult::OutOfMemory);
        return 0;
    }
    BackDDSurface = s;
    return 1;
}

int CD3DX7::CreateSurfaces(bool fullScreen, bool backInVideoMemory) {
    if (fullScreen && !SetDisplayMode(Width, Height, Bpp)) return 0;
    if (!CreatePrimarySurface()) return 0;
    return CreateBackSurface(backInVideoMemory);
}

int CD3DX7::AttachClipper(uint32_t) {
    // The backend confines the picture to the window itself; the clipper is
    // only remembered.
    if (!DirectDrawInterface || !PrimaryDDSurface) return 0;
    DirectDrawInterface->Clipper = true;
    return 1;
}

int CD3DX7::Init(uint32_t window, bool windowed, uint32_t bitsPerPixel, uint32_t width, uint32_t height,
                 bool backInVideoMemory) {
    Window = window;
    Bpp = bitsPerPixel;
    Width = width;
    Height = height;
    if (!CreateDD7()) return 0;
    if (!SetCooperativeLevel(window, windowed ? LEVEL_NORMAL : LEVEL_FULL_SCREEN)) return 0;
    if (windowed) {
        if (!CreateSurfaces(false, backInVideoMemory)) return 0;
        // Its result can be ignored: the object and the primary it checks for were both just made.
        AttachClipper(window);
        return 1;
    }
    // Full screen puts the back surface in video memory whatever the caller asked; the flag counts
    // only for a window.
    return CreateSurfaces(true, true);
}

int CD3DX7::ToWindowed(uint32_t window) {
    SetCooperativeLevel(window, LEVEL_NORMAL);
    ReleaseSurfacePair();
    if (DirectDrawInterface) DirectDrawInterface->Clipper = false;
    return 1;
}

int CD3DX7::Recreate(uint32_t window, uint32_t level, bool backInVideoMemory) {
    ReleaseSurfacePair();
    if (!SetCooperativeLevel(window, level)) return 0;
    if (!(level & 1)) {
        if (!CreateSurfaces(false, backInVideoMemory)) return 0;
        AttachClipper(window);
        return 1;
    }
    return CreateSurfaces(true, true);
}

void CD3DX7::ReleaseAll() {
    ReleaseSurfacePair();
    DirectDrawInterface = nullptr;
    // Clears the hook only if it is still the one set by CreateDisplay, leaving any other alone.
    if (FlipToGdiHook == NoFlip) FlipToGdiHook = nullptr;
}

void PresentScreen() {
    if (!PrimaryDDSurface || !ScreenSurface.Surface) return;
    MemSurface* source = ScreenSurface.Surface;
    if (PrimaryDDSurface->IsLost()) {
        // Nothing else ever draws onto the primary, so a lost one would stay
        // lost: it is given back here and shown from the next frame on.
        ReportDDResult(SurfaceResult::Lost);
        PrimaryDDSurface->Restore();
        return;
    }
    if (source->IsLost()) {
        // The same for a lost drawing target: the pixel routines only lock
        // it, and a lock never restores.
        ReportDDResult(SurfaceResult::Lost);
        source->Restore();
    }
    uint8_t* bits = nullptr;
    int pitch = 0;
    SurfaceResult r = source->Lock(&ScreenRect, &bits, &pitch);
    if (r != SurfaceResult::Ok) {
        ReportDDResult(r);
        return;
    }
    // Present is given no depth, so a source of another depth would be misread; that frame is
    // skipped, but the lock is still released below.
    if (source->BitsPerPixel() == PrimaryDDSurface->BitsPerPixel()) plat::Present(bits, pitch);
    source->Unlock();
}

// ---------------------------------------------------------------- start-up steps

int CreateDisplay(bool windowed, uint32_t bitsPerPixel) {
    // Anything but 16 or 24 ends up as 32: 8 and 15 are raised here, 48 is brought down by the
    // next line.
    uint32_t drawing = bitsPerPixel >= 16 ? bitsPerPixel : 32;
    if (drawing != 16 && drawing != 24) drawing = 32;
    DrawingBpp = drawing;
    if (!DisplayDevice.Init(1, windowed, drawing, 640, 480, true)) return 0;
    FlipToGdiHook = NoFlip;
    return 1;
}

void AttachDisplaySurfaces() {
    PrimarySurface.Attach(PrimaryDDSurface);
    BackSurface.Attach(BackDDSurface);
    if (!DirectDrawInterface || !PrimaryDDSurface) {
        DebugPrintf("CDDS7::GetPixelFormat()\n");
        DisplayPixelFormat = PixelFormat{};
        return;
    }
    DisplayPixelFormat = PixelFormatOf(DirectDrawInterface->Layout);
}

void PresentFrame() { PresentScreen(); }

namespace {
bool ScreenWasOnBack = false;
}

void DropDisplay() {
    // Must come before the release, which nulls BackDDSurface. The first test keeps an empty
    // ScreenSurface from matching a null back surface.
    ScreenWasOnBack = ScreenSurface.Surface && ScreenSurface.Surface == BackDDSurface;
    PrimarySurface.Detach();
    BackSurface.Detach();
    ScreenSurface.Detach();
    DisplayDevice.ToWindowed(DisplayDevice.Window);
}

int RemakeDisplay(bool windowed) {
    // Size and depth come from the fields Init stored, so the pixel format needs no refresh. On
    // failure the wrappers stay detached.
    if (!DisplayDevice.Recreate(DisplayDevice.Window, windowed ? LEVEL_NORMAL : LEVEL_FULL_SCREEN, true)) return 0;
    PrimarySurface.Attach(PrimaryDDSurface);
    BackSurface.Attach(BackDDSurface);
    // The old back surface is gone, so a screen that was drawn there moves to the new one;
    // otherwise it is pointed at the canvas.
    ScreenSurface.Attach(ScreenWasOnBack ? BackDDSurface : CanvasSurface.Surface);
    return 1;
}
