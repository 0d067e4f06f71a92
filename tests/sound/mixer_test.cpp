// The mixer behind the sound buffers: volume, channels, locks that wrap,
// notifications, the end of a buffer played once, duplicates.
#include "platform/headless/headless_audio.h"
#include "platform/platform.h"
#include "support/harness.h"

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Opens a fresh sound device for each test and keeps track of the buffers made. No device thread
// is relied on: sound moves forward when a test calls Mix or pumps it, so positions and signals
// are exact.
class MixerTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        headless::ResetSound();
        ASSERT_TRUE(plat::OpenSoundDevice());
    }
    void TearDown() override {
        // The buffers are released while the mixer still has its state, before the reset.
        for (plat::SoundBuffer* b : made_) plat::ReleaseSoundBuffer(b);
        headless::ResetSound();
        HeadlessTest::TearDown();
    }
    // Creates a buffer with all samples set to one value and notes it for release in TearDown. A
    // test that releases such a buffer itself must also take it out of made_, or it would be
    // released twice. After a failure it returns null and the caller goes on.
    plat::SoundBuffer* Make(uint32_t bytes, uint32_t channels, int16_t fill) {
        plat::SoundBuffer* b = plat::CreateSoundBuffer(bytes, channels);
        EXPECT_NE(b, nullptr);
        if (!b) return nullptr;
        made_.push_back(b);
        std::vector<int16_t> samples(bytes / 2, fill);
        Write(b, 0, samples.data(), bytes);
        return b;
    }
    // Copies data through a lock, which may come back in two parts when the range runs past the
    // end. For 8 bytes at offset 12 of a 16-byte buffer, the first 4 go to the end and the other 4
    // to the start. Without a wrap p2 is null and the second copy is skipped.
    static void Write(plat::SoundBuffer* b, uint32_t offset, const void* data, uint32_t bytes) {
        void *p1, *p2;
        uint32_t n1, n2;
        ASSERT_TRUE(plat::LockSoundBuffer(b, offset, bytes, &p1, &n1, &p2, &n2));
        std::memcpy(p1, data, n1);
        if (p2) std::memcpy(p2, static_cast<const uint8_t*>(data) + n1, n2);
        ASSERT_TRUE(plat::UnlockSoundBuffer(b, p1, n1, p2, n2));
    }
    // Gives two samples per frame, left then right, whatever the channels of the buffers. Each
    // call moves the playing buffers on, so two calls in a row return successive sound.
    static std::vector<int16_t> Mix(uint32_t frames) {
        std::vector<int16_t> out(frames * 2);
        plat::MixSound(out.data(), frames);
        return out;
    }
    // Takes a signal on a thread of its own, as the sound threads do (a
    // thread that has taken one counts as busy until it waits again or ends).
    static int Take(plat::SoundEvent* const* events, int count) {
        int which = -2;
        std::thread taker([&] { which = plat::WaitSoundEvents(events, count); });
        // The join makes which safe to read here, and it also ends the thread, so a signal it took
        // no longer counts as busy.
        taker.join();
        return which;
    }
    // Buffers to release in TearDown, in the order they were made; duplicates are added by hand.
    std::vector<plat::SoundBuffer*> made_;
};

TEST_F(MixerTest, VolumeIsHundredthsOfADecibel) {
    plat::SoundBuffer* b = Make(400, 2, 10000);
    struct Case {
        int32_t volume;
        int expected;
    };
    // The factor is 10 to the power of volume / 2000. For -600 that is 0.5012, so 10000 becomes
    // 5012, and for -10000 it is 0.00001, which leaves nothing of the sample.
    for (Case c : {Case{0, 10000}, Case{-600, 5012}, Case{-2000, 1000}, Case{-10000, 0}}) {
        ASSERT_TRUE(plat::SetSoundBufferVolume(b, c.volume));
        // The buffer loops and is not stopped between the cases, so it is set back to its start
        // each time.
        ASSERT_TRUE(plat::SetSoundBufferPosition(b, 0));
        ASSERT_TRUE(plat::PlaySoundBuffer(b, true));
        std::vector<int16_t> out = Mix(10);
        EXPECT_NEAR(out[0], c.expected, 1) << "volume " << c.volume;
        EXPECT_NEAR(out[1], c.expected, 1) << "volume " << c.volume;
    }
    // The range is -10000 to 0, and these two values lie just outside it.
    EXPECT_FALSE(plat::SetSoundBufferVolume(b, 1));
    EXPECT_FALSE(plat::SetSoundBufferVolume(b, -10001));
}

