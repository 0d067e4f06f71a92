// The scenario interpreter's mode and the routine that resumes the scenario:
// read by the battle, the save and the game start routines as well.
#pragma once

#include <cstdint>

#include "shell/tasks.h"

// The interpreter's mode (SCRIPT_MODE_* below); saved with the resume position.
extern uint32_t ScriptMode;
// The routine that resumes the scenario: the stage routine on battle stages,
// DispatchScriptCommand on event backgrounds. Not saved.
extern TaskRoutine SceneRoutine;

enum : uint32_t {
    SCRIPT_MODE_20 = 20,          // runs commands like 22
    SCRIPT_MODE_WAIT = 21,        // a timed wait was started; runs like 22
    SCRIPT_MODE_RUN = 22,         // normal running
    SCRIPT_MODE_BATTLE = 23,      // the battle runs; the stage routine runs no command
    SCRIPT_MODE_FADED = 24,       // the screen was faded out
    SCRIPT_MODE_WAITACTORS = 25,  // the stage routine waits for the script actors
    SCRIPT_MODE_OBJECTIVES = 26,  // the next SCOM_BATTLE is the battle's first start
    // Modes of 30 or more skip: handlers that place units, actors, messages or
    // effects then only consume their operands.
    SCRIPT_MODE_TO_BATTLEEND = 30,  // among codes 20-99 only SCOM_BATTLEEND runs
    SCRIPT_MODE_TO_SCENE = 32,      // no command among codes 20-99 runs
};
