// Where a game begins: the new game at scenario 10 and the resumption of
// the scenario script at its saved position.
#pragma once

#include <cstdint>

#include "shell/tasks.h"

constexpr int32_t FIRST_SCENARIO = 10;
constexpr uint32_t NEW_GAME_SCENE = 400501;  // the town picture

// The music stops (its numbers 0, its thread waited for); likewise the voice.
void StopMusic();
void StopVoice();

int32_t StartNewGame(CTask* task);
int32_t ResumeScenario(CTask* task);
