// Surfaces: plain memory pictures in the drawing format, and CDDS7, the
// wrapper every drawing call of the game takes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// Capability bits of a surface; callers pass the two memory kinds.
enum : uint32_t {
    SURFACE_OFFSCREEN = 0x40,
    SURFACE_PRIMARY = 0x200,
    SURFACE_SYSTEM_MEMORY = 0x800,
    SURFACE_VIDEO_MEMORY = 0x4000,
};

// Blit flags.
enum : uint32_t {
    BLIT_COLOUR_FILL = 0x400,
    BLIT_KEY_SOURCE = 0x8000,
    BLIT_WAIT = 0x1000000,
};

enum class SurfaceResult : int32_t {
    Ok = 0,
    Failed = -1,
    Lost = -2,         // the picture memory was taken away; Restore gives it back
    InvalidRect = -3,  // a rectangle is empty or leaves its surface
    WrongFormat = -4,  // the two surfaces of a blit have different depths
    OutOfMemory = -5,
};

// One picture in memory: rows of `Pitch` bytes, 2, 3 or 4 bytes a pixel.
// Surfaces outside system memory (and the primary) can be lost, as a display
// device loses its memory: the backend reports it, every surface that can be
// lost then refuses locks and blits until restored. Reference counted.
class MemSurface {
public:
    // A new surface, cleared to 0; null when it cannot be made.
    static MemSurface* Create(int width, int height, uint32_t bitsPerPixel, uint32_t caps);
    // A surface over memory that stays the caller's (system memory, never lost).
    static MemSurface* Wrap(uint8_t* bits, int width, int height, int pitch, uint32_t bitsPerPixel);

    void AddRef() { ++refs_; }
    void Release();  // deletes at the last reference

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A rectangle that is not empty and lies wholly on the surface.
    bool RectInside(const plat::Rect& r) const;
    int Pitch() const { return pitch_; }
    uint32_t BitsPerPixel() const { return bpp_; }
    int BytesPerPixel() const { return static_cast<int>(bpp_ / 8); }
    uint32_t Caps() const { return caps_; }
    bool CanBeLost() const;
    bool IsLost();  // takes a pending loss from the backend first
    SurfaceResult Restore();  // the picture afterwards is black

    // Bits of the rectangle's top-left pixel (null rectangle: the whole
    // surface). Locks nest; each Lock wants its Unlock.
    SurfaceResult Lock(const plat::Rect* rect, uint8_t** bits, int* pitch);
    void Unlock();

    // Copies `srcRect` of `src` (null: all of it) into `dstRect` (null: all of
    // this surface), stretched when the sizes differ, leaving out source
    // pixels equal to the source's key with BLIT_KEY_SOURCE; with
    // BLIT_COLOUR_FILL fills `dstRect` with `fill` instead.
    SurfaceResult Blt(const plat::Rect* dstRect, MemSurface* src, const plat::Rect* srcRect, uint32_t flags,
                      uint32_t fill = 0);

    void SetColourKey(uint32_t key);
    void ClearColourKey();
    bool HasColourKey() const { return keyed_; }
    uint32_t ColourKey() const { return key_; }

    // Direct access for the pixel routines (after a successful Lock).
    uint8_t* Bits() {
        zeroed_ = false;
        return bits_;
    }
    uint8_t* Row(int y) {
        zeroed_ = false;
        return bits_ + static_cast<ptrdiff_t>(y) * pitch_;
    }

    // Marks every surface that can be lost as lost (what the backend's report
    // does); for the display and for tests.
    static void LoseAll();
    static int LiveCount();

    MemSurface(const MemSurface&) = delete;
    MemSurface& operator=(const MemSurface&) = delete;

private:
    MemSurface() = default;
    ~MemSurface();
    static void TakeBackendLoss();

    int width_ = 0, height_ = 0, pitch_ = 0;
    uint32_t bpp_ = 0, caps_ = 0;
    uint8_t* bits_ = nullptr;
    bool external_ = false;
    bool lost_ = false;
    // Every pixel is known to be 0 (made or restored, or filled with 0, and
    // neither handed out nor written since), so that a fill of 0 has nothing
    // to do: the display's surfaces are cleared at start-up and some are
    // never drawn on.
    bool zeroed_ = false;
    bool keyed_ = false;
    uint32_t key_ = 0;
    int refs_ = 1;
    int locks_ = 0;
    MemSurface* prev_ = nullptr;  // the list of live surfaces
    MemSurface* next_ = nullptr;
};

// Every failed surface call passes its result through here.
SurfaceResult ReportDDResult(SurfaceResult result);

// Counts every surface wrapper and the display object; when the count comes
// back to 0 the display's own objects are released.
extern int SurfaceCount;
class CDDRef {
public:
    CDDRef();
    ~CDDRef();
    CDDRef(const CDDRef&) = delete;
    CDDRef& operator=(const CDDRef&) = delete;
};

class CDDS7 : public CDDRef {
public:
    enum : uint32_t { KEY_FLAG = 4 };

    uint32_t Flags = 0;  // KEY_FLAG when a source colour key is set
    uint32_t Attached = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    plat::Rect LockRect{0, 0, 0, 0};
    uint32_t ColourKey = 0;  // the key given to the last CreateSurface
    MemSurface* Surface = nullptr;

    CDDS7() = default;
    virtual ~CDDS7();

    virtual void ReleaseSurface();
    // An off-screen surface in the drawing format; key -1 for none. 1/0.
    int CreateSurface(uint32_t width, uint32_t height, uint32_t caps, uint32_t key);
    int Attach(MemSurface* surface);  // 0 when one is held
    int Detach();                     // only an attached one; always 0
    int Draw(CDDS7& dest, int x, int y, const plat::Rect* src);
    int Draw(MemSurface* dest, int x, int y, const plat::Rect* src);
    int Cls(uint32_t colour, const plat::Rect* rect);
    int Lock(uint8_t** bits, int* pitch, const plat::Rect* rect);
    int LockEx(uint8_t** bits, int* pitch, uint32_t* bitsPerPixel, const plat::Rect* rect);
    void Unlock();
    int SetColorKey(uint32_t key);
    int SetColorKeyFromPixel(int x, int y);
};

// A bare surface in the drawing format: memory 0 lets the device choose, 1 is
// video memory, anything else system memory. 0, or -1 on failure.
int CreateOffscreenSurface(MemSurface** surface, int width, int height, int memory);
