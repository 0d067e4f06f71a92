/*
 * Wraps the sound device in a process-wide open flag and gives each sound object its buffer,
 * events, lock and thread. SoundDeviceLock guards buffer creation and duplication, while Hold
 * guards one object's buffer and events. Where both are needed, the device lock comes first. A
 * finished thread stays joinable until WaitThread collects it, and StartThread does that before it
 * starts another.
 */
#include "sound/wave.h"

#include <system_error>

bool SoundDevice = false;
std::mutex SoundDeviceLock;
uint32_t SoundDeviceLockReady = 0;
uint32_t WaveInstanceCounter = 0;

// Calling this with the device open succeeds without opening it again. There is no count of users,
// so one Release closes it for all.
int CDS2::Create() {
    if (SoundDevice) return 1;
    if (!plat::OpenSoundDevice()) return 0;
    SoundDevice = true;
    SoundDeviceLockReady = 1;
    return 1;
}

void CDS2::Release() {
    if (SoundDevice) plat::CloseSoundDevice();
    SoundDevice = false;
    SoundDeviceLockReady = 0;
}

int CDS2::CreateBuffer(plat::SoundBuffer** buffer, uint32_t bytes, const WaveFormat* format, uint32_t flags) {
    if (!buffer) return 0;
    std::lock_guard<std::mutex> hold(SoundDeviceLock);
    if (flags & DSBCAPS_PRIMARYBUFFER) {
        *buffer = plat::CreatePrimarySoundBuffer();
    } else {
        // A refused format returns before the caller's pointer is written.
        if (!format || format->Bits != 16) return 0;
        *buffer = plat::CreateSoundBuffer(bytes, format->Channels);
    }
    return *buffer ? 1 : 0;
}

int CDS2::SetPrimaryFormat(plat::SoundBuffer* primary) {
    return plat::SetPrimarySoundFormat(primary, 44'100, 2, 16) ? 1 : 0;
}

CWave2::CWave2() : Id(WaveInstanceCounter++) {}

CWave2::~CWave2() {
    // Owners release first; a thread still about at exit is ended here so
    // that it never outlives the object.
    if (Thread.joinable()) {
        Stop();
        Thread.join();
    }
    LockEnabled = 0;
}

// With locking disabled the result owns no mutex, and callers need no special case. The mutex is
// recursive, so a method may call another that also holds it.
std::unique_lock<std::recursive_mutex> CWave2::Hold() {
    return LockEnabled ? std::unique_lock<std::recursive_mutex>(Lock) : std::unique_lock<std::recursive_mutex>();
}

void CWave2::Release() {
    auto hold = Hold();
    Notify = false;
    plat::ReleaseSoundBuffer(Buffer);
    Buffer = nullptr;
}

int CWave2::Stop() {
    auto hold = Hold();
    // Having no buffer counts as stopped and gives 1, whereas SetVolume gives 0 in that case.
    if (!Buffer) return 1;
    return plat::StopSoundBuffer(Buffer) ? 1 : 0;
}

int CWave2::SetVolume(int32_t volume) {
    // Out-of-range volumes are refused, not clamped; both limits are allowed.
    if (volume < plat::SOUND_VOLUME_MIN || volume > plat::SOUND_VOLUME_MAX) return 0;
    auto hold = Hold();
    if (!Buffer) return 0;
    return plat::SetSoundBufferVolume(Buffer, volume) ? 1 : 0;
}

uint32_t CWave2::Status() {
    auto hold = Hold();
    return Buffer ? plat::SoundBufferStatus(Buffer) : 0;
}

void CWave2::CreateEvent(int index) {
    auto hold = Hold();
    if (!Events[index]) Events[index] = plat::CreateSoundEvent();
}

void CWave2::CreateEvents() {
    CreateEvent(0);
    CreateEvent(1);
}

void CWave2::CloseEvent(int index) {
    auto hold = Hold();
    Events[index].reset();
}

void CWave2::CloseEvents() {
    CloseEvent(0);
    CloseEvent(1);
}

int CWave2::CreateBuffer(const WaveFormat& format) {
    // The device lock is taken before the object's, never inside it: a
    // duplication takes them in that order too.
    plat::SoundBuffer* made = nullptr;
    // The new buffer is made before the old one is released, so a failure leaves the object as it
    // was.
    if (!CDS2::CreateBuffer(&made, BufferBytes, &format, 0)) return 0;
    auto hold = Hold();
    plat::ReleaseSoundBuffer(Buffer);
    Buffer = made;
    Notify = true;
    return 1;
}

int CWave2::Duplicate(CWave2& source) {
    std::lock_guard<std::mutex> device(SoundDeviceLock);
    auto sourceHold = source.Hold();
    if (!source.Buffer) return 0;
    auto hold = Hold();
    Buffer = plat::DuplicateSoundBuffer(source.Buffer);
    return Buffer ? 1 : 0;
}

void CWave2::WaitEndAndRelease() {
    plat::SoundEvent* event = nullptr;
    {
        auto hold = Hold();
        // The pointer is copied under the lock, but the wait runs outside it, so other threads can
        // still use the object meanwhile. The event must stay open until the wait returns.
        event = Events[0].get();
    }
    if (event) plat::WaitSoundEvents(&event, 1);
    Release();
    CloseEvent(0);
}

bool CWave2::ThreadRunning() const { return Thread.joinable() && !ThreadEnded.load(); }

void CWave2::WaitThread() {
    if (Thread.joinable()) Thread.join();
}

bool CWave2::StartThread(void (*body)(CWave2*)) {
    // Assigning to a std::thread that is still joinable would terminate the program, so an ended
    // thread is joined first.
    WaitThread();
    // Cleared before the thread exists; clearing it later could overwrite the true set by a body
    // that finishes at once.
    ThreadEnded = false;
    try {
        Thread = std::thread([this, body] {
            body(this);
            ThreadEnded = true;
        });
    } catch (const std::system_error&) {
        ThreadEnded = true;
        return false;
    }
    return true;
}
