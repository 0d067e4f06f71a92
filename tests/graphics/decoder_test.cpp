/*
 * Encodes small pictures in memory as raw rows, PNG or JPEG, decodes them through an in-memory
 * FILE, and compares the result with the source pixels. A Canvas supplies the decode target and
 * guards the memory around it, while a MemoryFile supplies the stream. The display format is
 * global decoder state set through Use, and both the row converters and the expected values depend
 * on it, so colour tests call Use before they decode or compute anything. Lossless formats are
 * compared exactly and JPEG mostly within a tolerance.
 */
#include "support/harness.h"

#include "builders/archive_builder.h"
#include "graphics/imagedecode.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace builders;

// A decode target inside a larger block, so that a write outside the
// picture shows in the margins.
struct Canvas {
    static constexpr size_t MARGIN = 64;
    static constexpr uint8_t GUARD = 0xA5;
    // Declaration order matters: members are initialised in this order, and the block's size is
    // computed from pitch, so pitch has to stay ahead of it.
    uint32_t width, height, bpp;
    int32_t pitch;
    std::vector<uint8_t> block;

    // Colour rows are rounded up to 4 bytes: 7 pixels at 24 bits are 21 bytes in a pitch of 24.
    // The whole area between the margins takes the fill value, row padding included, so tests can
    // check that the padding was left alone.
    Canvas(uint32_t w, uint32_t h, uint32_t bitsPerPixel, uint8_t fill = 0)
        : width(w), height(h), bpp(bitsPerPixel),
          pitch(bitsPerPixel == 8 ? int32_t(MaskStride(w)) : int32_t(((w * bitsPerPixel / 8) + 3) & ~3u)),
          block(MARGIN * 2 + size_t(pitch) * h, GUARD) {
        std::fill(block.begin() + MARGIN, block.end() - MARGIN, fill);
    }
    // Points into the block without owning it, so the Canvas has to outlive the decoding.
    DecodeTarget Target() { return {block.data() + MARGIN, pitch, width, height, bpp}; }
    uint8_t* Pixel(uint32_t x, uint32_t y) { return block.data() + MARGIN + size_t(y) * pitch + x * (bpp / 8); }
    // Copies only the pixel's own bytes over zeros, so a 24-bit pixel compares as 0x00RRGGBB on a
    // little-endian machine. At 32 bits the fourth byte is part of the value, and tests with a
    // non-zero fill mask it off.
    uint32_t Value(uint32_t x, uint32_t y) {
        uint32_t v = 0;
        std::memcpy(&v, Pixel(x, y), bpp / 8);
        return v;
    }
    // Walks both margins at once, from the front and from the back. Row padding lies between the
    // margins and is not looked at here.
    bool MarginsIntact() const {
        for (size_t i = 0; i < MARGIN; ++i)
            if (block[i] != GUARD || block[block.size() - 1 - i] != GUARD) return false;
        return true;
    }
};

// The decoders read from a file positioned at their part.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    FILE* file;
    explicit MemoryFile(std::vector<uint8_t> b, size_t skip = 0) : bytes(std::move(b)) {
        // An empty buffer gets one byte, because fmemopen may refuse a size of 0. The stream reads
        // straight from this vector, so the vector must not be resized while the file is open.
        if (bytes.empty()) bytes.push_back(0);
        file = fmemopen(bytes.data(), bytes.size(), "rb");
        std::fseek(file, static_cast<long>(skip), SEEK_SET);
    }
    ~MemoryFile() { std::fclose(file); }
};

class DecoderTest : public HeadlessTest {
protected:
    // The choice is global and holds until the next call. It also selects the row converters, as
    // the first test shows.
    void Use(plat::PixelLayout layout) { SetDecoderFormat(PixelFormatOf(layout), BitsPerPixelOf(layout)); }
};

