// Sound packs: a version word (1), then 16-byte entries, each naming one Ogg
// Vorbis stream inside the file. The entry count is implied by where entry
// 0's stream begins. The decoder reads one entry through four callbacks
// that make the entry look like a whole file.
#pragma once

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>

constexpr uint32_t SOUND_PACK_VERSION = 1;
constexpr uint32_t SOUND_PACK_HEADER_BYTES = 4;
constexpr uint32_t SOUND_PACK_ENTRY_BYTES = 16;
// Offsets inside an entry.
enum : uint32_t {
    SPE_LENGTH = 0,
    SPE_OFFSET = 4,
    SPE_LOOP_START = 8,
    SPE_SAMPLE_COUNT = 12,
};

struct SoundPackEntry {
    uint32_t Length;
    uint32_t Offset;
    uint32_t LoopStart;    // sample frame a looping stream goes back to
    uint32_t SampleCount;  // 0: the stream's own total
};

struct SoundPackSource {
    FILE* File = nullptr;
    uint32_t Base = 0;
    uint32_t Length = 0;
    uint32_t LoopStart = 0;
    uint32_t SampleCount = 0;
};

// Entries the pack's index holds, judged from entry 0 (which need not be
// valid itself): 0 when entry 0's offset leaves no room for the index.
uint32_t SoundPackEntryCount(uint32_t firstOffset);

// With the pack open in `source` at its start: reads the entry `index`
// into it; 0, or -1 for a wrong version, an index past the table or an
// entry that does not lie inside the file (its length is cut to the file).
int ReadSoundPackEntry(SoundPackSource& source, uint32_t index);

// Opens the pack file ("rb") and reads the entry; -1 with the file closed
// on any failure.
int OpenSoundPackEntry(SoundPackSource& source, const char* path, uint32_t index);

// Seeks the file to the entry and opens the decoder over it; on failure the
// file is closed and cleared, -1. On success the decoder owns the file.
int OpenPackDecoder(SoundPackSource& source, OggVorbis_File* decoder, const ov_callbacks& callbacks);

size_t PackRead(void* destination, size_t itemSize, size_t itemCount, void* source);
int PackSeek(void* source, ogg_int64_t offset, int whence);
int PackClose(void* source);
long PackTell(void* source);

extern const ov_callbacks STREAM_PACK_CALLBACKS;
extern const ov_callbacks SOUND_PACK_CALLBACKS;

// ov_read of 16-bit signed little-endian samples, at most 4096 bytes a call,
// until `bytes` are filled or the stream ends; a hole is skipped and any
// other error ends the stream. The count of bytes filled.
uint32_t DecodeInto(OggVorbis_File* decoder, uint8_t* destination, uint32_t bytes);
// One ov_read as above: > 0 bytes, 0 at the end (an error counts as the end).
long DecodeSome(OggVorbis_File* decoder, uint8_t* destination, uint32_t bytes);
