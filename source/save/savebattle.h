// The battle's part of a save: the party arrays, the unit lists, the script
// actors, the turn counter and the map's size.
#pragma once

#include "save/savefile.h"

uint32_t BattleTurnCounter();
// The party arrays, the three unit lists (oldest first), the actors and the
// three counters of the file's last section.
void CaptureBattle(SaveImage& image);
// The battle map's size in cells; no map gives 0 x 0.
SaveLimits BattleLimits();
void RestoreParty(const SaveImage& image);
void RestoreBattleCounters(const SaveImage& image);
// Each rebuilds one accepted node and links it into its list.
void LinkAlly(const UnitImage& record);
void LinkPc(const UnitImage& record);
void LinkEnemy(const EnemyImage& record);
void LinkActor(const ScriptActorRecord& record);
