// The mixer behind plat's sound buffers. One mutex guards every buffer's
// state and samples; writers never touch the samples directly but through a
// lock's staging copy, so the device thread and the sound threads never share
// memory outside that mutex.
#include "platform/audio.h"
#include "platform/faults.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat {

// ---------------------------------------------------------------- events

namespace {

// A thread blocked in WaitSoundEvents. Shared, so that a signaller that took
// it under the hub's lock can still wake it after letting the lock go, even
// if the thread has meanwhile ended.
struct Sleeper {
    std::condition_variable wake;
};

// One lock for all events; each waiting thread sleeps on its own condition,
// so that a signal wakes only the thread waiting for that event. Counting
// the signals and the woken threads in one place lets a test know when they
// have all done their work.
struct EventHub {
    std::mutex lock;
    std::condition_variable idle;  // pending and busy came back to 0
    uint32_t pending = 0;          // events signalled and not yet taken
    uint32_t busy = 0;             // threads woken by an event that have not waited again
    bool Idle() const { return pending == 0 && busy == 0; }
};
EventHub& Hub() {
    static EventHub* hub = new EventHub;  // outlives every thread's exit
    return *hub;
}

// The calling thread's sleeper, and whether it is busy between a taken
// signal and its next wait; a thread that ends while busy stops counting as
// busy then.
struct WaiterMark {
    std::shared_ptr<Sleeper> sleeper = std::make_shared<Sleeper>();
    bool busy = false;
    ~WaiterMark() {
        if (!busy) return;
        EventHub& hub = Hub();
        bool idle;
        {
            std::lock_guard<std::mutex> hold(hub.lock);
            --hub.busy;
            idle = hub.Idle();
        }
        if (idle) hub.idle.notify_all();
    }
};
thread_local WaiterMark Waiter;

}  // namespace

class SoundEvent {
public:
    ~SoundEvent() {
        EventHub& hub = Hub();
        bool idle = false;
        {
            std::lock_guard<std::mutex> hold(hub.lock);
            if (signalled) {
                --hub.pending;
                idle = hub.Idle();
            }
        }
        if (idle) hub.idle.notify_all();
    }
    // Guarded by the hub's lock.
    bool signalled = false;
    std::vector<std::shared_ptr<Sleeper>> sleepers;  // threads waiting for it
};

SoundEventRef CreateSoundEvent() { return std::make_shared<SoundEvent>(); }

void SetSoundEvent(SoundEvent& event) {
    EventHub& hub = Hub();
    std::vector<std::shared_ptr<Sleeper>> sleepers;
    {
        std::lock_guard<std::mutex> hold(hub.lock);
        if (event.signalled) return;
        event.signalled = true;
        ++hub.pending;
        sleepers = event.sleepers;
    }
    // Woken outside the lock, so that a thread does not wake only to wait
    // for it.
    for (const auto& sleeper : sleepers) sleeper->wake.notify_one();
}

int WaitSoundEvents(SoundEvent* const* events, int count) {
    if (!events || count < 1) return -1;
    for (int i = 0; i < count; ++i)
        if (!events[i]) return -1;
    EventHub& hub = Hub();
    std::unique_lock<std::mutex> hold(hub.lock);
    if (Waiter.busy) {
        Waiter.busy = false;
        --hub.busy;
        if (hub.Idle()) {
            hold.unlock();
            hub.idle.notify_all();
            hold.lock();
        }
    }
    auto signalled = [&] {
        for (int i = 0; i < count; ++i)
            if (events[i]->signalled) return i;
        return -1;
    };
    int taken = signalled();
    if (taken < 0) {
        const std::shared_ptr<Sleeper>& me = Waiter.sleeper;
        for (int i = 0; i < count; ++i) events[i]->sleepers.push_back(me);
        me->wake.wait(hold, [&] { return (taken = signalled()) >= 0; });
        for (int i = 0; i < count; ++i) {
            auto& list = events[i]->sleepers;
            list.erase(std::find(list.begin(), list.end(), me));
        }
    }
    events[taken]->signalled = false;
    --hub.pending;
    Waiter.busy = true;
    ++hub.busy;
    return taken;
}

