/*
 * Brings sound output up and takes it down. Start-up checks for output devices and codecs, opens
 * the device, makes the primary buffer and sets its format, and last fills a one-second secondary
 * buffer with zeros and plays it. A failed step shows its own message and returns 0 without
 * running the later ones. Shutdown stops the players and joins their threads before the primary
 * buffer and the device go, because those threads use buffers made on that device.
 */
#include "sound/soundstart.h"

#include "platform/platform.h"
#include "game/stagestate.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"
#include "sound/players.h"

#include <cstring>

namespace {

constexpr uint32_t SILENT_BYTES = 176'400;  // one second of 44,100 Hz 16-bit stereo

// The constant 0 lets a caller report and leave in one statement, as in return Fail(...).
int Fail(const char* utf8) {
    MessageBoxf(true, MB_STOP, WINDOW_TITLE, "%s", SJ(utf8));
    return 0;
}

// May run again over an earlier buffer: its thread is joined and its buffer released before the
// fields are set anew.
int StartSilentBuffer() {
    CSilentBuffer& s = SilentBuffer;
    if (s.ThreadRunning()) {
        s.Stop();
        s.WaitThread();
    }
    s.WaitThread();
    s.Release();
    s.BufferBytes = s.ChunkBytes = SILENT_BYTES;
    s.LoopRequest = s.LoopFlag = 1;
    s.Whole = 1;
    s.ChunkCount = 0;
    s.Format = WaveFormat{2, 44'100, 16};
    if (!s.CreateBuffer(s.Format)) return Fail("無音バッファの作成に失敗しました。");
    {
        auto hold = s.Hold();
        void* part1 = nullptr;
        void* part2 = nullptr;
        uint32_t bytes1 = 0, bytes2 = 0;
        // The lock can return the range in two parts, so the second is cleared when there is one.
        if (plat::LockSoundBuffer(s.Buffer, 0, SILENT_BYTES, &part1, &bytes1, &part2, &bytes2)) {
            std::memset(part1, 0, bytes1);
            if (part2) std::memset(part2, 0, bytes2);
            plat::UnlockSoundBuffer(s.Buffer, part1, bytes1, part2, bytes2);
        }
    }
    s.Play();
    return 1;
}

void StopAndWait(CWave2& player) {
    player.Stop();
    player.WaitThread();
}

}  // namespace

int CheckAcmDrivers() { return plat::SoundCodecs(); }

int StartSound() {
    if (plat::SoundOutputDevices() == 0) return Fail("ＷＡＶＥデバイスが見つかりません。終了します。");
    if (CheckAcmDrivers() == 0) return Fail("オーディオ圧縮（コーデック）が見つかりません。終了します。");
    if (!CDS2::Create()) return Fail("IDirectSound の初期化に失敗しました。");
    if (!CDS2::CreateBuffer(&PrimarySoundBuffer, 0, nullptr, DSBCAPS_PRIMARYBUFFER))
        return Fail("プライマリ IDirectSoundBuffer の作成に失敗しました。");
    CDS2::SetPrimaryFormat(PrimarySoundBuffer);
    BgmStream.LoopRequest = 1;
    SeEnabled = 1;
    return StartSilentBuffer();
}

void StopMusicForShutdown() {
    StageState.RequestedBgm = 0;
    CurrentBgmNumber = 0;
    StopAndWait(BgmStream);
}

void StopSoundForShutdown() {
    for (int n = 0; n < BATTLE_SE_ROWS; ++n) {
        if (!BATTLE_SE_TABLE[n].InUse) continue;
        BattleSeVoices[n].WaitAll();
        BattleSeVoices[n].Clear();
    }
    StopAndWait(VoiceStream);
    StopAndWait(BgmStream);
    StopAndWait(ScenarioSeStream);
    StopAndWait(SilentBuffer);
    plat::ReleaseSoundBuffer(PrimarySoundBuffer);
    PrimarySoundBuffer = nullptr;
    CDS2::Release();
    // SoundDevice is already false here, so the device is not closed twice.
    CDS2::Release();
}
