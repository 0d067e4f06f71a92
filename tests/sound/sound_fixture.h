// Shared by the sound tests: a headless machine with the sound device open,
// packs written by the builder, and direct decodes to compare output with.
#pragma once

#include "builders/soundpack_builder.h"
#include "platform/headless/headless_audio.h"
#include "support/harness.h"

#include <cstdint>
#include <string>
#include <vector>

class SoundTest : public HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a pack into the test's folder (a game path such as ".\HD\BGM.dat").
    void WritePack(const std::string& gamePath, const std::vector<builders::SoundPackItem>& items);
    // A stream of `frames` frames of a tone per item.
    static builders::SoundPackItem ToneItem(double frequency, uint32_t frames, uint32_t channels = 1,
                                            uint32_t loopStart = 0, uint32_t sampleCount = 0);

    uint32_t baselineBuffers_ = 0;
};

// Decodes a whole Ogg Vorbis stream with libvorbisfile straight from memory.
builders::Pcm DecodeDirect(const std::vector<uint8_t>& stream);

// Frames of stereo output, and the mono or stereo reference it should match:
// the largest difference of one sample between the two from the frames given.
int MaxDifference(const std::vector<int16_t>& stereoOut, uint32_t outFrame, const builders::Pcm& reference,
                  uint32_t refFrame, uint32_t frames);
// The largest absolute sample of stereo output between two frames.
int Peak(const std::vector<int16_t>& stereoOut, uint32_t fromFrame, uint32_t toFrame);

constexpr uint32_t FRAMES_PER_SECOND = 44'100;
