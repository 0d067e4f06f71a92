// The enemy record. Save files carry it whole as a 280-byte image;
// EncodeEnemy and DecodeEnemy write and read it from one field list at the
// offsets below. The list links are written as zero and ignored when read;
// the bytes the record does not use are written as zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/recordimage.h"

// EnemyAnimState: the states the battle rules set.
enum : uint8_t {
    ENEMY_IDLE = 0,
    ENEMY_WALKING = 1,
    ENEMY_ATTACKING = 2,
    ENEMY_HIT = 3,
    ENEMY_TAKING_OFF = 4,
    ENEMY_LANDING = 5,
    ENEMY_DODGING = 6,
    ENEMY_CASTING = 7,
    ENEMY_PAUSED = 8,
    ENEMY_DOWN = 9,
    ENEMY_HIT_THEN_COUNTER = 10,
    ENEMY_COUNTER = 11,
    ENEMY_SUPER_MOVE = 12,
    ENEMY_UNUSED = 13,
    ENEMY_SUPER_MOVE_WAIT = 14,
    ENEMY_CONFUSED_ATTACK = 15,
    ENEMY_SUPER_MOVE_SPELL = 16,
    ENEMY_BOSS_SWEEP = 17,
    ENEMY_BOSS_CAST = 18,
    ENEMY_BOSS_HIT = 19,
    ENEMY_BOSS_DOWN = 20,
    ENEMY_SUPER_MOVE_PICTURE = 21,
};

constexpr int ENEMY_SPELL_SLOTS = 12;

struct CEnemy {
    CEnemy* Next = nullptr;
    CEnemy* Prev = nullptr;
    uint8_t Type = 0;           // row of CHAR_TYPE_TABLE and of UnitSpriteCache
    uint8_t Placed = 1;         // 1 in every placed record; not interpreted
    double X = 0, Y = 0;        // map pixels of the foot point
    double Vx = 0, Vy = 0;
    double Frame = 0;
    double IdleSpeed = 0;
    double Height = 0;          // tactic type 10: 0 until its first choice, then 1
    uint8_t State = ENEMY_IDLE;
    int8_t Facing = 2;          // the sweep's phase in the boss sweep
    uint8_t Status = 0;
    double StatusPhase = 0;
    int32_t Column = 0, Row = 0;
    int32_t DestColumn = 0, DestRow = 0;
    int32_t TacticA = 0, TacticB = 0;
    uint8_t Acted = 0;
    int32_t StepIndex = 0;
    int32_t ShakeDirection = 1;
    int32_t Timer = 0;
    int32_t StatusEndTurn = 0;
    int32_t Spells[ENEMY_SPELL_SLOTS] = {};
    int32_t SpellCount = 0;
    int32_t Level = 0;
    int32_t Hp = 0, Mp = 0, Sp = 0, Ap = 0, Dp = 0, Kp = 0, Amp = 0, Qp = 0;
    int32_t Changes[5] = {};    // AP, DP, AMP, SP, QP; no rule sets them
    int32_t MaxHp = 0, MaxMp = 0;
    uint8_t TacticType = 1;     // EnemyAiType 1..17
    int32_t MovePointsUsed = 0;
    int32_t ActionCode = 0;
    int32_t RewardMoney = 0;    // paid when knocked out
};

constexpr size_t ENEMY_IMAGE_SIZE = 280;
using EnemyImage = std::array<uint8_t, ENEMY_IMAGE_SIZE>;

enum : size_t {
    ENEMY_OFS_NEXT = 0,
    ENEMY_OFS_PREV = 4,
    ENEMY_OFS_TYPE = 8,
    ENEMY_OFS_PLACED = 9,
    ENEMY_OFS_X = 16,
    ENEMY_OFS_Y = 24,
    ENEMY_OFS_VX = 32,
    ENEMY_OFS_VY = 40,
    ENEMY_OFS_FRAME = 48,
    ENEMY_OFS_IDLE_SPEED = 56,
    ENEMY_OFS_HEIGHT = 64,
    ENEMY_OFS_STATE = 72,
    ENEMY_OFS_FACING = 73,
    ENEMY_OFS_STATUS = 74,
    ENEMY_OFS_STATUS_PHASE = 80,
    ENEMY_OFS_COLUMN = 88,
    ENEMY_OFS_ROW = 92,
    ENEMY_OFS_DEST_COLUMN = 96,
    ENEMY_OFS_DEST_ROW = 100,
    ENEMY_OFS_TACTIC_A = 104,
    ENEMY_OFS_TACTIC_B = 108,
    ENEMY_OFS_ACTED = 128,
    ENEMY_OFS_STEP_INDEX = 132,
    ENEMY_OFS_SHAKE_DIRECTION = 136,
    ENEMY_OFS_TIMER = 140,
    ENEMY_OFS_STATUS_END_TURN = 144,
    ENEMY_OFS_SPELLS = 148,
    ENEMY_OFS_SPELL_COUNT = 196,
    ENEMY_OFS_LEVEL = 200,
    ENEMY_OFS_HP = 204,
    ENEMY_OFS_MP = 208,
    ENEMY_OFS_SP = 212,
    ENEMY_OFS_AP = 216,
    ENEMY_OFS_DP = 220,
    ENEMY_OFS_KP = 224,
    ENEMY_OFS_AMP = 228,
    ENEMY_OFS_QP = 232,
    ENEMY_OFS_CHANGES = 236,
    ENEMY_OFS_MAX_HP = 256,
    ENEMY_OFS_MAX_MP = 260,
    ENEMY_OFS_TACTIC_TYPE = 264,
    ENEMY_OFS_MOVE_POINTS_USED = 268,
    ENEMY_OFS_ACTION_CODE = 272,
    ENEMY_OFS_REWARD_MONEY = 276,
};

// The image's fields, walked by the encoder and the decoder.
extern const std::span<const ImageField> ENEMY_FIELDS;
EnemyImage EncodeEnemy(const CEnemy& enemy);
// Every field from the image; the links of the result are null.
CEnemy DecodeEnemy(std::span<const uint8_t, ENEMY_IMAGE_SIZE> image);
