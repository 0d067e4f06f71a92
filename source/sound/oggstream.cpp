/*
 * Keeps a looping sound buffer filled from a Vorbis decoder, or fills it just once for a short
 * sound. Open chooses between the two and fills the buffer; Play then ties events to buffer
 * positions and starts first the thread, then the sound. Each chunk goes through LockChunk,
 * DecodeChunk and UnlockChunk in that order, and only the unlock moves WriteCursor. Because the
 * thread releases everything at the end, a finished player must be opened again before it can
 * play.
 */
#include "sound/oggstream.h"

#include <algorithm>
#include <cstring>

namespace {
// The bytes of a chunk target from `from` on.
template <typename Target>
void FillSilence(const Target& target, uint32_t from, uint8_t byte) {
    // `from` counts across both pieces. With sizes 100 and 50 and from = 120, the first piece is
    // skipped, from drops to 20 and the last 30 bytes of the second are filled. The min keeps the
    // unsigned subtraction from wrapping.
    for (int p = 0; p < 2; ++p) {
        if (from < target.size[p]) std::memset(target.piece[p] + from, byte, target.size[p] - from);
        from -= std::min(from, target.size[p]);
    }
}
}  // namespace

COggStream::COggStream() : Decoder(std::make_unique<OggVorbis_File>()) {}

