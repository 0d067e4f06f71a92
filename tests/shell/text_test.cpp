/*
 * Checks the helpers that turn bytes into values and text: the random sequence, cutting and
 * converting Shift-JIS, and the bounds-checked reader. The tests are independent except that the
 * random one seeds the shared generator first.
 */
#include "shell/fileio.h"
#include "shell/random.h"
#include "shell/sjis.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, SeedOneGivesTheKnownSequence) {
    SeedRandom(1);
    EXPECT_EQ(Rand(), 41);
    EXPECT_EQ(Rand(), 18467);
    EXPECT_EQ(Rand(), 6334);
    EXPECT_EQ(Rand(), 26500);
}

TEST(ShiftJis, CutsNeverSplitACharacterAndALoneLeadByteEndsAtTheTerminator) {
    // The limit and the expected result count bytes, not characters.
    struct Case {
        const char* text;
        int limit;
        int expected;
    } cases[] = {
        {"ab\x82\xA0" "c", 3, 2},  // the double-byte character does not fit
        {"ab\x82\xA0" "c", 4, 4},
        {"ab\x82", 5, 3},          // a lone lead byte before the terminator counts alone
        {"", 10, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SjisCutLength(c.text, c.limit), c.expected) << c.text;

    char out[4];
    // The buffer holds four bytes: one for the letter, two for the first double-byte character and
    // one for the terminator. The second character is dropped whole.
    SjisCopy(out, sizeof out, "a\x82\xA0\x82\xA2");
    EXPECT_STREQ(out, "a\x82\xA0");
}

TEST(ShiftJis, LiteralsBecomeShiftJisOnceAndConvertBack) {
    const char* text = SJ("終了します");
    // EXPECT_EQ on two char pointers compares addresses, not text, which is what this check needs.
    EXPECT_EQ(text, SJ("終了します")) << "the same literal gives the same pointer";
    EXPECT_EQ(std::string(text), "\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7");
    EXPECT_EQ(SjisToUtf8(text), "終了します");
    EXPECT_EQ(SjisCharToUnicode(0x82, 0xA0), U'あ');
}

TEST(ByteReader, RefusesReadsPastTheEndAndStaysFailed) {
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0xFF};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.U32(), 0x04030201u);
    EXPECT_EQ(reader.I8(), -1);
    // Five bytes are used up, so the two-byte read fails and yields 0.
    EXPECT_EQ(reader.U16(), 0u);
    EXPECT_FALSE(reader.Ok());
    EXPECT_EQ(reader.U8(), 0u) << "a failed reader reads nothing more";
}

}  // namespace
