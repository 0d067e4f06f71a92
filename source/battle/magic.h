// The running spell.
#pragma once

#include <cstdint>

struct CEnemy;
struct CUnit;

// SpellSide: who casts at whom.
enum : int8_t {
    SPELL_SIDE_ENEMY_ATTACK = 1,   // hits player characters and allies
    SPELL_SIDE_PLAYER_ATTACK = 2,  // hits enemies
    SPELL_SIDE_ENEMY_SUPPORT = 3,  // on enemies
    SPELL_SIDE_PLAYER_SUPPORT = 4, // on player characters and allies
};

// The pacing of a running effect: ms since the last step, ms until the
// next, and the steps it lays.
extern int32_t SpellStepClock;
extern int32_t SpellStepTime;
extern int32_t SpellStepTotal;

struct CMagic {
    uint32_t Idle = 1;
    int8_t Spell = 0;
    int8_t Side = 0;
    int32_t TargetColumn = 0, TargetRow = 0;
    // The selected spell's three effect parameters: whether its casting asks
    // for the tinted still view, the colour filter mode of that view and of
    // the quake's snapshot, and the QUAKE_TABLE row of its quake.
    int32_t FreezeView = 0;
    int32_t FilterMode = 0;
    int32_t QuakeRow = 0;

    // The caster at (column, row) selects a spell: its range on the map, its
    // effect parameters and the side it acts for.
    void SelectSpell(int spell, int column, int row);
    // The enemy casts the spell of its list's `slot` at a target in range:
    // it pays the MP and starts casting (state 7); 1, or 0 when it has no
    // such spell, nothing is in range or the MP does not cover it.
    int ChooseTargetForEnemy(CEnemy* enemy, int slot);
    // The player's target choice in a fresh click: 0 when cancelled (or the
    // MP does not cover the spell), else 1; on an accepted target the caster
    // is casting (state 7).
    int ChooseTargetByCursor(CUnit* caster);
    // The spell's effect starts on the target cell, or on (column, row) when
    // none was chosen.
    void StartEffect(int column, int row);

    // Once a frame from UpdateScene; the draw queues the effect nodes.
    void Update();
    void Draw();
};

// The selected spell's area: the cells of AREA_RINGS it takes (8, 24 or 48
// values), or the whole view (100 against the other side, 200 for the own).
extern int32_t SpellAreaCount;
extern int32_t SpellWholeMap;
