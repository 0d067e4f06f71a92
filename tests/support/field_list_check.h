// Checks a record's field list against its image: every field owns its own
// bytes in the image and its own member in the record, so that an image of
// distinct bytes survives a read and a write unchanged where fields lie and
// comes back zero elsewhere.
#pragma once

#include "shell/recordimage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

template <class Record>
void ExpectFieldListRoundTrips(std::span<const ImageField> fields, size_t imageSize) {
    std::vector<bool> owned(imageSize, false);
    std::vector<int> member(sizeof(Record), -1);
    for (size_t i = 0; i < fields.size(); ++i) {
        const ImageField& f = fields[i];
        SCOPED_TRACE(f.Name);
        ASSERT_LE(f.End(), imageSize) << "the field lies inside the image";
        const size_t bytes = f.Count * FieldKindSize(f.Kind);
        ASSERT_LE(f.Member + bytes, sizeof(Record)) << "the member lies inside the record";
        for (size_t b = 0; b < bytes; ++b) {
            EXPECT_FALSE(owned[f.Offset + b]) << "image byte " << f.Offset + b << " belongs to two fields";
            owned[f.Offset + b] = true;
            EXPECT_EQ(member[f.Member + b], -1) << "record byte " << f.Member + b << " belongs to two fields";
            member[f.Member + b] = static_cast<int>(i);
        }
    }
    std::vector<uint8_t> image(imageSize);
    for (size_t b = 0; b < imageSize; ++b) image[b] = static_cast<uint8_t>(b * 7 + 1);
    Record record{};
    ReadImage(fields, &record, image);
    std::vector<uint8_t> back(imageSize, 0xEE);
    WriteImage(fields, &record, back);
    for (size_t b = 0; b < imageSize; ++b)
        EXPECT_EQ(back[b], owned[b] ? image[b] : 0) << "image byte " << b;
}
