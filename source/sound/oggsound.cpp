/*
 * Decodes a whole pack entry into a sound buffer and closes the pack file before Open returns, so
 * playing needs neither decoder nor file. A voice set is built in a fixed order: Allocate, Open on
 * voice 0, Duplicate for the rest, then Play, which takes the voices in turn.
 */
#include "sound/oggsound.h"

#include "sound/oggstream.h"

#include <algorithm>
#include <cstring>
#include <new>

COggSound::COggSound() : Decoder(std::make_unique<OggVorbis_File>()) {}

// Once the base destructor runs, this override can no longer be reached, so the decoder and file
// are let go here.
COggSound::~COggSound() { COggSound::Release(); }

int COggSound::Open(const char* path, uint32_t index) {
    if (OpenSoundPackEntry(Source, path, index) != 0) return -1;
    return Prepare();
}

int COggSound::Prepare() {
    if (OpenPackDecoder(Source, Decoder.get(), SOUND_PACK_CALLBACKS) != 0) {
        // The failed open has already closed the file, so clearing the fields loses no handle.
        Source = SoundPackSource{};
        return -1;
    }
    DecoderOpen = true;
    vorbis_info* info = ov_info(Decoder.get(), -1);
    int64_t total = -1;
    if (info && info->channels >= 1 && info->channels <= 2 && info->rate > 0)
        total = Source.SampleCount ? static_cast<int64_t>(Source.SampleCount) : ov_pcm_total(Decoder.get(), -1);
    // A total of -1 also stands for unusable stream info, so info is read only when total is
    // valid. One second of stereo at 44,100 samples gives 2 * 44,100 * 2 = 176,400 bytes.
    uint64_t bytes = total < 0 ? 0 : static_cast<uint64_t>(info->channels) * static_cast<uint64_t>(total) * 2;
    if (total < 0 || bytes > MAX_WHOLE_SOUND_BYTES) {
        Release();
        return -1;
    }
    const uint32_t channels = static_cast<uint32_t>(info->channels);
    ChunksPlayed = ChunksDecoded = WriteCursor = 0;
    SilenceByte = 0;
    LoopFlag = LoopRequest;
    ChunkCount = 0;
    BufferBytes = Size = static_cast<uint32_t>(bytes);
    ChunkBytes = 2 * channels * 88'200 / STREAM_CHUNKS;
    if (!CreateBuffer(WaveFormat{channels, 44'100, 16})) {
        Release();
        return -1;
    }
    // Decoded a piece at a time into the buffer, which is made silent: an
    // entry that ends early (or claims far more samples than it holds) costs
    // no more than what it decodes.
    DecodeBuffer.assign(static_cast<size_t>(ChunkBytes) + 4096, SilenceByte);
    Filled = 0;
    while (Filled < Size) {
        // For 100,000 bytes of stereo the pieces are 35,280, 35,280 and 29,440 bytes.
        const uint32_t want = std::min(ChunkBytes, Size - Filled);
        const uint32_t got = DecodeInto(Decoder.get(), DecodeBuffer.data(), want);
        if (got > 0 && !CopyToBuffer(Filled, got)) {
            Release();
            return -1;
        }
        Filled += got;
        // DecodeInto returns less than asked only when decoding has stopped, so a short piece is
        // the last one.
        if (got < want) break;
    }
    ov_clear(Decoder.get());  // closes the pack file
    DecoderOpen = false;
    // Reset only after ov_clear, whose close callback needs Source.File.
    Source = SoundPackSource{};
    // The samples live in the buffer now; the copy is not needed again.
    DecodeBuffer.clear();
    DecodeBuffer.shrink_to_fit();
    return 0;
}

bool COggSound::CopyToBuffer(uint32_t offset, uint32_t count) {
    auto hold = Hold();
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    if (!plat::LockSoundBuffer(Buffer, offset, count, &part1, &bytes1, &part2, &bytes2)) return false;
    std::memcpy(part1, DecodeBuffer.data(), bytes1);
    // When the locked range comes back in two pieces, the second takes the bytes that follow the
    // first bytes1.
    if (part2) std::memcpy(part2, DecodeBuffer.data() + bytes1, bytes2);
    plat::UnlockSoundBuffer(Buffer, part1, bytes1, part2, bytes2);
    return true;
}

int COggSound::Play() {
    auto hold = Hold();
    if (!Buffer) return -1;
    return plat::PlaySoundBuffer(Buffer, LoopFlag != 0) ? 0 : -1;
}

void COggSound::Release() {
    auto hold = Hold();
    DecodeBuffer.clear();
    DecodeBuffer.shrink_to_fit();
    // ov_clear runs the close callback, which nulls Source.File; the fclose below then acts only
    // on a file that no decoder took over.
    if (DecoderOpen) ov_clear(Decoder.get());
    DecoderOpen = false;
    if (Source.File) std::fclose(Source.File);
    Source = SoundPackSource{};
    CWave2::Release();
    CloseEvents();
}

CSoundVoices::~CSoundVoices() { Clear(); }

// A count below 1 leaves the present set alone. If the array gets no memory, Count stays 0 and
// Play is silent.
int CSoundVoices::Allocate(int count) {
    if (count < 1) return 0;
    Clear();
    Voices.reset(new (std::nothrow) COggSound[static_cast<size_t>(count)]);
    if (!Voices) return 0;
    Count = static_cast<uint32_t>(count);
    return 1;
}

// Voice 0 must be open already. One failed copy clears the whole set, voice 0 included.
int CSoundVoices::Duplicate() {
    for (uint32_t i = 1; i < Count; ++i) {
        if (!Voices[i].Duplicate(Voices[0])) {
            Clear();
            return 0;
        }
    }
    return 1;
}

int CSoundVoices::Play(int32_t volume) {
    if (Count == 0) return 1;
    // A lone voice is left to finish rather than cut off and restarted.
    if (Count == 1 && (Voices[0].Status() & plat::SOUND_STATUS_PLAYING)) return 1;
    if (Next >= Count) Next = 0;
    // With three voices the turns go 0, 1, 2, 0. The voice next in turn is the one started longest
    // ago, so it is the one to cut when it still plays.
    COggSound& voice = Voices[Next++];
    if (voice.Status() & plat::SOUND_STATUS_PLAYING) {
        auto hold = voice.Hold();
        voice.Stop();
        if (voice.Buffer) plat::SetSoundBufferPosition(voice.Buffer, 0);
    }
    voice.SetVolume(volume);
    voice.Play();
    return 1;
}

int CSoundVoices::WaitAll() {
    for (uint32_t i = 0; i < Count; ++i) {
        if (Voices[i].ThreadRunning()) {
            Voices[i].Stop();
            Voices[i].WaitThread();
        }
    }
    return 1;
}

void CSoundVoices::Clear() {
    // Player threads must end before the array they work on is freed.
    WaitAll();
    while (Count > 0) {
        --Count;
        // Goes from the last voice down, so the duplicates are released before voice 0, their
        // source.
        Voices[Count].Release();
    }
    Next = 0;
    Voices.reset();
}
