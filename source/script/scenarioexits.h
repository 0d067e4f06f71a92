// Where the scenario hands SceneTask to the screens and the saves above it.
// The layers above fill the table at start-up (InstallGameFlow); an entry
// that is still null is a screen not built yet, and a command that would
// open it leaves the script running.
#pragma once

#include "shell/tasks.h"

struct ScenarioExits {
    TaskRoutine EnterTitle = nullptr;
    TaskRoutine EnterPartyMenu = nullptr;
    TaskRoutine EnterQuestSelect = nullptr;
    TaskRoutine EnterTownMenu = nullptr;
    TaskRoutine EnterNightWalk = nullptr;
    TaskRoutine EnterPaidChoice = nullptr;
    TaskRoutine StartStaffRoll = nullptr;
    TaskRoutine OfferStartOverSave = nullptr;
    // 1 when the automatic-save slot was written.
    int (*AutoSave)() = nullptr;
};

extern ScenarioExits ScenarioExitRoutines;
