// The streamed player: the ring of ten chunks, the end, loops, reuse, and the
// thread that releases everything; the whole-decoded path for short sounds.
#include "sound/oggstream.h"
#include "sound/sound_fixture.h"

#include "platform/platform.h"

namespace {

// 88,200 frames, the length that divides the two paths: a sound this long is streamed through the
// ring, a shorter one is decoded whole.
constexpr uint32_t TWO_SECONDS = 2 * FRAMES_PER_SECOND;

class StreamTest : public SoundTest {
protected:
    // Opens entry `index` of ".\HD\BGM.dat" on the player and plays it.
    void Start(COggStream& player, uint32_t index, uint32_t loop = 0) {
        // Clearing first makes frame 0 of the capture the first frame this player puts out, which
        // the comparisons rely on. A failed ASSERT in here leaves only Start, not the test that
        // called it.
        headless::ClearCapturedSound();
        player.LoopRequest = loop;
        ASSERT_EQ(player.Open(".\\HD\\BGM.dat", index), 0);
        ASSERT_EQ(player.Play(), 0);
    }
    void TearDown() override {
        // A test that fails half way can leave the thread at work on player_. It is stopped and
        // joined before the base class takes the machine down and before the member is destroyed.
        player_.Stop();
        player_.WaitThread();
        SoundTest::TearDown();
    }
    COggStream player_;
};

TEST_F(StreamTest, TwoSecondSoundStreamsMatchesADirectDecodeAndStopsAfterItsLastChunk) {
    builders::SoundPackItem item = ToneItem(440, TWO_SECONDS, 2);
    WritePack(".\\HD\\BGM.dat", {item});
    builders::Pcm reference = DecodeDirect(item.stream);
    ASSERT_EQ(reference.Frames(), TWO_SECONDS);

    Start(player_, 0);
    EXPECT_EQ(player_.Whole, 0u);
    // 88,200 frames * 2 channels * 2 bytes = 352,800. A tenth of that is one chunk: 35,280 bytes,
    // 8,820 frames or 200 ms.
    EXPECT_EQ(player_.BufferBytes, 352'800u) << "two seconds of the stream's channels";
    EXPECT_EQ(player_.ChunksDecoded, 10u) << "the ring is full before it plays";
    // The sound fills the ring exactly, so the ten chunks are decoded without the decoder having
    // met the end yet.
    EXPECT_EQ(player_.EndReached, 0u);

    // The two pumps stand on either side of the end at 2000 ms: at 1990 the last chunk is still
    // sounding, at 2100 it is over and the thread has gone.
    headless::PumpSound(1990);
    EXPECT_TRUE(player_.ThreadRunning());
    EXPECT_TRUE(player_.Status() & plat::SOUND_STATUS_PLAYING);
    headless::PumpSound(110);
    EXPECT_FALSE(player_.ThreadRunning()) << "the thread ends after the last chunk with sound";
    EXPECT_EQ(player_.Buffer, nullptr) << "and it released the buffer";
    EXPECT_EQ(player_.ChunksPlayed, 10u);
    EXPECT_EQ(player_.Source.File, nullptr);

    const auto& out = headless::CapturedSound();
    EXPECT_LE(MaxDifference(out, 0, reference, 0, TWO_SECONDS), 2);
    // 4410 frames are the 100 ms pumped beyond the end. Old ring contents played again would show
    // up here.
    EXPECT_EQ(Peak(out, TWO_SECONDS, TWO_SECONDS + 4410), 0) << "nothing after the end";
    player_.WaitThread();
}

TEST_F(StreamTest, SoundShorterThanTwoSecondsIsDecodedWhole) {
    // 83,790 frames of mono, so the buffer checked below is 167,580 bytes, with no silence added
    // to reach two seconds.
    const uint32_t frames = TWO_SECONDS - 4410;  // 1.9 s
    builders::SoundPackItem item = ToneItem(330, frames);
    WritePack(".\\HD\\BGM.dat", {item});
    builders::Pcm reference = DecodeDirect(item.stream);

    Start(player_, 0);
    EXPECT_EQ(player_.Whole, 1u);
    EXPECT_EQ(player_.BufferBytes, frames * 2) << "exactly its length";
    headless::PumpSound(2000);
    EXPECT_FALSE(player_.ThreadRunning());
    EXPECT_EQ(player_.Buffer, nullptr);
    EXPECT_LE(MaxDifference(headless::CapturedSound(), 0, reference, 0, frames), 2);
    EXPECT_EQ(Peak(headless::CapturedSound(), frames, frames + 4000), 0);
    player_.WaitThread();
}

TEST_F(StreamTest, ShortSoundWithTheLoopRequestLoopsWholeFromItsStart) {
    const uint32_t frames = FRAMES_PER_SECOND;
    // The loop start of 30,000 is there to be ignored: if the whole-decoded path used it, the
    // second pass would begin in the middle of the tone.
    builders::SoundPackItem item = ToneItem(550, frames, 1, 30'000);
    WritePack(".\\HD\\BGM.dat", {item});
    builders::Pcm reference = DecodeDirect(item.stream);
    Start(player_, 0, 1);
    headless::PumpSound(2500);
    EXPECT_TRUE(player_.ThreadRunning());
    // The sound lasts one second, so the second pass covers output frames 44,100 to 88,199 and is
    // compared with the reference from frame 0.
    EXPECT_LE(MaxDifference(headless::CapturedSound(), frames, reference, 0, frames), 2)
        << "the second pass starts at the beginning, not at the loop start";
}

TEST_F(StreamTest, LoopingStreamReturnsToItsLoopStartAndNeverStops) {
    // Three seconds: a different tone in each.
    builders::Pcm pcm = builders::ToneSequence(
        {{300, FRAMES_PER_SECOND}, {600, FRAMES_PER_SECOND}, {900, FRAMES_PER_SECOND}}, 2);
    // The loop start is one second in, so after the first three seconds only the 600 and 900 Hz
    // parts repeat. A return to the wrong second would bring the wrong tone.
    builders::SoundPackItem item{builders::EncodeVorbis(pcm), FRAMES_PER_SECOND, 0};
    WritePack(".\\HD\\BGM.dat", {item});
    builders::Pcm reference = DecodeDirect(item.stream);

    Start(player_, 0, 1);
    headless::PumpSound(10'000);
    EXPECT_TRUE(player_.ThreadRunning());
    EXPECT_TRUE(player_.Status() & plat::SOUND_STATUS_PLAYING);
    const auto& out = headless::CapturedSound();
    // Output 3 s to 5 s is the stream's second and third second again, and so on.
    EXPECT_LE(MaxDifference(out, 3 * FRAMES_PER_SECOND, reference, FRAMES_PER_SECOND, TWO_SECONDS), 64);
    // Each later pass lasts two seconds: 3 to 5, 5 to 7, then 7 to 9. This checks the third
    // return, so an error that grows with each loop would show.
    EXPECT_LE(MaxDifference(out, 7 * FRAMES_PER_SECOND, reference, FRAMES_PER_SECOND, TWO_SECONDS), 64);

    player_.Stop();
    player_.WaitThread();
    EXPECT_EQ(player_.Buffer, nullptr) << "a stop lets the thread release the player";
}

TEST_F(StreamTest, StopThenReusePlaysTheNewEntryFromItsStart) {
    builders::SoundPackItem first = ToneItem(440, 3 * FRAMES_PER_SECOND);
    builders::SoundPackItem second = ToneItem(880, TWO_SECONDS + 8820);
    // 100 frames more than the ring holds: ten full chunks of 8,820 frames and an eleventh that is
    // nearly empty.
    builders::SoundPackItem shortOne = ToneItem(220, TWO_SECONDS + 100);
    WritePack(".\\HD\\BGM.dat", {first, second, shortOne});

    // One sound played to its end, one stopped half way: the next one still
    // starts clean.
    Start(player_, 2);
    // 2600 ms is well past the end of this sound of just over two seconds, so the player is left
    // with its end reached and its chunk count raised.
    headless::PumpSound(2600);
    ASSERT_FALSE(player_.ThreadRunning());
    player_.WaitThread();
    Start(player_, 0);
    headless::PumpSound(500);
    player_.Stop();
    player_.WaitThread();

    // 97,020 frames are eleven chunks, or 2.2 s, so the ring wraps once. End flag and chunk count
    // must be back at zero, or the sound would stop too early.
    Start(player_, 1);
    EXPECT_EQ(player_.EndReached, 0u);
    EXPECT_EQ(player_.ChunksPlayed, 0u);
    headless::PumpSound(2400);
    builders::Pcm reference = DecodeDirect(second.stream);
    EXPECT_LE(MaxDifference(headless::CapturedSound(), 0, reference, 0, reference.Frames()), 2);
    EXPECT_FALSE(player_.ThreadRunning());
    player_.WaitThread();
}

TEST_F(StreamTest, FailedStartAfterTheThreadExistsEndsTheThreadAndReleases) {
    WritePack(".\\HD\\BGM.dat", {ToneItem(440, 3 * FRAMES_PER_SECOND), ToneItem(440, FRAMES_PER_SECOND)});
    for (const char* fault : {"sound.notify", "sound.play"}) {
        // Entry 0 lasts three seconds and is streamed, entry 1 lasts one second and is decoded
        // whole, so both faults are tried on both paths.
        for (uint32_t entry : {0u, 1u}) {
            SCOPED_TRACE(std::string(fault) + (entry ? " whole" : " streamed"));
            ASSERT_EQ(player_.Open(".\\HD\\BGM.dat", entry), 0);
            // Injected after Open, so that opening succeeds and the failure falls inside Play.
            plat::InjectFault(fault);
            EXPECT_EQ(player_.Play(), -1);
            plat::ClearFaults();
            player_.WaitThread();  // returns: the thread was told to end
            EXPECT_EQ(player_.Buffer, nullptr);
            EXPECT_EQ(player_.Source.File, nullptr);
            EXPECT_EQ(plat::SoundBufferCount(), baselineBuffers_);
        }
    }
}

TEST_F(StreamTest, LocksThatFailWhilePlayingNeitherHangNorKeepItGoing) {
    WritePack(".\\HD\\BGM.dat", {ToneItem(440, 4 * FRAMES_PER_SECOND)});
    Start(player_, 0);
    headless::PumpSound(500);
    plat::InjectFault("sound.lock");
    // The fault stays on, so no later chunk can be written. With 5.5 s pumped in all for a 4 s
    // sound, a thread still running would be hanging or repeating old chunks.
    headless::PumpSound(5000);
    EXPECT_FALSE(player_.ThreadRunning());
    player_.WaitThread();
    EXPECT_EQ(player_.Buffer, nullptr);
    plat::ClearFaults();
}

TEST_F(StreamTest, OpenFailuresReleaseEverything) {
    WritePack(".\\HD\\BGM.dat", {ToneItem(440, 3 * FRAMES_PER_SECOND), {{'n', 'o', 't', 'o', 'g', 'g'}, 0, 0}});
    struct Case {
        const char* what;
        const char* fault;
        uint32_t entry;
    };
    // The cases fail at different depths: no buffer, a buffer that cannot be locked, six bytes
    // that are no Ogg stream, and an index one past the two entries. An empty fault name means
    // that nothing is injected.
    for (Case c : {Case{"buffer", "sound.buffer", 0}, Case{"lock", "sound.lock", 0}, Case{"not a stream", "", 1},
                   Case{"no such entry", "", 2}}) {
        SCOPED_TRACE(c.what);
        if (*c.fault) plat::InjectFault(c.fault);
        EXPECT_EQ(player_.Open(".\\HD\\BGM.dat", c.entry), -1);
        plat::ClearFaults();
        EXPECT_EQ(player_.Buffer, nullptr);
        EXPECT_EQ(player_.Source.File, nullptr);
        EXPECT_FALSE(player_.DecoderOpen);
    }
    EXPECT_EQ(player_.Open(".\\HD\\Missing.dat", 0), -1);
    // After a failed Open the player holds no buffer, so Play has to refuse and not start a
    // thread.
    EXPECT_EQ(player_.Play(), -1) << "nothing to play";
}

// Packs that lie: none of them may crash, hang or play on nothing for ever.
TEST_F(StreamTest, UntrustedEntriesEndOrAreRefused) {
    builders::SoundPackItem tone = ToneItem(440, FRAMES_PER_SECOND / 2);
    builders::SoundPackItem truncated = ToneItem(440, 3 * FRAMES_PER_SECOND);
    // The index is built from the shortened stream, so the entry itself is consistent; it is the
    // Ogg data that breaks off.
    truncated.stream.resize(truncated.stream.size() / 2);
    builders::SoundPackItem threeChannels{builders::EncodeVorbis(builders::Tone(440, 4410, 3)), 0, 0};
    // The sample count is what the index claims, not what the stream holds. A claim of 132,300 or
    // more frames leads to streaming, and the decoder then runs out after 22,050.
    WritePack(".\\HD\\BGM.dat",
              {
                  {tone.stream, 0, 3 * FRAMES_PER_SECOND},    // 0: says 3 s, holds 0.5 s: ends early
                  {tone.stream, 50'000'000, 0x7FFFFFFF},      // 1: loop start past the end, looping
                  {truncated.stream, 0, 3 * FRAMES_PER_SECOND},  // 2: cut in the middle
                  {tone.stream, 0, 0x7FFFFFFF},                // 3: huge count: streamed, ends early
                  threeChannels,                               // 4: refused
              });
    struct Case {
        const char* what;
        uint32_t entry, loop;
    };
    for (Case c : {Case{"ends early", 0, 0}, Case{"loop start past the end", 1, 1}, Case{"truncated", 2, 0},
                   Case{"huge sample count", 3, 0}}) {
        SCOPED_TRACE(c.what);
        Start(player_, c.entry, c.loop);
        // Four seconds exceed both the real lengths and the three seconds claimed. Entry 1 must
        // end even though a loop was asked for, since it has no place to return to.
        headless::PumpSound(4000);
        EXPECT_FALSE(player_.ThreadRunning());
        player_.WaitThread();
    }
    // Refused by Open itself, so it is kept out of the loop above, where Start expects opening to
    // succeed.
    EXPECT_EQ(player_.Open(".\\HD\\BGM.dat", 4), -1);
}

}  // namespace
