// Where the scenario hands SceneTask to the screens and the saves above it.
// The layers above fill the table at start-up (InstallGameFlow); where it is
// still null (a test program that starts no game flow), a command that would
// open the screen leaves the script running.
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
    // The system popup menu; it comes back to PopupReturnRoutine.
    TaskRoutine SystemMenu = nullptr;
    // 1 when the automatic-save slot was written.
    int (*AutoSave)() = nullptr;
};

extern ScenarioExits ScenarioExitRoutines;

// What the system popup menu and the settings overlay go back to when they
// close; whoever opens them stores it first.
extern TaskRoutine PopupReturnRoutine;

// Where a scene replay goes back to when it ends: none until the first
// replay starts, then the replay selection.
extern TaskRoutine ReplayReturnRoutine;

// A scene replay runs: the replay marker (variable 95) is set and there is
// somewhere to go back to. A save made during a replay and loaded in a later
// run brings the marker back without the way back, and plays as a story.
bool InReplay();

// What ends a replay, by its script command or through the popup menu: the
// text window closes, the battle scene goes with its units and playing
// music stops.
void EndReplayCleanUp();
