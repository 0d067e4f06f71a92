// Story-scene commands' helpers: the timed wait, and the parts of the battle
// stage that the waits and the text window call into.
#pragma once

#include "battle/scene.h"
#include "shell/tasks.h"

// SCOM_WAIT's routine: counts the record's Timer down by the raw frame
// milliseconds and goes on with Next once it has run out and no battle
// notice shows; the scene keeps updating meanwhile.
int32_t ScriptWaitRoutine(CTask* task);

// Waits of the sound commands.
int32_t WaitScenarioSeTask(CTask* task);
int32_t WaitBattleSeTask(CTask* task);
