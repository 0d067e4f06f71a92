/*
 * Moves records to and from byte images by walking one field list in either direction. WriteImage
 * clears the image and lays each field's elements in place, ReadImage copies them back, and both
 * carry each element through a 64-bit value as plain bits. AppendImage and TakeImage do the same
 * for an image that sits inside a longer stream.
 */
#include "shell/recordimage.h"

#include "shell/fileio.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the walkers copy members as little-endian values");

namespace {
// Fields always lie inside the image (FieldsFit beside every list), so the
// walkers copy without further checks.
uint64_t LoadLittle(const uint8_t* at, size_t width) {
    uint64_t v = 0;
    // The lowest byte comes first: bytes 34 12 at width 2 give 0x1234.
    for (size_t i = 0; i < width; ++i) v |= uint64_t(at[i]) << (8 * i);
    return v;
}

void StoreLittle(uint8_t* at, size_t width, uint64_t v) {
    for (size_t i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

void WriteImage(std::span<const ImageField> fields, const void* record, std::span<uint8_t> image) {
    std::fill(image.begin(), image.end(), uint8_t{0});
    const auto* base = static_cast<const uint8_t*>(record);
    for (const ImageField& f : fields) {
        const size_t width = FieldKindSize(f.Kind);
        // A field that would run past the image is left out whole, so its bytes stay zero.
        if (f.End() > image.size()) continue;
        for (size_t i = 0; i < f.Count; ++i) {
            // Cleared for each element because the copy fills only the low `width` bytes.
            uint64_t v = 0;
            std::memcpy(&v, base + f.Member + i * width, width);  // the host is little-endian
            StoreLittle(image.data() + f.Offset + i * width, width, v);
        }
    }
}

void ReadImage(std::span<const ImageField> fields, void* record, std::span<const uint8_t> image) {
    auto* base = static_cast<uint8_t*>(record);
    for (const ImageField& f : fields) {
        const size_t width = FieldKindSize(f.Kind);
        // A skipped field leaves its member as it was.
        if (f.End() > image.size()) continue;
        for (size_t i = 0; i < f.Count; ++i) {
            const uint64_t v = LoadLittle(image.data() + f.Offset + i * width, width);
            std::memcpy(base + f.Member + i * width, &v, width);
        }
    }
}

void AppendImage(std::span<const ImageField> fields, const void* record, size_t size, ByteWriter& out) {
    const size_t start = out.Size();
    out.Zeros(size);
    // The span is taken after Zeros, since the bytes from `start` on must exist before they can be
    // filled.
    WriteImage(fields, record, std::span<uint8_t>(out.Data()).subspan(start, size));
}

bool TakeImage(std::span<const ImageField> fields, void* record, size_t size, ByteReader& in) {
    const std::span<const uint8_t> image = in.Span(size);
    // Tested before the record is touched, so a short input changes no member.
    if (image.size() != size) return false;
    ReadImage(fields, record, image);
    return true;
}
