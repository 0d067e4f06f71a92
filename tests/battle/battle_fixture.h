// A small battle for the rules' tests: a map, the three unit lists, the
// turn counter and the running spell, with scripted random draws and the
// popups, sounds and notices recorded.
#pragma once

#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/enemy.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/services.h"
#include "battle/state.h"
#include "battle/unit.h"
#include "support/harness.h"

// The random draws a rule may take, in order. A draw with nothing scripted
// fails the test, and so does a test that leaves draws untaken: a rule that
// draws more or fewer times than documented is caught either way.
class ScriptedDraws {
public:
    static void Install();
    static void Uninstall();
    static void Script(std::initializer_list<int> values);
    static size_t Left();
    static void Discard();
};

struct PopupRecord {
    double x, y;
    int value, type;
    bool operator==(const PopupRecord&) const = default;
};

class RecordingServices : public BattleServices {
public:
    void Popup(double x, double y, int value, int type) override { popups.push_back({x, y, value, type}); }
    void PlaySe(int number) override { sounds.push_back(number); }
    void Notice(int kind, int value) override { notices.push_back({kind, value}); }
    void ResetCommandInterface() override { ++interfaceResets; }
    int SpriteCellHeight(const CUnit&) override { return unitHeight; }
    int SpriteCellHeight(const CEnemy&) override { return enemyHeight; }

    std::vector<PopupRecord> popups;
    std::vector<int> sounds;
    std::vector<std::pair<int, int>> notices;
    int interfaceResets = 0;
    int unitHeight = 60;
    int enemyHeight = 50;

    // Popup types in order.
    std::vector<int> PopupTypes() const;
};

class BattleTest : public HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A unit or enemy standing on a cell (its terrain occupied), owned by the
    // fixture. Player characters go to the back of the list.
    CUnit& AddPc(int type, int column, int row);
    CUnit& AddAlly(int type, int column, int row);
    CEnemy& AddEnemy(int type, int column, int row);
    void Remove(CUnit& unit);
    void Remove(CEnemy& enemy);

    CBack map;
    CMouse ui;
    CPcList pcs;
    CEnemyList enemies;
    CNpcList allies;
    CMagic magic;
    RecordingServices services;

private:
    std::vector<std::unique_ptr<CUnit>> units_;
    std::vector<std::unique_ptr<CEnemy>> enemyRecords_;
};
