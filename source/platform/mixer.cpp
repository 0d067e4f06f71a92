// The mixer behind plat's sound buffers. One mutex guards every buffer's
// state and samples; writers never touch the samples directly but through a
// lock's staging copy, so the device thread and the sound threads never share
// memory outside that mutex.
#include "platform/audio.h"
#include "platform/faults.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace plat {

// ---------------------------------------------------------------- events

namespace {

// One mutex and one condition for all events: there are only a handful of
// sound threads, and one place to count them lets a test know when they
// have all done their work.
struct EventHub {
    std::mutex lock;
    std::condition_variable changed;
    uint32_t pending = 0;  // events signalled and not yet taken
    uint32_t busy = 0;     // threads woken by an event that have not waited again
};
EventHub& Hub() {
    static EventHub* hub = new EventHub;  // outlives every thread's exit
    return *hub;
}

// Marks the calling thread busy between a taken signal and its next wait;
// a thread that ends while busy stops counting as busy then.
struct WaiterMark {
    bool busy = false;
    ~WaiterMark() {
        if (!busy) return;
        EventHub& hub = Hub();
        std::lock_guard<std::mutex> hold(hub.lock);
        --hub.busy;
        hub.changed.notify_all();
    }
};
thread_local WaiterMark Waiter;

}  // namespace

class SoundEvent {
public:
    ~SoundEvent() {
        EventHub& hub = Hub();
        std::lock_guard<std::mutex> hold(hub.lock);
        if (signalled) {
            --hub.pending;
            hub.changed.notify_all();
        }
    }
    bool signalled = false;  // guarded by the hub's lock
};

SoundEventRef CreateSoundEvent() { return std::make_shared<SoundEvent>(); }

void SetSoundEvent(SoundEvent& event) {
    EventHub& hub = Hub();
    std::lock_guard<std::mutex> hold(hub.lock);
    if (event.signalled) return;
    event.signalled = true;
    ++hub.pending;
    hub.changed.notify_all();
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
        hub.changed.notify_all();
    }
    int taken = -1;
    hub.changed.wait(hold, [&] {
        for (int i = 0; i < count; ++i)
            if (events[i]->signalled) {
                taken = i;
                return true;
            }
        return false;
    });
    events[taken]->signalled = false;
    --hub.pending;
    Waiter.busy = true;
    ++hub.busy;
    return taken;
}

bool WaitForSoundThreads(uint32_t timeoutMs) {
    EventHub& hub = Hub();
    std::unique_lock<std::mutex> hold(hub.lock);
    return hub.changed.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                [&] { return hub.pending == 0 && hub.busy == 0; });
}

// ---------------------------------------------------------------- buffers

struct SoundSamples {
    std::vector<uint8_t> bytes;  // 16-bit little-endian samples, interleaved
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

void SignalStop(SoundBuffer& b) {
    for (const SoundNotification& n : b.notifications)
        if (n.offset == SOUND_NOTIFY_STOP && n.event) SetSoundEvent(*n.event);
}

// Signals the offset notifications in [from, to).
void SignalPassed(SoundBuffer& b, uint32_t from, uint32_t to) {
    for (const SoundNotification& n : b.notifications)
        if (n.offset != SOUND_NOTIFY_STOP && n.offset >= from && n.offset < to && n.event)
            SetSoundEvent(*n.event);
}

// Adds `frames` frames of `b` from its position into the stereo accumulator.
void Accumulate(const SoundBuffer& b, int32_t* acc, uint32_t frames) {
    const uint8_t* base = b.samples->bytes.data() + b.position;
    const int32_t gain = b.gain;
    if (gain == 0) return;
    if (b.channels == 2) {
        const uint32_t n = frames * 2;
        if (gain == 65536) {
            for (uint32_t i = 0; i < n; ++i) {
                int16_t s;
                std::memcpy(&s, base + 2 * i, 2);
                acc[i] += s;
            }
        } else {
            for (uint32_t i = 0; i < n; ++i) {
                int16_t s;
                std::memcpy(&s, base + 2 * i, 2);
                acc[i] += (s * gain) >> 16;
            }
        }
    } else {
        for (uint32_t i = 0; i < frames; ++i) {
            int16_t s;
            std::memcpy(&s, base + 2 * i, 2);
            int32_t v = gain == 65536 ? s : (s * gain) >> 16;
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
    auto* b = new SoundBuffer;
    b->samples = std::make_shared<SoundSamples>();
    b->samples->bytes.assign(bytes, 0);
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
    const uint8_t* data = buffer->samples->bytes.data();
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
    uint8_t* data = buffer->samples->bytes.data();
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
    std::lock_guard<std::mutex> hold(MixerLock());
    if (!Valid(buffer)) return false;
    if (buffer->playing) {
        buffer->playing = false;
        SignalStop(*buffer);
    }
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
    std::lock_guard<std::mutex> hold(MixerLock());
    while (frames > 0) {
        uint32_t n = std::min(frames, BLOCK);
        std::fill(acc, acc + 2 * n, 0);
        for (SoundBuffer* b : Buffers())
            if (b->playing) MixOne(*b, acc, n);
        for (uint32_t i = 0; i < 2 * n; ++i)
            out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
        out += 2 * n;
        frames -= n;
    }
}

}  // namespace plat
