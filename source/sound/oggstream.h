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
    int Prepare();
    int SetupFormat();
    // Decodes up to `limit` bytes into the decode buffer, going back to the
    // loop start of a looping streamed sound; the rest is silence. 1 when the
    // entry ended, 0 when the chunk is full.
    int DecodeChunk(uint32_t limit);
    int WriteChunk(const uint8_t* bytes, uint32_t count);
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
