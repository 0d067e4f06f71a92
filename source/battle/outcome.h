// The victory and defeat check, and the rewards of a won battle.
#pragma once

// force 0 tests the conditions; 1 forces the first victory; 2 the second
// (the first when slot 1 is empty); 3 or more a defeat. 1 when the battle
// has just been decided.
int CheckBattleOutcome(int force);
// After a victory: the stage reward, the consumable counts and every player
// character back into the party.
void FinishBattle();
