// Where a game begins: the new game at scenario 10, the retry of the
// current scenario, the continuation after a load, the start of a scene
// replay and the resumption of the scenario script at its saved position.
// Each is a SceneTask routine that returns 1, or 0 to end the program.
#pragma once

#include <cstdint>

#include "shell/tasks.h"

constexpr int32_t FIRST_SCENARIO = 10;
constexpr uint32_t NEW_GAME_SCENE = 400501;  // the town picture

// The music stops (its numbers 0, its thread waited for); likewise the voice.
void StopMusic();
void StopVoice();

// From the end of the opening and from the game-over menu.
int32_t StartNewGame(CTask* task);
// From the game-over menu and the battle's retry request: the party as it
// was at the battle's start, the script again from its beginning.
int32_t RetryScenario(CTask* task);
// From the save/load screen after a load, with the slot in PendingLoadSlot.
int32_t ContinueGame(CTask* task);
// From the scene replay, which has chosen the script, reset the scenario
// state and set the replay marker.
int32_t StartReplayScenario(CTask* task);
int32_t ResumeScenario(CTask* task);

// Fills the tables through which the scenario and the saves reach the
// screens above them; once at start-up.
void InstallGameFlow();
