/*
 * Steps one shared 32-bit state; from its initial 1 the first draw is 41.
 */
#include "shell/random.h"

namespace {
uint32_t State = 1;
}

void SeedRandom(uint32_t seed) { State = seed; }

int Rand() {
    State = State * 214013u + 2531011u;
    return static_cast<int>((State >> 16) & 0x7FFF);
}

uint32_t RandomState() { return State; }
