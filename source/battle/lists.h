// The unit lists of the battle map: circular, doubly linked through a
// sentinel, walked in list order. The lists hold the state the battle rules
// share (current units, targets, super-move values, the battle's item
// counts) and the operations the battle scene calls each frame. The player
// characters' list lives in pclist.cpp (placing, drawing), pcactions.cpp
// (their actions) and playerphase.cpp (the end of the turn); the enemies'
// and allies' frame operations do nothing until their modules arrive.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/enemy.h"
#include "battle/ring.h"
#include "battle/unit.h"
#include "game/tables.h"
#include "graphics/spritesheet.h"

// The player's characters. Their records are blocks of UnitNodePool; the
// list's own sentinel takes a block as well, so that the pool's 100 blocks
// count every record and sentinel of the battle.
class CPcList {
public:
    CPcList();
    ~CPcList();
    CPcList(const CPcList&) = delete;
    CPcList& operator=(const CPcList&) = delete;

    UnitRing<CUnit> Units;
    CUnit* Current = nullptr;        // being commanded or acting
    CEnemy* TargetEnemy = nullptr;   // of the current attack, or of a counter-attack
    CUnit* TargetUnit = nullptr;     // of an attack by computer control
    int32_t MapSelection = 1;        // 1 while a click on the map may select a character
    int8_t SuperMoveSpell = 0;       // the spell of the super move being prepared, 0 none
    int32_t SuperMoveNumber = 0;
    int32_t SuperMoveDamage = 0;     // the whole super move's damage, shared by its hits
    std::unique_ptr<CSpriteSheet> SuperMoveSheet;  // of the running super move, on either side
    int32_t ItemCounts[CONSUMABLE_COUNT] = {};  // the battle's consumable counts
    int32_t KindsHeld = 0;

    // The first player character of the character type, or null.
    CUnit* FindByType(int type) const;

    // A party member on the map from its party record; null when it is
    // refused (not a party member, a cell off the map, no block left).
    CUnit* AddUnit(int column, int row, int type, int facing);
    // A record read back from a save, rebuilt and linked; null when refused.
    CUnit* ReloadUnit(const CUnit& saved);
    // Frees the character's sheet, unlinks it and gives its block back;
    // whatever still pointed at it is cleared. The caller has taken it off
    // its terrain cell.
    void RemoveUnit(CUnit* unit);
    // At the start of the player phase.
    void ResetTurn();
    // The character under the cursor; with includeActed 0 only those that
    // have not acted, and none that is frozen or petrified.
    CUnit* FindNearCursor(int includeActed) const;
    void PickUpTreasure(CUnit* unit);
    // The super move's sheet and state; number 0 keeps the list's number.
    void LoadSuperMove(CUnit* unit, int number);

    // Once a frame from UpdateScene, not while the camera glides.
    void Update();
    // Queues every character's sprites in the draw list.
    void Draw();
    void DrawSprite(CUnit* unit);

    // The map click of the player phase.
    void ClickSelect();
    // Target choices: 0 when cancelled (the caller reopens the unit command
    // menu), else 1.
    int SelectAttackTarget(CUnit* unit, int attackState);
    int SelectAllyTarget(CUnit* unit, int itemState);
    // Treasure, the outcome check and the poison tick that close an action.
    void EndOfAction(CUnit* unit);

    // The end of the player's turn: confused characters act first.
    void EndTurn();
    // The computer control of a confused character: 1 when it starts
    // walking (AutoPlan) or attacking (AutoAct), else 0.
    int AutoPlan(CUnit* unit);
    int AutoAct(CUnit* unit);

private:
    void UpdateUnit(CUnit& unit);
    void StepState(CUnit& unit);
    void Arrive(CUnit& unit);
    void StrikeSuperMove(CUnit& unit);
    void AttackByComputer(CUnit& unit);
    void StartSuperMove(CUnit& unit);
    void FinishSpellMove(CUnit& unit);
    void DrawUnit(CUnit& unit);
    void ChooseFacing(CUnit& unit);
    bool Pending(const CUnit& unit) const;

    void* sentinelBlock_ = nullptr;
};

// The player characters' list order: a character goes right after the first
// listed one whose type is lower by the smallest difference of 1 to 14, or
// first when there is none.
void LinkByCharType(UnitRing<CUnit>& units, CUnit* unit);

class CEnemyList {
public:
    CEnemyList();
    // Frees the boss effect sheet and every shared character sheet; the
    // enemies themselves are removed first, by ClearAllUnits, which the
    // scene's end calls.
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

// The computer-controlled allies. Their records are blocks of UnitNodePool,
// and the list's own sentinel takes a block as well, so that the pool's 100
// blocks count every record and sentinel of the battle. Placing, rebuilding
// and removing allies and the cursor's views are in npclist.cpp, the ally
// phase frame by frame in allyphase.cpp, their decisions in allyai.cpp.
constexpr int NPC_PARAMETERS = 15;

class CNpcList {
public:
    CNpcList();
    // Gives the sentinel's block back and frees every shared character
    // sheet; the allies themselves are removed first, by ClearAllUnits,
    // which the scene's end calls.
    ~CNpcList();
    CNpcList(const CNpcList&) = delete;
    CNpcList& operator=(const CNpcList&) = delete;

    UnitRing<CUnit> Allies;          // newest first, which is also the order they act in
    CUnit* Current = nullptr;        // acting in the ally phase; selected for its range in the player phase
    CUnit* SameSideTarget = nullptr; // the player character or ally a confused ally strikes
    CEnemy* TargetEnemy = nullptr;   // of the ally's attack, or of its counter-attack
    int32_t EscapedAllyCount = 0;    // allies that left the map at their exit this battle

    // Places an ally from a script's 15 parameters (the layout of AddEnemy:
    // level, HP, MP, SP, AP, DP, KP, AMP, QP, reward (unused), tactic A,
    // tactic B, tactic type, two spells) on the cell given, free or not. Null
    // when it is refused: a cell off the map or one that cannot take another
    // unit's mark, a type outside the table, no block left in the pool.
    CUnit* AddNpc(int column, int row, int type, int facing, const int32_t (&parameters)[NPC_PARAMETERS]);
    // A record the save reader has read whole into a block of the pool: back
    // on its cell and linked first. False when it is refused as AddNpc
    // refuses; the block is then still the caller's.
    bool RestoreNpc(CUnit* ally);
    // Unlinks the ally, clears whatever pointed at it, gives its sprite
    // reference and its block back. The caller has taken it off its terrain
    // cell.
    void RemoveNpc(CUnit* ally);
    // The ally under the cursor of BattleUi, or null.
    CUnit* FindNearCursor() const;
    // The player's view of an ally's movement range; the ally shown, or null.
    CUnit* UpdateHover();

    // Once a frame from UpdateScene, not while the camera glides: every ally
    // animated, and in the ally phase the next ally's turn.
    void Update();
    // When no ally plays anything, the next phase.
    void EndPhaseIfIdle();
    // Queues every ally's sprites in the draw list.
    void Draw();
    // The current ally's decision: at the start of its turn (1) or when its
    // walk has ended or was blocked (0).
    void Think(int start);

private:
    void* sentinelBlock_ = nullptr;
};
