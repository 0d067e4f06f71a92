// The unit lists of the battle map: circular, doubly linked through a
// sentinel, walked in list order. The lists here hold the state the battle
// rules share (current units, targets, super-move values, the battle's item
// counts) and the operations the battle scene calls each frame. Placing
// units, their animation and their turns belong to the lists' own modules;
// until a list has them its frame operations do nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/enemy.h"
#include "battle/ring.h"
#include "game/tables.h"
#include "battle/unit.h"
#include "graphics/spritesheet.h"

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
    std::unique_ptr<CSpriteSheet> SuperMoveSheet;  // of the running super move, on either side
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
    CEnemyList();
    // Frees the boss effect sheet and every shared character sheet; the
    // enemies themselves are removed by ClearAllUnits first.
    ~CEnemyList();
    CEnemyList(const CEnemyList&) = delete;
    CEnemyList& operator=(const CEnemyList&) = delete;

    UnitRing<CEnemy> Enemies;        // newest first, which is also the order they act in
    CEnemy* Current = nullptr;       // acting in the enemy phase; selected with the cursor in the player phase
    CEnemy* TargetEnemy = nullptr;   // of a confused enemy's attack
    CUnit* TargetUnit = nullptr;     // attacked, or counter-attacked
    int8_t SuperMoveSpell = 0;
    int32_t OutcomeCheckPending = 0; // an enemy went down while a spell played in the player phase
    std::unique_ptr<CSpriteSheet> BossEffectSheet;  // the boss sweep's overlay
    int32_t SuperMoveNumber = 0;
    int32_t SuperMoveDamage = 0;

    // A record the save reader has read whole: back on the map, linked first.
    void ReloadSprites(CEnemy* enemy);
    // The enemy under the cursor of BattleUi, or null.
    CEnemy* FindNearCursor() const;
    // The player's view of an enemy's movement range; the enemy shown, or null.
    CEnemy* SelectAtCursor();

    // Once a frame from UpdateScene, not while the camera glides: every
    // enemy animated, and in the enemy phase the next enemy's turn.
    void Update();
    // Queues every enemy's sprites in the draw list.
    void Draw();
    // When no enemy plays anything, the next phase.
    void EndPhaseIfIdle();
    // The super move's own sheet and state.
    void StartSuperMove(CEnemy* enemy, int number);
    void DrawSuperMoveFrame(const CEnemy& enemy);
    // The current enemy's decision: at the start of its turn (1) or when its
    // walk has ended (0).
    void Think(int start);
    // The bosses' idle and special states, stepped and queued from Draw.
    void AnimateBoss(CEnemy& boss);

    // Clears every reference the battle holds to a unit about to be freed.
    void ForgetUnit(const CUnit* unit);
};

// Places an enemy from a script's 15 parameters (level, base HP, MP, SP, AP,
// DP, KP, AMP, QP, reward, tactic A, tactic B, tactic type, two spells); the
// record, or null when no free cell was found near the one asked for.
constexpr int ENEMY_PARAMETERS = 15;
CEnemy* AddEnemy(int column, int row, int type, int facing, const int32_t (&parameters)[ENEMY_PARAMETERS]);
// Unlinks the enemy, clears every reference to it and lets its record and
// its sprite reference go; the caller has taken it off its terrain cell.
void RemoveEnemy(CEnemy* enemy);
// The player character standing on the cell, else the ally, else null.
CUnit* FindUnitAt(int column, int row);
// The first free, passable cell of the 3 x 3 block around the cell, rows
// from the top, each from the left; 1 with the cell written back, or 0.
int FindFreeCellNear(int& column, int& row);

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
