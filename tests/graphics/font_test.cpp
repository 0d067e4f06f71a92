// Glyph fonts: exact layouts on a synthetic glyph source, then the real
// fonts of the system for all nine of the program's fonts.
#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/mask.h"
#include "pixeltest.h"
#include "shell/sjis.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace pixeltest;

namespace {

// Glyphs of fixed shapes in grey levels 0..16; ascent 8, cell height 10.
class SyntheticFace : public plat::GlyphFace {
public:
    // The box values stand in the order width, height, origin x, origin y, advance. The origin y
    // counts upwards from the baseline.
    struct Shape {
        plat::GlyphBox box;
        std::vector<uint8_t> levels;  // BlackBoxX x BlackBoxY, unpadded
    };
    std::map<char32_t, Shape> shapes;
    int Ascent() const override { return 8; }
    int TextHeight() const override { return 10; }
    // An unknown code returns false and leaves the box alone. Without a bitmap only the box is
    // filled, which is enough to measure text.
    bool Glyph(char32_t code, int levels, plat::GlyphBox& box, std::vector<uint8_t>* bitmap) override {
        auto it = shapes.find(code);
        if (it == shapes.end()) return false;
        box = it->second.box;
        if (!bitmap) return true;
        bitmap->clear();
        // A blank glyph succeeds with an empty bitmap, so a caller must not read rows from it.
        if (it->second.levels.empty()) return true;
        // Rows are padded to a multiple of 4 bytes: the 3 columns of 'A' take 4. A reader that
        // stepped by the width would go wrong from the second row on.
        int pitch = (box.BlackBoxX + 3) & ~3;
        bitmap->assign(static_cast<size_t>(pitch) * box.BlackBoxY, 0);
        // Shapes are stored on a scale of 16 and brought to the scale asked for, rounding down:
        // level 8 becomes 2 when levels is 4, and level 3 becomes 0.
        for (int y = 0; y < box.BlackBoxY; ++y)
            for (int x = 0; x < box.BlackBoxX; ++x)
                (*bitmap)[y * pitch + x] = uint8_t(it->second.levels[y * box.BlackBoxX + x] * levels / 16);
        return true;
    }
};

// Hands out the same glyphs whatever is asked for, and keeps the last request for the tests to
// check.
class SyntheticSource : public plat::GlyphSource {
public:
    std::unique_ptr<plat::GlyphFace> Open(const std::string& face, int height, int weight) override {
        lastFace = face;
        lastHeight = height;
        lastWeight = weight;
        auto f = std::make_unique<SyntheticFace>();
        // 'A': 3x2 at origin (1, 8), advance 5.
        f->shapes[U'A'] = {{3, 2, 1, 8, 5}, {16, 8, 4, 1, 2, 3}};
        // 'T': a tall stroke whose top lies 2 above the ascent.
        f->shapes[U'T'] = {{1, 4, 0, 10, 2}, {16, 15, 14, 13}};
        // 'g': reaches 4 rows below the 10-row cell.
        f->shapes[U'g'] = {{1, 6, 0, 2, 2}, {1, 2, 3, 4, 5, 6}};
        // Has an advance but no ink, so it moves the pen by 5 and draws nothing.
        f->shapes[U' '] = {{0, 0, 0, 0, 5}, {}};
        // A full-width character: advance 10, the cell height.
        f->shapes[U'あ'] = {{2, 1, 0, 8, 10}, {16, 16}};
        // A glyph whose ink leaves its cell on the right.
        f->shapes[U'W'] = {{4, 1, 0, 8, 2}, {16, 16, 16, 16}};
        // No other glyph here has an advance of 3, so a measured width shows when this one was
        // used.
        f->shapes[U'\u30FB'] = {{1, 1, 0, 8, 3}, {16}};
        return f;
    }
    std::string lastFace;
    int lastHeight = 0, lastWeight = 0;
};

class GlyphFontTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Installed before the font is created and bound, so that the face comes from here and not
        // from the system.
        plat::SetGlyphSource(&source_);
        ASSERT_EQ(font_.Create(10, SJ("ＭＳ ゴシック"), 300), 1);
        ASSERT_EQ(font_.BindDC(1), 1);
    }
    void TearDown() override {
        font_.Delete();
        // The source is a member and dies with the fixture, so the global pointer must be taken
        // back first.
        plat::SetGlyphSource(nullptr);
        HeadlessTest::TearDown();
    }
    // Measures, makes the mask and renders, as every caller does.
    void RenderText(const char* text, CAlphaMask& mask) {
        TextSize size;
        ASSERT_EQ(font_.Measure(&size, text), 1);
        ASSERT_EQ(mask.Create(size.Width, size.Height, 0), 1);
        // The size and the pitch are passed apart because mask rows are padded: a width of 15 has
        // rows of 16 bytes.
        ASSERT_EQ(font_.Render(mask.Bits, size, int32_t(mask.Pitch()), text), 1);
    }
    SyntheticSource source_;
    CGlyphFont font_;
};

