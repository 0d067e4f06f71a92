// The headless sound device: no output, the mixer pumped by virtual time and
// its output kept for tests. Faults: "sound.waveout" (no wave output
// device), "sound.codecs" (no codec), "sound.device" (the device cannot be
// opened); the mixer itself honours "sound.primary", "sound.buffer",
// "sound.duplicate", "sound.lock", "sound.notify" and "sound.play".
#pragma once

#include <cstdint>
#include <vector>

namespace headless {

// Closes the device, drops the captured output and the clock mark.
void ResetSound();
bool SoundDeviceOpen();

// Mixes `ms` milliseconds of output (44.1 frames each, the remainder carried)
// and advances the virtual clock by as much. Between blocks it waits until
// the sound threads have handled every notification of the block before, so
// that a run is the same every time.
void PumpSound(uint32_t ms);
void PumpSoundFrames(uint32_t frames);
// Mixes the time that the virtual clock went on since the last pump.
void PumpSoundToClock();

// Output is kept only while capturing: stereo frames, interleaved.
void CaptureSound(bool on);
const std::vector<int16_t>& CapturedSound();
void ClearCapturedSound();

}  // namespace headless
