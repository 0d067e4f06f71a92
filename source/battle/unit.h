// The unit record of the player characters and the computer-controlled
// allies. Save files carry it whole as a 400-byte image; EncodeUnit and
// DecodeUnit write and read that image from one field list at the offsets below.
// The pointer slots of the image (list links, sprite sheet, texts) are
// written as zero and ignored when read: the lists rebuild them on load.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/recordimage.h"

class CSpriteSheet;

enum UnitSide : uint8_t { SIDE_PLAYER = 2, SIDE_ALLY = 3 };

enum UnitStatus : uint8_t {
    STATUS_NONE = 0,
    STATUS_POISON = 1,
    STATUS_CONFUSION = 2,
    STATUS_FROZEN = 3,
    STATUS_PETRIFIED = 4,
};

enum Facing : uint8_t { FACE_UP = 1, FACE_DOWN = 2, FACE_LEFT = 3, FACE_RIGHT = 4 };

// UnitAnimState.
enum : uint8_t {
    UNIT_IDLE = 0,
    UNIT_WALKING = 1,
    UNIT_ATTACKING = 2,
    UNIT_HIT = 3,
    UNIT_TAKING_OFF = 4,       // flying characters
    UNIT_LANDING = 5,
    UNIT_DODGING = 6,          // also the shake of a spell's hit
    UNIT_CASTING = 7,
    UNIT_PAUSED = 8,
    UNIT_DOWN = 9,
    UNIT_HIT_THEN_COUNTER = 10,
    UNIT_COUNTER = 11,
    UNIT_SUPER_MOVE = 12,      // striking, from the super-move sheet
    UNIT_UNUSED = 13,
    UNIT_CHARGING = 14,        // a super move waits for the close-up
    UNIT_COMPUTER_ATTACK = 15,
    UNIT_SPELL_MOVE = 16,      // a super move with a spell effect, numbers 12 and up
    UNIT_SPELL_MOVE_8 = 17,    // super move number 8
    UNIT_USING_ITEM = 18,
    UNIT_CHOOSING_FACING = 19,
    UNIT_CHOOSING_ITEM_TARGET = 20,
    UNIT_CHOOSING_ATTACK_TARGET = 21,
    UNIT_CHOOSING_SPELL_TARGET = 22,
};

// Indexes of the five timed changes (expiry turn and amount).
enum TimedStat { TIMED_AP, TIMED_DP, TIMED_AMP, TIMED_SP, TIMED_QP, TIMED_COUNT };
// Indexes of the five equipment bonuses.
enum BonusStat { BONUS_AP, BONUS_DP, BONUS_KP, BONUS_AMP, BONUS_QP, BONUS_COUNT };

struct TimedChange {
    int32_t Expiry = 0;  // turn at which it ends, 0 none
    int32_t Amount = 0;
};

constexpr int UNIT_SPELL_SLOTS = 12;
constexpr int UNIT_ITEM_SLOTS = 10;

struct CUnit {
    CUnit* Next = nullptr;
    CUnit* Prev = nullptr;
    CSpriteSheet* Sheet = nullptr;      // owned by the player list's records
    // The byte fields stand together, so that the record fits a block of
    // the node pool with 64-bit pointers too; the file image has its own
    // order (the offsets below).
    uint8_t Type = 0;                   // row of CHAR_TYPE_TABLE
    uint8_t Side = SIDE_PLAYER;
    uint8_t State = UNIT_IDLE;
    uint8_t Facing = FACE_DOWN;
    uint8_t StartFacing = FACE_DOWN;    // restored when a command is cancelled
    uint8_t Status = STATUS_NONE;
    uint8_t NpcActed = 0;               // allies: acted this ally phase
    uint8_t TacticType = 0;             // allies: 1..9
    const char* Name = nullptr;         // Shift-JIS texts from the tables
    const char* ClassText = nullptr;
    const char* RaceText = nullptr;
    const char* SecondName = nullptr;
    double X = 0, Y = 0;                // map pixels of the foot point
    double Vx = 0, Vy = 0;              // pixels per millisecond
    double Frame = 0;
    double IdleSpeed = 0;               // frames per millisecond
    double Height = 0;                  // above the ground, pixels
    double StatusPhase = 0;
    double ActedPhase = 0;
    int32_t Column = 0, Row = 0;
    int32_t DestColumn = 0, DestRow = 0;
    int32_t MoveStartColumn = 0, MoveStartRow = 0;
    int32_t TacticA = 0, TacticB = 0;   // allies: goal or exit cell
    int32_t Acted = 0;                  // player characters: acted this turn
    int32_t ShakeIndex = 0;
    int32_t ShakeDirection = 1;
    int32_t ActionTimer = 0;
    int32_t StatusEndTurn = 0;          // 0 none
    int32_t Spells[UNIT_SPELL_SLOTS] = {};
    int32_t Items[UNIT_ITEM_SLOTS] = {}; // weapon, armour, two rings, six carried
    int32_t SpellCount = 0;
    int32_t ChosenItem = 0;
    int32_t Level = 0;
    int32_t Hp = 0, Mp = 0, Sp = 0, Ap = 0, Dp = 0, Kp = 0, Amp = 0, Qp = 0;
    int32_t Exp = 0;
    int32_t Bonus[BONUS_COUNT] = {};    // AP, DP, KP, AMP, QP from equipment
    int32_t MaxHp = 0, MaxMp = 0;
    int32_t MovePointsUsed = 0;         // allies
    int32_t ActionCode = 0;             // allies
    TimedChange Timed[TIMED_COUNT];     // AP, DP, AMP, SP, QP
};