// Keeps the top 5, 6 and 5 bits of the channels: (0xFF, 0x80, 0x08) becomes 31, 32 and 1, which is
// 0xFC01.
uint32_t Expected565(uint32_t r, uint32_t g, uint32_t b) { return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3); }

TEST_F(DecoderTest, ConvertersChosenFromTheDepth) {
    Use(plat::PixelLayout::Rgb565);
    EXPECT_EQ(RowConverter24, &ConvertRowRgbTo16);
    // JPEG rows arrive as blue, green, red, while raw and PNG rows start with red, hence the
    // different converters at the same depth. JpegConverters is indexed by the number of
    // components, PngConverters by PNG's colour type: 0 grey, 2 rgb, 3 palette, 4 grey with alpha,
    // 6 rgba.
    EXPECT_EQ(JpegConverters[3], &ConvertRowBgrTo16);
    EXPECT_EQ(PngConverters[2], &ConvertRowRgbTo16);
    EXPECT_EQ(PngConverters[6], &ConvertRowRgbTo16);
    Use(plat::PixelLayout::Bgrx32);
    EXPECT_EQ(RowConverter24, &ConvertRowRgbTo24);
    EXPECT_EQ(JpegConverters[3], &ConvertRowBgrTo24);
    EXPECT_EQ(PngConverters[6], &ConvertRowRgbTo24);
    for (RowConverter c : {JpegConverters[1], PngConverters[0], PngConverters[4], RowConverter8})
        EXPECT_EQ(c, &CopyRow8);
    // No converter means that the kind is not drawn. Entry 3 of the PNG table is the palette type,
    // whose pictures leave the target untouched in RefusedPngKinds.
    for (RowConverter c : {JpegConverters[0], JpegConverters[2], JpegConverters[4], PngConverters[3]})
        EXPECT_EQ(c, nullptr);
}

TEST_F(DecoderTest, RowConvertersPlaceEachChannel) {
    const uint8_t rgb[] = {0xFF, 0x80, 0x08, 0x10, 0x20, 0x30};
    Use(plat::PixelLayout::Rgb565);
    uint16_t out16[2] = {};
    ConvertRowRgbTo16(rgb, 24, 2, reinterpret_cast<uint8_t*>(out16), 16);
    EXPECT_EQ(out16[0], Expected565(0xFF, 0x80, 0x08));
    // The same bytes read in the other order, so red is now 0x08 and blue 0xFF. A count of 1
    // rewrites only the first output pixel.
    ConvertRowBgrTo16(rgb, 24, 1, reinterpret_cast<uint8_t*>(out16), 16);
    EXPECT_EQ(out16[0], Expected565(0x08, 0x80, 0xFF));
    Use(plat::PixelLayout::Rgb555);
    ConvertRowRgbTo16(rgb, 24, 1, reinterpret_cast<uint8_t*>(out16), 16);
    EXPECT_EQ(out16[0], (0xFFu >> 3) << 10 | (0x80u >> 3) << 5 | (0x08u >> 3));

    Use(plat::PixelLayout::Bgrx32);
    uint8_t out32[8];
    std::memset(out32, 0x99, sizeof out32);
    ConvertRowRgbTo24(rgb, 24, 2, out32, 32);
    const uint8_t want32[] = {0x08, 0x80, 0xFF, 0x99, 0x30, 0x20, 0x10, 0x99};
    EXPECT_EQ(0, std::memcmp(out32, want32, 8)) << "bytes outside the channels stay";
    Use(plat::PixelLayout::Bgr24);
    uint8_t out24[6];
    ConvertRowBgrTo24(rgb, 24, 2, out24, 24);
    // Source and destination both store blue first, so the expected bytes equal the input.
    const uint8_t want24[] = {0xFF, 0x80, 0x08, 0x10, 0x20, 0x30};
    EXPECT_EQ(0, std::memcmp(out24, want24, 6));

    uint8_t grey[4];
    CopyRow8(rgb + 1, 24, 1, grey, 32);
    EXPECT_EQ(grey[0], 0x80);
    EXPECT_EQ(grey[3], 0x80) << "every byte of the pixel";
}

