// The seam between the save file and the running game: what a save takes
// from the game, what the reader may accept, and how an accepted file is put
// back. Everything else in this folder works on images only.
#pragma once

#include "save/savefile.h"

// Stamps the script number, the battle turn and the script mode (the first
// step of every save).
void StampSaveHeader();
// The whole game in progress, as the file is to carry it.
void CaptureGame(SaveImage& image);
// The battle map's size and the unit pool's free blocks.
SaveLimits CurrentSaveLimits();
// Puts an accepted file into the running game. Nodes marked not valid are
// dropped, each with the message of its kind.
void RestoreGame(const SaveImage& image);
