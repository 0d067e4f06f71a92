// Sound packs for tests, tools and the demo data: tones and tone sequences
// encoded as Ogg Vorbis with libvorbisenc, packed with loop starts and
// sample counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace builders {

// Interleaved 16-bit samples.
struct Pcm {
    uint32_t channels = 1;
    uint32_t rate = 44'100;
    std::vector<int16_t> samples;
    uint32_t Frames() const { return channels ? static_cast<uint32_t>(samples.size() / channels) : 0; }
};

struct ToneStep {
    double frequency;  // Hz; 0 is silence
    uint32_t frames;
};

// A sine tone; in stereo the right channel is a fifth above the left, so
// that a swap of the channels shows.
Pcm Tone(double frequency, uint32_t frames, uint32_t channels = 1, uint32_t rate = 44'100, double amplitude = 0.5);
// Steps one after the other, each its own tone; the phase runs on.
Pcm ToneSequence(const std::vector<ToneStep>& steps, uint32_t channels = 1, uint32_t rate = 44'100,
                 double amplitude = 0.5);

// One Ogg Vorbis stream (quality -0.1 to 1.0). `serial` is the stream's
// serial number.
std::vector<uint8_t> EncodeVorbis(const Pcm& pcm, float quality = 0.5f, int serial = 1);

struct SoundPackItem {
    std::vector<uint8_t> stream;  // an Ogg Vorbis stream, or any bytes
    uint32_t loopStart = 0;
    uint32_t sampleCount = 0;  // 0: the stream's own total
};

// The version word, the index of 16-byte entries and the streams in order.
std::vector<uint8_t> BuildSoundPack(const std::vector<SoundPackItem>& items, uint32_t version = 1);
bool WriteSoundPack(const std::string& path, const std::vector<SoundPackItem>& items, uint32_t version = 1);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace builders