TEST_F(MixerTest, EverySampleIsScaledByItsGainRoundedDownInMonoAndStereo) {
    // 37 frames: whole groups of eight samples and a tail, samples of both
    // signs up to the extremes, gains below, at and above one half.
    constexpr uint32_t FRAMES = 37;
    std::vector<int16_t> samples(2 * FRAMES);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i == 0 ? -32768 : i == 1 ? 32767 : int(i * 1777 % 65536) - 32768);
    for (uint32_t channels : {1u, 2u}) {
        // Mono needs half as many bytes as stereo, so that buffer takes just the first 37 samples.
        const uint32_t bytes = FRAMES * channels * 2;
        plat::SoundBuffer* b = Make(bytes, channels, 0);
        Write(b, 0, samples.data(), bytes);
        for (int32_t volume : {0, -1, -600, -602, -2000, -9999}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, volume " << volume);
            // The gain is a fixed-point number in which 65536 stands for one. Volume -2000 gives
            // 6553.6, rounded to 6554.
            const int32_t gain = static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
            ASSERT_TRUE(plat::SetSoundBufferVolume(b, volume));
            ASSERT_TRUE(plat::SetSoundBufferPosition(b, 0));
            ASSERT_TRUE(plat::PlaySoundBuffer(b, true));
            std::vector<int16_t> out = Mix(FRAMES);
            ASSERT_TRUE(plat::StopSoundBuffer(b));
            for (uint32_t i = 0; i < 2 * FRAMES; ++i) {
                // Mono plays one sample on both sides, so outputs 0 and 1 both come from sample 0,
                // and outputs 2 and 3 from sample 1.
                const int32_t s = samples[channels == 2 ? i : i / 2];
                // The shift rounds towards minus infinity: -29214 at gain 6554 is -2921.58 and
                // gives -2922, where a division would give -2921. The product fits in 32 bits, as
                // -32768 * 65536 is exactly the lowest int32_t.
                ASSERT_EQ(out[i], (s * gain) >> 16) << "sample " << i << " of " << s;
            }
        }
    }
}

TEST_F(MixerTest, MonoGoesToBothSidesAndBuffersAddWithClipping) {
    plat::SoundBuffer* mono = Make(100, 1, 20000);
    plat::SoundBuffer* stereo = Make(200, 2, 0);
    int16_t lr[2] = {20000, -3000};
    // Make fills with a single value, so the different left and right samples are written frame by
    // frame, four bytes each.
    for (uint32_t at = 0; at < 200; at += 4) Write(stereo, at, lr, 4);
    plat::PlaySoundBuffer(mono, true);
    plat::PlaySoundBuffer(stereo, true);
    std::vector<int16_t> out = Mix(4);
    EXPECT_EQ(out[0], 32767);  // 40000 clipped
    // 20000 from the mono buffer plus -3000 from the right side of the stereo one.
    EXPECT_EQ(out[1], 17000);
}

