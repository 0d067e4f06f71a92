// The sound-effect player: decoded whole into its buffer at Open, with no
// thread; and the voice sets that let one effect overlap itself by playing
// duplicates of that buffer in turn.
#pragma once

#include "sound/soundpack.h"
#include "sound/wave.h"

#include <memory>
#include <vector>

class COggSound : public CWave2 {
public:
    COggSound();
    ~COggSound() override;

    int Open(const char* path, uint32_t index);  // 0, or -1 with everything released
    int Play();                                  // 0, or -1 (also without a buffer)
    void Release() override;

    static int ReadPackEntry(SoundPackSource& source, uint32_t index) {
        return ReadSoundPackEntry(source, index);
    }

    SoundPackSource Source;
    std::unique_ptr<OggVorbis_File> Decoder;
    bool DecoderOpen = false;
    std::vector<uint8_t> DecodeBuffer;
    uint32_t Size = 0;
    uint32_t Filled = 0;

private:
    int Prepare();
    // The first `count` bytes of DecodeBuffer into the buffer at `offset`.
    bool CopyToBuffer(uint32_t offset, uint32_t count);
};

class CSoundVoices {
public:
    CSoundVoices() = default;
    virtual ~CSoundVoices();
    CSoundVoices(const CSoundVoices&) = delete;
    CSoundVoices& operator=(const CSoundVoices&) = delete;

    int Allocate(int count);
    int Duplicate();
    int Play(int32_t volume);
    int WaitAll();
    void Clear();

    std::unique_ptr<COggSound[]> Voices;
    uint32_t Next = 0;
    uint32_t Count = 0;
};
