// The scene replay selection: 21 tiles of story scenes, each open once its
// unlock flag in the system data is set. A tile plays its scene's scenario
// with fresh game data and a replay marker in variable 95; the scenario's
// end-of-replay command, or the popup menu's last item, comes back here.
#pragma once

#include <cstdint>

#include "graphics/spritesheet.h"
#include "shell/input.h"
#include "shell/tasks.h"

constexpr int32_t RECOLLECTION_PAGE_ENTRY = 6;
constexpr int32_t RECOLLECTION_COVERS_ENTRY = 7;

struct RecollectionScene {
    int16_t Scenario;
    int16_t Marker;  // the replay marker the scenario finds in variable 95
};
constexpr int RECOLLECTION_TILES = 21;
extern const RecollectionScene RECOLLECTION_SCENES[RECOLLECTION_TILES];
// Tile i, edges inclusive.
HitRect RecollectionTileRect(int i);
extern const HitRect RECOLLECTION_NAV[2];
extern const TaskRoutine RECOLLECTION_NAV_ROUTINES[2];

struct CRecollection {
    CSpriteSheet Page;  // with the covers of the locked tiles and the page label
    CSpriteSheet Parts;
    int32_t Group = -1;  // 0 tile, 1 navigation, -1 none
    int32_t Hovered = -1;
    int32_t Chosen = -1;  // the tile a click started
};

// Null when a picture cannot be loaded.
CRecollection* BuildRecollection();
int32_t EnterRecollection(CTask* task);
int32_t StartRecollection(CTask* task);
int32_t RunRecollection(CTask* task);
int32_t StartReplay(CTask* task);
int32_t DrawRecollection(CTask* task);
void ExitRecollection(CTask* task);
