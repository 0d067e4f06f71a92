#include "sound/oggstream.h"

#include <cstring>

COggStream::COggStream() : Decoder(std::make_unique<OggVorbis_File>()) {}

COggStream::~COggStream() {
    if (Thread.joinable()) {
        Stop();
        Thread.join();
    }
    COggStream::Release();
}

int COggStream::Open(const char* path, uint32_t index) {
    if (OpenSoundPackEntry(Source, path, index) != 0) return -1;
    return Prepare();
}

int COggStream::Prepare() {
    if (OpenPackDecoder(Source, Decoder.get(), STREAM_PACK_CALLBACKS) != 0) {
        Source = SoundPackSource{};
        return -1;
    }
    DecoderOpen = true;
    if (SetupFormat() != 0 || !CreateBuffer(Format)) {
        Release();
        return -1;
    }
    uint32_t written = 0;
    for (uint32_t i = 0; i < STREAM_CHUNKS; ++i) {
        if (EndReached) {
            // Only a streamed sound gets here: the ring is padded with silence.
            std::memset(DecodeBuffer.data(), SilenceByte, ChunkBytes);
            if (WriteChunk(DecodeBuffer.data(), ChunkBytes) != 0) break;
            continue;
        }
        uint32_t limit = Whole ? std::min(ChunkBytes, BufferBytes - written) : ChunkBytes;
        if (limit == 0) break;
        int ended = DecodeChunk(limit);
        if (!ended || Filled > 0) ++ChunksDecoded;
        if (ended) EndReached = 1;
        int result = 0;
        if (Whole) {
            if (Filled > 0) result = WriteChunk(DecodeBuffer.data(), Filled);
            written += Filled;
        } else {
            result = WriteChunk(DecodeBuffer.data(), ChunkBytes);
        }
        if (result != 0) {
            Release();
            return -1;
        }
        if (Whole && ended) break;
    }
    return 0;
}