TEST_F(GlyphFontTest, TheFaceIsAskedForByItsNameHeightAndWeight) {
    // The name goes in as SJ text and must reach the source in the encoding of the plain literal.
    EXPECT_EQ(source_.lastFace, "ＭＳ ゴシック");
    EXPECT_EQ(source_.lastHeight, 10);
    EXPECT_EQ(source_.lastWeight, 300);
    // A line is one row taller than the cell of 10.
    EXPECT_EQ(font_.LineHeight, 11);
    EXPECT_EQ(font_.Ascent, 8);
    EXPECT_EQ(font_.TextHeight, 10);
}

TEST_F(GlyphFontTest, MeasureSumsTheAdvancesOfWholeCharacters) {
    struct Case {
        const char* text;
        int width, height;
    };
    // Empty text has no height either, while other text is one cell high. The two bytes of the
    // full-width character add one advance of 10, so with 'A' the width is 5 + 10 = 15.
    for (Case c : {Case{"", 0, 0}, Case{"A", 5, 10}, Case{"A A", 15, 10}, Case{SJ("あ"), 10, 10},
                   Case{SJ("Aあ"), 15, 10}}) {
        TextSize size;
        EXPECT_EQ(font_.Measure(&size, c.text), 1) << c.text;
        EXPECT_EQ(size.Width, c.width) << c.text;
        EXPECT_EQ(size.Height, c.height) << c.text;
    }
}

TEST_F(GlyphFontTest, AGlyphThatCannotBeReadFailsWithWhatWasSummed) {
    TextSize size;
    // The source has no '?', so the walk stops there with 5 + 5 = 10 and the last 'A' is not
    // added.
    EXPECT_EQ(font_.Measure(&size, "AA?A"), 0);
    EXPECT_EQ(size.Width, 10);
    CAlphaMask mask;
    // The mask is made by hand, since RenderText would already stop at the failed measurement.
    mask.Create(20, 10, 0);
    EXPECT_EQ(font_.Render(mask.Bits, {20, 10}, int32_t(mask.Pitch()), "A?"), 0);
}

TEST_F(GlyphFontTest, ALoneLeadByteBeforeTheTerminatorIsOneCharacterAndTheWalkStops) {
    // "A" then the lead byte of a double-byte character with nothing after it.
    const char text[] = {'A', '\x82', '\0', 'A', 'A', '\0'};
    TextSize size;
    EXPECT_EQ(font_.Measure(&size, text), 1);
    // Taking the terminator as the second byte of the pair would run on into the two letters
    // behind it and add 10 more.
    EXPECT_EQ(size.Width, 5 + 3);
}

TEST_F(GlyphFontTest, RenderPlacesEachGlyphAtItsOriginBelowTheAscent) {
    CAlphaMask mask;
    RenderText("A A", mask);
    ASSERT_EQ(mask.Width, 15u);
    // 'A' at pen 0 and pen 10, column origin 1, row = ascent - origin y = 0.
    const uint8_t want[2][3] = {{255, 128, 64}, {16, 32, 48}};
    // The second 'A' starts at 10, after the advances of the first 'A' and the space, 5 each.
    for (int pen : {0, 10})
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 5; ++x) {
                bool ink = y < 2 && x >= 1 && x < 4;
                // Coverage is the level times 16, capped at 255: 16 gives 255, 8 gives 128 and 1
                // gives 16.
                EXPECT_EQ(mask.Row(y)[pen + x], ink ? want[y][x - 1] : 0) << pen << ":" << x << "," << y;
            }
    for (uint32_t y = 0; y < mask.Height; ++y) EXPECT_EQ(mask.Row(y)[15], 0);  // pad stays 0
}

