/*
 * Defines the battle's shared variables with the values they hold at program start: start phase,
 * no request, result undecided, scene pointers null.
 */
#include "battle/state.h"

#include "battle/Mouse.h"

uint8_t BattlePhase = PHASE_START;
uint8_t BattleRequest = REQUEST_NONE;
uint8_t BattleResult = RESULT_UNDECIDED;
uint8_t VictoryResult = VICTORY_FIRST;
uint32_t HandOverWait = 0;
uint8_t VictoryFlag = 0;
uint8_t ForcedVictoryRequest = 0;
uint32_t UnitAnimating = 0;
uint32_t FreezeViewRequest = 0;
uint8_t CloseUpState = CLOSE_UP_NONE;
// Zeroed, so each slot starts as an empty string.
char ConditionTexts[CONDITION_SLOT_COUNT][CONDITION_TEXT_BYTES] = {};
int32_t GameSetting = 2;

CBack* BattleMap = nullptr;
CMouse* BattleUi = nullptr;
CPcList* PcList = nullptr;
CEnemyList* EnemyList = nullptr;
CNpcList* NpcList = nullptr;
CMagic* SpellEffect = nullptr;
CNumber* BattleEffects = nullptr;
CPartyStatus* PartyStatus = nullptr;
CScriptActors* ScriptActors = nullptr;

// The null check lets callers ask for the turn without a command interface.
int32_t BattleTurn() { return BattleUi != nullptr ? BattleUi->Turn : 0; }
