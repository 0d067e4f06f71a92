// Sound start-up and shut-down.
#pragma once

int StartSound();             // 0 after its own message box
void StopMusicForShutdown();  // the music number cleared, the music stopped
void StopSoundForShutdown();  // voices, streams, the silent buffer, the device
int CheckAcmDrivers();        // audio codecs the system knows
