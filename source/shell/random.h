// The game's one random generator: state * 214013 + 2531011 (32-bit wrap),
// results are bits 16 to 30 (0..32767).
#pragma once

#include <cstdint>

void SeedRandom(uint32_t seed);
int Rand();
uint32_t RandomState();
