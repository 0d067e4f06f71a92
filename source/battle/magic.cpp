#include "battle/magic.h"

// Laying, playing and drawing effect nodes arrive with the spells on the
// map; until then no spell effect runs and the object stays idle.
void CMagic::Update() {}
void CMagic::Draw() {}
