/*
 * Reads images, alpha masks and binary data out of archive files, opening the file anew for each
 * request. A request first fetches its 32-byte entry through ReadEntryFrom, which checks the index
 * against the count and the file's length. The loaders then seek on the same handle to the offset
 * the entry names and pass the stream to the decoder its flag bits select. Their result of 1 means
 * the entry was found, not that pixels or bytes arrived, so targets keep their old contents when
 * nothing matches.
 */
#include "graphics/archive.h"

#include "platform/platform.h"
#include "shell/diagnostics.h"
#include "shell/fileio.h"

#include <algorithm>
#include <cstdio>

namespace {

// Closes the archive on every path once it is open.
struct ArchiveFile {
    FILE* file = nullptr;
    explicit ArchiveFile(const char* name) : file(plat::OpenFile(name, "rb")) {}
    ~ArchiveFile() {
        if (file) std::fclose(file);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // Answers 0 on failure too, which ReadEntryFrom treats as a file too short to hold an entry.
    // The read position is left at the end, so a Seek must follow before any Read.
    uint64_t Size() {
        if (std::fseek(file, 0, SEEK_END) != 0) return 0;
        long size = std::ftell(file);
        return size > 0 ? static_cast<uint64_t>(size) : 0;
    }
    bool Seek(uint64_t offset) { return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0; }
    bool Read(void* data, size_t size) { return std::fread(data, 1, size, file) == size; }
};

// GetFileHeadder on an archive opened by the caller, who reads on from the
// same handle (it is the file the entry was read from), also giving the
// archive's length.
int ReadEntryFrom(ArchiveFile& archive, AifEntry& entry, const char* file, int32_t index, uint64_t* fileSize) {
    if (!archive.file) {
        DebugPrintf("\tCAIFDecode::GetFileHeadder() - File Open Error. \"%s\"\n", file);
        return 0;
    }
    const uint64_t size = archive.Size();
    uint8_t bytes[AIF_ENTRY_SIZE];
    if (size < AIF_ENTRY_SIZE || !archive.Seek(0) || !archive.Read(bytes, sizeof bytes)) {
        DebugPrintf("\tCAIFDecode::GetFileHeadder() - File Headder Error. \"%s\"\n", file);
        return 0;
    }
    // The first image part starts right after the table, so its offset gives the table's length:
    // 96 means 96 / 32 = 3 entries, indexes 0 to 2. An offset below 32 makes the count 0 and
    // refuses every index.
    const int32_t count = static_cast<int32_t>(GetU32(bytes, AIF_IMAGE_OFFSET) >> 5);
    if (index < 0 || index >= count) {
        DebugPrintf("\tCAIFDecode::GetFileHeadder() - Index Is Over. \"%s\" [ %d / %d (max) ]\n", file, index,
                    count);
        return 0;
    }
    // A count taken from a broken first entry can reach past the file.
    const uint64_t at = uint64_t(index) * AIF_ENTRY_SIZE;
    if (at + AIF_ENTRY_SIZE > size || !archive.Seek(at) || !archive.Read(bytes, sizeof bytes)) {
        DebugPrintf("\tCAIFDecode::GetFileHeadder() - File Headder Error. \"%s\"\n", file);
        return 0;
    }
    // The caller's entry is written only after each check has passed; on failure it keeps its
    // former values.
    entry = ParseAifEntry(bytes);
    if (fileSize) *fileSize = size;
    return 1;
}

int ReadEntry(AifEntry& entry, const char* file, int32_t index, uint64_t* fileSize) {
    ArchiveFile archive(file);
    return ReadEntryFrom(archive, entry, file, index, fileSize);
}

}  // namespace

AifEntry ParseAifEntry(std::span<const uint8_t, AIF_ENTRY_SIZE> b) {
    AifEntry e;
    e.Flags = GetU32(b, AIF_FLAGS);
    e.ImageOffset = GetU32(b, AIF_IMAGE_OFFSET);
    e.ImageSize = GetU32(b, AIF_IMAGE_SIZE);
    e.AlphaOffset = GetU32(b, AIF_ALPHA_OFFSET);
    e.DataSize = GetU32(b, AIF_DATA_SIZE);
    e.Width = GetU32(b, AIF_WIDTH);
    e.Height = GetU32(b, AIF_HEIGHT);
    e.Reserved = GetU32(b, AIF_RESERVED);
    return e;
}

// Mirrors ParseAifEntry field by field, Reserved included, so an entry that is read and written
// back loses nothing.
void WriteAifEntry(const AifEntry& e, std::span<uint8_t, AIF_ENTRY_SIZE> b) {
    PutU32(b, AIF_FLAGS, e.Flags);
    PutU32(b, AIF_IMAGE_OFFSET, e.ImageOffset);
    PutU32(b, AIF_IMAGE_SIZE, e.ImageSize);
    PutU32(b, AIF_ALPHA_OFFSET, e.AlphaOffset);
    PutU32(b, AIF_DATA_SIZE, e.DataSize);
    PutU32(b, AIF_WIDTH, e.Width);
    PutU32(b, AIF_HEIGHT, e.Height);
    PutU32(b, AIF_RESERVED, e.Reserved);
}

int CAIFDecode::GetFileHeadder(AifEntry& entry, const char* file, int32_t index) {
    return ReadEntry(entry, file, index, nullptr);
}

int32_t CAIFDecode::GetFileCount(const char* file) {
    AifEntry first;
    if (!GetFileHeadder(first, file, 0)) {
        DebugPrintf("\tCAIFDecode::GetFileCount() - Don't Check Count. \"%s\"\n", file);
        return -1;
    }
    // At least 1 here: a first offset below 32 makes the count 0, so index 0 was already refused
    // above and the answer was -1.
    return static_cast<int32_t>(first.ImageOffset >> 5);
}

bool CAIFDecode::IsAlphaData(const char* file, int32_t index) {
    AifEntry entry;
    if (!GetFileHeadder(entry, file, index)) {
        DebugPrintf("\tCAIFDecode::IsAlphaData() - Don't Check Count. \"%s\"\n", file);
        return false;
    }
    return entry.AlphaOffset != 0 || entry.Flags >= 0x10000;
}

int32_t CAIFDecode::GetBinaryDataSize(const char* file, int32_t index) {
    AifEntry entry;
    uint64_t fileSize = 0;
    if (!ReadEntry(entry, file, index, &fileSize)) {
        DebugPrintf("\tCAIFDecode::IsAlphaData() - Don't Check Count. \"%s\"\n", file);
        return -1;
    }
    // AlphaOffset serves both alpha and data parts; only the flag tells that it points at data.
    if (entry.AlphaOffset == 0 || !(entry.Flags & AIF_HAS_DATA)) return -1;
    // A data part that the file does not hold is no data part: its size
    // would only make the caller allocate for bytes that are not there.
    if (uint64_t(entry.AlphaOffset) + entry.DataSize > fileSize || entry.DataSize > INT32_MAX) return -1;
    // The INT32_MAX limit above keeps this cast from going negative and looking like the -1
    // answer.
    return static_cast<int32_t>(entry.DataSize);
}

void CAIFDecode::SetPixelFormat(const PixelFormat& format, uint32_t bitsPerPixel) {
    SetDecoderFormat(format, bitsPerPixel);
}

int CAIFDecode::LoadImage(const char* file, int32_t index, const DecodeTarget* target, const DecodeTarget* alpha) {
    // One open for the entry and its part.
    ArchiveFile archive(file);
    AifEntry entry;
    if (!ReadEntryFrom(archive, entry, file, index, nullptr)) {
        DebugPrintf("\tCAIFDecode::LoadImage() - Index Error.\n");
        return 0;
    }
    // The low 16 bits hold the image type; an entry with alpha or data alone has none set, skips
    // decoding and still returns 1.
    if (target && target->bits && (entry.Flags & 0xFFFF) && archive.Seek(entry.ImageOffset)) {
        if (entry.Flags & AIF_IMAGE_RAW) {
            LoadRawImage(archive.file, entry.Width, entry.Height, *target);
        } else if (entry.Flags & AIF_IMAGE_PNG) {
            CPngLoader png;
            png.LoadImage(archive.file, *target);
            // Decoding has moved the file position, so the alpha pass goes back to the start of
            // the same PNG stream.
            if (alpha && alpha->bits && archive.Seek(entry.ImageOffset)) png.LoadAlphaChannel(archive.file, *alpha);
        } else if (entry.Flags & AIF_IMAGE_JPEG) {
            // The entry's image size only sizes the reads.
            CJpegLoader().LoadImage(archive.file, *target, entry.ImageSize);
        }
    }
    return 1;
}

int CAIFDecode::LoadAlpha(const char* file, int32_t index, const DecodeTarget& mask) {
    ArchiveFile archive(file);
    AifEntry entry;
    if (!ReadEntryFrom(archive, entry, file, index, nullptr)) {
        DebugPrintf("\tCAIFDecode::LoadImage() - Index Error.\n");
        return 0;
    }
    if (!mask.bits) return 1;
    // Any flag from bit 16 up selects the separate part: 0x100010 reads a PNG alpha at
    // AlphaOffset, while 0x10 alone takes grey values from the PNG image itself. With just bit 31
    // set above the image bits no alpha type matches and the mask is left as it was.
    if (entry.Flags >= 0x10000) {
        if (archive.Seek(entry.AlphaOffset)) {
            if (entry.Flags & AIF_ALPHA_RAW)
                LoadRawMask(archive.file, entry.Width, entry.Height, mask);
            else if (entry.Flags & AIF_ALPHA_PNG)
                CPngLoader().LoadAlphaChannel(archive.file, mask);
            else if (entry.Flags & AIF_ALPHA_JPEG)
                CJpegLoader().LoadGrey(archive.file, mask);
        }
    } else if (archive.Seek(entry.ImageOffset)) {
        if (entry.Flags & AIF_IMAGE_RAW)
            LoadRawGrey(archive.file, entry.Width, entry.Height, mask);
        else if (entry.Flags & AIF_IMAGE_PNG)
            CPngLoader().LoadGrey(archive.file, mask);
        else if (entry.Flags & AIF_IMAGE_JPEG)
            CJpegLoader().LoadGrey(archive.file, mask, entry.ImageSize);
    }
    return 1;
}

int CAIFDecode::LoadBinaryData(const char* file, int32_t index, void* buffer, int32_t size, int32_t offset) {
    if (!buffer || size <= 0 || offset < 0) {
        DebugPrintf("\tCAIFDecode::LoadBinaryData() - Invalid Paramator.\n");
        return 0;
    }
    ArchiveFile archive(file);
    AifEntry entry;
    if (!ReadEntryFrom(archive, entry, file, index, nullptr)) {
        DebugPrintf("\tCAIFDecode::LoadBinaryData() - Index Error.\n");
        return 0;
    }
    // Signed 64-bit, so an offset past the part's end gives a negative count instead of wrapping.
    // With DataSize 100 and size 24, offset 90 reads 10 bytes and offset 120 gives -20 and reads
    // none.
    const int64_t available = int64_t(entry.DataSize) - offset;
    const int64_t bytes = std::min<int64_t>(size, available);
    if ((entry.Flags & AIF_HAS_DATA) && bytes > 0 && archive.Seek(uint64_t(entry.AlphaOffset) + offset))
        std::fread(buffer, 1, static_cast<size_t>(bytes), archive.file);
    return 1;
}
