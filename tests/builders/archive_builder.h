// Image archives for tests, tools and the demo data: pictures drawn in
// memory, encoded at build time as raw rows, PNG or JPEG, with separate
// alpha parts and data parts of sprite cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/archive.h"

namespace builders {

// Red, green, blue, alpha per pixel, top row first.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;

    Picture() = default;
    Picture(uint32_t w, uint32_t h, uint32_t rgbaValue = 0xFF);  // 0xRRGGBBAA
    uint8_t* At(uint32_t x, uint32_t y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const uint8_t* At(uint32_t x, uint32_t y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    void Set(uint32_t x, uint32_t y, uint32_t rgbaValue);
    void Fill(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t rgbaValue);
};
// A picture whose every pixel differs from its neighbours (r = x, g = y,
// b = x + y, alpha = x ^ y, all modulo 256): channel mix-ups show at once.
Picture PatternPicture(uint32_t width, uint32_t height);

// PNG colour types as the format numbers them.
enum class PngColour : int { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };
struct PngOptions {
    PngColour colour = PngColour::Rgba;
    int bitDepth = 8;  // 16 repeats each byte; below 8 keeps the top bits (grey and palette)
    bool interlaced = false;
};
// Grey values are the red channel; a palette picture gets one entry per
// distinct colour (at most 256).
std::vector<uint8_t> EncodePng(const Picture& picture, const PngOptions& options = {});
// 1 component (the red channel) or 3.
std::vector<uint8_t> EncodeJpeg(const Picture& picture, int components = 3, int quality = 95,
                                bool progressive = false);
// Decoding for the tool: false when the stream is not one.
bool DecodePng(const std::vector<uint8_t>& stream, Picture& picture);
bool DecodeJpeg(const std::vector<uint8_t>& stream, Picture& picture);
// Width and height from a PNG or JPEG stream's own header.
bool StreamSize(const std::vector<uint8_t>& stream, uint32_t& width, uint32_t& height);

// Raw parts as the archive stores them: rows padded to a multiple of 4.
std::vector<uint8_t> RawImageRows(const Picture& picture);   // red, green, blue
std::vector<uint8_t> RawAlphaRows(const Picture& picture);   // the alpha channel

struct CellSpec {
    int32_t anchorX = 0, anchorY = 0, srcX = 0, srcY = 0, width = 0, height = 0;
};
// A data part: 4 skipped bytes, then 24 bytes per cell.
std::vector<uint8_t> CellDataPart(const std::vector<CellSpec>& cells);

// One entry. The image type and the alpha type are flag values
// (AIF_IMAGE_*, AIF_ALPHA_*); a data part and a separate alpha part share the
// entry's offset field, so an entry has one or the other.
struct EntrySpec {
    uint32_t imageType = 0;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> image;
    uint32_t alphaType = 0;
    std::vector<uint8_t> alpha;
    bool hasData = false;
    std::vector<uint8_t> data;
};

EntrySpec RawEntry(const Picture& picture);
EntrySpec PngEntry(const Picture& picture, const PngOptions& options = {});
EntrySpec JpegEntry(const Picture& picture, int components = 3, int quality = 95);
EntrySpec EmptyEntry();
// Separate alpha parts from the picture's alpha channel.
EntrySpec& WithRawAlpha(EntrySpec& entry, const Picture& alphaOf);
EntrySpec& WithPngAlpha(EntrySpec& entry, const Picture& alphaOf);   // grey+alpha PNG
EntrySpec& WithJpegAlpha(EntrySpec& entry, const Picture& alphaOf);  // grey JPEG of the alpha
EntrySpec& WithCells(EntrySpec& entry, const std::vector<CellSpec>& cells);

class ArchiveBuilder {
public:
    ArchiveBuilder& Add(EntrySpec entry);
    size_t Count() const { return entries_.size(); }
    // The table, then each entry's image, alpha or data part in order; entry
    // 0's image comes first, so the count reads back.
    std::vector<uint8_t> Build() const;
    bool Write(const char* gamePath) const;  // creates missing folders

private:
    std::vector<EntrySpec> entries_;
};

// Writes `bytes` to a game path, making the folders on the way.
bool WriteGameFile(const char* gamePath, const std::vector<uint8_t>& bytes);

}  // namespace builders
