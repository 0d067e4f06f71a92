// The running spell: choosing a spell shows its range and area on the map,
// choosing a target (by the player's cursor, or by the computer for allies
// and enemies) pays the MP and starts the casting; when the caster's
// animation reaches its moment the effect starts, laying effect nodes on the
// cells of the area that hold a fit unit, cell after cell at random
// intervals, with the spell's sound, a quake and a tinted still view. A node
// of the first picture hands its unit to the spell effect resolution
// (magic_effect.h) when it has played. While no effect runs the object is
// idle.
//
// Random draws (each through BattleRand), in this order:
//   StartEffect: for a ring area of 48 values on either attack side, one
//   draw (modulo 10) per free cell of the area, in AREA_RINGS order; for a
//   whole-map spell against the other side, after the units of the view,
//   spell 14 draws once (modulo 100) per player character and ally, in list
//   order, then 20 random cells draw a column and a row (modulo 10) each;
//   then one draw (modulo 50) for the first step's time.
//   Update: one draw (modulo 200) each time a step passes, after the nodes
//   of the frame have played (and drawn as the resolution documents).
// Nothing else here draws.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/ring.h"
#include "game/tables.h"

struct CUnit;
struct CEnemy;
class CSpriteSheet;

// SpellSide: who casts at whom.
enum : int8_t {
    SPELL_SIDE_ENEMY_ATTACK = 1,   // hits player characters and allies
    SPELL_SIDE_PLAYER_ATTACK = 2,  // hits enemies
    SPELL_SIDE_ENEMY_SUPPORT = 3,  // on enemies
    SPELL_SIDE_PLAYER_SUPPORT = 4, // on player characters and allies
};

// The selected spell's area: the values of AREA_RINGS it takes (8, 24 or
// 48, two per cell), or the whole view (100 against the other side, 200 for
// the own).
extern int32_t SpellAreaCount;
extern int32_t SpellWholeMap;
enum : int32_t { WHOLE_MAP_OTHER_SIDE = 100, WHOLE_MAP_OWN_SIDE = 200 };

// The pacing of a running effect: ms since the last step, ms until the
// next, and the steps it lays.
extern int32_t SpellStepClock;
extern int32_t SpellStepTime;
extern int32_t SpellStepTotal;

// One picture of the spell on one cell.
struct MagicEffect {
    MagicEffect* Next = nullptr;
    MagicEffect* Prev = nullptr;
    CSpriteSheet* Sheet = nullptr;  // one of the spell's pictures, not owned
    int32_t Picture = 0;            // the magic image number
    double Speed = 0.015;           // frames per millisecond
    double Frame = 0.0;             // drawn while 0 < frame <= the sheet's cell count
    double DelayClock = 0.0;        // 0.01 per millisecond once the node's step has come
    int32_t Delay = 0;              // the frame starts when the clock reaches it
    int32_t X = 0, Y = 0;           // screen position of the cell's foot point when laid
    int32_t SortY = 0;
    int32_t Kind = 0;               // 1 for the first picture, which carries the hit; 3, 5, ... the others
    int32_t StartStep = 0;
    CUnit* UnitHit = nullptr;       // sides 1 and 4
    CEnemy* EnemyHit = nullptr;     // sides 2 and 3
};

constexpr int MAGIC_PICTURE_SLOTS = 10;
constexpr int SPELL_PICTURE_ENTRIES = 5;
constexpr int PICTURE_REUSE = 100;  // a picture entry of 100 + k reuses entry k's picture

struct CMagic {
    CMagic();
    // Deletes the pictures and every node.
    ~CMagic();
    CMagic(const CMagic&) = delete;
    CMagic& operator=(const CMagic&) = delete;

    uint32_t Idle = 1;
    int8_t Spell = 0;
    int8_t Side = 0;
    int32_t TargetColumn = 0, TargetRow = 0;  // (0, 0): none chosen
    // The selected spell's three effect parameters: whether its casting asks
    // for the tinted still view, the colour filter mode of that view and of
    // the quake's snapshot, and the QUAKE_TABLE row of its quake.
    int32_t FreezeView = 0;
    int32_t FilterMode = 0;
    int32_t QuakeRow = 0;
    UnitRing<MagicEffect> Nodes;  // newest first
    CSpriteSheet* Pictures[MAGIC_PICTURE_SLOTS] = {};
    // While nodes are laid: the cells laid so far; while the effect runs:
    // the current step.
    int32_t Step = 0;

    // The caster at (column, row) selects a spell: its range on the map, its
    // area, its effect parameters and the side it acts for.
    void SelectSpell(int spell, int column, int row);
    // The player's target under the cursor while the left button or Space
    // is down; the right button or Esc cancels. 1 while still choosing or
    // once the cast has started (the caster in state 7); 0 when cancelled or
    // when the MP does not cover the spell.
    int ChooseTargetByCursor(CUnit* unit);
    // The computer's casts of the spell in the caster's `slot`: a fit target
    // in range, the MP paid and the caster casting (state 7); 1, or 0 when
    // there is no such spell, no target or not enough MP.
    int ChooseTargetForNpc(CUnit* unit, int slot);
    int ChooseTargetForEnemy(CEnemy* enemy, int slot);
    // The effect starts on the chosen target cell, or on (column, row) when
    // none was chosen.
    void StartEffect(int column, int row);

    // Once a frame from UpdateScene: the nodes play and strike; the draw
    // queues them.
    void Update();
    void Draw();

    // Node operations. A node of kind 1 looks up the unit on its cell by
    // the running spell's side.
    MagicEffect* AddEffectNode(CSpriteSheet* sheet, int delay, int picture, int column, int row, int kind,
                               int startStep);
    void FreeEffect(MagicEffect* node);
    CUnit* FindAllyAt(MagicEffect* node, int column, int row);
    CEnemy* FindEnemyAt(MagicEffect* node, int column, int row);
    // A unit or an enemy about to be freed is struck by no node any more.
    void ForgetUnit(const CUnit* unit);
    void ForgetEnemy(const CEnemy* enemy);

private:
    std::unique_ptr<CSpriteSheet> owned_[MAGIC_PICTURE_SLOTS];
    void FreePictures();
    int LoadPictures(const SpellRow& row);
};

// Where the spell rules read a spell's row: SPELL_TABLE through Spell()
// unless a test puts its own rows in place (null puts the table back).
using SpellRowSource = const SpellRow& (*)(int id);
void SetSpellRowSource(SpellRowSource source);
const SpellRow& SpellRowOf(int id);
// A spell that can be cast: a row of the table other than the empty row 0.
bool CastableSpell(int id);
