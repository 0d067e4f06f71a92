// Player characters on the small battle of BattleTest: members placed from
// their party records, and frames of the battle scene run on a fixed step
// with the mouse and keys given frame by frame.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "battle/number.h"
#include "graphics/surface.h"
#include "battle_fixture.h"

struct FrameInput {
    bool left = false;
    bool right = false;
    std::initializer_list<uint8_t> keys = {};  // held this frame
};

class PcTest : public BattleTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A party member through CPcList::AddUnit (its one draw scripted), with a
    // sheet whose cell 0 is 56 x 60 so that the cursor finds it.
    CUnit& Place(int type, int column, int row, int facing = FACE_DOWN);
    // A record CPcList made, removed with the fixture.
    CUnit* Adopt(CUnit* unit) {
        if (unit != nullptr) placed_.push_back(unit);
        return unit;
    }
    // A sheet of that size for a unit the fixture made.
    static void GiveSheet(CUnit& unit);

    // The cursor: on a cell's middle, or where a click selects the unit.
    void PointAt(int column, int row);
    void PointAtUnit(const CUnit& unit);
    // One frame: the input of the previous frame becomes the previous state,
    // then the scene updates with LastFrameMs = frameMs and is drawn.
    void Frame(const FrameInput& input = {});
    void Frames(int count, const FrameInput& input = {});
    // A press in one frame and the release in the next.
    void Click();
    void PressKey(uint8_t key);
    // A row of the unit's command menu clicked (0 stand, 1 attack, 2 spell,
    // 3 item), the menu opened for it first when it is not open; for the
    // spell and item rows the cursor rests on the row until its list is
    // open, then clicks the list's k-th row.
    enum MenuRow { STAND, ATTACK, SPELL, ITEM };
    void ChooseCommand(CUnit& unit, MenuRow row, int listRow = 0);

    uint32_t frameMs = 16;
    CNumber effects;
    CDDS7 canvas;

private:
    std::vector<CUnit*> placed_;
};
