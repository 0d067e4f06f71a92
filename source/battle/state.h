// The state the battle's parts share: the phase, request and result bytes,
// the difficulty mode of the growth tables, and the battle scene objects.
#pragma once

#include <cstdint>

class CBack;
class CPcList;
class CEnemyList;
class CNpcList;
struct CMagic;
struct CMouse;

enum : uint8_t {
    PHASE_PLAYER = 0,
    PHASE_ALLY = 1,
    PHASE_ENEMY = 2,
    PHASE_ENEMY_BANNER = 3,
    PHASE_START = 4,
};

enum : uint8_t {
    REQUEST_NONE = 0,
    REQUEST_DECIDED = 21,  // input locked until the hand-over
};

enum : uint8_t { RESULT_UNDECIDED = 0, RESULT_VICTORY = 3, RESULT_DEFEAT = 9 };
enum : uint8_t { VICTORY_FIRST = 30, VICTORY_SECOND = 31 };

constexpr uint32_t HAND_OVER_MS = 2000;

extern uint8_t BattlePhase;
extern uint8_t BattleRequest;
extern uint8_t BattleResult;
extern uint8_t VictoryResult;
extern uint32_t HandOverWait;
extern uint8_t VictoryFlag;   // set by a victory, cleared by the victory hand-over
// Selects the MODE_GROWTH_TABLE row (1, 2, 3); any other value adds nothing.
extern int32_t GameSetting;

extern CBack* BattleMap;
extern CMouse* BattleUi;
extern CPcList* PcList;
extern CEnemyList* EnemyList;
extern CNpcList* NpcList;
extern CMagic* SpellEffect;

// The battle's turn counter (kept by the command interface); 0 without one.
int32_t BattleTurn();