bool WaitForSoundThreads(uint32_t timeoutMs) {
    EventHub& hub = Hub();
    std::unique_lock<std::mutex> hold(hub.lock);
    return hub.idle.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return hub.Idle(); });
}

// ---------------------------------------------------------------- buffers

// 16-bit little-endian samples, interleaved. Made by calloc, so that the
// silence a new buffer starts with takes memory only where it is written or
// played.
struct SoundSamples {
    explicit SoundSamples(size_t size) : bytes(static_cast<uint8_t*>(std::calloc(size, 1))) {}
    ~SoundSamples() { std::free(bytes); }
    SoundSamples(const SoundSamples&) = delete;
    SoundSamples& operator=(const SoundSamples&) = delete;
    uint8_t* bytes;
};

class SoundBuffer {
public:
    bool primary = false;
    std::shared_ptr<SoundSamples> samples;  // shared with duplicates
    uint32_t bytes = 0;
    uint32_t channels = 0;
    uint32_t position = 0;  // byte offset of the next frame to play, frame-aligned
    bool playing = false;
    bool looping = false;
    int32_t volume = 0;
    int32_t gain = 65536;  // 16.16
    std::vector<SoundNotification> notifications;
    // The staging copy handed out by a lock.
    bool locked = false;
    uint32_t lockOffset = 0;
    uint32_t lockBytes = 0;
    std::vector<uint8_t> staging;
};

namespace {

std::mutex& MixerLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}
std::vector<SoundBuffer*>& Buffers() {  // guarded by MixerLock
    static std::vector<SoundBuffer*>* buffers = new std::vector<SoundBuffer*>;
    return *buffers;
}

int32_t GainFor(int32_t volume) {
    if (volume <= SOUND_VOLUME_MIN) return 0;
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

uint32_t BlockBytes(const SoundBuffer& b) { return b.channels * 2; }

// Events whose notifications came due while the mixer's lock was held, kept
// to be signalled once it is let go: a sound thread woken under the lock
// would only wait for it when it locks its buffer.
//
// A thread's own objects go before the globals when the program exits, so a
// global player that still plays then (a run that ends without the
// shut-down) stops after its thread's list is gone: the flag, which has
// nothing to destroy, says so, and its events are signalled at once.
thread_local bool DueListGone = false;
struct DueList {
    std::vector<SoundEventRef> events;
    ~DueList() { DueListGone = true; }
};
std::vector<SoundEventRef>* Due() {
    if (DueListGone) return nullptr;
    thread_local DueList due;
    return &due.events;
}
void Defer(const SoundEventRef& event) {
    if (std::vector<SoundEventRef>* due = Due())
        due->push_back(event);
    else
        SetSoundEvent(*event);
}
void SignalDue() {
    std::vector<SoundEventRef>* due = Due();
    if (!due) return;
    for (const SoundEventRef& event : *due) SetSoundEvent(*event);
    due->clear();
}

void SignalStop(SoundBuffer& b) {
    for (const SoundNotification& n : b.notifications)
        if (n.offset == SOUND_NOTIFY_STOP && n.event) Defer(n.event);
}

// Signals the offset notifications in [from, to).
void SignalPassed(SoundBuffer& b, uint32_t from, uint32_t to) {
    for (const SoundNotification& n : b.notifications)
        if (n.offset != SOUND_NOTIFY_STOP && n.offset >= from && n.offset < to && n.event) Defer(n.event);
}

// (s x gain) >> 16 for a gain of at most 65536, eight samples at a time: a
// gain from 32768 on is taken as gain - 65536 with s added back, so that the
// signed 16-bit multiply gives the same value.
#if defined(__SSE2__)
inline void Scaled8(__m128i s, int32_t gain, __m128i& lo, __m128i& hi) {
    if (gain == 65536) {
        lo = _mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16);
        hi = _mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16);
        return;
    }
    const __m128i g = _mm_set1_epi16(static_cast<int16_t>(gain >= 32768 ? gain - 65536 : gain));
    const __m128i high = _mm_mulhi_epi16(s, g);  // (s x g) >> 16, floored as the shift floors
    if (gain >= 32768) {
        // s added back in 32 bits, where the sum always fits.
        lo = _mm_add_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(high, high), 16),
                           _mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16));
        hi = _mm_add_epi32(_mm_srai_epi32(_mm_unpackhi_epi16(high, high), 16),
                           _mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16));
    } else {
        lo = _mm_srai_epi32(_mm_unpacklo_epi16(high, high), 16);
        hi = _mm_srai_epi32(_mm_unpackhi_epi16(high, high), 16);
    }
}
#endif

