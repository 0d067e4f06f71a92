/*
 * Pairs a surface with two 8-bit masks that are created at its size and freed whenever it is
 * released, so the three stay in step. Drawing passes the alpha mask and the stored opacity to the
 * global AlphaDraw routine.
 */
#include "graphics/alphasurface.h"

#include "graphics/drawsurfaces.h"
#include "graphics/pixelroutines.h"

CAlphaDDS7::CAlphaDDS7() : Mask(std::make_unique<CAlphaMask>()), Alpha(std::make_unique<CAlphaMask>()) {}

CAlphaDDS7::~CAlphaDDS7() {
    Mask.reset();
    Alpha.reset();
    CDDS7::ReleaseSurface();
}

void CAlphaDDS7::ReleaseSurface() {
    if (Mask) Mask->Free();
    if (Alpha) Alpha->Free();
    CDDS7::ReleaseSurface();
}

int CAlphaDDS7::Create(uint32_t width, uint32_t height, uint32_t caps) {
    ReleaseSurface();
    int made = CreateSurface(width, height, caps, 0xFFFFFFFFu);
    // When this fails both masks stay freed.
    if (made) {
        Mask->Create(width, height, 0);
        Alpha->Create(width, height, 0);
    }
    return made;
}

int CAlphaDDS7::AlphaDraw(int sx, int sy, int width, int height, CDDS7* dest, int dx, int dy) {
    if (!::AlphaDraw) return -1;
    return ::AlphaDraw(this, Alpha.get(), Opacity, sx, sy, width, height, dest, dx, dy);
}

void DrawAlphaSurfaceHalf(const plat::Rect& dest, const plat::Rect* source, CAlphaDDS7& surface) {
    // Only this test uses the right and bottom of dest: the drawn size comes from the source
    // block, so nothing is scaled.
    if (dest.right <= 0 || dest.bottom <= 0 || dest.left >= 640 || dest.top >= 480) return;
    const plat::Rect whole{0, 0, static_cast<int32_t>(surface.Width), static_cast<int32_t>(surface.Height)};
    const plat::Rect& s = source ? *source : whole;
    surface.Opacity = 160;
    surface.AlphaDraw(s.left, s.top, s.right - s.left, s.bottom - s.top, &ScreenSurface, dest.left, dest.top);
}
