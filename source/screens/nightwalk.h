// The night walk: the town at night with a label on each spot the walk set
// offers (and on the home in a game begun by the start-over save); a click
// plays the spot's scenario. The nights, the walk set and each night's
// scenarios are the scenario state's; the screen only shows them and marks
// a visited spot for the later nights. A right click opens the system popup
// menu, whose commands come back to the map.
#pragma once

#include <cstdint>

#include "graphics/surface.h"
#include "shell/input.h"
#include "shell/tasks.h"

constexpr int NIGHT_WALK_HOME = 8;      // the home's hover index and label row
constexpr int NIGHT_WALK_SPOT_SLOTS = 16;
constexpr int16_t NIGHT_WALK_HOME_SCENARIO = 13000;
// A spot visited again on a later night of the same walk plays this plus
// its id.
constexpr int16_t NIGHT_WALK_REVISIT_SCENARIO = 500;
constexpr uint8_t NIGHT_WALK_BGM = 9;

// Where each spot's label lies (its cell's top-left corner at the
// rectangle's), by spot id 0 to 7 and the home at 8; edges inclusive.
extern const HitRect NIGHT_WALK_SPOT_RECTS[NIGHT_WALK_HOME + 1];

struct CNightWalk {
    CDDS7 Map;          // first: the night's map with the plain labels drawn in
    CDDS7 Highlighted;  // the right half of the label image
    int32_t SpotCount = 0;
    int32_t SpotIds[NIGHT_WALK_SPOT_SLOTS] = {};
    HitRect SpotRects[NIGHT_WALK_SPOT_SLOTS] = {};  // by position; -1 beyond the count
    int32_t Hovered = -1;  // a spot position, NIGHT_WALK_HOME, or -1
};

// Null when a picture cannot be loaded.
CNightWalk* CreateNightWalk();

int32_t EnterNightWalk(CTask* task);
int32_t RunNightWalk(CTask* task);
int32_t ChooseNightWalkSpot(CTask* task);
int32_t NightWalkPopup(CTask* task);
// After the save screen opened from the map: the step taken off the
// counter for the save is added back.
int32_t NightWalkAfterSave(CTask* task);
int32_t NightWalkToTitle(CTask* task);
int32_t DrawNightWalk(CTask* task);
void ExitNightWalk(CTask* task);