TEST_F(DecoderTest, WholeRowsOfThreeAndFourBytePixelsFollowTheByteRule) {
    // Rows long enough for the word and vector loops and their tails: each
    // source channel at its byte, every other destination byte as it was.
    constexpr int COUNT = 11;
    std::vector<uint8_t> src(4 * COUNT);
    // 37 is odd, so the 44 bytes are all different modulo 256, and a channel taken from a wrong
    // place cannot match by accident.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 37 + 5);
    for (plat::PixelLayout layout : {plat::PixelLayout::Bgr24, plat::PixelLayout::Bgrx32}) {
        Use(layout);
        const int dstStep = BitsPerPixelOf(layout) / 8;
        for (int srcStep : {3, 4})
            for (bool bgr : {false, true}) {
                SCOPED_TRACE(testing::Message() << srcStep << "-byte " << (bgr ? "bgr" : "rgb") << " to " << dstStep);
                // The 4 extra bytes past the last pixel keep 0x99 in the expected copy as well.
                // One comparison thus covers the channels, the fourth byte of each 32-bit pixel
                // and a write beyond the row.
                std::vector<uint8_t> out(dstStep * COUNT + 4, 0x99), want = out;
                for (int i = 0; i < COUNT; ++i) {
                    const uint8_t* p = src.data() + srcStep * i;
                    want[dstStep * i + 0] = bgr ? p[0] : p[2];
                    want[dstStep * i + 1] = p[1];
                    want[dstStep * i + 2] = bgr ? p[2] : p[0];
                }
                (bgr ? ConvertRowBgrTo24 : ConvertRowRgbTo24)(src.data(), 8 * srcStep, COUNT, out.data(), 8 * dstStep);
                EXPECT_EQ(out, want);
            }
    }
}

struct DepthCase {
    plat::PixelLayout layout;
    const char* name;
};
const DepthCase DEPTHS[] = {
    {plat::PixelLayout::Rgb565, "16"},
    {plat::PixelLayout::Bgr24, "24"},
    {plat::PixelLayout::Bgrx32, "32"},
};

// The display value of a colour, as the decoders should give it.
uint32_t DisplayValue(const uint8_t* rgb) {
    // ConvertColour takes red in the low byte, so the picture's r, g, b bytes are packed in that
    // order. The result depends on the format last given to Use.
    return ConvertColour(uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16, DecoderPixelFormat);
}

TEST_F(DecoderTest, RawAndPngPicturesKeepTheirChannelOrderAtEveryDepth) {
    // A width of 7 makes row padding necessary: 21 bytes of raw data are stored in 24, and the
    // 16-bit target holds 14 in 16. A decoder that took rows as packed would slant the picture.
    const Picture p = PatternPicture(7, 5);
    struct Source {
        const char* name;
        std::vector<uint8_t> bytes;
        bool png;
    };
    const Source sources[] = {
        {"raw", RawImageRows(p), false},
        {"png rgb", EncodePng(p, {PngColour::Rgb}), true},
        {"png rgba", EncodePng(p, {PngColour::Rgba}), true},
        {"png rgb 16-bit", EncodePng(p, {PngColour::Rgb, 16}), true},
        {"png rgba interlaced", EncodePng(p, {PngColour::Rgba, 8, true}), true},
    };
    for (const DepthCase& d : DEPTHS) {
        Use(d.layout);
        for (const Source& s : sources) {
            SCOPED_TRACE(std::string(d.name) + " " + s.name);
            Canvas c(7, 5, BitsPerPixelOf(d.layout));
            MemoryFile f(s.bytes);
            // Raw data has no header, so the picture's size has to be passed in; the PNG brings
            // its own.
            int result = s.png ? CPngLoader().LoadImage(f.file, c.Target()) : LoadRawImage(f.file, 7, 5, c.Target());
            ASSERT_EQ(result, 1);
            // At 32 bits this covers the fourth byte as well, which must still be the canvas's 0.
            // The alpha of an RGBA source is therefore not stored there.
            for (uint32_t y = 0; y < 5; ++y)
                for (uint32_t x = 0; x < 7; ++x) ASSERT_EQ(c.Value(x, y), DisplayValue(p.At(x, y))) << x << "," << y;
            EXPECT_TRUE(c.MarginsIntact());
        }
    }
}

