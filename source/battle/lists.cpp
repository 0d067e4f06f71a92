#include "battle/lists.h"

#include "battle/Mouse.h"
#include "battle/state.h"

// The frame operations of the ally list, until its own module brings its
// units to life: nothing moves, nothing is queued, and a removed record is
// only unlinked (the records' storage comes with placing them). The allies'
// phase passes at once, as a phase without allies does.
void CNpcList::Update() {
    if (BattlePhase == PHASE_ALLY && BattleUi != nullptr) BattleUi->NextPhase();
}
void CNpcList::Draw() {}
void CNpcList::RemoveNpc(CUnit* ally) {
    if (ally != nullptr && ally->Next != nullptr) Allies.Unlink(ally);
    if (EnemyList != nullptr) EnemyList->ForgetUnit(ally);
}
