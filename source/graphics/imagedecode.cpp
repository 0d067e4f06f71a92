/*
 * Converts rows of pixels to the display's format and reads uncompressed picture parts from a
 * file. SetDecoderFormat stores the format and fills the converter pointers and tables that the
 * decoders look up, so it has to run before a colour picture is loaded; until then RowConverter24
 * is null and LoadRawImage returns 0. The three raw loaders share one row loop, which clips to the
 * target, and differ in the row layout and converter they hand it.
 */
#include "graphics/imagedecode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

PixelFormat DecoderPixelFormat{};
uint32_t DecoderBpp = 0;
RowConverter RowConverter24 = nullptr;
// Does not depend on the display format, so masks can be loaded before SetDecoderFormat has run.
RowConverter RowConverter8 = CopyRow8;
RowConverter JpegConverters[5] = {};
RowConverter PngConverters[7] = {};

namespace {

// Each channel loses its low bits by the Loss value and moves up by the Shift value. With a loss
// of 3 and a shift of 11, red 200 becomes 25 and then 51200.
template <bool BgrSource>
int ConvertTo16(const uint8_t* src, int srcBits, int count, uint8_t* dst, int dstBits) {
    const PixelFormat& f = DecoderPixelFormat;
    const int srcStep = srcBits / 8;
    const int dstStep = dstBits / 8;
    for (int i = 0; i < count; ++i, src += srcStep, dst += dstStep) {
        uint32_t r = BgrSource ? src[2] : src[0];
        uint32_t g = src[1];
        uint32_t b = BgrSource ? src[0] : src[2];
        uint16_t v = static_cast<uint16_t>(((r >> f.LossR) << f.ShiftR) | ((g >> f.LossG) << f.ShiftG) |
                                           ((b >> f.LossB) << f.ShiftB));
        // Copied as bytes, since dst need not be aligned for a 16-bit write.
        std::memcpy(dst, &v, 2);
    }
    return 1;
}

// Three channel bytes of a 4-byte source pixel (the fourth, alpha or filler,
// dropped) placed as blue, green, red in bytes 0, 1, 2 of a 32-bit pixel
// whose byte 3 stays.
inline uint32_t Placed(uint32_t in, uint32_t out, bool bgrSource) {
    // Read as a little-endian word, bytes R, G, B, X are 0xXXBBGGRR. The swap gives 0xRRGGBBXX and
    // the shift drops X, which leaves blue in the low byte.
    const uint32_t bgr = bgrSource ? (in & 0xFFFFFFu) : (__builtin_bswap32(in) >> 8);
    return (out & 0xFF000000u) | bgr;
}

// The loops share i, each going on where the one before stopped. The source and destination rows
// must not overlap, as __restrict promises the compiler.
template <bool BgrSource, int SrcStep, int DstStep>
void PlaceStandard(const uint8_t* __restrict src, int count, uint8_t* __restrict dst) {
    int i = 0;
    if constexpr (SrcStep == 4 && DstStep == 4) {
#if defined(__SSE2__)
        const __m128i low = _mm_set1_epi32(0xFF), mid = _mm_set1_epi32(0xFF00), top = _mm_set1_epi32(int(0xFF000000u));
        for (; i + 4 <= count; i += 4) {
            const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
            const __m128i out = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * i));
            __m128i bgr;
            if constexpr (BgrSource) {
                // andnot inverts its first operand, so this clears the top byte of each pixel and
                // keeps the other three.
                bgr = _mm_andnot_si128(top, in);
            } else {
                // Swaps red and blue: the low byte moves up 16 bits, the third comes down 16, and
                // green stays in the middle.
                bgr = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(in, low), 16), _mm_and_si128(in, mid)),
                                   _mm_and_si128(_mm_srli_epi32(in, 16), low));
            }
            // The destination's own top byte is put back, as in Placed, so both loops give the
            // same result.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), _mm_or_si128(_mm_and_si128(out, top), bgr));
        }
