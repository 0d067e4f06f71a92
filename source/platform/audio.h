// Sound output: our own mixer of secondary buffers, fed to the device at
// 44,100 Hz, 16-bit signed stereo. Every buffer holds 16-bit signed
// little-endian samples of one or two channels at the output rate; a
// duplicate shares its source's samples but has its own cursor, volume and
// notifications. All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>

namespace plat {

constexpr uint32_t SOUND_RATE = 44'100;
constexpr uint32_t SOUND_CHANNELS = 2;

// ---------------------------------------------------------------- events
// Auto-reset events: a wait takes the signal, a second signal while one is
// pending is lost. Dropping the last reference closes the event.
class SoundEvent;
using SoundEventRef = std::shared_ptr<SoundEvent>;
SoundEventRef CreateSoundEvent();
void SetSoundEvent(SoundEvent& event);
// Blocks until one of `events` is signalled and takes that signal; the index
// of the lowest signalled one, or -1 when the arguments are unusable.
int WaitSoundEvents(SoundEvent* const* events, int count);

// ---------------------------------------------------------------- device
// Wave output devices the machine offers (0: none) and audio codecs known to
// the system (0: none; we decode everything ourselves, so at least 1 when
// the machine is sound-capable).
int SoundOutputDevices();
int SoundCodecs();
// Opens the output device and starts pulling from the mixer. True at once
// when it is already open.
bool OpenSoundDevice();
void CloseSoundDevice();  // harmless when closed

// ---------------------------------------------------------------- buffers
class SoundBuffer;
enum : uint32_t { SOUND_STATUS_PLAYING = 1, SOUND_STATUS_LOOPING = 4 };
constexpr uint32_t SOUND_NOTIFY_STOP = 0xFFFFFFFF;  // offset that means "when it stops"
constexpr uint32_t SOUND_BUFFER_MIN_BYTES = 4;
constexpr uint32_t SOUND_BUFFER_MAX_BYTES = 0x0FFFFFFF;
constexpr int32_t SOUND_VOLUME_MIN = -10000;  // hundredths of a decibel: silent
constexpr int32_t SOUND_VOLUME_MAX = 0;

struct SoundNotification {
    uint32_t offset;  // byte offset whose passing signals the event, or SOUND_NOTIFY_STOP
    SoundEventRef event;
};

// The primary buffer stands for the output itself; it holds no samples.
SoundBuffer* CreatePrimarySoundBuffer();
// `channels` is 1 or 2; the contents start silent. Null on failure.
SoundBuffer* CreateSoundBuffer(uint32_t bytes, uint32_t channels);
SoundBuffer* DuplicateSoundBuffer(SoundBuffer* source);
void ReleaseSoundBuffer(SoundBuffer* buffer);  // null is fine

// The primary buffer accepts only the output format.
bool SetPrimarySoundFormat(SoundBuffer* primary, uint32_t rate, uint32_t channels, uint32_t bits);

// Locks `bytes` from `offset` for writing: the first part runs to the end of
// the buffer at most, the second wraps to its start (null, 0 when not
// needed). The parts hold the buffer's current contents; what is written
// there takes effect at the unlock.
bool LockSoundBuffer(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                     void** part2, uint32_t* bytes2);
bool UnlockSoundBuffer(SoundBuffer* buffer, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);

// Play from the current position, once (stopping at the end with the
// position back at 0) or looping; a playing buffer only changes its mode.
bool PlaySoundBuffer(SoundBuffer* buffer, bool looping);
bool StopSoundBuffer(SoundBuffer* buffer);  // signals the stop notifications when it was playing
uint32_t SoundBufferStatus(SoundBuffer* buffer);
bool SetSoundBufferPosition(SoundBuffer* buffer, uint32_t offset);
uint32_t SoundBufferPosition(SoundBuffer* buffer);
bool SetSoundBufferVolume(SoundBuffer* buffer, int32_t hundredthsOfDb);
// Replaces the buffer's notifications; only while it is stopped.
bool SetSoundNotifications(SoundBuffer* buffer, const SoundNotification* notifications, uint32_t count);

// ---------------------------------------------------------------- backends
// Mixes `frames` stereo frames of every playing buffer into `out`, advancing
// their positions and signalling their notifications.
void MixSound(int16_t* out, uint32_t frames);
// True once every notification signalled so far has been taken by a waiting
// thread and each such thread has come back to a wait or ended: the sound
// threads have done all they were woken for. False after `timeoutMs`.
bool WaitForSoundThreads(uint32_t timeoutMs);
// Number of buffers that exist, for tests and leak checks.
uint32_t SoundBufferCount();

}  // namespace plat
