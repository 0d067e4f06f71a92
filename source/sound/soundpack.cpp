/*
 * Finds one entry in a sound pack and presents it to the Vorbis decoder as a file of its own.
 * ReadSoundPackEntry checks the header and fills a SoundPackSource; OpenPackDecoder gives that
 * struct to the decoder, whose callbacks keep reads and seeks inside the entry. The decoder holds
 * the struct's address, so it must not move while the decoder is open. After a successful open the
 * file belongs to the decoder and is closed through PackClose.
 */
#include "sound/soundpack.h"

#include "platform/platform.h"

#include <algorithm>
#include <sys/types.h>

namespace {

bool ReadU32(FILE* file, uint32_t& value) {
    uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    // Lowest byte first, whatever the machine's own order: 10 01 00 00 in hex gives 0x110, or 272.
    // A short read leaves value unchanged.
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

bool ReadEntry(FILE* file, SoundPackEntry& entry) {
    return ReadU32(file, entry.Length) && ReadU32(file, entry.Offset) && ReadU32(file, entry.LoopStart) &&
           ReadU32(file, entry.SampleCount);
}

int64_t FileSize(FILE* file) {
    off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return -1;
    off_t size = ftello(file);
    // The old position is restored, so measuring does not disturb the caller's reading.
    if (fseeko(file, here, SEEK_SET) != 0) return -1;
    return size;
}

// A hole in the stream is skipped; this many in a row count as a broken one.
constexpr int MAX_HOLES_IN_A_ROW = 32;

}  // namespace

uint32_t SoundPackEntryCount(uint32_t firstOffset) {
    // The entry table ends where the first sound begins, so that offset gives the count. With a
    // 4-byte header and 16-byte entries, an offset of 164 means 160 / 16 = 10 entries. Without
    // this test a smaller offset would wrap to a huge count.
    if (firstOffset < SOUND_PACK_HEADER_BYTES) return 0;
    return (firstOffset - SOUND_PACK_HEADER_BYTES) / SOUND_PACK_ENTRY_BYTES;
}

// The file must stand at its start, since the version is read without a seek. On failure the
// source keeps its old values and its file stays open.
int ReadSoundPackEntry(SoundPackSource& source, uint32_t index) {
    FILE* file = source.File;
    if (!file) return -1;
    uint32_t version = 0;
    if (!ReadU32(file, version) || version != SOUND_PACK_VERSION) return -1;
    SoundPackEntry first{};
    if (!ReadEntry(file, first)) return -1;
    if (index >= SoundPackEntryCount(first.Offset)) return -1;
    int64_t size = FileSize(file);
    if (size < 0) return -1;
    int64_t at = SOUND_PACK_HEADER_BYTES + static_cast<int64_t>(SOUND_PACK_ENTRY_BYTES) * index;
    if (fseeko(file, at, SEEK_SET) != 0) return -1;
    SoundPackEntry entry{};
    if (!ReadEntry(file, entry)) return -1;
    if (entry.Offset > size) return -1;
    source.Base = entry.Offset;
    // A length that runs past the end of the file is cut: offset 900 and length 300 in a
    // 1,000-byte file leave 100.
    source.Length = static_cast<uint32_t>(std::min<int64_t>(entry.Length, size - entry.Offset));
    source.LoopStart = entry.LoopStart;
    source.SampleCount = entry.SampleCount;
    return 0;
}

int OpenSoundPackEntry(SoundPackSource& source, const char* path, uint32_t index) {
    // Drops any earlier File without closing it, so the caller must have released the source
    // before.
    source = SoundPackSource{};
    source.File = plat::OpenFile(path, "rb");
    if (!source.File) return -1;
    if (ReadSoundPackEntry(source, index) != 0) {
        std::fclose(source.File);
        source = SoundPackSource{};
        return -1;
    }
    return 0;
}

int OpenPackDecoder(SoundPackSource& source, OggVorbis_File* decoder, const ov_callbacks& callbacks) {
    // The decoder starts reading where the file stands, so the entry's first byte must come first.
    if (fseeko(source.File, source.Base, SEEK_SET) != 0 ||
        ov_open_callbacks(&source, decoder, nullptr, 0, callbacks) != 0) {
        // A failed open leaves the file to us.
        std::fclose(source.File);
        source.File = nullptr;
        return -1;
    }
    return 0;
}

size_t PackRead(void* destination, size_t itemSize, size_t itemCount, void* data) {
    auto* source = static_cast<SoundPackSource*>(data);
    if (!source->File || itemSize == 0) return 0;
    off_t position = ftello(source->File);
    int64_t end = static_cast<int64_t>(source->Base) + source->Length;
    if (position < source->Base || position > end) return 0;
    // With 10 bytes left, a request for 4,096 single bytes gets 10 and the next one 0, which the
    // decoder takes as the end. Without the limit it would read on into the next entry.
    size_t left = static_cast<size_t>(end - position) / itemSize;
    return std::fread(destination, itemSize, std::min(itemCount, left), source->File);
}

// Positions count from the entry's start. With Base 1,000 and Length 500, SEEK_SET 20 goes to
// 1,020 and SEEK_END -100 to 1,400; SEEK_SET 501 is refused and the file does not move.
int PackSeek(void* data, ogg_int64_t offset, int whence) {
    auto* source = static_cast<SoundPackSource*>(data);
    if (!source->File) return -1;
    // Only the low 32 bits of the offset count.
    int64_t relative = static_cast<int32_t>(static_cast<uint32_t>(offset));
    int64_t base = source->Base;
    int64_t end = base + source->Length;
    int64_t target;
    switch (whence) {
        case SEEK_SET: target = base + relative; break;
        case SEEK_CUR: target = ftello(source->File) + relative; break;
        case SEEK_END: target = end + relative; break;
        default: return -1;
    }
    // The decoder never needs to leave its entry; a seek that would is refused.
    if (target < base || target > end) return -1;
    return fseeko(source->File, target, SEEK_SET);
}

int PackClose(void* data) {
    auto* source = static_cast<SoundPackSource*>(data);
    if (!source->File) return 0;
    int result = std::fclose(source->File);
    // Null tells the players' Release that nothing is left to close, and makes a second close
    // return 0.
    source->File = nullptr;
    return result;
}

long PackTell(void* data) {
    auto* source = static_cast<SoundPackSource*>(data);
    if (!source->File) return -1;
    return static_cast<long>(ftello(source->File) - static_cast<off_t>(source->Base));
}

const ov_callbacks STREAM_PACK_CALLBACKS = {PackRead, PackSeek, PackClose, PackTell};
const ov_callbacks SOUND_PACK_CALLBACKS = {PackRead, PackSeek, PackClose, PackTell};

long DecodeSome(OggVorbis_File* decoder, uint8_t* destination, uint32_t bytes) {
    int holes = 0;
    for (;;) {
        int section = 0;
        // Asks for little-endian, 16-bit, signed samples. ov_read may give far fewer bytes than
        // asked, so callers loop.
        long got = ov_read(decoder, reinterpret_cast<char*>(destination), static_cast<int>(std::min<uint32_t>(bytes, 4096)),
                           0, 2, 1, &section);
        if (got > 0) return std::min<long>(got, bytes);
        if (got == 0) return 0;
        // Other errors, and the 32nd hole in a row, return 0 just like the end of the stream, so a
        // damaged sound simply ends early.
        if (got != OV_HOLE || ++holes >= MAX_HOLES_IN_A_ROW) return 0;
    }
}

// Repeats until the request is full, so a short count means that decoding has stopped, which
// COggSound::Prepare relies on.
uint32_t DecodeInto(OggVorbis_File* decoder, uint8_t* destination, uint32_t bytes) {
    uint32_t filled = 0;
    while (filled < bytes) {
        long got = DecodeSome(decoder, destination + filled, bytes - filled);
        if (got <= 0) break;
        filled += static_cast<uint32_t>(got);
    }
    return filled;
}