TEST_F(MixerTest, LockWrapsIntoTwoPartsHoldingTheContents) {
    plat::SoundBuffer* b = Make(16, 1, 7);
    void *p1, *p2;
    uint32_t n1, n2;
    // Bytes 12 to 15 form the first part and bytes 0 to 3 the second.
    ASSERT_TRUE(plat::LockSoundBuffer(b, 12, 8, &p1, &n1, &p2, &n2));
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 4u);
    ASSERT_NE(p2, nullptr);
    int16_t seen;
    // The lock must show what the buffer holds, here the 7 from Make, so that a caller may change
    // just part of a range.
    std::memcpy(&seen, p2, 2);
    EXPECT_EQ(seen, 7);
    std::memset(p1, 0, n1);
    std::memset(p2, 0, n2);
    ASSERT_TRUE(plat::UnlockSoundBuffer(b, p1, n1, p2, n2));
    EXPECT_FALSE(plat::LockSoundBuffer(b, 16, 2, &p1, &n1, &p2, &n2)) << "offset past the end";
    EXPECT_FALSE(plat::LockSoundBuffer(b, 0, 17, &p1, &n1, &p2, &n2)) << "more than the buffer";
    plat::PlaySoundBuffer(b, true);
    std::vector<int16_t> out = Mix(8);
    std::vector<int16_t> left;
    for (int f = 0; f < 8; ++f) left.push_back(out[2 * f]);
    // Two bytes make a mono frame, so the zeroed parts are frames 6 and 7 and frames 0 and 1.
    EXPECT_EQ(left, (std::vector<int16_t>{0, 0, 7, 7, 7, 7, 0, 0}));
}

TEST_F(MixerTest, NotificationsFireAsTheirOffsetsPassAndOnStop) {
    plat::SoundBuffer* b = Make(400, 1, 1);  // 200 frames
    plat::SoundEventRef passed = plat::CreateSoundEvent();
    plat::SoundEventRef stopped = plat::CreateSoundEvent();
    // Offsets count bytes, so 100 in this mono buffer is the start of frame 50. The stop
    // notification has no offset of its own.
    plat::SoundNotification notes[] = {{100, passed}, {plat::SOUND_NOTIFY_STOP, stopped}};
    ASSERT_TRUE(plat::SetSoundNotifications(b, notes, 2));
    ASSERT_TRUE(plat::PlaySoundBuffer(b, false));
    EXPECT_FALSE(plat::SetSoundNotifications(b, notes, 2)) << "only while stopped";
    Mix(50);  // bytes 0..99
    plat::SoundEvent* events[] = {passed.get(), stopped.get()};
    // The wait returns true while no signal is pending. Fifty frames end just before byte 100, so
    // the next single frame is the one that sets off the event.
    EXPECT_TRUE(plat::WaitForSoundThreads(0)) << "nothing signalled yet";
    Mix(1);
    EXPECT_FALSE(plat::WaitForSoundThreads(0)) << "byte 100 passed";
    EXPECT_EQ(Take(events, 2), 0);
    EXPECT_TRUE(plat::WaitForSoundThreads(0));
    // Played once: it stops at its end with the position back at the start.
    Mix(200);
    // 51 frames were mixed before and 200 more were asked for, so the 200-frame buffer reached its
    // end within that call.
    EXPECT_EQ(plat::SoundBufferStatus(b), 0u);
    EXPECT_EQ(plat::SoundBufferPosition(b), 0u);
    EXPECT_EQ(Take(events, 2), 1);
    // A stop of a stopped buffer signals nothing.
    ASSERT_TRUE(plat::StopSoundBuffer(b));
    EXPECT_TRUE(plat::WaitForSoundThreads(0));
}

TEST_F(MixerTest, AStopAfterItsThreadsOwnObjectsAreGoneStillSignals) {
    // A global player stopped at exit comes after the objects of its thread:
    // here an object made before the mixer's first use on a thread of its
    // own, and so destroyed after what the mixer keeps for that thread.
    plat::SoundBuffer* playing = Make(400, 1, 1);
    plat::SoundBuffer* earlier = Make(400, 1, 1);
    plat::SoundEventRef stopped = plat::CreateSoundEvent();
    plat::SoundEventRef stoppedEarlier = plat::CreateSoundEvent();
    plat::SoundNotification note{plat::SOUND_NOTIFY_STOP, stopped};
    plat::SoundNotification earlierNote{plat::SOUND_NOTIFY_STOP, stoppedEarlier};
    ASSERT_TRUE(plat::SetSoundNotifications(playing, &note, 1));
    ASSERT_TRUE(plat::SetSoundNotifications(earlier, &earlierNote, 1));
    ASSERT_TRUE(plat::PlaySoundBuffer(playing, false));
    ASSERT_TRUE(plat::PlaySoundBuffer(earlier, false));
    std::thread([playing, earlier] {
        struct StopsLast {
            plat::SoundBuffer* buffer;
            ~StopsLast() { plat::StopSoundBuffer(buffer); }
        };
        // Constructed when control reaches this line, before the mixer is used on this thread.
        // Thread-local objects are destroyed in reverse order, so its destructor makes the last
        // stop.
        thread_local StopsLast last{playing};
        (void)last;
        plat::StopSoundBuffer(earlier);  // the mixer's first use on this thread
    }).join();
    EXPECT_EQ(plat::SoundBufferStatus(playing), 0u);
    plat::SoundEvent* events[] = {stoppedEarlier.get(), stopped.get()};
    // The late event is waited for alone, as with both in the list the earlier one could answer
    // instead.
    EXPECT_EQ(Take(events + 1, 1), 0) << "the late stop signalled its event";
    EXPECT_EQ(Take(events, 1), 0);
}