TEST_F(DecoderTest, JpegPicturesKeepTheirStoredColours) {
    // Flat colour blocks survive JPEG almost exactly.
    Picture p(16, 8, 0xFF0000FF);
    // Picture colours are written as red, green, blue, alpha: a red left half and a blue right
    // half. The border at x = 8 falls between two of JPEG's 8 by 8 blocks, and the samples at 2
    // and 12 stay well away from it.
    p.Fill(8, 0, 8, 8, 0x0000FFFF);
    const std::vector<uint8_t> jpeg = EncodeJpeg(p, 3, 100);
    for (const DepthCase& d : DEPTHS) {
        SCOPED_TRACE(d.name);
        Use(d.layout);
        Canvas c(16, 8, BitsPerPixelOf(d.layout));
        MemoryFile f(jpeg);
        ASSERT_EQ(CJpegLoader().LoadImage(f.file, c.Target()), 1);
        const PixelFormat& fmt = DecoderPixelFormat;
        // Scales a stored channel back to 8 bits with its lost low bits as 0. A full 5-bit channel
        // comes back as 31 << 3 = 248, already 7 below 255, so the tolerance of 9 leaves 2 for
        // JPEG itself.
        auto channel = [&](uint32_t v, int shift, int loss) { return ((v >> shift) & (0xFFu >> loss)) << loss; };
        for (uint32_t x : {2u, 12u}) {
            uint32_t v = c.Value(x, 4);
            int r = int(channel(v, fmt.ShiftR, fmt.LossR)), b = int(channel(v, fmt.ShiftB, fmt.LossB));
            EXPECT_NEAR(r, x < 8 ? 255 : 0, 9) << x;
            EXPECT_NEAR(b, x < 8 ? 0 : 255, 9) << x;
        }
        EXPECT_TRUE(c.MarginsIntact());
    }
    Use(plat::PixelLayout::Rgb565);
    Canvas c(16, 8, 16);
    MemoryFile f(jpeg);
    ASSERT_EQ(CJpegLoader().LoadImage(f.file, c.Target()), 1);
    EXPECT_EQ(c.Value(3, 3), 0xF800u) << "pure red in 5-6-5";
}

