// SDL's audio device pulls 44,100 Hz 16-bit stereo from our mixer. The
// backend's own SDL_Init leaves audio out; the subsystem is started here when
// sound is asked for and stopped with the device.
#include "platform/platform.h"

#include <SDL.h>

namespace plat {

namespace {

SDL_AudioDeviceID Device = 0;
bool AudioStarted = false;

bool StartAudioSubsystem() {
    if (AudioStarted) return true;
    AudioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return AudioStarted;
}

void Feed(void*, Uint8* stream, int length) {
    MixSound(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

}  // namespace

int SoundOutputDevices() {
    if (!StartAudioSubsystem()) return 0;
    int count = SDL_GetNumAudioDevices(0);
    // -1: the driver cannot list its devices, but it has its default one.
    return count < 0 ? 1 : count;
}

int SoundCodecs() { return 1; }  // Ogg Vorbis, decoded by the program itself

bool OpenSoundDevice() {
    if (Device != 0) return true;
    if (!StartAudioSubsystem()) return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(SOUND_RATE);
    want.format = AUDIO_S16LSB;
    want.channels = SOUND_CHANNELS;
    want.samples = 1024;
    want.callback = Feed;
    SDL_AudioSpec have{};
    Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (Device == 0) return false;
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

void CloseSoundDevice() {
    if (Device != 0) SDL_CloseAudioDevice(Device);
    Device = 0;
    if (AudioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioStarted = false;
}

}  // namespace plat
