// Until the magic shop is built, its door leads back into the town.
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

int32_t EnterMagicShop(CTask* task) { return BackToTown(task); }
int32_t EnterMagicScreen(CTask* task) { return BackToTown(task); }