TEST_F(DecoderTest, JpegStreamsDecodeAlikeWhateverLengthTheyAreExpectedToHave) {
    // Grain makes a stream of many KB, read in one go or in many pieces.
    Picture p(200, 120);
    uint32_t seed = 5;
    for (uint32_t y = 0; y < 120; ++y)
        for (uint32_t x = 0; x < 200; ++x) {
            uint8_t* px = p.At(x, y);
            for (int i = 0; i < 3; ++i) px[i] = uint8_t((seed = seed * 214013u + 2531011u) >> 16);
            px[3] = 255;
        }
    const std::vector<uint8_t> jpeg = EncodeJpeg(p, 3, 95);
    ASSERT_GT(jpeg.size(), 20'000u);
    Use(plat::PixelLayout::Bgrx32);
    std::vector<uint8_t> first;
    // The expected length may be only a hint: none, far too small, exact, a third, or the largest
    // 31-bit number must all decode to the end of the stream.
    for (uint32_t expected : {0u, 1u, uint32_t(jpeg.size()), uint32_t(jpeg.size() / 3), 0x7FFFFFFFu}) {
        SCOPED_TRACE(expected);
        Canvas c(200, 120, 32);
        MemoryFile f(jpeg);
        ASSERT_EQ(CJpegLoader().LoadImage(f.file, c.Target(), expected), 1);
        // The first run becomes the reference for the others. The whole block is compared, so
        // margins count too.
        if (first.empty()) first = c.block;
        EXPECT_EQ(c.block, first);
    }
}

TEST_F(DecoderTest, GreyPicturesRepeatTheGreyByteAcrossThePixel) {
    Picture p = PatternPicture(6, 3);
    Use(plat::PixelLayout::Bgrx32);
    for (const PngOptions& o : {PngOptions{PngColour::Grey, 8}, PngOptions{PngColour::Grey, 16},
                                PngOptions{PngColour::GreyAlpha, 8}}) {
        SCOPED_TRACE(static_cast<int>(o.colour) * 100 + o.bitDepth);
        Canvas c(6, 3, 32);
        MemoryFile f(EncodePng(p, o));
        ASSERT_EQ(CPngLoader().LoadImage(f.file, c.Target()), 1);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 6; ++x) {
                uint8_t g = p.At(x, y)[0];
                // Multiplying by 0x01010101 copies the byte into all four places: 0x40 becomes
                // 0x40404040. The grey value is the picture's first channel, and 16-bit samples
                // have to come out as the same byte.
                ASSERT_EQ(c.Value(x, y), uint32_t(g) * 0x01010101u) << x << "," << y;
            }
    }
    Canvas c(6, 3, 32);
    MemoryFile f(EncodeJpeg(p, 1, 100));
    ASSERT_EQ(CJpegLoader().LoadImage(f.file, c.Target()), 1);
    EXPECT_NEAR(int(c.Pixel(5, 2)[0]), p.At(5, 2)[0], 6);
    EXPECT_EQ(c.Pixel(5, 2)[0], c.Pixel(5, 2)[3]);
}

TEST_F(DecoderTest, PngAlphaChoices) {
    Picture p = PatternPicture(5, 4);
    struct Case {
        const char* name;
        PngOptions options;
        bool alphaWritten;
    };
    const Case cases[] = {
        {"grey+alpha gives its second byte", {PngColour::GreyAlpha}, true},
        {"rgba gives its fourth byte", {PngColour::Rgba}, true},
        {"rgba 16-bit", {PngColour::Rgba, 16}, true},
        {"rgb has none", {PngColour::Rgb}, false},
        {"grey has none", {PngColour::Grey}, false},
        {"palette has none", {PngColour::Palette}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // 0x3C marks bytes that were not written, so a picture without alpha can be told from one
        // whose alpha was decoded as 0.
        Canvas m(5, 4, 8, 0x3C);
        MemoryFile f(EncodePng(p, k.options));
        // The result is 1 for each kind, with or without alpha, so it does not tell a caller
        // whether the mask was filled.
        EXPECT_EQ(CPngLoader().LoadAlphaChannel(f.file, m.Target()), 1);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 5; ++x)
                ASSERT_EQ(*m.Pixel(x, y), k.alphaWritten ? p.At(x, y)[3] : 0x3C) << x << "," << y;
        EXPECT_EQ(*m.Pixel(5, 0), 0x3C) << "the mask's pad bytes stay";
        EXPECT_TRUE(m.MarginsIntact());
    }
}

