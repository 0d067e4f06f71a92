// Records that are also file images are described once, as a list of their
// fields: where each lies in the image, its kind, how many there are back to
// back, and which member of the record holds it. The writer, the reader and
// the offset tests walk the same list, so an offset cannot be right in one
// and wrong in another. Everything is little-endian; image bytes no field
// names (pointer slots, padding) are written as zero and ignored when read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

enum class FieldKind : uint8_t { I8, U8, I16, U16, I32, U32, F64 };

constexpr size_t FieldKindSize(FieldKind kind) {
    switch (kind) {
        case FieldKind::I8:
        case FieldKind::U8: return 1;
        case FieldKind::I16:
        case FieldKind::U16: return 2;
        case FieldKind::I32:
        case FieldKind::U32: return 4;
        case FieldKind::F64: return 8;
    }
    return 0;
}

struct ImageField {
    size_t Offset = 0;  // in the image
    FieldKind Kind = FieldKind::U8;
    size_t Count = 1;   // elements, back to back in the image and in the record
    size_t Member = 0;  // offset of the member inside the record
    const char* Name = "";

    constexpr size_t End() const { return Offset + Count * FieldKindSize(Kind); }
};

namespace record_image {

template <class T>
constexpr FieldKind KindOf() {
    if constexpr (std::is_same_v<T, double>) return FieldKind::F64;
    else if constexpr (std::is_same_v<T, int8_t>) return FieldKind::I8;
    else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, char>) return FieldKind::U8;
    else if constexpr (std::is_same_v<T, int16_t>) return FieldKind::I16;
    else if constexpr (std::is_same_v<T, uint16_t>) return FieldKind::U16;
    else if constexpr (std::is_same_v<T, int32_t>) return FieldKind::I32;
    else if constexpr (std::is_same_v<T, uint32_t>) return FieldKind::U32;
    else static_assert(!sizeof(T), "no image kind for this member type");
}

// A member's kind and count from its declared type (a scalar or an array).
template <class Member>
constexpr ImageField Make(size_t offset, size_t member, const char* name) {
    using Element = std::remove_cv_t<std::remove_all_extents_t<Member>>;
    return {offset, KindOf<Element>(), sizeof(Member) / sizeof(Element), member, name};
}

// A member stored as `count` values of `kind` (an array of small records
// whose fields follow one another in the image as in memory).
template <class Member>
constexpr ImageField MakeAs(size_t offset, FieldKind kind, size_t count, size_t member, const char* name) {
    return sizeof(Member) == count * FieldKindSize(kind) ? ImageField{offset, kind, count, member, name}
                                                         : throw "the member's size does not match its kind";
}

}  // namespace record_image

#define IMAGE_FIELD(Record, offset, member) \
    record_image::Make<decltype(Record::member)>((offset), offsetof(Record, member), #member)
#define IMAGE_FIELD_AS(Record, offset, member, kind, count) \
    record_image::MakeAs<decltype(Record::member)>((offset), (kind), (count), offsetof(Record, member), #member)

// True when every field lies inside an image of `size` bytes and no two
// fields share a byte; checked at compile time beside each list.
constexpr bool FieldsFit(std::span<const ImageField> fields, size_t size) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].Count == 0 || fields[i].End() > size) return false;
        for (size_t j = i + 1; j < fields.size(); ++j)
            if (fields[i].Offset < fields[j].End() && fields[j].Offset < fields[i].End()) return false;
    }
    return true;
}

// The image is zeroed first, then each field written in place.
void WriteImage(std::span<const ImageField> fields, const void* record, std::span<uint8_t> image);
// Each field read from the image into the record; members no field names stay.
void ReadImage(std::span<const ImageField> fields, void* record, std::span<const uint8_t> image);

class ByteReader;
class ByteWriter;
// The same for an image of `size` bytes inside a longer file: appended to
// `out`, or taken from `in` (false, with nothing read, when `in` runs short).
void AppendImage(std::span<const ImageField> fields, const void* record, size_t size, ByteWriter& out);
bool TakeImage(std::span<const ImageField> fields, void* record, size_t size, ByteReader& in);
