// The menu drawing helpers: numbers from digit strips, the statistics panel
// and its comparison, the three text builders and the class text's lines.
#include "screens/menus_fixture.h"

#include "graphics/glyphfont.h"
#include "graphics/surface.h"
#include "screens/menudraw.h"
#include "shell/sjis.h"
#include "support/surface_pixel.h"

#include <cstring>
#include <string>

namespace {

// Checks menu drawing by reading pixels back from surfaces in system memory, and the text builders
// by which of their masks have bits. MakeStrip paints a digit strip in which each cell has a
// colour of its own, and DigitAt turns a sampled pixel back into the digit and strip row that were
// drawn. The strip's rows are the styles of digit, so a test can tell a raised value from a plain
// one without comparing pictures.
class MenuDrawTest : public MenuScreensTest {
protected:
    void SetUp() override {
        MenuScreensTest::SetUp();
        Start();
    }
    // Cell (digit d, row r) of a 10 by 16 strip in its own colour.
    static uint32_t CellColour(int d, int r) { return 0x010203u * uint32_t(1 + d + 10 * r); }
    void MakeStrip(CDDS7& strip, int rows) {
        ASSERT_TRUE(strip.CreateSurface(100, 16 * rows, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu));
        for (int r = 0; r < rows; ++r)
            for (int d = 0; d < 10; ++d) {
                // The right and bottom edges are exclusive: each cell ends where the next begins,
                // and the cells fill the strip completely.
                const plat::Rect cell{10 * d, 16 * r, 10 * d + 10, 16 * r + 16};
                strip.Cls(CellColour(d, r), &cell);
            }
    }
    static uint32_t Pixel(CDDS7& s, int x, int y) { return SurfacePixel(s, x, y); }
    // The digit (and strip row) drawn in the cell at (x, y), or -1.
    static int DigitAt(CDDS7& s, int x, int y, int* row = nullptr) {
        // Samples the middle of a 10 by 16 cell. As a cell has a single colour, one pixel is
        // enough to identify it.
        const uint32_t v = Pixel(s, x + 5, y + 8);
        for (int r = 0; r < 6; ++r)
            for (int d = 0; d < 10; ++d)
                if (v == CellColour(d, r)) {
                    // The row is written only on a match, so a caller that sees -1 returned must
                    // not read it; the tests preset it to -1.
                    if (row) *row = r;
                    return d;
                }
        return -1;
    }
};

TEST_F(MenuDrawTest, NumbersAreRightAlignedInTheirPlacesFromTheirLowestEightDigits) {
    CDDS7 strip, dest;
    MakeStrip(strip, 1);
    ASSERT_TRUE(dest.CreateSurface(200, 16, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu));
    struct Case {
        int32_t value;
        int places;
        const char* cells;  // one character per place: a digit, or '-' for nothing drawn
    };
    // 12345 in four places loses its leading digit, and 305 leaves its first place blank but draws
    // the inner zero. 123456789 in nine places begins with a blank, because just the lowest eight
    // digits are used. Negative values draw a single 0, INT32_MIN included. With no places nothing
    // is drawn; the two cells looked at stay empty.
    const Case cases[] = {
        {0, 7, "------0"},      {4, 4, "---4"},          {1234, 4, "1234"}, {12345, 4, "2345"},
        {305, 4, "-305"},       {7, 9, "--------7"},     {123456789, 9, "-23456789"},
        {99, 0, "--"},          {-5, 2, "-0"},           {INT32_MIN, 3, "--0"},
    };
    for (const Case& c : cases) {
        dest.Cls(0, nullptr);
        DrawNumber(dest, 0, 0, c.value, strip, 10, 16, c.places, 0, 0);
        std::string drawn;
        for (size_t slot = 0; slot < std::strlen(c.cells); ++slot) {
            const int d = DigitAt(dest, 10 * int(slot), 0);
            drawn += d < 0 ? '-' : char('0' + d);
        }
        EXPECT_EQ(drawn, c.cells) << c.value << " in " << c.places << " places";
    }
}

TEST_F(MenuDrawTest, AComparisonShowsTheCandidateAgainstTheCurrentValues) {
    InitParty();
    CDDS7 strip, arrows, compared, panel;
    MakeStrip(strip, 6);
    ASSERT_TRUE(arrows.CreateSurface(16, 34, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu));
    const plat::Rect up{0, 0, 16, 17}, down{0, 17, 16, 34};
    arrows.Cls(0x00AA00, &up);
    arrows.Cls(0xAA0000, &down);
    ASSERT_TRUE(compared.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu));
    ASSERT_TRUE(panel.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu));

    const int hero = 0;
    int32_t worn[EQUIPMENT_SLOTS] = {};
    std::copy(EquipmentSlots[hero], EquipmentSlots[hero] + EQUIPMENT_SLOTS, worn);
    CPartyRecord current;
    // The hero is index 0 in the tables but number 1 in this call.
    ComputeCharacterStats(current, 1, worn[0], worn[1], worn[2], worn[3]);

    // A ring of AP + 2: two columns, AP higher in both, DP equal in both.
    const int ring = 21;
    // The checks below rely on the ring's first effect being AP; with another effect the AP line
    // would not rise.
    ASSERT_EQ(ITEM_TABLE[ring].effects[0].kind, EFFECT_AP);
    compared.Cls(0, nullptr);
    DrawStatsCompare(compared, strip, arrows, current, worn, hero, ring);
    for (int column : {429, 534}) {
        int row = -1;
        EXPECT_GE(DigitAt(compared, column + 30, 68, &row), 0);
        EXPECT_EQ(row, DIGITS_HIGHER) << "column " << column;
        EXPECT_GE(DigitAt(compared, column + 30, 89, &row), 0);
        EXPECT_EQ(row, DIGITS_PLAIN) << "an equal value keeps the plain row";
    }
    EXPECT_EQ(Pixel(compared, 471 + 8, 68 + 8), 0x00AA00u) << "up arrow of the first column";
    EXPECT_EQ(Pixel(compared, 576 + 8, 68 + 8), 0x00AA00u) << "up arrow of the second column";
    EXPECT_EQ(Pixel(compared, 471 + 8, 89 + 8), 0u) << "no arrow where the values are equal";
    EXPECT_EQ(Pixel(compared, 576 + 8, 89 + 8), 0u);
    EXPECT_EQ(DigitAt(compared, 489 + 20, 68), ITEM_TABLE[ring].effects[0].value) << "the difference";
    EXPECT_EQ(DigitAt(compared, 489 + 20, 89), -1) << "no difference where the values are equal";

    // An item the member may not hold draws exactly the panel.
    int weapon = -1;
    for (int id = FIRST_WEAPON; id < FIRST_ARMOUR && weapon < 0; ++id)
        if (!ITEM_TABLE[id].Equippable(hero)) weapon = id;
    ASSERT_GE(weapon, 0);
    compared.Cls(0, nullptr);
    panel.Cls(0, nullptr);
    DrawStatsCompare(compared, strip, arrows, current, worn, hero, weapon);
    DrawStatsPanel(panel, strip, &current);
    // Compares the area from 420 to 639 across and 60 to 179 down. ASSERT stops at the first
    // differing pixel, so a mismatch does not print thousands of lines.
    for (int y = 60; y < 180; ++y)
        for (int x = 420; x < 640; ++x) ASSERT_EQ(Pixel(compared, x, y), Pixel(panel, x, y)) << x << "," << y;
}

