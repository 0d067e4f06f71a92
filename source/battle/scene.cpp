#include "battle/scene.h"

#include "game/tables.h"
#include "shell/systemdata.h"

// The name lives in the system data, so a renamed hero is seen everywhere
// at once.
void BindHeroName() { BindCharTypeZeroName(SystemData.HeroName); }

void DestroyBattleScene() {}
