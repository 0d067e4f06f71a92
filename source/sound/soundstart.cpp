#include "sound/soundstart.h"

int StartSound() { return 1; }
void StopMusicForShutdown() {}
void StopSoundForShutdown() {}
