// The sound device and the base of every sound object. Each CWave2 owns one
// mixer buffer with its notifications, two auto-reset events, a lock and the
// counters of the streamed player. Every call on the buffer is made inside
// the object's lock, because a player's own thread uses it too.
#pragma once

#include "platform/audio.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// The format of a buffer's samples: always 16-bit at the output rate; the
// rate is carried only so that the primary format can be checked.
struct WaveFormat {
    uint32_t Channels;
    uint32_t Rate;
    uint32_t Bits;
};

enum : uint32_t { DSBCAPS_PRIMARYBUFFER = 1 };

// CDS2: free operations over the device globals.
struct CDS2 {
    static int Create();
    static void Release();
    // A primary buffer (flags with DSBCAPS_PRIMARYBUFFER, no size or format)
    // or a secondary one; 1 or 0.
    static int CreateBuffer(plat::SoundBuffer** buffer, uint32_t bytes, const WaveFormat* format, uint32_t flags);
    static int SetPrimaryFormat(plat::SoundBuffer* primary);
};

extern bool SoundDevice;  // the device is open
extern std::mutex SoundDeviceLock;
extern uint32_t SoundDeviceLockReady;
extern uint32_t WaveInstanceCounter;

class CWave2 {
public:
    CWave2();
    virtual ~CWave2();
    CWave2(const CWave2&) = delete;
    CWave2& operator=(const CWave2&) = delete;

    virtual void Release();
    int Stop();
    int SetVolume(int32_t volume);
    uint32_t Status();  // plat::SOUND_STATUS_* bits, 0 without a buffer
    void CreateEvents();
    void CreateEvent(int index);
    void CloseEvents();
    void CloseEvent(int index);
    int CreateBuffer(const WaveFormat& format);
    int Duplicate(CWave2& source);
    void WaitEndAndRelease();

    // The player's thread: running means started and not yet at its end
    // (a zero-time wait on its handle would time out).
    bool ThreadRunning() const;
    void WaitThread();  // joins a started thread, running or ended

    // Holds the object's lock while it is enabled.
    std::unique_lock<std::recursive_mutex> Hold();

    uint32_t Id;
    std::thread Thread;
    std::atomic<bool> ThreadEnded{true};
    plat::SoundBuffer* Buffer = nullptr;
    bool Notify = false;  // the buffer takes position notifications
    plat::SoundEventRef Events[2];
    uint32_t LockEnabled = 1;
    std::recursive_mutex Lock;
    uint32_t ChunkCount = 0;
    uint32_t LoopRequest = 0;
    uint32_t LoopFlag = 0;
    uint32_t BufferBytes = 0;
    uint32_t ChunkBytes = 0;
    uint32_t ChunksPlayed = 0;
    uint32_t ChunksDecoded = 0;
    uint32_t WriteCursor = 0;
    uint8_t SilenceByte = 0;

protected:
    // Starts `body` as the player's thread; false when no thread could be made.
    bool StartThread(void (*body)(CWave2*));
};
