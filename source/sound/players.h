// Sounds by number: music, voices, scenario sound effects and the
// sound-effect sets, with the global players they play on.
#pragma once

#include "sound/oggsound.h"
#include "sound/oggstream.h"
#include "sound/soundtables.h"

#include <cstdint>

// The silent buffer: one second of 44,100 Hz 16-bit stereo silence that
// loops from sound start-up to the shut-down.
class CSilentBuffer : public COggStream {};

extern plat::SoundBuffer* PrimarySoundBuffer;
extern CSoundVoices BattleSeVoices[BATTLE_SE_ROWS];
extern COggStream VoiceStream;
extern COggStream BgmStream;
extern COggStream ScenarioSeStream;
extern CSilentBuffer SilentBuffer;

extern uint32_t SeEnabled;     // sound effects on (1) or off (0)
extern uint32_t VoiceEnabled;  // 0 for the rest of the run after a voice error
extern uint8_t CurrentBgmNumber;

// Stops a player whose thread still runs and waits for it, then opens the
// entry on it; 0, or -1.
int OpenSoundEntry(COggStream& player, const char* path, uint32_t entry, uint32_t loop);

void PlayBGM(int32_t number, int32_t volume, uint32_t loop);
void PlayVoice(int32_t id);
void PlayScenarioSE(int32_t id);
// 1 when set n is loaded or nothing is to be loaded, 0 after a message.
int LoadBattleSE(int32_t n);
// Sound effect n as every caller plays it: only while effects are on and
// row n is in use, at the sound-effect volume.
void PlaySE(int32_t n);
