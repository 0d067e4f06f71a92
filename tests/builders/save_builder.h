// Save images with plausible contents for tests, fuzz seeds and the tools:
// every unit stands on the map, every value is one the game can hold.
#pragma once

#include "save/savefile.h"

namespace builders {

constexpr int32_t SAMPLE_MAP_COLUMNS = 20;
constexpr int32_t SAMPLE_MAP_ROWS = 15;

// Limits that accept the sample image: a 20 x 15 map and a pool with its
// two list sentinels taken.
SaveLimits SampleSaveLimits();

UnitImage SampleUnit(uint8_t side, int index);
EnemyImage SampleEnemy(int index);
ScriptActorRecord SampleActor(int index);

// A whole game in progress; each list holds the given number of nodes.
SaveImage SampleSaveImage(int allies, int pcs, int enemies, int actors);

}  // namespace builders
