// Enemies placed as a script places them, on the rules' small battle: a
// character archive whose sheets all have 60 cells of 32 x 48 anchored at
// their foot, frames run through the battle scene's update, and helpers
// for the random draws of a blow.
#pragma once

#include <functional>

#include "battle_fixture.h"

// Char00 with a sheet for every keyed character type: 60 cells of 32 x 48
// anchored at (16, 44).
void WriteCharacterSheets();

struct EnemySetup {
    int type = 26;  // a walker that fights in melee
    int column = 0, row = 0;
    int tactic = 1;
    int hp = 100, mp = 10, sp = 4;
    int ap = 30, dp = 10, qp = 10;
    int a = 0, b = 0;         // tactic parameters
    int spell1 = 0, spell2 = 0;
    int facing = 2;
    int reward = 0;
};

class EnemyTest : public BattleTest {
public:
    static constexpr int SHEET_CELLS = 60;
    static constexpr int CELL_W = 32, CELL_H = 48;

protected:
    void SetUp() override;
    void TearDown() override;

    // Through AddEnemy, with its draw scripted; difficulty 60 keeps the HP.
    CEnemy* Place(const EnemySetup& setup);
    // Every enemy left is removed (and its record freed) at the end.

    // One frame of `ms` through UpdateScene (no draw).
    void Frame(uint32_t ms = 16);
    // Frames until `done` holds; false when it never did within the count.
    bool RunUntil(const std::function<bool()>& done, int frames = 2000, uint32_t ms = 16);

    // The draws of one ordinary blow between the two sides that lands and
    // is not countered: critical, factor, miss, counter roll.
    static void ScriptLandingBlow() { ScriptedDraws::Script({0, 1, 0, 0}); }
};
