#include "battle/magic.h"

#include "battle/Back.h"
#include "battle/lists.h"
#include "battle/state.h"
#include "battle/unit.h"
#include "shell/input.h"

int32_t SpellStepClock = 0;
int32_t SpellStepTime = 0;
int32_t SpellStepTotal = 0;

// Laying, playing and drawing effect nodes arrive with the spells on the
// map; until then no spell effect runs and the object stays idle. The
// player's target choice can only be cancelled, so that a character waiting
// for a target can be given another command.
void CMagic::Update() {}
void CMagic::Draw() {}

int CMagic::ChooseTargetByCursor(CUnit* caster) {
    if (caster == nullptr || !(MouseRight != 0 || KeyDown(DIK_ESCAPE))) return 1;
    caster->State = UNIT_IDLE;
    caster->Acted = 0;
    caster->Facing = caster->StartFacing;
    if (BattleMap != nullptr) BattleMap->RangeOverlay = 0;
    if (PcList != nullptr) PcList->MapSelection = 1;
    MouseRightPrev = 1;
    KeyStatePrev[DIK_ESCAPE] = 0x80;
    return 0;
}