TEST_F(DecoderTest, RawRowsArePaddedToFourBytes) {
    Use(plat::PixelLayout::Bgrx32);
    // One pixel a row: 3 bytes and 1 of padding.
    const std::vector<uint8_t> image = {1, 2, 3, 0xFF, 4, 5, 6, 0xFF};
    Canvas c(1, 2, 32, 0);
    MemoryFile f(image);
    ASSERT_EQ(LoadRawImage(f.file, 1, 2, c.Target()), 1);
    // The file bytes 1, 2, 3 are red, green and blue, and a 32-bit pixel has red in bits 16 to 23.
    // Reading the padding as pixel data would put 0xFF into the second row.
    EXPECT_EQ(c.Value(0, 0), 0x010203u);
    EXPECT_EQ(c.Value(0, 1), 0x040506u);

    // A 3-wide mask has rows of 4 in the file and in the mask.
    const std::vector<uint8_t> mask = {10, 20, 30, 99, 40, 50, 60, 99};
    Canvas m(3, 2, 8, 0);
    MemoryFile g(mask);
    ASSERT_EQ(LoadRawMask(g.file, 3, 2, m.Target()), 1);
    EXPECT_EQ(*m.Pixel(2, 0), 30);
    EXPECT_EQ(*m.Pixel(0, 1), 40);
    EXPECT_EQ(*m.Pixel(3, 0), 0) << "only the width is converted; the pad byte stays";

    // Grey from a raw picture is its red byte; rows past the data are zeros.
    Canvas r(1, 3, 8, 0x77);
    MemoryFile h(image);
    ASSERT_EQ(LoadRawGrey(h.file, 1, 3, r.Target()), 1);
    EXPECT_EQ(*r.Pixel(0, 0), 1);
    EXPECT_EQ(*r.Pixel(0, 1), 4);
    EXPECT_EQ(*r.Pixel(0, 2), 0);
}

TEST_F(DecoderTest, StreamsLargerOrSmallerThanTheTargetStayInsideIt) {
    Use(plat::PixelLayout::Bgrx32);
    Picture big = PatternPicture(40, 30);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int kind;  // 0 png, 1 jpeg, 2 raw
    };
    const Case cases[] = {
        {"png", EncodePng(big, {PngColour::Rgba}), 0},
        {"interlaced png", EncodePng(big, {PngColour::Rgba, 8, true}), 0},
        {"jpeg", EncodeJpeg(big, 3, 90), 1},
        {"progressive jpeg", EncodeJpeg(big, 3, 90, true), 1},
        {"raw", RawImageRows(big), 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The picture is 40 by 30. The first target is smaller both ways, so rows and columns have
        // to be cut; the second is larger both ways, so the rest must keep its fill.
        for (auto [w, h] : {std::pair<uint32_t, uint32_t>{7, 5}, {64, 48}}) {
            Canvas c(w, h, 32, 0xEE);
            MemoryFile f(k.bytes);
            int result = k.kind == 0   ? CPngLoader().LoadImage(f.file, c.Target())
                         : k.kind == 1 ? CJpegLoader().LoadImage(f.file, c.Target())
                                       : LoadRawImage(f.file, 40, 30, c.Target());
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(c.MarginsIntact());
            if (k.kind != 1) {
                // The last pixel that stream and target share: (6, 4) in the small target and (39,
                // 29) in the large one. JPEG is left out because its colours are not exact.
                const uint32_t x = std::min(w, 40u) - 1, y = std::min(h, 30u) - 1;
                EXPECT_EQ(c.Value(x, y) & 0xFFFFFF, DisplayValue(big.At(x, y)));
            }
            if (w > 40) {
                EXPECT_EQ(c.Value(45, 10) & 0xFFFFFF, 0xEEEEEEu) << "outside the stream's picture";
                EXPECT_EQ(c.Value(10, 40) & 0xFFFFFF, 0xEEEEEEu);
            }
        }
    }
}

