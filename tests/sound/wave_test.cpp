// The sound-buffer base and the device: refused volumes, objects without a
// buffer, a device released twice.
#include "sound/sound_fixture.h"
#include "sound/wave.h"

namespace {

using WaveTest = SoundTest;

TEST_F(WaveTest, VolumesOutsideTheScaleAreRefusedWithoutTouchingTheBuffer) {
    CWave2 wave;
    EXPECT_EQ(wave.SetVolume(0), 0) << "no buffer: nothing to change";
    EXPECT_EQ(wave.Stop(), 1) << "stopping nothing succeeds";
    // The size is a field that has to be set before CreateBuffer, which takes only the format.
    wave.BufferBytes = 400;
    ASSERT_EQ(wave.CreateBuffer(WaveFormat{1, 44'100, 16}), 1);
    struct Case {
        int32_t volume;
        int result;
    };
    // The scale runs from -10000 to 0, both ends included, so 1 and -10001 are the nearest values
    // refused. A result of 0 means refused.
    for (Case c : {Case{1, 0}, Case{-10001, 0}, Case{-20000, 0}, Case{-10000, 1}, Case{0, 1}, Case{-1234, 1}})
        EXPECT_EQ(wave.SetVolume(c.volume), c.result) << c.volume;
    EXPECT_EQ(wave.Stop(), 1);
    wave.Release();
    EXPECT_EQ(wave.Buffer, nullptr);
    EXPECT_EQ(wave.SetVolume(-100), 0);
}

TEST_F(WaveTest, DuplicateNeedsASourceBufferAndDeviceReleasesOnce) {
    CWave2 source, copy;
    // The source has no buffer yet, so there is nothing to copy.
    EXPECT_EQ(copy.Duplicate(source), 0);
    source.BufferBytes = 400;
    ASSERT_EQ(source.CreateBuffer(WaveFormat{2, 44'100, 16}), 1);
    ASSERT_EQ(copy.Duplicate(source), 1);
    EXPECT_NE(copy.Buffer, source.Buffer);
    copy.Release();
    source.Release();

    ASSERT_EQ(CDS2::Create(), 1);
    EXPECT_EQ(CDS2::Create(), 1) << "already there";
    // Create succeeded twice, yet a single Release closes the device: the calls are not counted.
    // The second Release finds nothing and does no harm.
    CDS2::Release();
    EXPECT_FALSE(headless::SoundDeviceOpen());
    CDS2::Release();
    EXPECT_FALSE(SoundDevice);
}

}  // namespace