#endif
        for (; i < count; ++i) {
            uint32_t in, out;
            std::memcpy(&in, src + 4 * i, 4);
            std::memcpy(&out, dst + 4 * i, 4);
            out = Placed(in, out, BgrSource);
            std::memcpy(dst + 4 * i, &out, 4);
        }
        return;
    }
    if constexpr (SrcStep == 3 && DstStep == 4) {
        // Whole words: four source bytes read, three kept; the last pixel is
        // left to the byte loop so that no read passes the row.
        for (; i + 1 < count; ++i) {
            uint32_t in, out;
            std::memcpy(&in, src + 3 * i, 4);
            std::memcpy(&out, dst + 4 * i, 4);
            out = Placed(in, out, BgrSource);
            std::memcpy(dst + 4 * i, &out, 4);
        }
    }
    for (; i < count; ++i) {
        const uint8_t* p = src + SrcStep * i;
        uint8_t* q = dst + DstStep * i;
        q[0] = BgrSource ? p[0] : p[2];
        q[1] = p[1];
        q[2] = BgrSource ? p[2] : p[0];
    }
}

template <bool BgrSource>
int ConvertTo24(const uint8_t* src, int srcBits, int count, uint8_t* dst, int dstBits) {
    const PixelFormat& f = DecoderPixelFormat;
    const int srcStep = srcBits / 8;
    const int dstStep = dstBits / 8;
    // Byte positions of the channels; a position outside the pixel (a format
    // without the channel) is not written.
    const int pr = f.ShiftR / 8, pg = f.ShiftG / 8, pb = f.ShiftB / 8;
    const int sr = BgrSource ? 2 : 0, sb = BgrSource ? 0 : 2;
    // The usual layout (blue, green, red in bytes 0, 1, 2) with constant
    // offsets, which the compiler turns into a tight loop.
    if (pr == 2 && pg == 1 && pb == 0 && (srcStep == 3 || srcStep == 4) && (dstStep == 4 || dstStep == 3)) {
        if (srcStep == 3 && dstStep == 4) PlaceStandard<BgrSource, 3, 4>(src, count, dst);
        else if (srcStep == 3) PlaceStandard<BgrSource, 3, 3>(src, count, dst);
        else if (dstStep == 4) PlaceStandard<BgrSource, 4, 4>(src, count, dst);
        else PlaceStandard<BgrSource, 4, 3>(src, count, dst);
        return 1;
    }
    // Other layouts, such as red in byte 0, are placed channel by channel. A byte that no channel
    // claims keeps its value.
    for (int i = 0; i < count; ++i, src += srcStep, dst += dstStep) {
        if (pr < dstStep) dst[pr] = src[sr];
        if (pg < dstStep) dst[pg] = src[1];
        if (pb < dstStep) dst[pb] = src[sb];
    }
    return 1;
}

// The lower bound of 8 bits keeps a destination step of at least one byte for the converters.
bool Usable(const DecodeTarget& t) { return t.bits && t.width && t.height && t.bpp >= 8; }

// Raw parts: `rowBytes` per stored row, of which the first `used` are
// converted; rows past the end of the data convert from zeros.
int LoadRawRows(FILE* file, uint32_t width, uint32_t height, uint64_t rowBytes, int srcBits,
                const DecodeTarget& target, RowConverter convert) {
    if (!Usable(target) || !convert) return 0;
    // A picture larger than the target is cut at the right and bottom; a smaller one leaves the
    // rest of the target as it was.
    const uint32_t columns = std::min(width, target.width);
    const uint32_t rows = std::min(height, target.height);
    // A 24-bit picture 5 wide has rows of 16 bytes. For a target 3 wide, 9 of them are used and
    // the other 7 are skipped below.
    const uint64_t used = std::min<uint64_t>(rowBytes, uint64_t(columns) * (srcBits / 8));
    std::vector<uint8_t> buffer(std::max<uint64_t>(used, 4));
    for (uint32_t y = 0; y < rows; ++y) {
        // Cleared for each row, or a short read would show the previous row's pixels again.
        std::fill(buffer.begin(), buffer.end(), 0);
        size_t got = std::fread(buffer.data(), 1, used, file);
        // After a short read there is nothing left to skip. The remaining rows then come out of
        // the cleared buffer, and the load still returns 1.
        if (got == used && rowBytes > used) std::fseek(file, static_cast<long>(rowBytes - used), SEEK_CUR);
        convert(buffer.data(), srcBits, static_cast<int>(columns),
                target.bits + static_cast<ptrdiff_t>(y) * target.pitch, static_cast<int>(target.bpp));
    }
    return 1;
}

