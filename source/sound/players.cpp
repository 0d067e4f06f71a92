/*
 * Turns sound numbers into pack files and entries and starts them on shared players. For music,
 * voices and scenario effects, the place found in a key table, not the number itself, selects the
 * entry, which is then opened, given its volume and played. Battle effects are loaded ahead by
 * LoadBattleSE, so PlaySE only has to start a voice.
 */
#include "sound/players.h"

#include "graphics/resourcekeys.h"
#include "platform/platform.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"
#include "shell/program.h"
#include "shell/systemdata.h"

#include <cstdio>

// Constructed in this order, destroyed in the reverse one.
plat::SoundBuffer* PrimarySoundBuffer = nullptr;
CSoundVoices BattleSeVoices[BATTLE_SE_ROWS];
COggStream VoiceStream;
COggStream BgmStream;
COggStream ScenarioSeStream;
CSilentBuffer SilentBuffer;

uint32_t SeEnabled = 0;
uint32_t VoiceEnabled = 1;
uint8_t CurrentBgmNumber = 0;

int OpenSoundEntry(COggStream& player, const char* path, uint32_t entry, uint32_t loop) {
    if (player.ThreadRunning()) {
        // The old thread releases the player as it ends. Opening before that would let it tear
        // down the new entry.
        player.Stop();
        player.WaitThread();
        plat::SleepMs(16);
    }
    player.WaitThread();  // an ended thread is joined before the player is reused
    // Open copies LoopRequest into LoopFlag, so a later change would not reach this sound.
    player.LoopRequest = loop;
    return player.Open(path, entry) != 0 ? -1 : 0;
}

namespace {

void StopAndWait(COggStream& player) {
    if (player.ThreadRunning()) {
        player.Stop();
        player.WaitThread();
    }
}

}  // namespace

void PlayBGM(int32_t number, int32_t volume, uint32_t loop) {
    int32_t position = BinarySearchKey(BGM_NUMBERS, number);
    if (position < 0) {
        MessageBoxf(true, MB_NONE, WINDOW_TITLE, SJ("ＢＧＭの番号が不正です。\nindex : %d"), number);
        return;
    }
    // Set before the open, so it holds the requested number even when opening or playing fails.
    CurrentBgmNumber = static_cast<uint8_t>(number);
    const char* path = ".\\HD\\BGM.dat";
    if (OpenSoundEntry(BgmStream, path, position % BGM_ENTRIES_PER_PACK, loop) != 0) {
        MessageBoxf(true, MB_NONE, WINDOW_TITLE, SJ("ＢＧＭをオープンできません。\nfilename : %s"), path);
        return;
    }
    // Set before Play, so the first samples are already at the right volume.
    BgmStream.SetVolume(volume);
    if (BgmStream.Play() != 0) {
        MessageBoxf(true, MB_NONE, WINDOW_TITLE, SJ("ＢＧＭを再生できません。\nfilename : %s"), path);
        return;
    }
    DebugPrintf("BGM Play \n");
}

void PlayVoice(int32_t id) {
    if (!VoiceEnabled) return;
    int32_t position = BinarySearchKey(VOICE_KEYS, id);
    if (position < 0) {
        MessageBoxf(true, MB_NONE, WINDOW_TITLE, SJ("音声の番号が不正です。\n音声の再生を停止します。\nindex %d"), id);
        // Later calls return at the first test, so a voice error shows its message once instead of
        // on each line.
        VoiceEnabled = 0;
        return;
    }
    StopAndWait(VoiceStream);
    // Tested after the stop, so a new request silences the old voice even with the volume off.
    if (SystemData.SeVolume == VOLUME_OFF) return;
    char path[1024];
    // The quotient names the file and the remainder picks the entry. If a pack held 100 entries,
    // position 250 would be entry 50 of BV0002.
    std::snprintf(path, sizeof path, "%sBV%04d", VoiceFolder.c_str(), position / SOUND_ENTRIES_PER_PACK);
    if (OpenSoundEntry(VoiceStream, path, position % SOUND_ENTRIES_PER_PACK, 0) != 0) {
        MessageBoxf(true, MB_NONE, WINDOW_TITLE, SJ("音声をオープンできません。\n音声の再生を停止します。\nfilename : %s"),
                    path);
        VoiceEnabled = 0;
        return;
    }
    VoiceStream.SetVolume(SystemData.SeVolume);
    if (VoiceStream.Play() != 0) {
        MessageBoxf(true, MB_NONE, WINDOW_TITLE, SJ("音声を再生できません。\n音声の再生を停止します。\nfilename : %s"),
                    path);
        VoiceEnabled = 0;
    }
}

void PlayScenarioSE(int32_t id) {
    int32_t position = BinarySearchKey(SCENARIO_SE_NUMBERS, id);
    if (position < 0) {
        MessageBoxf(true, MB_NONE, WINDOW_TITLE, SJ("シナリオＳＥの番号が不正です。\nindex : %d"), id);
        return;
    }
    StopAndWait(ScenarioSeStream);
    // As with voices, the previous effect has been stopped by now.
    if (SystemData.SeVolume == VOLUME_OFF) return;
    char path[64];
    std::snprintf(path, sizeof path, ".\\HD\\SE%02d.dat", position / SOUND_ENTRIES_PER_PACK);
    if (OpenSoundEntry(ScenarioSeStream, path, position % SOUND_ENTRIES_PER_PACK, 0) != 0) {
        MessageBoxf(true, MB_NONE, WINDOW_TITLE, SJ("シナリオＳＥをオープンできません。\nfilename : %s"), path);
        return;
    }
    ScenarioSeStream.SetVolume(SystemData.SeVolume);
    if (ScenarioSeStream.Play() != 0)
        MessageBoxf(true, MB_NONE, WINDOW_TITLE, SJ("シナリオＳＥを再生できません。\nfilename : %s"), path);
}

int LoadBattleSE(int32_t n) {
    // An unused or out-of-range row counts as success, so a caller that loads row after row need
    // not skip it.
    if (n < 1 || n > 89 || !BATTLE_SE_TABLE[n].InUse) return 1;
    const BattleSeRow& row = BATTLE_SE_TABLE[n];
    CSoundVoices& set = BattleSeVoices[n];
    // Allocate clears the old set first, so loading a row again replaces it.
    if (!set.Allocate(static_cast<int>(row.Voices))) {
        MessageBoxf(true, MB_STOP, WINDOW_TITLE, SJ("メモリーを確保できない。\nSE_INDEX = %d"), row.Location);
        return 0;
    }
    char path[64];
    std::snprintf(path, sizeof path, ".\\HD\\SEBtl%02d.dat", row.Location / SOUND_ENTRIES_PER_PACK);
    // Duplicate copies voice 0, so it runs only once that voice is open.
    if (set.Voices[0].Open(path, row.Location % SOUND_ENTRIES_PER_PACK) == 0 && set.Duplicate()) return 1;
    set.Clear();  // a half-made set never plays
    MessageBoxf(true, MB_STOP, WINDOW_TITLE, SJ("ロードできない。\nSE_INDEX = %d"), row.Location);
    return 0;
}

void PlaySE(int32_t n) {
    if (!SeEnabled || n < 0 || n >= BATTLE_SE_ROWS || !BATTLE_SE_TABLE[n].InUse) return;
    // A row that has not been loaded has no voices, and its Play returns without a sound.
    BattleSeVoices[n].Play(SystemData.SeVolume);
}