// Adds `frames` frames of `b` from its position into the stereo accumulator.
void Accumulate(const SoundBuffer& b, int32_t* acc, uint32_t frames) {
    const uint8_t* base = b.samples->bytes + b.position;
    const int32_t gain = b.gain;
    if (gain == 0) return;
    auto scaled = [gain](int16_t s) { return gain == 65536 ? int32_t(s) : (s * gain) >> 16; };
    uint32_t i = 0;
    if (b.channels == 2) {
        const uint32_t n = frames * 2;
#if defined(__SSE2__)
        for (; i + 8 <= n; i += 8) {
            __m128i lo, hi;
            Scaled8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 2 * i)), gain, lo, hi);
            auto* a = reinterpret_cast<__m128i*>(acc + i);
            _mm_storeu_si128(a, _mm_add_epi32(_mm_loadu_si128(a), lo));
            _mm_storeu_si128(a + 1, _mm_add_epi32(_mm_loadu_si128(a + 1), hi));
        }
#endif
        for (; i < n; ++i) {
            int16_t s;
            std::memcpy(&s, base + 2 * i, 2);
            acc[i] += scaled(s);
        }
    } else {
#if defined(__SSE2__)
        for (; i + 8 <= frames; i += 8) {
            __m128i lo, hi;
            Scaled8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 2 * i)), gain, lo, hi);
            auto* a = reinterpret_cast<__m128i*>(acc + 2 * i);
            _mm_storeu_si128(a, _mm_add_epi32(_mm_loadu_si128(a), _mm_unpacklo_epi32(lo, lo)));
            _mm_storeu_si128(a + 1, _mm_add_epi32(_mm_loadu_si128(a + 1), _mm_unpackhi_epi32(lo, lo)));
            _mm_storeu_si128(a + 2, _mm_add_epi32(_mm_loadu_si128(a + 2), _mm_unpacklo_epi32(hi, hi)));
            _mm_storeu_si128(a + 3, _mm_add_epi32(_mm_loadu_si128(a + 3), _mm_unpackhi_epi32(hi, hi)));
        }
#endif
        for (; i < frames; ++i) {
            int16_t s;
            std::memcpy(&s, base + 2 * i, 2);
            int32_t v = scaled(s);
            acc[2 * i] += v;
            acc[2 * i + 1] += v;
        }
    }
}

void MixOne(SoundBuffer& b, int32_t* acc, uint32_t frames) {
    const uint32_t block = BlockBytes(b);
    const uint32_t total = b.bytes / block * block;
    while (frames > 0 && b.playing) {
        uint32_t available = (total - b.position) / block;
        uint32_t n = std::min(frames, available);
        Accumulate(b, acc, n);
        uint32_t from = b.position;
        b.position += n * block;
        // The bytes of a partial last frame count as passed with the frame before them.
        SignalPassed(b, from, b.position == total ? b.bytes : b.position);
        acc += 2 * n;
        frames -= n;
        if (b.position >= total) {
            b.position = 0;
            if (!b.looping) {
                b.playing = false;
                SignalStop(b);
            }
        }
    }
}

bool Valid(SoundBuffer* buffer) { return buffer && !buffer->primary; }

}  // namespace

