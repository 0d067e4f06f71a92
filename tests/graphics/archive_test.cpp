/*
 * Checks the archive reader CAIFDecode against small files that the tests write themselves, some
 * through ArchiveBuilder and some byte by byte where the layout or its damage matters. Results are
 * judged by return value, by decoded bytes and by the exact debug lines. The loading calls return
 * 1 or 0, while counts and sizes report failure as -1. The debug log is shared, so a test that
 * checks several lines notes its length first and compares what DebugSince returns. Buffers are
 * filled with a marker value beforehand to show which bytes a call left alone.
 */
#include "support/harness.h"

#include "builders/archive_builder.h"
#include "graphics/archive.h"
#include "shell/fileio.h"

#include <dirent.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace builders;

class ArchiveTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The decoder keeps its pixel format in static state, so it is set again before each test.
        CAIFDecode::SetPixelFormat(PixelFormatOf(plat::PixelLayout::Bgrx32), 32);
    }
    // A failed ASSERT in a helper leaves only the helper; the test that called it carries on.
    static void Write(const char* name, const std::vector<uint8_t>& bytes) { ASSERT_TRUE(WriteGameFile(name, bytes)); }
    static std::string LastDebug() {
        const auto& lines = headless::DebugLines();
        return lines.empty() ? std::string() : lines.back();
    }
    // The clamp gives an empty list if the log has become shorter than `first`, instead of a range
    // that starts past its end.
    static std::vector<std::string> DebugSince(size_t first) {
        const auto& lines = headless::DebugLines();
        return {lines.begin() + static_cast<ptrdiff_t>(std::min(first, lines.size())), lines.end()};
    }
};

// The count includes ".", ".." and the descriptor opendir itself uses, so it is only good for
// comparing two calls, where these extras cancel out.
int OpenDescriptors() {
    int n = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir)) ++n;
        ::closedir(dir);
    }
    return n;
}

// One raw entry, 3 x 2 pixels, written byte by byte: rows of 9 pixel bytes
// and 3 bytes of padding.
std::vector<uint8_t> HandMadeRawArchive() {
    // A single 32-byte table entry: flags at 0, offset of the pixels at 4, their size at 8, width
    // at 20 and height at 24. The pixels start at 32, right behind the table, and take 2 rows x 12
    // bytes = 24.
    std::vector<uint8_t> bytes(32, 0);
    PutU32(bytes, 0, 0x01);
    PutU32(bytes, 4, 32);
    PutU32(bytes, 8, 24);
    PutU32(bytes, 20, 3);
    PutU32(bytes, 24, 2);
    // The padding is 0xEE, not zero, so a decoder that took rows as 9 bytes apart would put it
    // into the picture.
    const uint8_t rows[24] = {
        10, 20, 30, 40, 50, 60, 70, 80, 90, 0xEE, 0xEE, 0xEE,
        11, 21, 31, 41, 51, 61, 71, 81, 91, 0xEE, 0xEE, 0xEE,
    };
    bytes.insert(bytes.end(), rows, rows + sizeof rows);
    return bytes;
}

TEST_F(ArchiveTest, HandMadeRawEntryDecodesRowsOfTwelveBytes) {
    Write("a.aif", HandMadeRawArchive());
    EXPECT_EQ(CAIFDecode::GetFileCount("a.aif"), 1);
    AifEntry entry;
    ASSERT_EQ(CAIFDecode::GetFileHeadder(entry, "a.aif", 0), 1);
    EXPECT_EQ(entry.Flags, 1u);
    EXPECT_EQ(entry.Width, 3u);
    EXPECT_EQ(entry.Height, 2u);

    std::vector<uint8_t> pixels(3 * 4 * 2, 0xAB);
    // The target has 12 bytes per row for 3 pixels of 4 bytes. The first source pixel 10, 20, 30
    // is red, green, blue and must arrive as 30, 20, 10.
    DecodeTarget target{pixels.data(), 12, 3, 2, 32};
    ASSERT_EQ(CAIFDecode::LoadImage("a.aif", 0, &target, nullptr), 1);
    // 32-bit pixels are blue, green, red, x; the fourth byte stays.
    const std::vector<uint8_t> expected = {
        30, 20, 10, 0xAB, 60, 50, 40, 0xAB, 90, 80, 70, 0xAB,
        31, 21, 11, 0xAB, 61, 51, 41, 0xAB, 91, 81, 71, 0xAB,
    };
    EXPECT_EQ(pixels, expected);
}

