/*
 * Declares a struct, lists where each member's bytes lie in a packed image, and checks that the
 * list drives both directions of the conversion. The layout is tested at compile time, then one
 * record is written to an image, compared byte for byte and read back into a second record.
 */
#include "shell/recordimage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace {

struct Sample {
    void* Link = nullptr;  // never stored
    int8_t Small = 0;
    uint16_t Half = 0;
    int32_t Words[2] = {};
    double Real = 0;
    char Text[3] = {};
};

constexpr ImageField SAMPLE_FIELDS[] = {
    IMAGE_FIELD(Sample, 4, Small),
    IMAGE_FIELD(Sample, 5, Half),
    IMAGE_FIELD(Sample, 7, Words),
    IMAGE_FIELD(Sample, 15, Real),
    IMAGE_FIELD(Sample, 23, Text),
};
// Text is three bytes from offset 23, so it ends at 26, the smallest image that holds these
// fields.
static_assert(FieldsFit(SAMPLE_FIELDS, 26));
static_assert(!FieldsFit(SAMPLE_FIELDS, 25), "the last field would end outside");
// Words covers bytes 0 to 7 and Half starts at 7, so they share a byte however large the image is.
constexpr ImageField OVERLAPPING[] = {IMAGE_FIELD(Sample, 0, Words), IMAGE_FIELD(Sample, 7, Half)};
static_assert(!FieldsFit(OVERLAPPING, 64));
static_assert(SAMPLE_FIELDS[2].Kind == FieldKind::I32 && SAMPLE_FIELDS[2].Count == 2);

TEST(RecordImage, FieldsAreWrittenLittleEndianAtTheirOffsetsAndTheRestZero) {
    Sample s;
    s.Link = &s;
    s.Small = -2;
    s.Half = 0x1234;
    s.Words[0] = 0x01020304;
    s.Words[1] = -1;
    s.Real = 1.0;  // 0x3FF0000000000000
    s.Text[0] = 'a';
    s.Text[2] = 'c';
    std::array<uint8_t, 26> image;
    // The filler shows that WriteImage clears the bytes no field covers: 0 to 3 must come out as
    // 0, not 0xAA.
    image.fill(0xAA);
    WriteImage(SAMPLE_FIELDS, &s, image);
    const std::array<uint8_t, 26> expected = {0, 0, 0, 0, 0xFE, 0x34, 0x12, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 'a', 0, 'c'};
    EXPECT_EQ(image, expected);

    Sample back;
    back.Link = &back;
    ReadImage(SAMPLE_FIELDS, &back, image);
    EXPECT_EQ(back.Link, &back) << "a member no field names stays as it was";
    EXPECT_EQ(back.Small, -2);
    EXPECT_EQ(back.Half, 0x1234);
    EXPECT_EQ(back.Words[0], 0x01020304);
    EXPECT_EQ(back.Words[1], -1);
    EXPECT_EQ(back.Real, 1.0);
    EXPECT_EQ(back.Text[2], 'c');
}

}  // namespace
