/*
 * Turns pictures held in memory into PNG, JPEG or padded raw rows and packs the results into one
 * archive. A Picture passes through an encoder into an EntrySpec, the With functions attach alpha
 * or cell data to it, and ArchiveBuilder lays the entries out behind a table of fixed-size
 * records. The decoders and StreamSize go the other way, from a stream to its pixels or just its
 * size. Both image libraries leave by a long jump on an error, so the vectors they work on are
 * created before the jump point is set. An encoder that fails returns an empty vector.
 */
#include "builders/archive_builder.h"

#include "platform/platform.h"
#include "shell/fileio.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace builders {

// Widening the first factor keeps the product from wrapping at 32 bits: 40000 by 40000 pixels need
// 6.4 billion bytes.
Picture::Picture(uint32_t w, uint32_t h, uint32_t rgbaValue) : width(w), height(h), rgba(size_t(w) * h * 4) {
    Fill(0, 0, w, h, rgbaValue);
}

// Shifting, rather than copying the number's bytes, gives the same order on any machine:
// 0x11223344 is stored as 11, 22, 33, 44.
void Picture::Set(uint32_t x, uint32_t y, uint32_t v) {
    uint8_t* p = At(x, y);
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// The rectangle is cut off at the right and bottom edges. In a picture 10 wide, x = 8 with w = 5
// sets columns 8 and 9 only.
void Picture::Fill(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t v) {
    for (uint32_t yy = y; yy < y + h && yy < height; ++yy)
        for (uint32_t xx = x; xx < x + w && xx < width; ++xx) Set(xx, yy, v);
}

Picture PatternPicture(uint32_t width, uint32_t height) {
    Picture p(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* px = p.At(x, y);
            px[0] = uint8_t(x);
            px[1] = uint8_t(y);
            px[2] = uint8_t(x + y);
            px[3] = uint8_t(x ^ y);
        }
    return p;
}

// ------------------------------------------------------------------ PNG

namespace {

// libpng calls this for each piece of output. The io pointer is the vector that EncodePngInto
// registered.
void PngWriteBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Memory needs no flushing, but a null function would make libpng fall back to its own, which
// expects a FILE.
void PngFlush(png_structp) {}
// An error handler must not return to libpng, so it jumps back to the setjmp in EncodePngInto.
void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngQuiet(png_structp, png_const_charp) {}

// The rows of the stream, packed for the bit depth.
std::vector<std::vector<uint8_t>> PngRows(const Picture& p, const PngOptions& o, std::vector<png_color>& palette) {
    std::map<uint32_t, uint8_t> indexOf;
    std::vector<std::vector<uint8_t>> rows(p.height);
    for (uint32_t y = 0; y < p.height; ++y) {
        std::vector<uint8_t> samples;
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint8_t* px = p.At(x, y);
            switch (o.colour) {
                case PngColour::Grey: samples.push_back(px[0]); break;
                case PngColour::GreyAlpha: samples.insert(samples.end(), {px[0], px[3]}); break;
                case PngColour::Rgb: samples.insert(samples.end(), {px[0], px[1], px[2]}); break;
                case PngColour::Rgba: samples.insert(samples.end(), px, px + 4); break;
                case PngColour::Palette: {
                    // Alpha is left out of the key, so pixels that differ only in alpha share a
                    // palette entry.
                    uint32_t key = uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
                    auto found = indexOf.find(key);
                    if (found == indexOf.end()) {
                        // The size is read before the colour is appended, so the first colour gets
                        // index 0 and the rest follow in order of appearance.
                        found = indexOf.emplace(key, uint8_t(palette.size())).first;
                        palette.push_back({px[0], px[1], px[2]});
                    }
                    samples.push_back(found->second);
                    break;
                }
            }
        }
        std::vector<uint8_t>& row = rows[y];
        if (o.bitDepth == 16) {
            // Doubling the byte spreads 0 to 255 evenly over 0 to 65535, as 0xAB becomes 0xABAB.
            // With both halves equal, their order does not matter.
            for (uint8_t s : samples) row.insert(row.end(), {s, s});
        } else if (o.bitDepth < 8) {
            // Adding 7 rounds up to whole bytes: 5 samples of 2 bits are 10 bits and take 2 bytes.
            // The zeros matter, because the samples are then merged in with OR.
            row.assign((samples.size() * o.bitDepth + 7) / 8, 0);
            for (size_t i = 0; i < samples.size(); ++i) {
                // Grey keeps its top bits, so 200 becomes 12 at 4 bits. A palette index cannot be
                // shortened that way and must fit as it is, which allows 16 colours at 4 bits.
                uint8_t v = o.colour == PngColour::Palette ? samples[i] : uint8_t(samples[i] >> (8 - o.bitDepth));
                size_t bit = i * o.bitDepth;
                // PNG puts the leftmost sample in the highest bits. At 2 bits the second sample
                // starts at bit 2 and is shifted by 8 - 2 - 2 = 4.
                row[bit / 8] |= uint8_t(v << (8 - o.bitDepth - bit % 8));
            }
        } else {
            row = std::move(samples);
        }
    }
    return rows;
}

bool EncodePngInto(std::vector<uint8_t>& out, png_structp png, png_infop info, const Picture& p,
                   const PngOptions& o, std::vector<std::vector<uint8_t>>& rows, std::vector<png_color>& palette,
                   std::vector<png_bytep>& pointers) {
    // Has to precede the libpng calls below, since PngFail jumps here. The vectors belong to the
    // caller, so the jump skips no destructor of this function.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, PngWriteBytes, PngFlush);
    png_set_IHDR(png, info, p.width, p.height, o.bitDepth, static_cast<int>(o.colour),
                 o.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (o.colour == PngColour::Palette) {
        if (palette.empty()) palette.push_back({0, 0, 0});
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    png_write_info(png, info);
    // libpng takes the whole image as row pointers because an interlaced picture is written in
    // several passes over the same rows. The rows must not be resized until it is done.
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Picture& picture, const PngOptions& options) {
    std::vector<uint8_t> out;
    std::vector<png_color> palette;
    std::vector<std::vector<uint8_t>> rows = PngRows(picture, options, palette);
    std::vector<png_bytep> pointers;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info && EncodePngInto(out, png, info, picture, options, rows, palette, pointers);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // Bytes are appended while encoding runs, so a failure can leave half a stream behind.
    if (!ok) out.clear();
    return out;
}

bool DecodePng(const std::vector<uint8_t>& stream, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, stream.data(), stream.size())) return false;
    // Set between the two read calls, this makes libpng convert whatever the stream holds, grey,
    // palette or 16 bit, to four bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    // From here on the caller's picture is replaced, even if reading the pixels then fails.
    picture = Picture(image.width, image.height, 0);
    bool ok = png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// ------------------------------------------------------------------ JPEG

namespace {

// The manager must stay the first member: libjpeg knows only its address, and JpegExit casts that
// back to the whole struct.
struct JpegFail {
    jpeg_error_mgr manager;
    jmp_buf jump;
};
// The library's own handler ends the process, so this one jumps back to the caller's setjmp.
void JpegExit(j_common_ptr info) { longjmp(reinterpret_cast<JpegFail*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}

bool CompressInto(jpeg_compress_struct& c, const Picture& p, int components, int quality, bool progressive,
                  std::vector<uint8_t>& row) {
    c.image_width = p.width;
    c.image_height = p.height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the colour space set above, and they reset quality and progression,
    // so those two have to follow.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    row.resize(size_t(p.width) * components);
    // libjpeg moves next_scanline on with each row written; the loop has no counter of its own.
    while (c.next_scanline < c.image_height) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint8_t* px = p.At(x, c.next_scanline);
            if (components == 1)
                row[x] = px[0];
            else
                std::memcpy(&row[size_t(x) * 3], px, 3);
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&c, &line, 1);
    }
    jpeg_finish_compress(&c);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const Picture& picture, int components, int quality, bool progressive) {
    jpeg_compress_struct c{};
    JpegFail fail{};
    c.err = jpeg_std_error(&fail.manager);
    fail.manager.error_exit = JpegExit;
    fail.manager.output_message = JpegQuiet;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row;
    std::vector<uint8_t> out;
    jpeg_create_compress(&c);
    if (!setjmp(fail.jump)) {
        jpeg_mem_dest(&c, &buffer, &size);
        if (CompressInto(c, picture, components, quality, progressive, row)) out.assign(buffer, buffer + size);
    }
    jpeg_destroy_compress(&c);
    // Given a null buffer, jpeg_mem_dest allocates one itself and leaves freeing it to the caller.
    // The bytes have been copied by now.
    std::free(buffer);
    return out;
}

namespace {
bool DecompressInto(jpeg_decompress_struct& d, const std::vector<uint8_t>& stream, Picture& picture,
                    std::vector<uint8_t>& row) {
    jpeg_mem_src(&d, stream.data(), stream.size());
    if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK) return false;
    // Reading the header picks a default output, so this comes after it and before the start. Grey
    // streams then also give three bytes per pixel.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    picture = Picture(d.output_width, d.output_height);
    row.resize(size_t(d.output_width) * 3);
    while (d.output_scanline < d.output_height) {
        // Kept because reading the row advances output_scanline. Only three bytes per pixel are
        // copied, so alpha stays at the 0xFF the picture was made with.
        uint32_t y = d.output_scanline;
        JSAMPROW line = row.data();
        jpeg_read_scanlines(&d, &line, 1);
        for (uint32_t x = 0; x < d.output_width; ++x) std::memcpy(picture.At(x, y), &row[size_t(x) * 3], 3);
    }
    jpeg_finish_decompress(&d);
    return true;
}
}  // namespace

bool DecodeJpeg(const std::vector<uint8_t>& stream, Picture& picture) {
    jpeg_decompress_struct d{};
    JpegFail fail{};
    d.err = jpeg_std_error(&fail.manager);
    fail.manager.error_exit = JpegExit;
    fail.manager.output_message = JpegQuiet;
    std::vector<uint8_t> row;
    bool ok = false;
    jpeg_create_decompress(&d);
    if (!setjmp(fail.jump)) ok = DecompressInto(d, stream, picture, row);
    jpeg_destroy_decompress(&d);
    return ok;
}

bool StreamSize(const std::vector<uint8_t>& s, uint32_t& width, uint32_t& height) {
    auto be32 = [&](size_t at) { return uint32_t(s[at]) << 24 | uint32_t(s[at + 1]) << 16 | s[at + 2] << 8 | s[at + 3]; };
    static const uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The first 24 bytes hold the signature (8), the length and name of the first chunk (4 each),
    // then width at 16 and height at 20.
    if (s.size() >= 24 && std::memcmp(s.data(), PNG_SIGNATURE, 8) == 0) {
        width = be32(16);
        height = be32(20);
        return true;
    }
    // JPEG: walk the markers to the first start of frame.
    if (s.size() < 4 || s[0] != 0xFF || s[1] != 0xD8) return false;
    size_t at = 2;
    while (at + 4 <= s.size()) {
        if (s[at] != 0xFF) return false;
        uint8_t marker = s[at + 1];
        // Extra 0xFF bytes may pad the space before a marker. Moving on by one leaves the last of
        // them paired with the marker code.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        size_t length = size_t(s[at + 2]) << 8 | s[at + 3];
        // 0xC0 to 0xCF are frame headers apart from three: C4 holds Huffman tables, C8 is reserved
        // and CC sets up arithmetic coding.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > s.size()) return false;
            // Marker, length and one byte of sample precision come first, so the sizes start at
            // offset 5, height before width.
            height = uint32_t(s[at + 5]) << 8 | s[at + 6];
            width = uint32_t(s[at + 7]) << 8 | s[at + 8];
            return true;
        }
        // The length includes its own two bytes but not the marker's. A segment at 2 with length
        // 16 is followed by the next at 20.
        at += 2 + length;
    }
    return false;
}

