// What start-up learns of the machine and the program's folders before the
// window exists.
#pragma once

#include <cstdint>
#include <string>

extern uint32_t CpuFeatures;
extern std::string ProgramFolder;  // ends in '/'
extern std::string VoiceFolder;    // ProgramFolder + "CD/"

void DetectCpuFeatures();
// The program folder becomes the current folder and the settings are read;
// 0 (after a message box) when the folder cannot be entered.
int InitPathsAndSettings();
// The desktop's depth into DisplayBpp; below 16 bits the player is asked
// whether to start in full screen. 1 to go on.
int CheckColourDepth();