TEST_F(MenuDrawTest, TextBuildersFillTheirListsUpToTheFirstEmptyEntry) {
    InitParty();
    int32_t counts[8];
    CAlphaMask names[8], descriptions[8], shorts[8];
    int32_t live[CONSUMABLE_COUNT] = {};
    // Page 2 begins at consumable 16, so 16 and 19 are its cells 0 and 3. The cells between them
    // have a count of 0 and still get their texts: the list ends at the first cell without an
    // item, not at the first without stock.
    live[16] = 3;
    live[19] = 7;
    ASSERT_EQ(BuildItemListTexts(counts, names, descriptions, shorts, 2, live), 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(names[i].Bits != nullptr, i < 4) << "cell " << i;
        EXPECT_EQ(descriptions[i].Bits != nullptr, i < 4) << "cell " << i;
    }
    EXPECT_EQ(counts[0], 3) << "the counts come from the list given";
    EXPECT_EQ(counts[3], 7);
    EXPECT_EQ(counts[4], 0);

    CAlphaMask spellNames[10], spellTexts[10], costs[10];
    // Cleared first, so that entry 3 is a real gap. The list then stops after three spells
    // although entry 4 holds one.
    std::fill(std::begin(LearnedSpells[3]), std::end(LearnedSpells[3]), 0);
    LearnedSpells[3][0] = 27;
    LearnedSpells[3][1] = 38;
    LearnedSpells[3][2] = 19;
    LearnedSpells[3][4] = 30;  // after the first empty entry: not listed
    ASSERT_EQ(BuildMagicListTexts(spellNames, spellTexts, costs, 3), 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(costs[i].Bits != nullptr, i < 3) << "spell " << i;
    // With the first entry empty nothing is listed, and the masks filled by the previous build
    // must be emptied as well.
    LearnedSpells[3][0] = 0;
    ASSERT_EQ(BuildMagicListTexts(spellNames, spellTexts, costs, 3), 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(spellNames[i].Bits, nullptr);

    int32_t ids[10];
    CAlphaMask equipNames[10], equipTexts[10], equipShort[10];
    ASSERT_EQ(BuildEquipmentTexts(ids, equipNames, equipTexts, equipShort, 0), 1);
    EXPECT_EQ(ids[0], EquipmentSlots[0][0]);
    EXPECT_NE(equipNames[0].Bits, nullptr);
    EXPECT_EQ(ids[2], -1) << "an empty slot";
    EXPECT_EQ(equipNames[2].Bits, nullptr);

    // Without a font to render with the builder says so.
    GlyphFont20Bold.Delete();
    EXPECT_EQ(BuildEquipmentTexts(ids, equipNames, equipTexts, equipShort, 0), 0);
    GlyphFont18Bold.Delete();
    EXPECT_EQ(BuildItemListTexts(counts, names, descriptions, shorts, 0, live), 0);
    // names still holds the texts of page 2 from the first build, although this call asked for
    // page 0.
    EXPECT_NE(names[0].Bits, nullptr) << "a failed build leaves the lists as they were";
}

// A plain TEST without the fixture, since splitting a string needs no window, font or party.
TEST(ClassText, CutsAfterThirtyTwoBytesWithoutSplittingACharacter) {
    // Converted because the limit counts bytes: this character takes two in Shift-JIS, which the
    // last case depends on.
    const std::string two = plat::Utf8ToSjis("あ");
    struct Case {
        std::string text;
        size_t first, second;
    };
    // With 70 letters, 32 go to each line and the last 6 are dropped. In the last case byte 32
    // would be the first half of the double-byte character, so the first line stops at 31 and the
    // second holds 2 + 1 = 3 bytes.
    const Case cases[] = {
        {std::string(32, 'a'), 32, 0},
        {std::string(33, 'a'), 32, 1},
        {std::string(70, 'a'), 32, 32},
        {std::string(31, 'a') + two + "b", 31, 3},  // the double-byte character goes whole to the second line
    };
    for (const Case& c : cases) {
        const ClassTextLines lines = SplitClassText(c.text.c_str());
        EXPECT_EQ(std::strlen(lines.First), c.first) << c.text;
        EXPECT_EQ(std::strlen(lines.Second), c.second) << c.text;
    }
}

}  // namespace
