/*
 * Checks that the numbered image loaders turn a picture number into the right archive and entry,
 * and that a bad number and a missing archive are answered differently. WriteSeries writes small
 * archives whose entries can be told apart by width; the tests load through them and read the
 * width back. Both failures return 0, but a refused number puts up a message box while a missing
 * archive leaves only a debug line.
 */
#include "support/harness.h"

#include "builders/archive_builder.h"
#include "graphics/numbered.h"
#include "graphics/pixelformat.h"

namespace {

using namespace builders;

// Archives of `count` entries whose picture width is 1 + the entry index, so
// that a loaded sheet tells which entry it came from.
void WriteSeries(const char* format, int archive, int count, bool alpha) {
    ArchiveBuilder b;
    for (int i = 0; i < count; ++i) {
        Picture p(uint32_t(i + 1), 2, 0x808080FF);
        b.Add(alpha ? PngEntry(p) : RawEntry(p));
    }
    char path[64];
    std::snprintf(path, sizeof path, format, archive);
    // The assertion ends only this helper, so after a failed write the calling test carries on and
    // its loads fail as well.
    ASSERT_TRUE(b.Write(path));
}

class NumberedLoaderTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        DrawingBpp = 32;
        DisplayPixelFormat = PixelFormatOf(plat::PixelLayout::Bgrx32);
    }
};

TEST_F(NumberedLoaderTest, NumbersPickArchiveAndEntryFromTheirPosition) {
    WriteSeries(".\\HD\\BUstup%02d.aif", 0, 64, true);
    WriteSeries(".\\HD\\Backgrd%02d.aif", 0, 64, false);
    WriteSeries(".\\HD\\Backgrd%02d.aif", 1, 64, false);
    WriteSeries(".\\HD\\MAGIC%02d.aif", 0, 47, false);

    CAlphaDDS7 bust;
    ASSERT_EQ(LoadBustup(bust, 4, 5, 1), 1);
    EXPECT_EQ(bust.Width, 18u) << "405 is at position 17";
    CSpriteSheet sheet;
    ASSERT_EQ(LoadBackgrd(sheet, 1000, 1), 1);
    EXPECT_EQ(sheet.Width, 39u) << "position 38 of archive 0";
    // With 64 entries in an archive, position 64 is 64 / 64 = archive 1 and 64 % 64 = entry 0,
    // hence width 1.
    ASSERT_EQ(LoadBackgrd(sheet, 1026, 0), 1);
    EXPECT_EQ(sheet.Width, 1u) << "position 64: entry 0 of archive 1";
    EXPECT_TRUE(sheet.Surface->Caps() & SURFACE_VIDEO_MEMORY);
    // Here the second argument counts the hundreds: 3 and 1 make 103, whereas LoadBustup above
    // makes 405 from 4 and 5.
    ASSERT_EQ(LoadMagic(sheet, 3, 1, 1), 1);
    EXPECT_EQ(sheet.Width, 44u) << "103 is at position 43";
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(NumberedLoaderTest, BadNumbersShowTheirKindsMessage) {
    CSpriteSheet sheet;
    CAlphaDDS7 surface;
    struct Case {
        std::function<int()> load;
        const char* text;
    };
    const Case cases[] = {
        {[&] { return LoadBustup(surface, 2, 5, 1); }, "Bustup(WU) の番号が不正です。\nindex : 205"},
        {[&] { return LoadFace(surface, 0, 6, 1); }, "Face(BU) の番号が不正です。\nindex : 6"},
        {[&] { return LoadChar(sheet, 1, 1); }, "Char(ch) の番号が不正です。\nindex : 1"},
        {[&] { return LoadScriptImage(sheet, 122, 1); }, "Script(VS) の番号が不正です。\nindex : 122"},
        {[&] { return LoadMagic(sheet, 18, 0, 1); }, "Magic の番号が不正です。\nindex : 18"},
        {[&] { return LoadMagicSim(sheet, 5, 1, 1); }, "MagicSim の番号が不正です。\nindex : 501"},
        {[&] { return LoadBackgrd(sheet, -1, 1); }, "BackGrd の番号が不正です。\nindex : -1"},
        {[&] { return LoadBGAni(sheet, 1, 0, 1); }, "Bgani の番号が不正です。\nindex : 100"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(cases[i].load(), 0);
        // The boxes pile up over the cases, so case i must have added box i and nothing more; the
        // assertion also keeps the indexing below in range.
        ASSERT_EQ(headless::Boxes().size(), i + 1);
        EXPECT_EQ(headless::BoxTextUtf8(i), cases[i].text);
        EXPECT_EQ(headless::Boxes()[i].caption, "Palisan");
        EXPECT_EQ(headless::Boxes()[i].type, 0u) << "no icon";
    }
}

TEST_F(NumberedLoaderTest, AValidNumberWithoutItsArchiveFailsQuietly) {
    CSpriteSheet sheet;
    // No archive is written in this test, so 116 passes the number check and fails only when the
    // file is opened.
    EXPECT_EQ(LoadChar(sheet, 116, 1), 0);
    EXPECT_TRUE(headless::Boxes().empty());
    ASSERT_FALSE(headless::DebugLines().empty());
    EXPECT_EQ(plat::SjisToUtf8(headless::DebugLines().back()),
              "\tmcrLoadMask() : 指定ファイルが存在していないもしく不正なファイルです [ .\\HD\\Char00.aif ]\n");
}

}  // namespace
