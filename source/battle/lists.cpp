#include "battle/lists.h"

CUnit* CPcList::FindByType(int type) const {
    for (CUnit* unit = Units.First(); unit != nullptr; unit = Units.After(unit)) {
        if (unit->Type == type) return unit;
    }
    return nullptr;
}
