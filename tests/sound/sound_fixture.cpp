/*
 * Sets up captured sound for the sound tests and supplies what they compare it with. Tones are
 * encoded to Vorbis and written into packs for the program to play, while DecodeDirect decodes the
 * same stream from memory through vorbisfile. MaxDifference and Peak then measure the captured
 * output against that reference, frame by frame. Each test must end with as many sound buffers as
 * it began with.
 */
#include "sound/sound_fixture.h"

#include "platform/platform.h"
#include "sound/soundstart.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

void SoundTest::SetUp() {
    HeadlessTest::SetUp();
    headless::ResetSound();
    // Counted before the test makes any buffer, as TearDown compares against this number.
    baselineBuffers_ = plat::SoundBufferCount();
    ASSERT_TRUE(plat::OpenSoundDevice());
    headless::CaptureSound(true);
}

void SoundTest::TearDown() {
    // The players have to let go of their buffers before the count is checked, and the count is
    // checked before the reset.
    StopSoundForShutdown();
    EXPECT_EQ(plat::SoundBufferCount(), baselineBuffers_) << "every buffer is released at shut-down";
    headless::ResetSound();
    HeadlessTest::TearDown();
}

void SoundTest::WritePack(const std::string& gamePath, const std::vector<builders::SoundPackItem>& items) {
    std::string path = gamePath;
    // Turns the program's path into one for the builder: .\HD\BGM.dat becomes HD/BGM.dat. A path
    // without the leading dot and backslash only has its backslashes changed.
    if (path.rfind(".\\", 0) == 0) path = path.substr(2);
    std::replace(path.begin(), path.end(), '\\', '/');
    ASSERT_TRUE(builders::WriteSoundPack(path, items)) << path;
}

builders::SoundPackItem SoundTest::ToneItem(double frequency, uint32_t frames, uint32_t channels, uint32_t loopStart,
                                            uint32_t sampleCount) {
    return {builders::EncodeVorbis(builders::Tone(frequency, frames, channels)), loopStart, sampleCount};
}

namespace {

// A read position in a stream that belongs to the caller, which must outlive it.
struct Memory {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

size_t MemRead(void* destination, size_t size, size_t count, void* data) {
    auto* m = static_cast<Memory*>(data);
    // Near the end this gives fewer bytes than asked for, and 0 at the end. The subtraction cannot
    // wrap, because reading and seeking keep the position within the stream.
    size_t n = std::min(size * count, m->bytes->size() - m->at);
    std::memcpy(destination, m->bytes->data() + m->at, n);
    m->at += n;
    // Like fread, the result counts items rather than bytes; the test avoids dividing by a size of
    // 0.
    return size ? n / size : 0;
}
int MemSeek(void* data, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(data);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->at) : int64_t(m->bytes->size());
    int64_t target = base + offset;
    // The end itself is allowed, since vorbisfile seeks there to learn the length. A refused seek
    // leaves the position as it was.
    if (target < 0 || target > int64_t(m->bytes->size())) return -1;
    m->at = size_t(target);
    return 0;
}
long MemTell(void* data) { return long(static_cast<Memory*>(data)->at); }

}  // namespace

// Decodes a whole stream to 16-bit samples. If it cannot be opened the result has no samples.
builders::Pcm DecodeDirect(const std::vector<uint8_t>& stream) {
    builders::Pcm pcm;
    Memory memory{&stream};
    OggVorbis_File file;
    // There is no close callback, as the bytes belong to the caller.
    ov_callbacks callbacks{MemRead, MemSeek, nullptr, MemTell};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) return pcm;
    pcm.channels = static_cast<uint32_t>(ov_info(&file, -1)->channels);
    pcm.rate = static_cast<uint32_t>(ov_info(&file, -1)->rate);
    char buffer[4096];
    int section = 0;
    long got;
    // Asks for little-endian, signed, two-byte samples. One call may return less than a full
    // buffer, so the loop runs until 0 at the end; a negative error code ends it too, keeping what
    // was decoded so far.
    while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        size_t old = pcm.samples.size();
        pcm.samples.resize(old + size_t(got) / 2);
        std::memcpy(pcm.samples.data() + old, buffer, size_t(got) / 2 * 2);
    }
    ov_clear(&file);
    return pcm;
}

// Compares both sides of the stereo output with the reference, using a mono reference for left and
// right alike. Samples past the end of either count as 0, so output that stops early shows up as a
// difference as large as the missing sound.
int MaxDifference(const std::vector<int16_t>& out, uint32_t outFrame, const builders::Pcm& ref, uint32_t refFrame,
                  uint32_t frames) {
    int worst = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        for (uint32_t c = 0; c < 2; ++c) {
            size_t o = (size_t(outFrame) + f) * 2 + c;
            size_t r = (size_t(refFrame) + f) * ref.channels + (ref.channels == 2 ? c : 0);
            int a = o < out.size() ? out[o] : 0;
            int b = r < ref.samples.size() ? ref.samples[r] : 0;
            worst = std::max(worst, std::abs(a - b));
        }
    }
    return worst;
}

// Looks at both sides of the frames from fromFrame up to but not including toFrame, and stops
// early if the output is shorter. An empty range gives 0.
int Peak(const std::vector<int16_t>& out, uint32_t fromFrame, uint32_t toFrame) {
    int peak = 0;
    for (size_t i = size_t(fromFrame) * 2; i < size_t(toFrame) * 2 && i < out.size(); ++i)
        peak = std::max(peak, std::abs(int(out[i])));
    return peak;
}