COggStream::~COggStream() {
    // The thread works on this object's members, so it must end before they are released.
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
        ChunkTarget target;
        if (EndReached) {
            // Only a streamed sound gets here: the ring is padded with silence.
            if (!LockChunk(ChunkBytes, target)) break;
            FillSilence(target, 0, SilenceByte);
            UnlockChunk(target, ChunkBytes);
            continue;
        }
        // A whole stereo sound of 80,000 bytes takes chunks of 35,280, 35,280 and 9,440 bytes; the
        // next limit is 0 and ends the loop.
        uint32_t limit = Whole ? std::min(ChunkBytes, BufferBytes - written) : ChunkBytes;
        if (limit == 0) break;
        LockChunk(limit, target);
        int ended = DecodeChunk(target, limit);
        // An end that gave no bytes is not counted, because StreamLoop stops the sound when
        // ChunksPlayed reaches this count.
        if (!ended || Filled > 0) ++ChunksDecoded;
        if (ended) EndReached = 1;
        // A whole sound writes only what it decoded; a streamed one the
        // whole chunk, padded with silence.
        const uint32_t count = Whole ? Filled : ChunkBytes;
        int result = 0;
        // A locked chunk is handed back even when empty. An unlocked one that should have received
        // bytes gives -1 here and fails the open.
        if (target.locked || count > 0) result = UnlockChunk(target, count);
        if (Whole) written += Filled;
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
    // At 44,100 Hz the border is 88,200 samples. A stereo ring is then 352,800 bytes in chunks of
    // 35,280, while 50,000 stereo samples make a whole buffer of 200,000 bytes.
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

bool COggStream::LockChunk(uint32_t count, ChunkTarget& target) {
    target = ChunkTarget{};
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    {
        // The guard ends before decoding starts, so it is not held during the slow part.
        // UnlockChunk therefore has to test Buffer again.
        auto hold = Hold();
        if (Buffer && plat::LockSoundBuffer(Buffer, WriteCursor, count, &part1, &bytes1, &part2, &bytes2)) {
            target = {{static_cast<uint8_t*>(part1), static_cast<uint8_t*>(part2)}, {bytes1, part2 ? bytes2 : 0}, true};
            return true;
        }
    }
    // The chunk is decoded all the same, so that the sound goes on from the
    // right place once the buffer can be locked again.
    target.piece[0] = DecodeBuffer.data();
    target.size[0] = std::min<uint32_t>(count, static_cast<uint32_t>(DecodeBuffer.size()));
    return false;
}

int COggStream::UnlockChunk(const ChunkTarget& target, uint32_t written) {
    if (!target.locked) return -1;
    const uint32_t first = std::min(written, target.size[0]);
    const uint32_t second = std::min(written - first, target.size[1]);
    auto hold = Hold();
    if (!Buffer) return -1;
    plat::UnlockSoundBuffer(Buffer, target.piece[0], first, target.piece[1], second);
    // The last chunk of a stereo ring starts at 317,520; adding 35,280 gives 352,800, which wraps
    // to 0.
    WriteCursor = (WriteCursor + first + second) % BufferBytes;
    return 0;
}

int COggStream::DecodeChunk(const ChunkTarget& target, uint32_t limit) {
    Filled = 0;
    limit = std::min(limit, target.Size());
    // Bytes decoded since the last return to the loop start: a loop that
    // gives nothing would otherwise spin here for ever.
    bool looped = false;
    uint32_t sinceLoop = 0;
    while (Filled < limit) {
        // The decoder writes straight into the piece the next byte lies in.
        const bool inFirst = Filled < target.size[0];
        uint8_t* at = inFirst ? target.piece[0] + Filled : target.piece[1] + (Filled - target.size[0]);
        // Room ends with the current piece, so one decoder call never runs past it. With pieces of
        // 20,000 and 15,280 bytes, Filled = 20,000 moves to the start of the second with 15,280
        // left.
        const uint32_t room = (inFirst ? target.size[0] : target.Size()) - Filled;
        long got = DecodeSome(Decoder.get(), at, std::min(room, limit - Filled));
        if (got > 0) {
            Filled += static_cast<uint32_t>(got);
            sinceLoop += static_cast<uint32_t>(got);
            continue;
        }
        // Whole sounds are not looped here, since Play has the buffer itself repeat. A second end
        // straight after a seek, with nothing decoded between, counts as the real end.
        if (!Whole && LoopFlag && !(looped && sinceLoop == 0)) {
            // A failed seek goes unnoticed: decoding goes on from where it stands.
            ov_pcm_seek(Decoder.get(), Source.LoopStart);
            looped = true;
            sinceLoop = 0;
            continue;
        }
        FillSilence(target, Filled, SilenceByte);
        return 1;
    }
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
    // The same event that Play ties to the stop notification: 0 for a whole sound, 1 for a
    // streamed one.
    plat::SoundEventRef& wake = Events[Whole ? 0 : 1];
    if (wake) plat::SetSoundEvent(*wake);
}

int COggStream::Play() {
    std::vector<plat::SoundNotification> notes;
    bool looping;
    {
        auto hold = Hold();
        if (!Buffer || !Notify) return -1;
        // Events must exist before the thread starts, because StreamLoop fetches their pointers
        // once at its beginning.
        if (Whole) {
            CreateEvent(0);
            notes.push_back({plat::SOUND_NOTIFY_STOP, Events[0]});
            looping = LoopFlag != 0;
        } else {
            CreateEvents();
            // For stereo the marks are 35,280, 70,560 and so on to 317,520. The tenth is 352,799,
            // the last byte, since 352,800 would lie outside the buffer.
            for (uint32_t k = 1; k < STREAM_CHUNKS; ++k) notes.push_back({ChunkBytes * k, Events[0]});
            notes.push_back({BufferBytes - 1, Events[0]});
            notes.push_back({plat::SOUND_NOTIFY_STOP, Events[1]});
            // The ring repeats even for a sound that plays once; StreamLoop decides when to stop
            // it.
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
        // The thread is already waiting, so it is woken to do the release itself instead of losing
        // its events to a release from here.
        EndThread();
        return -1;
    }
    return 0;
}

void COggStream::Refill() {
    ChunkTarget target;
    LockChunk(ChunkBytes, target);
    if (EndReached) {
        // The ring keeps turning after the end, so old chunks are overwritten; otherwise they
        // would be heard again.
        FillSilence(target, 0, SilenceByte);
    } else {
        int ended = DecodeChunk(target, ChunkBytes);
        if (!ended || Filled > 0) ++ChunksDecoded;
        if (ended) EndReached = 1;
    }
    UnlockChunk(target, ChunkBytes);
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
    // The cast relies on Play handing this function a COggStream.
    auto* stream = static_cast<COggStream*>(player);
    if (stream->Whole)
        stream->WaitEndAndRelease();
    else
        stream->StreamLoop();
}
