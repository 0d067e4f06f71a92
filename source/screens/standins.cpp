/*
 * Each routine here only hands the task on: it puts an existing screen's entry into Routine,
 * clears Next and returns 1, building nothing of its own.
 */
#include "screens/standins.h"

#include "screens/gamestart.h"
#include "screens/title.h"
#include "shell/diagnostics.h"

int32_t EnterOpening(CTask* task) {
    task->Routine = StartNewGame;
    task->Next = nullptr;
    return 1;
}

int32_t EnterMusicRoom(CTask* task) {
    DebugPrintf("EnterMusicRoom: no music room yet\n");
    task->Routine = EnterExtraMenu;
    task->Next = nullptr;
    return 1;
}

int32_t EnterRecollection(CTask* task) {
    DebugPrintf("EnterRecollection: no scene replay yet\n");
    task->Routine = EnterExtraMenu;
    task->Next = nullptr;
    return 1;
}
