// The streamed player. A sound of two seconds or more is decoded on the
// player's own thread, 0.2 s at a time, into a two-second ring of ten
// chunks, refilled as each chunk finishes playing; a shorter one is decoded
// whole at Open. Either way the thread that Play starts releases the
// decoder, the pack file and the buffer when the sound stops or ends.
#pragma once

#include "sound/soundpack.h"
#include "sound/wave.h"

#include <memory>
#include <vector>

class COggStream : public CWave2 {
public:
    COggStream();
    ~COggStream() override;

    // The caller sets LoopRequest first. 0, or -1 with everything released.
    int Open(const char* path, uint32_t index);
    int Play();  // 0, or -1
    void Release() override;

    static int ReadPackEntry(SoundPackSource& source, uint32_t index) {
        return ReadSoundPackEntry(source, index);
    }

    SoundPackSource Source;
    std::unique_ptr<OggVorbis_File> Decoder;  // open while DecoderOpen
    bool DecoderOpen = false;
    std::vector<uint8_t> DecodeBuffer;  // one chunk plus 4096 bytes
    uint32_t Filled = 0;
    uint32_t EndReached = 0;
    uint32_t Whole = 0;
    WaveFormat Format{};

protected:
    // Where a chunk goes: the buffer's bytes at the write cursor, locked (in
    // one piece, or two when they wrap), or the decode buffer when the
    // buffer cannot be locked.
    struct ChunkTarget {
        uint8_t* piece[2] = {};
        uint32_t size[2] = {};
        bool locked = false;
        uint32_t Size() const { return size[0] + size[1]; }
    };
    int Prepare();
    int SetupFormat();
    // The next `count` bytes at the write cursor, locked; the decode buffer
    // (and false) when the buffer cannot be locked.
    bool LockChunk(uint32_t count, ChunkTarget& target);
    // Hands back the first `written` bytes of a locked chunk and moves the
    // write cursor past them. 0, or -1 when the chunk was not locked.
    int UnlockChunk(const ChunkTarget& target, uint32_t written);
    // Decodes up to `limit` bytes into the target, going back to the loop
    // start of a looping streamed sound; the rest of the target is silence.
    // 1 when the entry ended, 0 when the chunk is full.
    int DecodeChunk(const ChunkTarget& target, uint32_t limit);
    // Decodes and writes the chunk that follows, counting it when it holds sound.
    void Refill();
    void StreamLoop();
    // Wakes the player's thread as a stop would, so that it releases and ends.
    void EndThread();
    friend void SoundThreadProc(CWave2* player);
};

// The thread body of every COggStream.
void SoundThreadProc(CWave2* player);

constexpr uint32_t STREAM_CHUNKS = 10;
// A whole-decoded sound larger than this is refused (about six minutes of
// stereo); sample counts come from the file.
constexpr uint64_t MAX_WHOLE_SOUND_BYTES = 64ull << 20;
