/*
 * Describes pixel formats as a shift, mask and loss per channel and packs colours with them.
 * MakePixelFormat derives the record from channel bit masks, and ConvertColour uses it to drop
 * surplus low bits and move each channel into place.
 */
#include "graphics/pixelformat.h"

PixelFormat DisplayPixelFormat{};
uint32_t DrawingBpp = 32;

namespace {
void FillChannel(uint32_t bitCount, uint32_t bits, uint8_t& shift, uint8_t& mask, uint8_t& loss) {
    shift = 0;
    mask = 0;
    loss = 0;
    // An empty mask has no set bit for the loop below to stop at.
    if (bits == 0) return;
    while (!(bits & (1u << shift))) ++shift;
    // Green 0x07E0 has shift 5 and becomes 0x3F.
    mask = static_cast<uint8_t>(bits >> shift);
    // A five-bit channel drops 3 of 8 bits, a six-bit one 2; deeper formats keep loss 0.
    if (bitCount < 17) loss = mask == 31 ? 3 : 2;
}
}  // namespace

PixelFormat MakePixelFormat(uint32_t bitCount, uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    PixelFormat f{};
    FillChannel(bitCount, redMask, f.ShiftR, f.MaskR, f.LossR);
    FillChannel(bitCount, greenMask, f.ShiftG, f.MaskG, f.LossG);
    FillChannel(bitCount, blueMask, f.ShiftB, f.MaskB, f.LossB);
    return f;
}

PixelFormat PixelFormatOf(plat::PixelLayout layout) {
    switch (layout) {
        case plat::PixelLayout::Rgb565: return MakePixelFormat(16, 0xF800, 0x07E0, 0x001F);
        case plat::PixelLayout::Rgb555: return MakePixelFormat(16, 0x7C00, 0x03E0, 0x001F);
        case plat::PixelLayout::Bgr24: return MakePixelFormat(24, 0xFF0000, 0xFF00, 0xFF);
        case plat::PixelLayout::Bgrx32: break;
    }
    return MakePixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
}

uint32_t BitsPerPixelOf(plat::PixelLayout layout) {
    switch (layout) {
        case plat::PixelLayout::Rgb565:
        case plat::PixelLayout::Rgb555: return 16;
        case plat::PixelLayout::Bgr24: return 24;
        case plat::PixelLayout::Bgrx32: break;
    }
    return 32;
}

uint32_t ConvertColour(uint32_t bgr, const PixelFormat& f) {
    uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    // Full red in 5-6-5 is 255 >> 3 = 31, then 31 << 11 = 0xF800.
    return ((r >> f.LossR) << f.ShiftR) | ((g >> f.LossG) << f.ShiftG) | ((b >> f.LossB) << f.ShiftB);
}
