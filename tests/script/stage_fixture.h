// Battle stages under the scenario, run through the real frame loop: the
// program started as for story scenes, the battle scene made, a stage of 20
// by 20 cells with its grids, the banners' pictures, a script image for the
// actors, a condition sheet whose rows tell themselves apart, and the stage
// routine's exits recorded.
#pragma once

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/actors.h"
#include "battle/lists.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "builders/grid_builder.h"
#include "graphics/resident.h"
#include "scene_fixture.h"
#include "script/banners.h"
#include "script/stageroutine.h"

#include <string>
#include <vector>

// The stage: 20 x 20 cells.
constexpr int STAGE = 1;
constexpr int STAGE_W = 20 * 56, STAGE_H = 20 * 48;
constexpr uint32_t WORLD_COLOUR = 0x2050A0FF;
constexpr uint32_t NAME_FRAME_COLOUR = 0x806040FF;
constexpr uint32_t ICON_COLOURS[5] = {0xC02020FF, 0xC0C020FF, 0x20C020FF, 0x20C0C0FF, 0xC020C0FF};  // 21 to 25
constexpr uint32_t CONDITION_KEY = 0xFF00FFFF;
// Row r of the name strips, 30 pixels each.
constexpr uint32_t StripColour(int row) { return 0x100000FFu + (uint32_t(row) << 8); }
// Label row y / 25 of the condition sheet.
constexpr uint32_t ConditionRowColour(int row) { return 0x000010FFu + (uint32_t(row) << 16); }
// Cell i of the actor sheet.
constexpr uint32_t ActorCellColour(int cell) { return 0x00400000u + (uint32_t(cell) << 8) + 0xFF; }

// What the stage routine handed SceneTask to.
struct ExitLog {
    std::vector<std::string> calls;
};
extern ExitLog Exits;

class StageTest : public SceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the script and makes the stage routine the scene slot's routine.
    void PlayOnStage(const std::string& source);
    // The stage shown as by SCOM_SCENE, its draw routine installed.
    void ShowStage();
    // The label sheet's row that a label pixel came from (-1 for none).
    static int ConditionRowOf(uint32_t rgb);
    static bool InList(const std::string& call);
};
