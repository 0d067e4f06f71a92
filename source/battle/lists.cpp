#include "battle/lists.h"

#include "battle/state.h"

CUnit* CPcList::FindByType(int type) const {
    for (CUnit* unit = Units.First(); unit != nullptr; unit = Units.After(unit)) {
        if (unit->Type == type) return unit;
    }
    return nullptr;
}

// The frame operations of the lists, until each list's own module brings
// its units to life: nothing moves, nothing is queued, and a removed record
// is only unlinked (the records' storage comes with placing them).
void CPcList::Update() {}
void CPcList::Draw() {}
void CPcList::RemoveUnit(CUnit* unit) {
    if (unit != nullptr && unit->Next != nullptr) Units.Unlink(unit);
    if (EnemyList != nullptr) EnemyList->ForgetUnit(unit);
}

void CNpcList::Update() {}
void CNpcList::Draw() {}
void CNpcList::RemoveNpc(CUnit* ally) {
    if (ally != nullptr && ally->Next != nullptr) Allies.Unlink(ally);
    if (EnemyList != nullptr) EnemyList->ForgetUnit(ally);
}
