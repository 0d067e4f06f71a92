// The running spell.
#pragma once

#include <cstdint>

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

    // Once a frame from UpdateScene; the draw queues the effect nodes.
    void Update();
    void Draw();
};
