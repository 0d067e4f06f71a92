/*
 * Keeps one replaceable draw function, tested on each draw, with Rand as the fallback.
 */
#include "battle/battle_random.h"

#include "shell/random.h"

namespace {
BattleRandomSource Source = nullptr;
}

int BattleRand() { return Source != nullptr ? Source() : Rand(); }

void SetBattleRandomSource(BattleRandomSource source) { Source = source; }
