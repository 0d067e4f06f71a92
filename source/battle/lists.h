// The unit lists of the battle map: circular, doubly linked through a
// sentinel, walked in list order. The lists here hold the state the battle
// rules share (current units, targets, super-move values, the battle's item
// counts) and the operations the battle scene calls each frame. Placing
// units, their animation and their turns belong to the lists' own modules;
// until a list has them its frame operations do nothing.
#pragma once

#include <cstdint>

#include "battle/enemy.h"
#include "battle/ring.h"
#include "game/tables.h"
#include "battle/unit.h"

class CPcList {
public:
    UnitRing<CUnit> Units;
    CUnit* Current = nullptr;        // being commanded or acting
    CEnemy* TargetEnemy = nullptr;   // of the current attack, or of a counter-attack
    CUnit* TargetUnit = nullptr;     // of an attack by computer control
    int32_t MapSelection = 1;
    int8_t SuperMoveSpell = 0;
    int32_t SuperMoveNumber = 0;
    int32_t SuperMoveDamage = 0;
    int32_t ItemCounts[CONSUMABLE_COUNT] = {};  // the battle's consumable counts
    int32_t KindsHeld = 0;

    // The first player character of the character type, or null.
    CUnit* FindByType(int type) const;

    // Once a frame from UpdateScene, not while the camera glides.
    void Update();
    // Queues every character's sprites in the draw list.
    void Draw();
    // Unlinks the character and lets its record go.
    void RemoveUnit(CUnit* unit);
};

class CEnemyList {
public:
    UnitRing<CEnemy> Enemies;        // newest first
    CEnemy* Current = nullptr;
    CEnemy* TargetEnemy = nullptr;   // of a confused enemy's attack
    CUnit* TargetUnit = nullptr;     // attacked, or counter-attacked
    int8_t SuperMoveSpell = 0;
    int32_t OutcomeCheckPending = 0;
    int32_t SuperMoveNumber = 0;
    int32_t SuperMoveDamage = 0;

    // Once a frame from UpdateScene, not while the camera glides.
    void Update();
    void Draw();
};

// Unlinks the enemy and lets its record go; the caller has taken it off its
// terrain cell.
void RemoveEnemy(CEnemy* enemy);

class CNpcList {
public:
    UnitRing<CUnit> Allies;          // newest first
    CUnit* Current = nullptr;
    CUnit* SameSideTarget = nullptr;
    CEnemy* TargetEnemy = nullptr;
    int32_t EscapedAllyCount = 0;

    // Once a frame from UpdateScene, not while the camera glides.
    void Update();
    void Draw();
    // Unlinks the ally and lets its record go; the caller has taken it off
    // its terrain cell.
    void RemoveNpc(CUnit* ally);
};
