// PNG streams through libpng. An error inside libpng comes back here by
// longjmp to the decode that started it; everything that must be freed then
// lives in the session, which was made before the jump point.
#include "graphics/imagedecode.h"

#include "shell/diagnostics.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace {

// What a PNG decode delivers.
enum class PngPart { Image, Alpha, Grey };

// Interlaced pictures are kept whole while the passes fill them in; beyond
// this the picture is refused.
constexpr uint64_t MAX_INTERLACED_BYTES = 256u << 20;

struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    std::vector<uint8_t> rows;
    ~PngSession() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
    }
};

void PngError(png_structp png, png_const_charp message) {
    DebugPrintf("\tCPngLoader :: PngError() - %s\n", message ? message : "");
    png_longjmp(png, 1);
}

void PngWorning(png_structp, png_const_charp message) {
    DebugPrintf("\tCPngLoader :: PngWorning() - %s\n", message ? message : "");
}

void ReadCallback(png_structp png, png_bytep data, size_t length) {
    FILE* file = static_cast<FILE*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, file) != length) png_error(png, "Read Error");
}

int ChannelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 0;
    }
}

// Writes one decoded row into the target.
void PutRow(PngPart part, int colourType, int channels, const uint8_t* src, uint32_t columns, uint8_t* dst,
            const DecodeTarget& target) {
    const int srcBits = channels * 8;
    switch (part) {
        case PngPart::Image:
            PngConverters[colourType](src, srcBits, static_cast<int>(columns), dst, static_cast<int>(target.bpp));
            break;
        case PngPart::Alpha:
            CopyRow8(src + channels - 1, srcBits, static_cast<int>(columns), dst, static_cast<int>(target.bpp));
            break;
        case PngPart::Grey:
            CopyRow8(src, srcBits, static_cast<int>(columns), dst, static_cast<int>(target.bpp));
            break;
    }
}

// Runs after the jump point; libpng's errors return to Decode with 1.
int DecodeRows(PngSession& s, FILE* file, const DecodeTarget& target, PngPart part) {
    png_set_read_fn(s.png, file, ReadCallback);
    png_read_info(s.png, s.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);

    int bits = depth;
    if (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_RGB_ALPHA)
        bits = 24;
    else if (depth == 2)
        bits = 4;
    else if (depth == 16)
        bits = 8;
    if (depth == 16) png_set_strip_16(s.png);
    // Below 8 bits a sample is not a byte; none of the converters reads such
    // rows.
    if (bits < 8) return 0;

    const int channels = ChannelsOf(colourType);
    if (channels == 0) return 1;
    if (part == PngPart::Image && !PngConverters[colourType]) return 1;
    if (part == PngPart::Alpha && colourType != PNG_COLOR_TYPE_GRAY_ALPHA && colourType != PNG_COLOR_TYPE_RGB_ALPHA)
        return 1;

    const int passes = interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(s.png) : 1;
    png_read_update_info(s.png, s.info);
    const size_t rowBytes = png_get_rowbytes(s.png, s.info);
    if (rowBytes < size_t(width) * channels) return 0;

    const uint32_t columns = std::min<uint32_t>(width, target.width);
    const uint32_t rows = std::min<uint32_t>(height, target.height);
    if (passes == 1) {
        s.rows.resize(rowBytes);
        for (uint32_t y = 0; y < rows; ++y) {
            png_read_row(s.png, s.rows.data(), nullptr);
            PutRow(part, colourType, channels, s.rows.data(), columns,
                   target.bits + static_cast<ptrdiff_t>(y) * target.pitch, target);
        }
        return 1;
    }

    // Interlaced: every pass runs over all rows; only the rows the target
    // shows are kept.
    if (uint64_t(rowBytes) * rows > MAX_INTERLACED_BYTES) return 0;
    s.rows.assign(rowBytes * rows, 0);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_read_row(s.png, y < rows ? s.rows.data() + rowBytes * y : nullptr, nullptr);
    for (uint32_t y = 0; y < rows; ++y)
        PutRow(part, colourType, channels, s.rows.data() + rowBytes * y, columns,
               target.bits + static_cast<ptrdiff_t>(y) * target.pitch, target);
    return 1;
}

int Decode(FILE* file, const DecodeTarget& target, PngPart part) {
    if (!file || !target.bits || target.bpp < 8) return 0;
    PngSession s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWorning);
    if (!s.png) return 0;
    s.info = png_create_info_struct(s.png);
    s.endInfo = png_create_info_struct(s.png);
    if (!s.info || !s.endInfo) return 0;
    if (setjmp(png_jmpbuf(s.png))) return 0;
    return DecodeRows(s, file, target, part);
}

}  // namespace

int CPngLoader::LoadImage(FILE* file, const DecodeTarget& target) { return Decode(file, target, PngPart::Image); }

int CPngLoader::LoadAlphaChannel(FILE* file, const DecodeTarget& mask) {
    return Decode(file, mask, PngPart::Alpha);
}

int CPngLoader::LoadGrey(FILE* file, const DecodeTarget& mask) { return Decode(file, mask, PngPart::Grey); }