int COggStream::SetupFormat() {
    vorbis_info* info = ov_info(Decoder.get(), -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) return -1;
    const uint32_t channels = static_cast<uint32_t>(info->channels);
    int64_t total = Source.SampleCount ? static_cast<int64_t>(Source.SampleCount) : ov_pcm_total(Decoder.get(), -1);
    if (total < 0) return -1;
    ChunksPlayed = ChunksDecoded = WriteCursor = 0;
    Filled = 0;
    EndReached = 0;
    SilenceByte = 0;
    LoopFlag = LoopRequest;
    const uint32_t bytesPerSecond = channels * 88'200;
    if (total >= 2 * static_cast<int64_t>(info->rate)) {
        Whole = 0;
        BufferBytes = 2 * bytesPerSecond;
        ChunkCount = STREAM_CHUNKS;
    } else {
        uint64_t bytes = static_cast<uint64_t>(channels) * static_cast<uint64_t>(total) * 2;
        if (bytes > MAX_WHOLE_SOUND_BYTES) return -1;
        Whole = 1;
        BufferBytes = static_cast<uint32_t>(bytes);
        ChunkCount = 0;
    }
    ChunkBytes = 2 * bytesPerSecond / STREAM_CHUNKS;
    DecodeBuffer.assign(ChunkBytes + 4096, 0);
    Format = WaveFormat{channels, 44'100, 16};
    return 0;
}

int COggStream::DecodeChunk(uint32_t limit) {
    Filled = 0;
    // Bytes decoded since the last return to the loop start: a loop that
    // gives nothing would otherwise spin here for ever.
    bool looped = false;
    uint32_t sinceLoop = 0;
    while (Filled < limit) {
        long got = DecodeSome(Decoder.get(), DecodeBuffer.data() + Filled, limit - Filled);
        if (got > 0) {
            Filled += static_cast<uint32_t>(got);
            sinceLoop += static_cast<uint32_t>(got);
            continue;
        }
        if (!Whole && LoopFlag && !(looped && sinceLoop == 0)) {
            // A failed seek goes unnoticed: decoding goes on from where it stands.
            ov_pcm_seek(Decoder.get(), Source.LoopStart);
            looped = true;
            sinceLoop = 0;
            continue;
        }
        std::memset(DecodeBuffer.data() + Filled, SilenceByte, ChunkBytes - Filled);
        return 1;
    }
    return 0;
}

int COggStream::WriteChunk(const uint8_t* bytes, uint32_t count) {
    auto hold = Hold();
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    if (!Buffer || !plat::LockSoundBuffer(Buffer, WriteCursor, count, &part1, &bytes1, &part2, &bytes2)) return -1;
    std::memcpy(part1, bytes, bytes1);
    if (part2) std::memcpy(part2, bytes + bytes1, bytes2);
    plat::UnlockSoundBuffer(Buffer, part1, bytes1, part2, bytes2);
    WriteCursor = (WriteCursor + bytes1 + bytes2) % BufferBytes;
    return 0;
}

void COggStream::Release() {
    auto hold = Hold();
    DecodeBuffer.clear();
    DecodeBuffer.shrink_to_fit();
    if (DecoderOpen) ov_clear(Decoder.get());  // closes the pack file too
    DecoderOpen = false;
    if (Source.File) std::fclose(Source.File);
    Source = SoundPackSource{};
    CWave2::Release();
    CloseEvents();
}

void COggStream::EndThread() {
    auto hold = Hold();
    plat::SoundEventRef& wake = Events[Whole ? 0 : 1];
    if (wake) plat::SetSoundEvent(*wake);
}

int COggStream::Play() {
    std::vector<plat::SoundNotification> notes;
    bool looping;
    {
        auto hold = Hold();
        if (!Buffer || !Notify) return -1;
        if (Whole) {
            CreateEvent(0);
            notes.push_back({plat::SOUND_NOTIFY_STOP, Events[0]});
            looping = LoopFlag != 0;
        } else {
            CreateEvents();
            for (uint32_t k = 1; k < STREAM_CHUNKS; ++k) notes.push_back({ChunkBytes * k, Events[0]});
            notes.push_back({BufferBytes - 1, Events[0]});
            notes.push_back({plat::SOUND_NOTIFY_STOP, Events[1]});
            looping = true;
        }
    }
    if (ThreadRunning()) {
        // Callers stop and wait before they reuse a player; this only keeps a
        // careless one from leaving a thread behind.
        Stop();
        WaitThread();
    }
    if (!StartThread(SoundThreadProc)) {
        Release();
        return -1;
    }
    auto hold = Hold();
    if (!Buffer || !plat::SetSoundNotifications(Buffer, notes.data(), static_cast<uint32_t>(notes.size())) ||
        !plat::PlaySoundBuffer(Buffer, looping)) {
        EndThread();
        return -1;
    }
    return 0;
}

void COggStream::Refill() {
    if (EndReached) {
        std::memset(DecodeBuffer.data(), SilenceByte, ChunkBytes);
    } else {
        int ended = DecodeChunk(ChunkBytes);
        if (!ended || Filled > 0) ++ChunksDecoded;
        if (ended) EndReached = 1;
    }
    WriteChunk(DecodeBuffer.data(), ChunkBytes);
}

void COggStream::StreamLoop() {
    plat::SoundEvent* events[2];
    {
        auto hold = Hold();
        events[0] = Events[0].get();
        events[1] = Events[1].get();
    }
    for (;;) {
        int which = plat::WaitSoundEvents(events, 2);
        if (which < 0) return;
        if (which == 1) {
            Release();
            return;
        }
        ++ChunksPlayed;
        // A looping sound reaches its end only when its loop gave nothing.
        if (ChunksPlayed >= ChunksDecoded && (!LoopFlag || EndReached)) Stop();
        Refill();
    }
}

void SoundThreadProc(CWave2* player) {
    auto* stream = static_cast<COggStream*>(player);
    if (stream->Whole)
        stream->WaitEndAndRelease();
    else
        stream->StreamLoop();
}