TEST_F(MixerTest, DuplicatesShareSamplesButKeepTheirOwnCursorAndVolume) {
    plat::SoundBuffer* a = Make(8, 1, 0);
    int16_t ramp[4] = {100, 200, 300, 400};
    Write(a, 0, ramp, 8);
    plat::SoundBuffer* d = plat::DuplicateSoundBuffer(a);
    ASSERT_NE(d, nullptr);
    made_.push_back(d);
    // At the lowest volume the duplicate still runs, so its cursor moves although it is not heard.
    plat::SetSoundBufferVolume(d, -10000);
    plat::PlaySoundBuffer(a, true);
    plat::PlaySoundBuffer(d, true);
    EXPECT_EQ(Mix(1)[0], 100) << "the silenced duplicate adds nothing";
    plat::SetSoundBufferVolume(d, 0);
    // Positions are in bytes, and 4 is frame 2 in this mono buffer.
    plat::SetSoundBufferPosition(d, 4);
    // a at frame 1 (200), d at frame 2 (300)
    EXPECT_EQ(Mix(1)[0], 500);
    // The source gone, the duplicate still plays the shared samples.
    plat::ReleaseSoundBuffer(a);
    // The released source was made first and so is the first entry; removing it keeps TearDown
    // from releasing it again.
    made_.erase(made_.begin());
    // The duplicate is now at frame 3 (400). A source still playing would have added its 300 from
    // frame 2.
    EXPECT_EQ(Mix(1)[0], 400);
}

TEST_F(MixerTest, FaultsMakeBuffersAndLocksFail) {
    plat::InjectFault("sound.buffer");
    EXPECT_EQ(plat::CreateSoundBuffer(100, 2), nullptr);
    plat::ClearFaults();
    plat::SoundBuffer* b = Make(100, 2, 0);
    // Set after Make, because Make itself needs a lock to fill the buffer.
    plat::InjectFault("sound.lock");
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_FALSE(plat::LockSoundBuffer(b, 0, 4, &p1, &n1, &p2, &n2));
    // The buffer fault was cleared above, so these two refusals come from the arguments.
    EXPECT_EQ(plat::CreateSoundBuffer(100, 3), nullptr) << "only one or two channels";
    EXPECT_EQ(plat::CreateSoundBuffer(2, 1), nullptr) << "too small";
}

TEST_F(MixerTest, HeadlessPumpCapturesOnlyWhileTheDeviceIsOpen) {
    plat::SoundBuffer* b = Make(4000, 2, 1234);
    plat::PlaySoundBuffer(b, true);
    headless::CaptureSound(true);
    uint32_t before = plat::Ticks();
    headless::PumpSound(10);
    EXPECT_EQ(plat::Ticks(), before + 10);
    // Ten milliseconds hold 441 frames of two samples. The capture must keep exactly this size
    // once the device is closed.
    ASSERT_EQ(headless::CapturedSound().size(), 441u * 2);
    EXPECT_EQ(headless::CapturedSound()[0], 1234);
    plat::CloseSoundDevice();
    headless::PumpSound(10);
    EXPECT_EQ(headless::CapturedSound().size(), 441u * 2);
}

}  // namespace
