#include "battle/scene.h"

void BindHeroName() {}
void DestroyBattleScene() {}
