// Saving and loading a game in one of the 51 slots, and the probe of a slot
// for the save list.
#pragma once

#include "game/saveheader.h"
#include "save/savefile.h"

// Two flags that the file stores beside the options of the settings panels.
// Nothing in the game sets the spare flag; the sound-effect flag is the
// state of SeEnabled at the save.
extern uint32_t SpareSaveFlag;
extern uint32_t SeSaveFlag;

// 1 when the slot's file was written whole (the old file, if any, replaced
// only then), 0 when it could not be.
int SaveData(int slot);
// 1 when the file was accepted and restored (damaged nodes dropped with
// their messages); 0 when it is missing (quietly) or refused as damaged (with
// the damaged-file message). A refused file changes nothing in the game.
int LoadData(int slot);
// 0 with the header filled from a loadable file; -1 for a missing file (the
// header cleared), a wrong tag or a file that LoadData would refuse; -2 for
// the unusable tag. Never touches SaveHeader unless given it.
int ProbeSaveSlot(int slot, CSaveHeader& header);

// The largest file the reader looks at: full lists of every kind.
constexpr size_t MAX_SAVE_FILE_SIZE =
    EMPTY_SAVE_SIZE + 127 * (ALLY_NODE_SIZE + PC_NODE_SIZE + ENEMY_NODE_SIZE) + 255 * SCRIPT_ACTOR_RECORD_SIZE;
