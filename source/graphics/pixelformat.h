// The drawing surfaces' pixel format: where each channel sits in a pixel and
// how an 0x00BBGGRR colour becomes a pixel value.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Three triples, each in the order red, green, blue.
struct PixelFormat {
    uint8_t ShiftR, ShiftG, ShiftB;  // lowest bit of the channel
    uint8_t MaskR, MaskG, MaskB;     // channel mask shifted down (0x1f, 0x3f or 0xff)
    uint8_t LossR, LossG, LossB;     // bits an 8-bit value loses (16-bit formats only)
};
static_assert(sizeof(PixelFormat) == 9);

extern PixelFormat DisplayPixelFormat;
// Bits per pixel of every drawing surface (16, 24 or 32). It is the desktop's
// depth, except below 16 bits, where the program draws at 32 bits.
extern uint32_t DrawingBpp;

// The record for a format given by its bit count and channel bit masks.
PixelFormat MakePixelFormat(uint32_t bitCount, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
// The record and bit count of one of the platform's picture layouts.
PixelFormat PixelFormatOf(plat::PixelLayout layout);
uint32_t BitsPerPixelOf(plat::PixelLayout layout);

// 0x00BBGGRR to a pixel value of the format.
uint32_t ConvertColour(uint32_t bgr, const PixelFormat& format);
inline uint32_t ConvertColour(uint32_t bgr) { return ConvertColour(bgr, DisplayPixelFormat); }

// Channel masks in place (not shifted down) of a 16-bit format.
inline uint32_t RedMask16(const PixelFormat& f) { return uint32_t(f.MaskR) << f.ShiftR; }
inline uint32_t GreenMask16(const PixelFormat& f) { return uint32_t(f.MaskG) << f.ShiftG; }
inline uint32_t BlueMask16(const PixelFormat& f) { return uint32_t(f.MaskB) << f.ShiftB; }
