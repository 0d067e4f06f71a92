#include "battle/magic.h"

int32_t SpellStepClock = 0;
int32_t SpellStepTime = 0;
int32_t SpellStepTotal = 0;

// Laying, playing and drawing effect nodes arrive with the spells on the
// map; until then no spell effect runs and the object stays idle.
void CMagic::Update() {}
void CMagic::Draw() {}
