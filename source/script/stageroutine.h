// The scenario on battle-stage scenes: the stage routine that serves the
// command interface's system requests, runs at most one script command a
// frame (never while a request, the battle or the script actors hold the
// script), updates the battle scene and hands a decided battle over; the
// routine that shows a stage map; and the battle layers drawn once.
#pragma once

#include <cstdint>

#include "shell/tasks.h"

// Where the stage routine hands SceneTask on. The layers above fill them at
// start-up; where an entry is left null (a test program that starts no game
// flow), its request is dropped (a decided battle is then left standing).
struct StageExits {
    // Run on the record at once; their result is the frame's.
    TaskRoutine OpenSaveMenu = nullptr;
    TaskRoutine OpenLoadMenu = nullptr;
    // Followed after a 600 ms fade to black.
    TaskRoutine EnterTitle = nullptr;
    TaskRoutine RetryScenario = nullptr;
    TaskRoutine EnterFieldUnits = nullptr;
    // Followed once a decided battle's hand-over wait has run out.
    TaskRoutine EnterGameOverMenu = nullptr;
    TaskRoutine EnterVictoryScreen = nullptr;
};
extern StageExits StageExitRoutines;

constexpr uint32_t FIRST_BACKGROUND_SCENE = 1000;  // scenes below are battle stages
constexpr int32_t REQUEST_FADE_MS = 600;

// SceneTask's routine on battle stages. 0 only when a fade it must start
// cannot start, or from the opening routine of a save or load menu; the
// result of a script command never ends the program here.
int32_t ScriptMainRoutine(CTask* task);
// The stage into the battle map, the stage routine as SceneRoutine and the
// stage scene's draw routine; 0 without a battle map. A stage whose picture
// or grids cannot be loaded ends the program with its message.
int ShowStageMap(int32_t stage);
// The end of a battle's first start: the script resumes, the stage draws.
int32_t ReturnToStageScene(CTask* task);
// The map, the player characters, the allies, the enemies, the script
// actors and the spell effect, then the draw list flushed, onto ScreenSurface.
void DrawBattleLayers();