TEST_F(GlyphFontTest, AGlyphAboveTheAscentStartsAtRow0AndOneBelowTheCellIsCut) {
    CAlphaMask mask;
    // 'T' advances by 2, so 'g' is inked in column 2. Its top is 8 - 2 = 6 and its six rows would
    // reach row 11, so the last two, levels 5 and 6, are dropped.
    RenderText("Tg", mask);
    // 'T': top would be 8 - 10 = -2, so its four rows start at 0.
    EXPECT_EQ(mask.Row(0)[0], 255);
    EXPECT_EQ(mask.Row(1)[0], 240);
    EXPECT_EQ(mask.Row(3)[0], 208);
    EXPECT_EQ(mask.Row(4)[0], 0);
    // 'g': starts at row 6 and keeps the 4 rows that fit.
    for (int r = 0; r < 4; ++r) EXPECT_EQ(mask.Row(6 + r)[2], 16 * (r + 1));
    // The low glyph is cut and not moved up to fit, unlike the tall one, which is moved down.
    EXPECT_EQ(mask.Row(5)[2], 0);
}

TEST_F(GlyphFontTest, InkPastTheMeasuredWidthIsCut) {
    CAlphaMask mask;
    // 'W' starts at 5 with four columns but advances by 2, so the width is 7 and columns 5 and 6
    // remain. In rows of 8 bytes its fourth column would land at the start of the next row.
    RenderText("AW", mask);
    ASSERT_EQ(mask.Width, 7u);
    EXPECT_EQ(mask.Row(0)[5], 255);
    EXPECT_EQ(mask.Row(0)[6], 255);
    EXPECT_EQ(mask.Row(0)[7], 0);  // the pad byte, not the glyph's third column
}

TEST_F(GlyphFontTest, QualityChoosesTheGreyLevelsAndTheirCoverage) {
    struct Case {
        uint32_t quality;
        uint8_t want[3];  // for levels 16, 8, 4 of 'A'
    };
    // Half and quarter levels keep their coverage at qualities 2 and 1 but vanish at 0, where only
    // the full level leaves ink.
    for (Case c : {Case{2, {255, 128, 64}}, Case{1, {255, 128, 64}}, Case{0, {255, 0, 0}}}) {
        // Set on a font that is already bound and, after the first case, has already drawn 'A', so
        // coverage made for one quality must not be used for another.
        font_.Quality = c.quality;
        CAlphaMask mask;
        RenderText("A", mask);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(mask.Row(0)[1 + i], c.want[i]) << "quality " << c.quality;
    }
}

// ---------------------------------------------------------------- the system's fonts

TEST(SystemFontTest, AllNineFontsRenderJapaneseTextWithTheirMetrics) {
    // With no source set, the fonts come from the system.
    plat::SetGlyphSource(nullptr);
    CreateGlyphFonts();
    struct Case {
        CGlyphFont* font;
        const char* name;
        int height;
    };
    const Case cases[] = {
        {&GlyphFont20, "20", 20},           {&GlyphFont24, "24", 24},      {&GlyphFont18Bold, "18bold", 18},
        {&GlyphFont20Bold, "20bold", 20},   {&GlyphFont17, "17", 17},      {&GlyphFont10, "10", 10},
        {&GlyphFont20Semi, "20semi", 20},   {&GlyphFont29Mincho, "29mincho", 29}, {&GlyphFont14, "14", 14},
    };
    // Mixes katakana, kanji, full-width punctuation and single-byte letters and digits, so both
    // character widths are rendered.
    const char* text = SJ("パリサンの冒険、Text 123。");
    for (const Case& c : cases) {
        ASSERT_EQ(c.font->Height, c.height) << c.name;
        ASSERT_EQ(c.font->BindDC(1), 1) << c.name;
        // The shapes depend on the system's fonts, so the metrics are held to bounds: the baseline
        // lies in the lower half of the cell.
        EXPECT_GT(c.font->Ascent, c.height / 2) << c.name;
        EXPECT_LE(c.font->Ascent, c.height) << c.name;
        TextSize one;
        ASSERT_EQ(c.font->Measure(&one, SJ("あ")), 1);
        EXPECT_EQ(one.Width, c.height) << c.name << ": a full-width character advances by the cell height";
        EXPECT_EQ(one.Height, c.height) << c.name;
        TextSize size;
        ASSERT_EQ(c.font->Measure(&size, text), 1) << c.name;
        CAlphaMask mask;
        ASSERT_EQ(mask.Create(size.Width, size.Height, 0), 1);
        ASSERT_EQ(c.font->Render(mask.Bits, size, int32_t(mask.Pitch()), text), 1) << c.name;
        c.font->ReleaseDC();
        int inked = 0, full = 0;
        // Runs to the width and not the pitch, so the pad bytes are not counted.
        for (uint32_t y = 0; y < mask.Height; ++y)
            for (uint32_t x = 0; x < mask.Width; ++x) {
                inked += mask.Row(y)[x] > 0;
                full += mask.Row(y)[x] == 255;
            }
        // A loose test for readable text: on average more than one inked pixel per column, and at
        // least one pixel fully covered.
        bool ok = inked > size.Width && full > 0;
        if (!ok) {
            UseFormat(plat::PixelLayout::Bgrx32);
            TestSurface picture(size.Width, size.Height, 32);
            // Copies the coverage into all three colour bytes, so 128 becomes the grey 0x808080 in
            // the picture.
            for (uint32_t y = 0; y < mask.Height; ++y)
                for (uint32_t x = 0; x < mask.Width; ++x) picture.Set(x, y, mask.Row(y)[x] * 0x010101u);
            ADD_FAILURE() << c.name << ": too little ink (" << inked << " pixels), picture in "
                          << WritePng(picture, std::string("font_") + c.name);
        }
    }
    DeleteGlyphFonts();
}