// ------------------------------------------------------------------ parts

std::vector<uint8_t> RawImageRows(const Picture& p) {
    // Rounds up to a multiple of 4: width 5 gives 15 bytes and a stride of 16, width 4 stays at
    // 12. The padding remains zero.
    const size_t stride = (size_t(p.width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> out(stride * p.height, 0);
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) std::memcpy(&out[y * stride + x * 3], p.At(x, y), 3);
    return out;
}

std::vector<uint8_t> RawAlphaRows(const Picture& p) {
    const size_t stride = (size_t(p.width) + 3) & ~size_t(3);
    std::vector<uint8_t> out(stride * p.height, 0);
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) out[y * stride + x] = p.At(x, y)[3];
    return out;
}

std::vector<uint8_t> CellDataPart(const std::vector<CellSpec>& cells) {
    std::vector<uint8_t> out(AIF_DATA_SKIP + cells.size() * 24, 0);
    size_t at = AIF_DATA_SKIP;
    for (const CellSpec& c : cells)
        for (int32_t v : {c.anchorX, c.anchorY, c.srcX, c.srcY, c.width, c.height}) {
            // Negative anchors keep their bit pattern, so -1 is stored as 0xFFFFFFFF.
            PutU32(out, at, static_cast<uint32_t>(v));
            at += 4;
        }
    return out;
}

