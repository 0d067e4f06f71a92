/*
 * Defines the shared script mode and scene routine, initially zero and null.
 */
#include "game/scriptmode.h"

uint32_t ScriptMode = 0;
TaskRoutine SceneRoutine = nullptr;
