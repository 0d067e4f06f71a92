// The state the battle's parts share: the phase, request and result bytes,
// the hand-over and close-up state, the condition texts, the difficulty mode
// of the growth tables, and the battle scene objects.
#pragma once

#include <cstdint>

class CBack;
class CPcList;
class CEnemyList;
class CNpcList;
class CNumber;
class CPartyStatus;
class CScriptActors;
struct CMagic;
struct CMouse;

enum : uint8_t {
    PHASE_PLAYER = 0,
    PHASE_ALLY = 1,
    PHASE_ENEMY = 2,
    PHASE_ENEMY_BANNER = 3,
    PHASE_START = 4,
};

// BattleRequest: the camera moves (1 to 13, Back.h) and the system requests
// the stage routine serves. A camera write never touches a value from
// REQUEST_DECIDED on.
enum : uint8_t {
    REQUEST_NONE = 0,
    REQUEST_FIELD_MENU = 20,
    REQUEST_DECIDED = 21,  // input locked until the hand-over
    REQUEST_SAVE = 32,
    REQUEST_LOAD = 33,
    REQUEST_TITLE = 34,
    REQUEST_RETRY = 35,
};

// CloseUpState: the camera's close-up zoom (CenterOn).
enum : uint8_t {
    CLOSE_UP_NONE = 0,
    CLOSE_UP_CENTRING = 1,
    CLOSE_UP_ZOOM_IN = 2,
    CLOSE_UP_HOLD = 3,
    CLOSE_UP_ZOOM_OUT = 4,
    CLOSE_UP_END = 5,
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
extern uint8_t ForcedVictoryRequest;  // the skip-battle dialog's yes; served by UpdateScene
// Set by the unit lists' draws while a unit plays an action; cleared at the
// end of every UpdateScene. No unit starts an action while it is set.
extern uint32_t UnitAnimating;
// Set when a spell effect starts; the next draw freezes the view.
extern uint32_t FreezeViewRequest;
extern uint8_t CloseUpState;

constexpr int CONDITION_SLOT_COUNT = 4;
constexpr int CONDITION_TEXT_BYTES = 64;
// The victory and defeat condition texts by slot (Shift-JIS); not saved.
extern char ConditionTexts[CONDITION_SLOT_COUNT][CONDITION_TEXT_BYTES];
// Selects the MODE_GROWTH_TABLE row (1, 2, 3); any other value adds nothing.
extern int32_t GameSetting;

extern CBack* BattleMap;
extern CMouse* BattleUi;
extern CPcList* PcList;
extern CEnemyList* EnemyList;
extern CNpcList* NpcList;
extern CMagic* SpellEffect;
extern CNumber* BattleEffects;
extern CPartyStatus* PartyStatus;
extern CScriptActors* ScriptActors;

// The battle's turn counter (kept by the command interface); 0 without one.
int32_t BattleTurn();
