// Image decoders of the archive reader: raw rows, PNG and JPEG, each writing
// straight into locked picture memory (or an 8-bit mask) through the row
// converters chosen from the display's pixel format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "graphics/pixelformat.h"

// Where a decoder writes: the top-left pixel, the distance between rows, the
// size of the picture and its bits per pixel (8 for a mask). A decoder never
// writes outside width x height, whatever size the stream claims.
struct DecodeTarget {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bpp = 0;
};
// An 8-bit mask's rows are its width rounded up to a multiple of 4.
inline uint32_t MaskStride(uint32_t width) { return (width + 3u) & ~3u; }
inline DecodeTarget MaskTarget(uint8_t* bits, uint32_t width, uint32_t height) {
    return {bits, static_cast<int32_t>(MaskStride(width)), width, height, 8};
}

// A row converter: `count` pixels of `srcBits` bits each to pixels of
// `dstBits` bits each; returns 1.
using RowConverter = int (*)(const uint8_t* src, int srcBits, int count, uint8_t* dst, int dstBits);

int CopyRow8(const uint8_t* src, int srcBits, int count, uint8_t* dst, int dstBits);
int ConvertRowRgbTo16(const uint8_t* src, int srcBits, int count, uint8_t* dst, int dstBits);
int ConvertRowBgrTo16(const uint8_t* src, int srcBits, int count, uint8_t* dst, int dstBits);
int ConvertRowRgbTo24(const uint8_t* src, int srcBits, int count, uint8_t* dst, int dstBits);
int ConvertRowBgrTo24(const uint8_t* src, int srcBits, int count, uint8_t* dst, int dstBits);

// The decoders' settings, process-wide, written before every load.
extern PixelFormat DecoderPixelFormat;
extern uint32_t DecoderBpp;
extern RowConverter RowConverter24;     // raw rows of red, green, blue
extern RowConverter RowConverter8;      // raw mask rows
extern RowConverter JpegConverters[5];  // by component count
extern RowConverter PngConverters[7];   // by colour type
void SetDecoderFormat(const PixelFormat& format, uint32_t bitsPerPixel);

// Raw parts, read from the file's position: `width` x `height` pixels, each
// row padded to a multiple of 4 bytes. 1/0.
int LoadRawImage(FILE* file, uint32_t width, uint32_t height, const DecodeTarget& target);
int LoadRawMask(FILE* file, uint32_t width, uint32_t height, const DecodeTarget& mask);
int LoadRawGrey(FILE* file, uint32_t width, uint32_t height, const DecodeTarget& mask);

// A PNG stream from the file's position. Errors end only this image's
// decoding: what was written stays and the result is 0.
class CPngLoader {
public:
    int LoadImage(FILE* file, const DecodeTarget& target);
    int LoadAlphaChannel(FILE* file, const DecodeTarget& mask);  // colour types 4 and 6 only
    int LoadGrey(FILE* file, const DecodeTarget& mask);
};

// A JPEG stream from the file's position, with the same error rule. The
// stream is read until the decoder stops, whatever its expected length
// (0: not known), which sizes the reads only.
class CJpegLoader {
public:
    int LoadImage(FILE* file, const DecodeTarget& target, uint32_t expectedBytes = 0);
    int LoadGrey(FILE* file, const DecodeTarget& mask, uint32_t expectedBytes = 0);
};
