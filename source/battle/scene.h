// The battle scene objects' life.
#pragma once

// Points the name of character type 0 at the hero's name of the system data.
void BindHeroName();
// Removes all units and destroys the battle scene objects.
void DestroyBattleScene();
