// The town between stages: a town picture with four buttons (the equipment
// shop, the magic shop, the party hub, and setting out, which goes back to
// the scenario only once the party has the size the next stage takes). The
// shops and the hub come back here; a right click or Space opens the system
// menu over the town. The picture's id and the shop number stay in
// SceneTask's parameters (1 and 2) while the shops and the hub run.
#pragma once

#include <cstdint>

#include "graphics/surface.h"
#include "shell/input.h"
#include "shell/tasks.h"

constexpr int TOWN_BUTTONS = 4;
enum : int { TOWN_EQUIP_SHOP = 0, TOWN_MAGIC_SHOP = 1, TOWN_PARTY_HUB = 2, TOWN_SET_OUT = 3 };
extern const HitRect TOWN_BUTTON_RECTS[TOWN_BUTTONS];
// The world map: the only town picture that shows the condition icon.
constexpr int32_t WORLD_MAP_PICTURE = 400301;
// SceneTask's parameter words the town command fills.
constexpr int TOWN_PARAM_PICTURE = 1;
constexpr int TOWN_PARAM_SHOP = 2;

struct CTownMenu {
    CDDS7 Picture;  // first: the town picture
    CDDS7 Panel;
    CDDS7 Highlights;
    int32_t Hovered = -1;
};

// Null when the picture id has no picture or an image cannot be loaded.
CTownMenu* BuildTownMenu(int32_t pictureId);

int32_t EnterTownMenu(CTask* task);
int32_t RunTownMenu(CTask* task);
int32_t CheckTownMenuChoice(CTask* task);
int32_t RunTownMenuNotice(CTask* task);
int32_t LeaveTownMenu(CTask* task);
int32_t DrawTownMenu(CTask* task);
int32_t DrawTownMenuNotice(CTask* task);
void ExitTownMenu(CTask* task);