TEST_F(ArchiveTest, CountComesFromEntryZeroAndIndexEqualToCountIsRefused) {
    ArchiveBuilder b;
    b.Add(RawEntry(Picture(2, 2))).Add(RawEntry(Picture(1, 1))).Add(EmptyEntry());
    ASSERT_TRUE(b.Write("HD/Spr00.aif"));
    // Written with a forward slash and read with the game's backslash form; both must reach the
    // same file.
    EXPECT_EQ(CAIFDecode::GetFileCount(".\\HD\\Spr00.aif"), 3);

    AifEntry entry;
    EXPECT_EQ(CAIFDecode::GetFileHeadder(entry, ".\\HD\\Spr00.aif", 2), 1);
    // Three entries make 0 to 2 valid, so 3 is the first index refused. The message repeats the
    // path and the index as they were passed.
    EXPECT_EQ(CAIFDecode::GetFileHeadder(entry, ".\\HD\\Spr00.aif", 3), 0);
    EXPECT_EQ(LastDebug(), "\tCAIFDecode::GetFileHeadder() - Index Is Over. \".\\HD\\Spr00.aif\" [ 3 / 3 (max) ]\n");
    EXPECT_EQ(CAIFDecode::GetFileHeadder(entry, ".\\HD\\Spr00.aif", -1), 0);
    EXPECT_EQ(LastDebug(), "\tCAIFDecode::GetFileHeadder() - Index Is Over. \".\\HD\\Spr00.aif\" [ -1 / 3 (max) ]\n");
}

TEST_F(ArchiveTest, ShortAndMissingFilesAreRefusedWithTheirMessagesAndClosed) {
    // One byte less than a table entry, so the file opens but its first entry cannot be read in
    // full.
    Write("short.aif", std::vector<uint8_t>(31, 0x40));
    const int before = OpenDescriptors();
    AifEntry entry;
    size_t first = headless::DebugLines().size();
    EXPECT_EQ(CAIFDecode::GetFileHeadder(entry, "short.aif", 0), 0);
    EXPECT_EQ(CAIFDecode::GetFileCount("missing.aif"), -1);
    EXPECT_EQ(CAIFDecode::GetFileCount("short.aif"), -1);
    EXPECT_EQ(OpenDescriptors(), before) << "every path closes the archive";
    // Three calls give five lines: GetFileCount reads entry 0 through GetFileHeadder, whose
    // message comes first, and then adds its own.
    const std::vector<std::string> expected = {
        "\tCAIFDecode::GetFileHeadder() - File Headder Error. \"short.aif\"\n",
        "\tCAIFDecode::GetFileHeadder() - File Open Error. \"missing.aif\"\n",
        "\tCAIFDecode::GetFileCount() - Don't Check Count. \"missing.aif\"\n",
        "\tCAIFDecode::GetFileHeadder() - File Headder Error. \"short.aif\"\n",
        "\tCAIFDecode::GetFileCount() - Don't Check Count. \"short.aif\"\n",
    };
    EXPECT_EQ(DebugSince(first), expected);
}