TEST_F(DecoderTest, RefusedPngKinds) {
    Use(plat::PixelLayout::Bgrx32);
    Picture p(9, 4, 0x204060FF);
    p.Fill(0, 0, 4, 2, 0xC0A080FF);
    struct Case {
        const char* name;
        PngOptions options;
        int result;
    };
    // Depths below 8 bits are refused with 0. An 8-bit palette picture is accepted with 1 and
    // still draws nothing, so a result of 1 does not prove that pixels were written.
    const Case cases[] = {
        {"1-bit grey", {PngColour::Grey, 1}, 0},
        {"2-bit grey", {PngColour::Grey, 2}, 0},
        {"4-bit grey", {PngColour::Grey, 4}, 0},
        {"8-bit palette draws nothing", {PngColour::Palette, 8}, 1},
        {"4-bit palette", {PngColour::Palette, 4}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint8_t> png = EncodePng(p, k.options);
        ASSERT_FALSE(png.empty());
        Canvas c(9, 4, 32, 0x5A);
        MemoryFile f(png);
        EXPECT_EQ(CPngLoader().LoadImage(f.file, c.Target()), k.result);
        Canvas m(9, 4, 8, 0x5A);
        MemoryFile g(png);
        // The grey path gets the same stream, and its result is left unchecked; what counts is
        // that the last mask byte and the margins keep their values.
        CPngLoader().LoadGrey(g.file, m.Target());
        EXPECT_EQ(c.Value(8, 3), 0x5A5A5A5Au);
        EXPECT_EQ(*m.Pixel(8, 3), 0x5A);
        EXPECT_TRUE(c.MarginsIntact());
        EXPECT_TRUE(m.MarginsIntact());
    }
}

TEST_F(DecoderTest, BrokenStreamsEndOnlyTheirOwnDecoding) {
    Use(plat::PixelLayout::Bgrx32);
    Picture p = PatternPicture(16, 16);
    std::vector<uint8_t> png = EncodePng(p, {PngColour::Rgb});
    std::vector<uint8_t> jpeg = EncodeJpeg(p, 3, 90);
    std::vector<uint8_t> badPng(png.begin(), png.begin() + static_cast<ptrdiff_t>(png.size() / 2));
    std::vector<uint8_t> badJpeg(jpeg.begin(), jpeg.begin() + 200);
    std::vector<uint8_t> garbage(64, 0x42);

    // All the decodes below share this canvas, so the good pictures at the end also have to
    // overwrite whatever the broken ones left behind.
    Canvas c(16, 16, 32);
    {
        MemoryFile f(badPng);
        EXPECT_EQ(CPngLoader().LoadImage(f.file, c.Target()), 0);
        const auto& lines = headless::DebugLines();
        ASSERT_FALSE(lines.empty());
        // rfind with position 0 can match only at the start, so this checks the prefix of the
        // newest debug line and leaves the text after it open.
        EXPECT_EQ(lines.back().rfind("\tCPngLoader :: PngError() - ", 0), 0u) << lines.back();
    }
    {
        MemoryFile f(garbage);
        EXPECT_EQ(CPngLoader().LoadImage(f.file, c.Target()), 0);
    }
    {
        MemoryFile f(garbage);
        EXPECT_EQ(CJpegLoader().LoadImage(f.file, c.Target()), 0);
    }
    {
        MemoryFile f(badJpeg);
        CJpegLoader().LoadImage(f.file, c.Target());  // a cut stream ends early with a warning
    }
    // The next pictures decode as if nothing happened.
    MemoryFile f(png), g(jpeg);
    EXPECT_EQ(CPngLoader().LoadImage(f.file, c.Target()), 1);
    // Checked before the JPEG is decoded, because that goes into the same canvas and replaces the
    // pixel.
    EXPECT_EQ(c.Value(5, 9), DisplayValue(p.At(5, 9)));
    EXPECT_EQ(CJpegLoader().LoadImage(g.file, c.Target()), 1);
    EXPECT_TRUE(c.MarginsIntact());
}

TEST_F(DecoderTest, JpegGreyTakesTheFirstComponent) {
    Picture p(8, 8, 0x80808080);
    // The target has 8 bits a pixel and takes the grey byte directly, so this test chooses no
    // display format.
    Canvas m(8, 8, 8, 0);
    MemoryFile f(EncodeJpeg(p, 1, 100));
    ASSERT_EQ(CJpegLoader().LoadGrey(f.file, m.Target()), 1);
    EXPECT_NEAR(*m.Pixel(4, 4), 0x80, 2);
    EXPECT_TRUE(m.MarginsIntact());
}

}  // namespace
