#include "graphics/display.h"

#include "platform/platform.h"

#include <vector>

namespace {
plat::PixelLayout Layout = plat::PixelLayout::Bgrx32;
std::vector<uint8_t> Picture;

plat::PixelLayout LayoutForDepth(uint32_t bpp) {
    switch (bpp) {
        case 16: return plat::PixelLayout::Rgb565;
        case 15: return plat::PixelLayout::Rgb555;
        case 24: return plat::PixelLayout::Bgr24;
        default: return plat::PixelLayout::Bgrx32;
    }
}
}  // namespace

int CreateFontHandle() { return 1; }
void CreateGlyphFonts() {}
void DeleteGlyphFonts() {}

int CreateDisplay(bool windowed, uint32_t bitsPerPixel) {
    Layout = LayoutForDepth(bitsPerPixel < 16 ? 16 : bitsPerPixel);
    Picture.assign(640 * 480 * 4, 0);
    return plat::OpenDisplay(windowed, Layout) ? 1 : 0;
}

void AttachDisplaySurfaces() {}
void SelectPixelRoutines() {}
void FreeMaskBuffers() {}
void ReleaseGraphics() { plat::CloseDisplay(); }

void PresentFrame() {
    if (!Picture.empty()) plat::Present(Picture.data(), 640 * 4);
}

void DropDisplay() { plat::CloseDisplay(); }
int RemakeDisplay(bool windowed) { return plat::OpenDisplay(windowed, Layout) ? 1 : 0; }
