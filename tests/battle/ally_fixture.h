// Allies placed as a script places them, on the rules' small battle: the
// enemies' character archive (WriteCharacterSheets), the magic images
// (WriteMagicPictures), frames run through the battle scene's update, and
// spell rows a test may put in place of the table's.
#pragma once

#include <functional>
#include <map>

#include "battle_fixture.h"
#include "enemy_fixture.h"
#include "magic_pictures.h"
#include "game/tables.h"

struct AllySetup {
    int type = 26;  // a walker that fights in melee
    int column = 0, row = 0;
    int tactic = 1;
    int hp = 100, mp = 10, sp = 4;
    int ap = 30, dp = 10, kp = 20, qp = 10;
    int a = 0, b = 0;  // tactic parameters
    int spell1 = 0, spell2 = 0;
    int facing = 2;
};

class AllyTest : public BattleTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Through AddNpc, with its draw scripted; difficulty 60 keeps the DP.
    CUnit* Place(const AllySetup& setup);
    // One frame of `ms` through UpdateScene (no draw).
    void Frame(uint32_t ms = 16);
    // Frames until `done` holds; false when it never did within the count.
    bool RunUntil(const std::function<bool()>& done, int frames = 2000, uint32_t ms = 16);
    // The ally's turn started by hand, as the phase starts it.
    void StartTurn(CUnit& ally, int start = 1);

    // Spell rows in place of the table's for the ids given; the table
    // answers every other id.
    static void OverrideSpell(int id, const SpellRow& row);

    // The draws of one ordinary blow between the two sides that lands and
    // is not countered: critical, factor, miss, counter roll.
    static void ScriptLandingBlow() { ScriptedDraws::Script({0, 1, 0, 0}); }
    // Every draw 0, for tests that follow a whole turn rather than its
    // draws: blows land without a critical, a miss or a counter.
    static void DrawZeros();
    // These draws first, then 0 for every draw after them.
    static void DrawThenZeros(std::initializer_list<int> values);
};
