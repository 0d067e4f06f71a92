// Until the shops are built, their doors lead back into the town.
#include "screens/equipshop.h"
#include "screens/magicshop.h"
#include "script/scenarioexits.h"

namespace {
int32_t BackToTown(CTask* task) {
    if (!ScenarioExitRoutines.EnterTownMenu) return 0;
    task->Routine = ScenarioExitRoutines.EnterTownMenu;
    task->Next = nullptr;
    return 1;
}
}  // namespace

int32_t OpenEquipShopFromTown(CTask* task) { return BackToTown(task); }
int32_t OpenEquipShop(CTask* task) { return BackToTown(task); }
int32_t EnterMagicShop(CTask* task) { return BackToTown(task); }
int32_t EnterMagicScreen(CTask* task) { return BackToTown(task); }