SoundBuffer* CreatePrimarySoundBuffer() {
    if (FaultActive("sound.primary")) return nullptr;
    auto* b = new SoundBuffer;
    b->primary = true;
    std::lock_guard<std::mutex> hold(MixerLock());
    Buffers().push_back(b);
    return b;
}

SoundBuffer* CreateSoundBuffer(uint32_t bytes, uint32_t channels) {
    if (FaultActive("sound.buffer")) return nullptr;
    if (channels < 1 || channels > 2) return nullptr;
    if (bytes < SOUND_BUFFER_MIN_BYTES || bytes > SOUND_BUFFER_MAX_BYTES) return nullptr;
    auto samples = std::make_shared<SoundSamples>(bytes);
    if (!samples->bytes) return nullptr;
    auto* b = new SoundBuffer;
    b->samples = std::move(samples);
    b->bytes = bytes;
    b->channels = channels;
    std::lock_guard<std::mutex> hold(MixerLock());
    Buffers().push_back(b);
    return b;
}

SoundBuffer* DuplicateSoundBuffer(SoundBuffer* source) {
    if (FaultActive("sound.duplicate")) return nullptr;
    std::lock_guard<std::mutex> hold(MixerLock());
    if (!Valid(source)) return nullptr;
    auto* b = new SoundBuffer;
    b->samples = source->samples;
    b->bytes = source->bytes;
    b->channels = source->channels;
    b->volume = source->volume;
    b->gain = source->gain;
    Buffers().push_back(b);
    return b;
}

void ReleaseSoundBuffer(SoundBuffer* buffer) {
    if (!buffer) return;
    {
        std::lock_guard<std::mutex> hold(MixerLock());
        auto& all = Buffers();
        all.erase(std::remove(all.begin(), all.end(), buffer), all.end());
    }
    delete buffer;  // its events go with it, outside the mixer's lock
}

uint32_t SoundBufferCount() {
    std::lock_guard<std::mutex> hold(MixerLock());
    return static_cast<uint32_t>(Buffers().size());
}

bool SetPrimarySoundFormat(SoundBuffer* primary, uint32_t rate, uint32_t channels, uint32_t bits) {
    return primary && primary->primary && rate == SOUND_RATE && channels == SOUND_CHANNELS && bits == 16;
}

bool LockSoundBuffer(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                     void** part2, uint32_t* bytes2) {
    if (!part1 || !bytes1) return false;
    if (FaultActive("sound.lock")) return false;
    std::lock_guard<std::mutex> hold(MixerLock());
    if (!Valid(buffer) || buffer->locked) return false;
    if (offset >= buffer->bytes || bytes == 0 || bytes > buffer->bytes) return false;
    uint32_t first = std::min(bytes, buffer->bytes - offset);
    uint32_t second = bytes - first;
    if (second > 0 && (!part2 || !bytes2)) return false;
    buffer->staging.resize(bytes);
    const uint8_t* data = buffer->samples->bytes;
    std::memcpy(buffer->staging.data(), data + offset, first);
    if (second) std::memcpy(buffer->staging.data() + first, data, second);
    buffer->locked = true;
    buffer->lockOffset = offset;
    buffer->lockBytes = bytes;
    *part1 = buffer->staging.data();
    *bytes1 = first;
    if (part2) *part2 = second ? buffer->staging.data() + first : nullptr;
    if (bytes2) *bytes2 = second;
    return true;
}

bool UnlockSoundBuffer(SoundBuffer* buffer, void* part1, uint32_t bytes1, void*, uint32_t bytes2) {
    std::lock_guard<std::mutex> hold(MixerLock());
    if (!Valid(buffer) || !buffer->locked || part1 != buffer->staging.data()) return false;
    buffer->locked = false;
    // Only what the lock handed out is taken back, whatever the caller claims.
    uint32_t first = std::min({bytes1, buffer->lockBytes, buffer->bytes - buffer->lockOffset});
    uint32_t second = std::min(bytes2, buffer->lockBytes - std::min(buffer->lockBytes, buffer->bytes - buffer->lockOffset));
    uint8_t* data = buffer->samples->bytes;
    std::memcpy(data + buffer->lockOffset, buffer->staging.data(), first);
    if (second)
        std::memcpy(data, buffer->staging.data() + (buffer->bytes - buffer->lockOffset), second);
    return true;
}