EntrySpec RawEntry(const Picture& p) {
    // The values are matched to EntrySpec by position, here and in the two functions below, so its
    // fields cannot be reordered without changing these. The last four mean no alpha and no data.
    return {AIF_IMAGE_RAW, p.width, p.height, RawImageRows(p), 0, {}, false, {}};
}

EntrySpec PngEntry(const Picture& p, const PngOptions& o) {
    return {AIF_IMAGE_PNG, p.width, p.height, EncodePng(p, o), 0, {}, false, {}};
}

EntrySpec JpegEntry(const Picture& p, int components, int quality) {
    return {AIF_IMAGE_JPEG, p.width, p.height, EncodeJpeg(p, components, quality), 0, {}, false, {}};
}

// An empty entry still takes a place in the table, so the entries after it keep their numbers.
EntrySpec EmptyEntry() { return {}; }

EntrySpec& WithRawAlpha(EntrySpec& e, const Picture& a) {
    e.alphaType = AIF_ALPHA_RAW;
    e.alpha = RawAlphaRows(a);
    return e;
}

EntrySpec& WithPngAlpha(EntrySpec& e, const Picture& a) {
    e.alphaType = AIF_ALPHA_PNG;
    e.alpha = EncodePng(a, {PngColour::GreyAlpha, 8, false});
    return e;
}

