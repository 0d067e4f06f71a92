// Archives through the reader and every decoder: the input is the archive
// file (in memory) and is read entry by entry, its pictures at 16 and 32 bits
// per pixel;
// the same bytes also go straight to the PNG and JPEG decoders.
#include "fuzz_support.h"
#include "graphics/archive.h"
#include "platform/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t MAX_SIDE = 40;
constexpr int32_t MAX_ENTRIES = 8;

struct Picture {
    uint32_t width, height, bpp;
    std::vector<uint8_t> bits;
    Picture(uint32_t w, uint32_t h, uint32_t b) : width(w), height(h), bpp(b), bits(size_t(Pitch()) * h + 1) {}
    int32_t Pitch() const { return int32_t(bpp == 8 ? MaskStride(width) : (width * bpp / 8 + 3) & ~3u); }
    DecodeTarget Target() { return {bits.data(), Pitch(), width, height, bpp}; }
};

void ReadArchive(const char* path) {
    const int32_t count = std::min(CAIFDecode::GetFileCount(path), MAX_ENTRIES);
    for (int32_t i = -1; i <= count; ++i) {
        AifEntry entry;
        const bool read = CAIFDecode::GetFileHeadder(entry, path, i) == 1;
        CAIFDecode::IsAlphaData(path, i);
        const int32_t dataSize = CAIFDecode::GetBinaryDataSize(path, i);
        std::vector<uint8_t> data(std::clamp<int32_t>(dataSize, 1, 4096));
        CAIFDecode::LoadBinaryData(path, i, data.data(), static_cast<int32_t>(data.size()), 4);
        // The loaders make the picture the entry's size; here it is capped so
        // that a claimed size differing from the stream's is exercised too.
        const uint32_t w = read ? std::clamp<uint32_t>(entry.Width, 1, MAX_SIDE) : 4;
        const uint32_t h = read ? std::clamp<uint32_t>(entry.Height, 1, MAX_SIDE) : 4;
        for (uint32_t bpp : {16u, 32u}) {
            CAIFDecode::SetPixelFormat(
                PixelFormatOf(bpp == 16 ? plat::PixelLayout::Rgb565 : plat::PixelLayout::Bgrx32), bpp);
            Picture image(w, h, bpp), alpha(w, h, 8), mask(w, h, 8);
            DecodeTarget target = image.Target(), alphaTarget = alpha.Target();
            CAIFDecode::LoadImage(path, i, &target, &alphaTarget);
            CAIFDecode::LoadAlpha(path, i, mask.Target());
        }
    }
}

void DecodeStream(const uint8_t* data, size_t size) {
    SetDecoderFormat(PixelFormatOf(plat::PixelLayout::Bgr24), 24);
    for (int kind = 0; kind < 4; ++kind) {
        FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (!file) return;
        Picture image(MAX_SIDE / 2, MAX_SIDE / 3, 24), mask(MAX_SIDE / 3, MAX_SIDE / 2, 8);
        switch (kind) {
            case 0: CPngLoader().LoadImage(file, image.Target()); break;
            case 1: CPngLoader().LoadAlphaChannel(file, mask.Target()); break;
            case 2: CJpegLoader().LoadImage(file, image.Target()); break;
            case 3: CJpegLoader().LoadGrey(file, mask.Target()); break;
        }
        std::fclose(file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFile archive("archive");
    archive.Write(data, size);
    ReadArchive(archive.Path());
    if (size > 0) DecodeStream(data, size);
    // What an input leaves recorded goes with it: memory that outlives an
    // input sends libFuzzer looking for a leak.
    headless::ClearRecords();
    return 0;
}