TEST_F(ArchiveTest, EveryOperationReportsItsOwnFailureText) {
    // One failing call with the complete list of lines it must log, in order; the call checks its
    // own return value.
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> lines;
    };
    uint8_t buffer[8];
    std::vector<uint8_t> mask(4);
    DecodeTarget maskTarget = MaskTarget(mask.data(), 1, 1);
    std::vector<uint8_t> px(4);
    DecodeTarget target{px.data(), 4, 1, 1, 32};
    // Calls that get as far as the file log this line before their own. The null buffer and zero
    // size cases lack it, which shows that arguments are checked before the archive is opened.
    const std::string open = "\tCAIFDecode::GetFileHeadder() - File Open Error. \"none.aif\"\n";
    const Case cases[] = {
        {"load image", [&] { EXPECT_EQ(CAIFDecode::LoadImage("none.aif", 0, &target, nullptr), 0); },
         {open, "\tCAIFDecode::LoadImage() - Index Error.\n"}},
        {"load alpha", [&] { EXPECT_EQ(CAIFDecode::LoadAlpha("none.aif", 0, maskTarget), 0); },
         {open, "\tCAIFDecode::LoadImage() - Index Error.\n"}},
        {"binary data", [&] { EXPECT_EQ(CAIFDecode::LoadBinaryData("none.aif", 0, buffer, 8, 0), 0); },
         {open, "\tCAIFDecode::LoadBinaryData() - Index Error.\n"}},
        {"null buffer", [&] { EXPECT_EQ(CAIFDecode::LoadBinaryData("none.aif", 0, nullptr, 8, 0), 0); },
         {"\tCAIFDecode::LoadBinaryData() - Invalid Paramator.\n"}},
        {"zero size", [&] { EXPECT_EQ(CAIFDecode::LoadBinaryData("none.aif", 0, buffer, 0, 0), 0); },
         {"\tCAIFDecode::LoadBinaryData() - Invalid Paramator.\n"}},
        {"alpha data", [&] { EXPECT_FALSE(CAIFDecode::IsAlphaData("none.aif", 0)); },
         {open, "\tCAIFDecode::IsAlphaData() - Don't Check Count. \"none.aif\"\n"}},
        {"data size", [&] { EXPECT_EQ(CAIFDecode::GetBinaryDataSize("none.aif", 0), -1); },
         {open, "\tCAIFDecode::IsAlphaData() - Don't Check Count. \"none.aif\"\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t first = headless::DebugLines().size();
        c.call();
        EXPECT_EQ(DebugSince(first), c.lines);
    }
}

TEST_F(ArchiveTest, AlphaDataAndBinaryDataSizeFollowTheFlags) {
    Picture p(2, 2, 0x102030FF);
    EntrySpec raw = RawEntry(p);
    EntrySpec withAlpha = RawEntry(p);
    WithRawAlpha(withAlpha, p);
    EntrySpec withCells = RawEntry(p);
    WithCells(withCells, {{0, 0, 0, 0, 2, 2}, {1, 1, 0, 0, 1, 1}});
    // Four variants of one picture, so that only the flags and offsets differ between the entries.
    EntrySpec alphaTypeOnly = RawEntry(p);
    alphaTypeOnly.alphaType = AIF_ALPHA_PNG;  // a type without a part: offset 0, flags above 0xFFFF
    ArchiveBuilder b;
    b.Add(raw).Add(withAlpha).Add(withCells).Add(alphaTypeOnly);
    ASSERT_TRUE(b.Write("f.aif"));

    EXPECT_FALSE(CAIFDecode::IsAlphaData("f.aif", 0));
    EXPECT_TRUE(CAIFDecode::IsAlphaData("f.aif", 1));
    EXPECT_TRUE(CAIFDecode::IsAlphaData("f.aif", 2)) << "the data part's offset counts";
    EXPECT_TRUE(CAIFDecode::IsAlphaData("f.aif", 3));
    EXPECT_EQ(CAIFDecode::GetBinaryDataSize("f.aif", 0), -1);
    EXPECT_EQ(CAIFDecode::GetBinaryDataSize("f.aif", 1), -1) << "alpha offset without bit 31";
    // A 4-byte word and two cells of six 32-bit values, 24 bytes each: 52 in all.
    EXPECT_EQ(CAIFDecode::GetBinaryDataSize("f.aif", 2), 4 + 2 * 24);
}

TEST_F(ArchiveTest, BinaryDataIsCopiedFromItsOffsetAndCutToThePart) {
    Picture p(1, 1);
    EntrySpec cells = RawEntry(p);
    WithCells(cells, {{1, 2, 3, 4, 5, 6}});
    ASSERT_TRUE(ArchiveBuilder().Add(RawEntry(p)).Add(cells).Write("d.aif"));

    // The data part is 4 + 24 = 28 bytes. The buffer is larger than that, so bytes written past
    // the part's end would overwrite the 0x77 marker.
    uint8_t buffer[40];
    std::memset(buffer, 0x77, sizeof buffer);
    // The call returns 1 although nothing is copied, so the return value alone does not tell
    // whether data arrived.
    EXPECT_EQ(CAIFDecode::LoadBinaryData("d.aif", 0, buffer, sizeof buffer, 0), 1);
    EXPECT_EQ(buffer[0], 0x77) << "an entry without bit 31 reads nothing";

    EXPECT_EQ(CAIFDecode::LoadBinaryData("d.aif", 1, buffer, sizeof buffer, 4), 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(GetU32(std::span<const uint8_t>(buffer, 40), i * 4), uint32_t(i + 1));
    EXPECT_EQ(buffer[24], 0x77) << "only the 24 bytes after the offset exist";

    std::memset(buffer, 0x77, sizeof buffer);
    EXPECT_EQ(CAIFDecode::LoadBinaryData("d.aif", 1, buffer, sizeof buffer, 100), 1);
    EXPECT_EQ(buffer[0], 0x77) << "an offset past the part reads nothing";
    // Offset 8 skips the leading word and the first value, so the 4 bytes read are the second
    // value, 2. Here the requested size is the limit, not the end of the part.
    EXPECT_EQ(CAIFDecode::LoadBinaryData("d.aif", 1, buffer, 4, 8), 1);
    EXPECT_EQ(GetU32(std::span<const uint8_t>(buffer, 4), 0), 2u);
    EXPECT_EQ(buffer[4], 0x77);
}

TEST_F(ArchiveTest, BrokenTablesTakeTheFailurePath) {
    // Entry 0 claims 1000 entries in a 64-byte file; entry 1 points far away.
    std::vector<uint8_t> bytes(64, 0);
    // The count is entry 0's pixel offset divided by the entry size: 32000 / 32 = 1000.
    PutU32(bytes, 0, AIF_IMAGE_RAW);
    PutU32(bytes, 4, 32000);
    PutU32(bytes, 20, 4);
    PutU32(bytes, 24, 4);
    PutU32(bytes, 32, AIF_IMAGE_RAW | AIF_HAS_DATA);
    // These offsets lie near the top of 32 bits, where a sum can wrap. The 2 x 2 picture needs two
    // rows of 6 bytes padded to 8, and 0xFFFFFFF0 + 16 is 0 in 32 bits, which would look like a
    // range inside the file.
    PutU32(bytes, 36, 0xFFFFFFF0u);
    PutU32(bytes, 44, 0xFFFFFF00u);
    PutU32(bytes, 48, 0x7FFFFFFFu);
    PutU32(bytes, 52, 2);
    PutU32(bytes, 56, 2);
    Write("b.aif", bytes);

    EXPECT_EQ(CAIFDecode::GetFileCount("b.aif"), 1000);
    AifEntry entry;
    // Index 2 is below the claimed 1000 and passes the index check, but its entry would start at
    // byte 64, the end of the file. Hence the header error and not "Index Is Over".
    EXPECT_EQ(CAIFDecode::GetFileHeadder(entry, "b.aif", 2), 0);
    EXPECT_EQ(LastDebug(), "\tCAIFDecode::GetFileHeadder() - File Headder Error. \"b.aif\"\n");
    EXPECT_EQ(CAIFDecode::GetBinaryDataSize("b.aif", 1), -1) << "a data part outside the file";

    // Pixel data beyond the end of the file decodes as zeros.
    std::vector<uint8_t> px(4 * 4 * 4, 0x55);
    DecodeTarget target{px.data(), 16, 4, 4, 32};
    EXPECT_EQ(CAIFDecode::LoadImage("b.aif", 0, &target, nullptr), 1);
    for (size_t i = 0; i < px.size(); ++i) {
        // The fourth byte of a pixel is not written by the decoder and still holds 0x55, so it is
        // left out.
        if (i % 4 != 3) {
            EXPECT_EQ(px[i], 0) << i;
        }
    }
    std::fill(px.begin(), px.end(), 0x55);
    // For entry 1 only the return values are checked, not what lands in the buffers.
    EXPECT_EQ(CAIFDecode::LoadImage("b.aif", 1, &target, nullptr), 1);
    uint8_t buffer[16] = {};
    EXPECT_EQ(CAIFDecode::LoadBinaryData("b.aif", 1, buffer, 16, 0), 1);
}

TEST_F(ArchiveTest, AlphaComesFromTheSeparatePartOrTheImagesFirstChannel) {
    Picture p = PatternPicture(5, 3);
    // Image and alpha part come from the same pattern, so the channel found in the mask tells
    // which source was used: 3 for a separate part, 0 for the image itself. JPEG is lossy, hence a
    // tolerance of 8 for those cases.
    struct Case {
        const char* what;
        EntrySpec entry;
        int channel;  // of the pattern: 0 red, 3 alpha
        int tolerance;
    };
    EntrySpec rawAlpha = RawEntry(p);
    WithRawAlpha(rawAlpha, p);
    EntrySpec pngAlpha = RawEntry(p);
    WithPngAlpha(pngAlpha, p);
    EntrySpec jpegAlpha = RawEntry(p);
    WithJpegAlpha(jpegAlpha, p);
    std::vector<Case> cases = {
        {"raw alpha part", rawAlpha, 3, 0},
        {"png alpha part", pngAlpha, 3, 0},
        {"jpeg alpha part", jpegAlpha, 3, 8},
        {"raw image red", RawEntry(p), 0, 0},
        {"png image first channel", PngEntry(p), 0, 0},
        {"jpeg grey image", JpegEntry(p, 1, 100), 0, 8},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ArchiveBuilder().Add(c.entry).Write("m.aif"));
        // Mask rows are padded to a multiple of 4 bytes, so 5 pixels take 8 and row y starts at y
        // * 8.
        std::vector<uint8_t> mask(MaskStride(5) * 3, 0xCC);
        ASSERT_EQ(CAIFDecode::LoadAlpha("m.aif", 0, MaskTarget(mask.data(), 5, 3)), 1);
        for (uint32_t y = 0; y < 3; ++y) {
            for (uint32_t x = 0; x < 5; ++x)
                EXPECT_NEAR(mask[y * 8 + x], p.At(x, y)[c.channel], c.tolerance) << x << "," << y;
            for (uint32_t x = 5; x < 8; ++x) EXPECT_EQ(mask[y * 8 + x], 0xCC) << "pad bytes stay";
        }
    }
}

TEST_F(ArchiveTest, PngImageGivesItsAlphaChannelWhenAlphaBitsAreGiven) {
    Picture p = PatternPicture(4, 4);
    ASSERT_TRUE(ArchiveBuilder().Add(PngEntry(p)).Add(RawEntry(p)).Write("p.aif"));
    // At 4 pixels a mask row needs no padding, so 16 bytes hold it all and row y starts at y * 4.
    std::vector<uint8_t> px(4 * 4 * 4), alpha(16, 0xEE);
    DecodeTarget target{px.data(), 16, 4, 4, 32};
    DecodeTarget mask = MaskTarget(alpha.data(), 4, 4);
    ASSERT_EQ(CAIFDecode::LoadImage("p.aif", 0, &target, &mask), 1);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(alpha[y * 4 + x], p.At(x, y)[3]);

    // Filled again so that alpha left over from the PNG load cannot be mistaken for a result of
    // this one.
    std::fill(alpha.begin(), alpha.end(), 0xEE);
    ASSERT_EQ(CAIFDecode::LoadImage("p.aif", 1, &target, &mask), 1);
    EXPECT_EQ(alpha, std::vector<uint8_t>(16, 0xEE)) << "a raw image has no alpha channel";
}

TEST_F(ArchiveTest, EntriesWithoutAnImageTypeDrawNothing) {
    EntrySpec none = RawEntry(Picture(2, 2, 0xFFFFFFFF));
    none.imageType = 0x02;  // a bit outside 0x31
    ASSERT_TRUE(ArchiveBuilder().Add(none).Write("n.aif"));
    std::vector<uint8_t> px(16, 0x11);
    DecodeTarget target{px.data(), 8, 2, 2, 32};
    EXPECT_EQ(CAIFDecode::LoadImage("n.aif", 0, &target, nullptr), 1);
    EXPECT_EQ(px, std::vector<uint8_t>(16, 0x11));
    // With no image type the target is never needed, so even a null one is accepted and the call
    // succeeds.
    EXPECT_EQ(CAIFDecode::LoadImage("n.aif", 0, nullptr, nullptr), 1);
}

}  // namespace
