#include "save/savebattle.h"

// GAP: the battle's records are not built yet. Until they land the file
// carries their empty state (game setting 2, the value every game runs with)
// and a load restores none of them.
uint32_t BattleTurnCounter() { return 0; }
void CaptureBattle(SaveImage& image) { image.GameSetting = 2; }
SaveLimits BattleLimits() { return {0, 0, 0}; }
void RestoreParty(const SaveImage&) {}
void RestoreBattleCounters(const SaveImage&) {}
void LinkAlly(const UnitImage&) {}
void LinkPc(const UnitImage&) {}
void LinkEnemy(const EnemyImage&) {}
void LinkActor(const ScriptActorRecord&) {}