EntrySpec& WithJpegAlpha(EntrySpec& e, const Picture& a) {
    Picture grey(a.width, a.height);
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x) grey.At(x, y)[0] = a.At(x, y)[3];
    e.alphaType = AIF_ALPHA_JPEG;
    e.alpha = EncodeJpeg(grey, 1, 100);
    return e;
}

EntrySpec& WithCells(EntrySpec& e, const std::vector<CellSpec>& cells) {
    // With this set, Build stores the data part and leaves any alpha bytes out.
    e.hasData = true;
    e.data = CellDataPart(cells);
    return e;
}

// ------------------------------------------------------------------ archive

ArchiveBuilder& ArchiveBuilder::Add(EntrySpec entry) {
    entries_.push_back(std::move(entry));
    return *this;
}

std::vector<uint8_t> ArchiveBuilder::Build() const {
    // The table's space is reserved first, so offsets count from the start of the archive and the
    // first image lies right behind the table: after three entries, at 3 * AIF_ENTRY_SIZE.
    std::vector<uint8_t> out(entries_.size() * AIF_ENTRY_SIZE, 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const EntrySpec& s = entries_[i];
        AifEntry e;
        e.Flags = s.imageType | s.alphaType | (s.hasData ? AIF_HAS_DATA : 0);
        e.Width = s.width;
        e.Height = s.height;
        // Both offsets are taken before their bytes are appended, when the current size is where
        // the part will begin.
        e.ImageOffset = static_cast<uint32_t>(out.size());
        e.ImageSize = static_cast<uint32_t>(s.image.size());
        out.insert(out.end(), s.image.begin(), s.image.end());
        const std::vector<uint8_t>& second = s.hasData ? s.data : s.alpha;
        if (!second.empty()) {
            e.AlphaOffset = static_cast<uint32_t>(out.size());
            out.insert(out.end(), second.begin(), second.end());
        }
        if (s.hasData) e.DataSize = static_cast<uint32_t>(s.data.size());
        // Comes last in the round: appending may move the vector's memory, so the record's address
        // is valid only once both parts are in.
        WriteAifEntry(e, std::span<uint8_t, AIF_ENTRY_SIZE>(&out[i * AIF_ENTRY_SIZE], AIF_ENTRY_SIZE));
    }
    return out;
}

bool WriteGameFile(const char* gamePath, const std::vector<uint8_t>& bytes) {
    std::string path = plat::MapPath(gamePath);
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    // The error code keeps this from throwing; if the folder could not be made, opening the file
    // fails next. A bare file name has no parent to make.
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first in the expression, so the file is closed even after a short write.
    // Buffered bytes that fail to reach the disk at that point also count as failure.
    return std::fclose(f) == 0 && ok;
}

bool ArchiveBuilder::Write(const char* gamePath) const { return WriteGameFile(gamePath, Build()); }

}  // namespace builders