bool PlaySoundBuffer(SoundBuffer* buffer, bool looping) {
    if (FaultActive("sound.play")) return false;
    std::lock_guard<std::mutex> hold(MixerLock());
    if (!Valid(buffer)) return false;
    buffer->playing = true;
    buffer->looping = looping;
    return true;
}

bool StopSoundBuffer(SoundBuffer* buffer) {
    {
        std::lock_guard<std::mutex> hold(MixerLock());
        if (!Valid(buffer)) return false;
        if (buffer->playing) {
            buffer->playing = false;
            SignalStop(*buffer);
        }
    }
    SignalDue();
    return true;
}

uint32_t SoundBufferStatus(SoundBuffer* buffer) {
    std::lock_guard<std::mutex> hold(MixerLock());
    if (!Valid(buffer) || !buffer->playing) return 0;
    return SOUND_STATUS_PLAYING | (buffer->looping ? uint32_t{SOUND_STATUS_LOOPING} : 0u);
}

bool SetSoundBufferPosition(SoundBuffer* buffer, uint32_t offset) {
    std::lock_guard<std::mutex> hold(MixerLock());
    if (!Valid(buffer) || offset >= buffer->bytes) return false;
    uint32_t block = BlockBytes(*buffer);
    buffer->position = offset / block * block;
    if (buffer->position + block > buffer->bytes) buffer->position = 0;
    return true;
}

uint32_t SoundBufferPosition(SoundBuffer* buffer) {
    std::lock_guard<std::mutex> hold(MixerLock());
    return Valid(buffer) ? buffer->position : 0;
}

bool SetSoundBufferVolume(SoundBuffer* buffer, int32_t volume) {
    if (volume < SOUND_VOLUME_MIN || volume > SOUND_VOLUME_MAX) return false;
    std::lock_guard<std::mutex> hold(MixerLock());
    if (!Valid(buffer)) return false;
    buffer->volume = volume;
    buffer->gain = GainFor(volume);
    return true;
}

bool SetSoundNotifications(SoundBuffer* buffer, const SoundNotification* notifications, uint32_t count) {
    if (FaultActive("sound.notify")) return false;
    if (count > 0 && !notifications) return false;
    std::vector<SoundNotification> kept;
    {
        std::lock_guard<std::mutex> hold(MixerLock());
        if (!Valid(buffer) || buffer->playing) return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!notifications[i].event ||
                (notifications[i].offset != SOUND_NOTIFY_STOP && notifications[i].offset >= buffer->bytes))
                return false;
        kept.swap(buffer->notifications);
        buffer->notifications.assign(notifications, notifications + count);
    }
    return true;  // the old list's events are dropped here, outside the mixer's lock
}

void MixSound(int16_t* out, uint32_t frames) {
    constexpr uint32_t BLOCK = 1024;
    int32_t acc[BLOCK * 2];
    {
        std::lock_guard<std::mutex> hold(MixerLock());
        while (frames > 0) {
            uint32_t n = std::min(frames, BLOCK);
            std::fill(acc, acc + 2 * n, 0);
            for (SoundBuffer* b : Buffers())
                if (b->playing) MixOne(*b, acc, n);
            uint32_t i = 0;
#if defined(__SSE2__)
            for (; i + 8 <= 2 * n; i += 8) {
                const auto* a = reinterpret_cast<const __m128i*>(acc + i);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                                 _mm_packs_epi32(_mm_loadu_si128(a), _mm_loadu_si128(a + 1)));
            }
#endif
            for (; i < 2 * n; ++i) out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
            out += 2 * n;
            frames -= n;
        }
    }
    SignalDue();
}

}  // namespace plat
