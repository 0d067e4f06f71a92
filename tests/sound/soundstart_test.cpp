// Sound start-up with its messages, the silent buffer that plays for the
// whole run, and the shut-down that stops and releases everything.
#include "shell/program.h"
#include "sound/players.h"
#include "sound/sound_fixture.h"
#include "sound/soundstart.h"

#include "game/stagestate.h"
#include "app/startup.h"
#include "shell/window.h"

namespace {

using SoundStartTest = SoundTest;

TEST_F(SoundStartTest, EachFailureShowsItsMessageAndEndsTheProgram) {
    struct Case {
        const char* fault;
        const char* message;
    };
    // The faults are listed one per stage of the sound start-up, and each stage has a message of
    // its own.
    const Case cases[] = {
        {"sound.waveout", "ＷＡＶＥデバイスが見つかりません。終了します。"},
        {"sound.codecs", "オーディオ圧縮（コーデック）が見つかりません。終了します。"},
        {"sound.device", "IDirectSound の初期化に失敗しました。"},
        {"sound.primary", "プライマリ IDirectSoundBuffer の作成に失敗しました。"},
        {"sound.buffer", "無音バッファの作成に失敗しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // SetUp runs once for the test, not once per case, so each pass repeats the resets it
        // needs. The folder override follows the reset, in the same order as in
        // HeadlessTest::SetUp, and ResetQuit clears the quit state of the pass before.
        headless::Reset();
        headless::ResetSound();
        plat::OverrideProgramFolder(folder_);
        ResetQuit();
        plat::InjectFault(c.fault);
        EXPECT_EQ(AppMain(), 0);
        ASSERT_EQ(headless::Boxes().size(), 1u);
        EXPECT_EQ(headless::BoxTextUtf8(0), c.message);
        // The mask keeps only the icon bits of the message box type, so the buttons do not matter
        // here.
        EXPECT_EQ(headless::Boxes()[0].type & 0xF0, 16u) << "the stop icon";
        EXPECT_FALSE(headless::WindowExists());
        EXPECT_FALSE(headless::SoundDeviceOpen());
        EXPECT_EQ(plat::SoundBufferCount(), baselineBuffers_);
    }
}

TEST_F(SoundStartTest, SilenceLoopsFromStartUpAndIsTheLastSoundStopped) {
    headless::ResetSound();
    ASSERT_EQ(StartSound(), 1);
    EXPECT_TRUE(headless::SoundDeviceOpen());
    EXPECT_EQ(SeEnabled, 1u);
    EXPECT_EQ(BgmStream.LoopRequest, 1u);
    // 44,100 frames of 4 bytes make 176,400, one second of 16-bit stereo. The three seconds pumped
    // below therefore outlast the buffer, and only looping keeps it going.
    EXPECT_EQ(SilentBuffer.BufferBytes, 176'400u);
    EXPECT_EQ(SilentBuffer.Status(), plat::SOUND_STATUS_PLAYING | plat::SOUND_STATUS_LOOPING);
    headless::PumpSound(3000);
    EXPECT_TRUE(SilentBuffer.ThreadRunning()) << "it loops on";
    EXPECT_EQ(Peak(headless::CapturedSound(), 0, 3 * FRAMES_PER_SECOND), 0);

    // Music and an effect playing at shut-down are stopped and their threads joined.
    WritePack(".\\HD\\BGM.dat", {ToneItem(440, 5 * FRAMES_PER_SECOND)});
    PlayBGM(1, 0, 1);
    ASSERT_TRUE(BgmStream.ThreadRunning());
    // Set to a value other than zero so that the check below can see the shut-down clear it.
    StageState.RequestedBgm = 1;
    StopMusicForShutdown();
    EXPECT_EQ(CurrentBgmNumber, 0);
    EXPECT_EQ(StageState.RequestedBgm, 0);
    EXPECT_FALSE(BgmStream.ThreadRunning());
    // Shut-down has two steps: the music ends first while the silence plays on, and only the
    // second step stops the silence and closes the device.
    EXPECT_TRUE(SilentBuffer.ThreadRunning());
    StopSoundForShutdown();
    EXPECT_FALSE(SilentBuffer.ThreadRunning());
    EXPECT_EQ(SilentBuffer.Buffer, nullptr);
    EXPECT_FALSE(headless::SoundDeviceOpen());
    EXPECT_EQ(plat::SoundBufferCount(), baselineBuffers_);
}

TEST_F(SoundStartTest, TheWholeProgramStartsAndShutsDownSound) {
    headless::ResetSound();
    // The same start and stop as above, but reached through the program's own StartUp and the
    // closing of its main window.
    ASSERT_EQ(StartUp(), 1);
    EXPECT_TRUE(SilentBuffer.ThreadRunning());
    CloseMainWindow();
    EXPECT_FALSE(SilentBuffer.ThreadRunning());
    EXPECT_FALSE(headless::SoundDeviceOpen());
}

}  // namespace
