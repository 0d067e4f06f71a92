// The battle's part of a save: the party arrays, the unit lists, the script
// actors, the turn counter and the map's size; and what the continuation
// after a load rebuilds of a battle stage beyond those records.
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

// The command interface's turn counter (a turn above 0 starts in the phase
// banner) and the camera, from the loaded header.
void RestoreBattleView(uint32_t turn, double cameraX, double cameraY);
// A battle stage (a scene below 1000) as the scene picture, before the units
// are read; 0 when its map cannot be shown.
int ShowSavedStageMap(uint32_t stage);
// The world map's condition icons into the first scratch screen.
void RedrawConditionIcons();
// The map, the units, the script actors and the spell effect drawn once
// into ScreenSurface and copied into the first scratch screen, so that the
// fade-in shows the battle as it was.
void DrawLoadedStage();
// The four condition texts rebuilt from the loaded slots.
void RestoreConditionTexts();