// Rounds up to a multiple of 4: 15 becomes 16, and 16 stays. Done in 64 bits so that three times a
// large width does not wrap.
uint64_t PaddedRow(uint64_t bytes) { return (bytes + 3) & ~uint64_t(3); }

}  // namespace

// Keeps the first byte of each source pixel and repeats it through the destination pixel: 0x80
// becomes 0x80808080 at 32 bits. From a 24-bit source this takes the first channel as the grey
// value.
int CopyRow8(const uint8_t* src, int srcBits, int count, uint8_t* dst, int dstBits) {
    const int srcStep = srcBits / 8;
    const int dstStep = dstBits / 8;
    if (dstStep == 1) {
        for (int i = 0; i < count; ++i, src += srcStep) dst[i] = *src;
        return 1;
    }
    for (int i = 0; i < count; ++i, src += srcStep, dst += dstStep) std::memset(dst, *src, dstStep);
    return 1;
}

// Rgb and Bgr in these four names give the order of the source bytes; the target's order comes
// from DecoderPixelFormat.
int ConvertRowRgbTo16(const uint8_t* src, int srcBits, int count, uint8_t* dst, int dstBits) {
    return ConvertTo16<false>(src, srcBits, count, dst, dstBits);
}
int ConvertRowBgrTo16(const uint8_t* src, int srcBits, int count, uint8_t* dst, int dstBits) {
    return ConvertTo16<true>(src, srcBits, count, dst, dstBits);
}
int ConvertRowRgbTo24(const uint8_t* src, int srcBits, int count, uint8_t* dst, int dstBits) {
    return ConvertTo24<false>(src, srcBits, count, dst, dstBits);
}
int ConvertRowBgrTo24(const uint8_t* src, int srcBits, int count, uint8_t* dst, int dstBits) {
    return ConvertTo24<true>(src, srcBits, count, dst, dstBits);
}

void SetDecoderFormat(const PixelFormat& format, uint32_t bitsPerPixel) {
    DecoderPixelFormat = format;
    DecoderBpp = bitsPerPixel;
    // Up to 16 bits the packing converters are used, above that the ones that place whole bytes,
    // at 24 or 32 bits.
    const bool low = bitsPerPixel <= 16;
    RowConverter24 = low ? ConvertRowRgbTo16 : ConvertRowRgbTo24;
    RowConverter8 = CopyRow8;
    // Null marks a component count without a converter; the JPEG decoder then draws nothing and
    // returns 1.
    std::fill(std::begin(JpegConverters), std::end(JpegConverters), nullptr);
    JpegConverters[1] = CopyRow8;
    // Blue first, because the JPEG decoder asks libjpeg for that order, while raw and PNG rows
    // start with red.
    JpegConverters[3] = low ? ConvertRowBgrTo16 : ConvertRowBgrTo24;
    // Indexed by PNG colour type: 0 and 4 are grey, 2 and 6 colour, the higher of each pair with
    // alpha. Palette pictures, type 3, have no converter.
    std::fill(std::begin(PngConverters), std::end(PngConverters), nullptr);
    PngConverters[0] = CopyRow8;
    PngConverters[2] = low ? ConvertRowRgbTo16 : ConvertRowRgbTo24;
    PngConverters[4] = CopyRow8;
    // Alpha needs no converter of its own: the source step comes from srcBits, so the fourth byte
    // is stepped over.
    PngConverters[6] = PngConverters[2];
}

int LoadRawImage(FILE* file, uint32_t width, uint32_t height, const DecodeTarget& target) {
    return LoadRawRows(file, width, height, PaddedRow(uint64_t(width) * 3), 24, target, RowConverter24);
}

// One byte for each pixel, so a mask 10 wide has rows of 12 bytes in the file.
int LoadRawMask(FILE* file, uint32_t width, uint32_t height, const DecodeTarget& mask) {
    return LoadRawRows(file, width, height, PaddedRow(width), 8, mask, RowConverter8);
}

// The grey picture is stored as 24-bit rows, so CopyRow8 steps by three bytes and keeps the first.
int LoadRawGrey(FILE* file, uint32_t width, uint32_t height, const DecodeTarget& mask) {
    return LoadRawRows(file, width, height, PaddedRow(uint64_t(width) * 3), 24, mask, CopyRow8);
}
