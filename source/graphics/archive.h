// Image archives (".aif"): a table of 32-byte entries from offset 0, then the
// parts they point to: images (raw rows, PNG or JPEG streams), separate 8-bit
// alpha parts and binary data parts holding sprite cells. There is no header:
// the entry count is entry 0's image offset / 32.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/imagedecode.h"

struct AifEntry {
    uint32_t Flags = 0;
    uint32_t ImageOffset = 0;
    uint32_t ImageSize = 0;    // not read by the program
    uint32_t AlphaOffset = 0;  // or the data part's offset when AIF_HAS_DATA is set; 0 = none
    uint32_t DataSize = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Reserved = 0;
};

constexpr uint32_t AIF_ENTRY_SIZE = 32;
// Field offsets within an entry.
constexpr uint32_t AIF_FLAGS = 0, AIF_IMAGE_OFFSET = 4, AIF_IMAGE_SIZE = 8, AIF_ALPHA_OFFSET = 12,
                   AIF_DATA_SIZE = 16, AIF_WIDTH = 20, AIF_HEIGHT = 24, AIF_RESERVED = 28;

// Flags: image type in bits 0-7, separate alpha type in bits 16-23, bit 31 a
// binary data part. Within each byte the types are tested in the order raw,
// PNG, JPEG; the first set bit decides.
constexpr uint32_t AIF_IMAGE_RAW = 0x01, AIF_IMAGE_PNG = 0x10, AIF_IMAGE_JPEG = 0x20;
constexpr uint32_t AIF_ALPHA_RAW = 0x01u << 16, AIF_ALPHA_PNG = 0x10u << 16, AIF_ALPHA_JPEG = 0x20u << 16;
constexpr uint32_t AIF_HAS_DATA = 0x80000000u;
// A data part skips 4 bytes, then holds 24-byte cells.
constexpr uint32_t AIF_DATA_SKIP = 4;

AifEntry ParseAifEntry(std::span<const uint8_t, AIF_ENTRY_SIZE> bytes);
void WriteAifEntry(const AifEntry& entry, std::span<uint8_t, AIF_ENTRY_SIZE> bytes);

// The reader keeps no state and no open file between calls: each operation
// opens the archive by its game path, reads and closes it. Failures write one
// line to the debugger.
class CAIFDecode {
public:
    static int GetFileHeadder(AifEntry& entry, const char* file, int32_t index);
    static int32_t GetFileCount(const char* file);  // -1 when unreadable
    static bool IsAlphaData(const char* file, int32_t index);
    static int32_t GetBinaryDataSize(const char* file, int32_t index);  // -1 when none
    static void SetPixelFormat(const PixelFormat& format, uint32_t bitsPerPixel);
    // The image part into `target` (null: nothing is decoded) and, for a PNG,
    // its alpha channel into `alpha`. A broken stream still returns 1.
    static int LoadImage(const char* file, int32_t index, const DecodeTarget* target, const DecodeTarget* alpha);
    // The entry's alpha (or the picture's grey values) into an 8-bit mask.
    static int LoadAlpha(const char* file, int32_t index, const DecodeTarget& mask);
    // Up to `size` bytes of the binary data part, from `offset` into it.
    static int LoadBinaryData(const char* file, int32_t index, void* buffer, int32_t size, int32_t offset);
};