TEST(SystemFontTest, DrawTextGdiDrawsYellowOnATransparentBackground) {
    plat::SetGlyphSource(nullptr);
    ASSERT_EQ(CreateFontHandle(), 1);
    UseFormat(plat::PixelLayout::Bgrx32);
    TestSurface screen(120, 30, 32);
    // Neither black nor yellow, so an opaque box behind the text would be counted as another
    // colour.
    const uint32_t background = 0x102030;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) screen.Set(x, y, background);
    // DrawTextGDI is given no surface, so the global screen wrapper is pointed at the test's own
    // surface, and detached before that surface goes out of scope.
    ScreenSurface.Attach(screen.wrapper.Surface);
    DrawTextGDI(4, 4, "FPS 60", 2);
    ScreenSurface.Detach();
    int yellow = 0, other = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            uint32_t v = screen.Get(x, y);
            // Blended edge pixels would count as other, so each pixel must be pure yellow or
            // untouched.
            if (v == 0xFFFF00) ++yellow;
            else if (v != background) ++other;
        }
    EXPECT_GT(yellow, 20);
    EXPECT_EQ(other, 0);
    EXPECT_TRUE(screen.CanariesIntact());
    DeleteGlyphFonts();
}

TEST(SystemFontTest, TextDrawnAgainGivesTheSameCoverageAtEachQuality) {
    // Repeated characters at sixteen grey levels and at four, in both
    // orders on two fonts of their own, then again: the same every time.
    plat::SetGlyphSource(nullptr);
    // Characters repeat within the text, so a glyph is drawn again in the same call as well as in
    // later ones.
    const char* text = SJ("ああいあ、Aa Aa。");
    auto draw = [&](CGlyphFont& font, uint32_t quality) {
        font.Quality = quality;
        TextSize size;
        EXPECT_EQ(font.Measure(&size, text), 1);
        CAlphaMask mask;
        EXPECT_EQ(mask.Create(size.Width, size.Height, 0), 1);
        EXPECT_EQ(font.Render(mask.Bits, size, int32_t(mask.Pitch()), text), 1);
        // Returns a copy of the whole buffer, row padding included, because the mask ends with
        // this call.
        return std::vector<uint8_t>(mask.Bits, mask.Bits + size_t(mask.Pitch()) * mask.Height);
    };
    CGlyphFont first, second;
    // Both fonts are created alike, so their results can be compared byte for byte.
    for (CGlyphFont* font : {&first, &second}) {
        ASSERT_EQ(font->Create(20, SJ("ＭＳ ゴシック"), 300), 1);
        ASSERT_EQ(font->BindDC(1), 1);
    }
    // The declarators run from left to right, so the first font draws fine and then coarse. The
    // second font starts with coarse.
    const std::vector<uint8_t> fine = draw(first, 2), coarse = draw(first, 0);
    // Without this difference the comparisons below would hold even if the quality were ignored.
    EXPECT_NE(fine, coarse) << "the grey levels differ";
    // This font has drawn nothing yet, so a match shows that the first font's coarse result kept
    // nothing from its fine one.
    EXPECT_EQ(draw(second, 0), coarse);
    EXPECT_EQ(draw(second, 2), fine);
    EXPECT_EQ(draw(first, 2), fine);
    EXPECT_EQ(draw(second, 0), coarse);
}

}  // namespace