// The statistic a timed change acts on.
int32_t& TimedStatistic(CUnit& unit, int timed);

constexpr size_t UNIT_IMAGE_SIZE = 400;
using UnitImage = std::array<uint8_t, UNIT_IMAGE_SIZE>;

// Offsets of the fields in the 400-byte image.
enum : size_t {
    UNIT_OFS_NEXT = 0,
    UNIT_OFS_PREV = 4,
    UNIT_OFS_SHEET = 8,
    UNIT_OFS_TYPE = 12,
    UNIT_OFS_SIDE = 13,
    UNIT_OFS_NAME = 16,
    UNIT_OFS_CLASS = 20,
    UNIT_OFS_RACE = 24,
    UNIT_OFS_SECOND_NAME = 28,
    UNIT_OFS_X = 32,
    UNIT_OFS_Y = 40,
    UNIT_OFS_VX = 48,
    UNIT_OFS_VY = 56,
    UNIT_OFS_FRAME = 64,
    UNIT_OFS_IDLE_SPEED = 72,
    UNIT_OFS_HEIGHT = 80,
    UNIT_OFS_STATE = 88,
    UNIT_OFS_FACING = 89,
    UNIT_OFS_START_FACING = 90,
    UNIT_OFS_STATUS = 91,
    UNIT_OFS_STATUS_PHASE = 96,
    UNIT_OFS_ACTED_PHASE = 104,
    UNIT_OFS_COLUMN = 112,
    UNIT_OFS_ROW = 116,
    UNIT_OFS_DEST_COLUMN = 120,
    UNIT_OFS_DEST_ROW = 124,
    UNIT_OFS_MOVE_START_COLUMN = 128,
    UNIT_OFS_MOVE_START_ROW = 132,
    UNIT_OFS_TACTIC_A = 136,
    UNIT_OFS_TACTIC_B = 140,
    UNIT_OFS_ACTED = 160,
    UNIT_OFS_SHAKE_INDEX = 164,
    UNIT_OFS_SHAKE_DIRECTION = 168,
    UNIT_OFS_ACTION_TIMER = 172,
    UNIT_OFS_STATUS_END_TURN = 176,
    UNIT_OFS_SPELLS = 180,
    UNIT_OFS_ITEMS = 228,
    UNIT_OFS_SPELL_COUNT = 268,
    UNIT_OFS_CHOSEN_ITEM = 272,
    UNIT_OFS_LEVEL = 276,
    UNIT_OFS_HP = 280,
    UNIT_OFS_MP = 284,
    UNIT_OFS_SP = 288,
    UNIT_OFS_AP = 292,
    UNIT_OFS_DP = 296,
    UNIT_OFS_KP = 300,
    UNIT_OFS_AMP = 304,
    UNIT_OFS_QP = 308,
    UNIT_OFS_EXP = 312,
    UNIT_OFS_BONUS = 316,
    UNIT_OFS_MAX_HP = 336,
    UNIT_OFS_MAX_MP = 340,
    UNIT_OFS_NPC_ACTED = 344,
    UNIT_OFS_TACTIC_TYPE = 345,
    UNIT_OFS_MOVE_POINTS_USED = 348,
    UNIT_OFS_ACTION_CODE = 352,
    UNIT_OFS_TIMED = 356,
};

// The image's fields, walked by the encoder and the decoder.
extern const std::span<const ImageField> UNIT_FIELDS;
UnitImage EncodeUnit(const CUnit& unit);
// Every field from the image; the pointers of the result are null.
CUnit DecodeUnit(std::span<const uint8_t, UNIT_IMAGE_SIZE> image);
