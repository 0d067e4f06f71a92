#include "platform/headless/headless_audio.h"

#include "platform/faults.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

#include <algorithm>

namespace {

struct AudioState {
    bool open = false;
    bool capturing = false;
    std::vector<int16_t> captured;
    uint32_t frameRemainder = 0;  // thousandths of a frame not yet mixed
    uint32_t clockMark = 0;
    bool clockMarked = false;
};

AudioState& A() {
    static AudioState state;
    return state;
}

// Long enough never to be reached by a working sound thread, short enough
// that a stuck one fails the test rather than hanging it.
constexpr uint32_t THREAD_TIMEOUT_MS = 20'000;
constexpr uint32_t BLOCK_FRAMES = 441;  // 10 ms
constexpr uint32_t MAX_CATCH_UP_MS = 1000;

}  // namespace

namespace headless {

void ResetSound() {
    plat::CloseSoundDevice();
    A() = AudioState{};
}

bool SoundDeviceOpen() { return A().open; }

void PumpSoundFrames(uint32_t frames) {
    AudioState& a = A();
    std::vector<int16_t> block(BLOCK_FRAMES * 2);
    while (frames > 0) {
        uint32_t n = std::min(frames, BLOCK_FRAMES);
        plat::WaitForSoundThreads(THREAD_TIMEOUT_MS);
        if (a.open) {
            plat::MixSound(block.data(), n);
            if (a.capturing) a.captured.insert(a.captured.end(), block.begin(), block.begin() + 2 * n);
        }
        frames -= n;
    }
    plat::WaitForSoundThreads(THREAD_TIMEOUT_MS);
}

void PumpSound(uint32_t ms) {
    AudioState& a = A();
    uint64_t thousandths = static_cast<uint64_t>(ms) * plat::SOUND_RATE + a.frameRemainder;
    a.frameRemainder = static_cast<uint32_t>(thousandths % 1000);
    headless::AdvanceClock(ms);
    a.clockMark = plat::Ticks();
    a.clockMarked = true;
    PumpSoundFrames(static_cast<uint32_t>(thousandths / 1000));
}

void PumpSoundToClock() {
    AudioState& a = A();
    uint32_t now = plat::Ticks();
    if (!a.clockMarked) {
        a.clockMark = now;
        a.clockMarked = true;
        return;
    }
    uint32_t ms = now - a.clockMark;
    // A jump of the clock (a test's pause, a wrap) is not played out: a
    // device would have skipped it too.
    if (ms > MAX_CATCH_UP_MS) ms = 0;
    uint64_t thousandths = static_cast<uint64_t>(ms) * plat::SOUND_RATE + a.frameRemainder;
    a.frameRemainder = static_cast<uint32_t>(thousandths % 1000);
    a.clockMark = now;
    PumpSoundFrames(static_cast<uint32_t>(thousandths / 1000));
}

void CaptureSound(bool on) { A().capturing = on; }
const std::vector<int16_t>& CapturedSound() { return A().captured; }
void ClearCapturedSound() { A().captured.clear(); }

}  // namespace headless

namespace plat {

int SoundOutputDevices() { return FaultActive("sound.waveout") ? 0 : 1; }
int SoundCodecs() { return FaultActive("sound.codecs") ? 0 : 1; }

bool OpenSoundDevice() {
    if (A().open) return true;
    if (FaultActive("sound.device")) return false;
    A().open = true;
    return true;
}

void CloseSoundDevice() { A().open = false; }

}  // namespace plat
