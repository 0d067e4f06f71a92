// The small built-in tables of the battle rules, as the game has them.
#pragma once

#include <cstdint>

#include "game/tables.h"

// Spell power by spell id, and by super-move number the critical factor x 0.1
// of a super move's hits. Index 5 is negative on purpose.
inline constexpr int32_t POWER_TABLE[62] = {
    60, 38, 17, 52, 14, -18, 91, 56, 24, 60, 50, 10, 60, 60, 60, 49, 24, 24, 38, 21, 31,
    60, 60, 60, 38, 7,   21, 17, 17, 17, 14, 24, 31, 31, 40, 50, 0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,   0,  0,  20, 30, 28, 45, 38, 43, 20, 38, 200, 160, 140, 45, 0,
};

struct ExpRow {
    int32_t hit;
    int32_t knockOut;
};
// Row = clamp(target level - own level + 2, 0, 7).
inline constexpr ExpRow EXP_TABLE[8] = {
    {5, 12}, {8, 21}, {12, 35}, {18, 47}, {24, 61}, {30, 76}, {34, 91}, {42, 100},
};

// Growth columns of GROWTH_TABLE and MODE_GROWTH_TABLE.
enum GrowthColumn { GROW_HP, GROW_MP, GROW_AP, GROW_DP, GROW_KP, GROW_AMP, GROW_QP, GROW_COLUMNS };

// Growth per level by party index.
inline constexpr int16_t GROWTH_TABLE[PARTY_ROWS][GROW_COLUMNS] = {
    {19, 10, 7, 5, 4, 4, 4}, {15, 15, 4, 5, 6, 5, 4}, {17, 10, 6, 5, 4, 4, 5},
    {14, 14, 5, 4, 6, 4, 4}, {18, 9, 6, 5, 4, 4, 6},  {13, 16, 5, 4, 7, 5, 3},
    {11, 16, 5, 4, 7, 6, 3}, {9, 19, 4, 4, 7, 6, 3},  {17, 10, 6, 5, 4, 4, 6},
    {10, 16, 4, 4, 6, 5, 3}, {15, 14, 4, 5, 6, 5, 4}, {},
    {},                      {},                      {},
};

// Added to the growth row for GameSetting 1, 2, 3.
inline constexpr int16_t MODE_GROWTH_TABLE[3][GROW_COLUMNS] = {};

// A new game's party records as (HP, MP, SP, AP, DP, KP, AMP, QP); WHP = HP,
// WMP = MP, everything else 0.
struct PartyTemplateRow {
    int32_t hp, mp, sp, ap, dp, kp, amp, qp;
};
inline constexpr PartyTemplateRow PARTY_RECORD_TEMPLATE[PARTY_ROWS] = {
    {226, 22, 4, 36, 20, 33, 40, 30}, {218, 25, 4, 36, 24, 42, 34, 32},
    {225, 17, 4, 36, 22, 35, 37, 35}, {221, 27, 5, 32, 24, 42, 42, 34},
    {225, 16, 5, 44, 22, 38, 37, 44}, {220, -4, 3, 55, 22, 55, 39, 25},
    {220, 27, 3, 21, 23, 60, 38, 23}, {231, 25, 3, 22, 25, 62, 38, 23},
    {224, 15, 5, 34, 23, 35, 37, 42}, {220, 34, 3, 18, 23, 62, 39, 25},
    {220, 22, 4, 30, 24, 41, 31, 37}, {},
    {},                               {},
    {},
};

// Item ids of the ten equipment positions; only weapon and armour are set.
inline constexpr int32_t EQUIPMENT_TEMPLATE[PARTY_ROWS][10] = {
    {44, 191}, {127, 177}, {43, 191}, {96, 191}, {142, 191}, {97, 177}, {116, 176}, {0, 180},
    {62, 191}, {118, 178}, {120, 180}, {}, {}, {}, {},
};

inline constexpr int32_t CONSUMABLE_TEMPLATE[CONSUMABLE_COUNT] = {2, 0, 0, 0, 0, 0, 1, 1, 1, 1};

// Per party index up to ten spell ids, ended by 0.
inline constexpr int32_t INITIAL_SPELLS[PARTY_ROWS][10] = {
    {}, {27}, {}, {27, 38}, {}, {19, 27}, {30, 41}, {8, 40}, {}, {16, 42}, {27, 43}, {}, {}, {}, {},
};

struct RewardBlock {
    int32_t items[3];  // -1 none
    int32_t money;
};
struct StageRewardRow {
    RewardBlock first;   // VictoryResult 30
    RewardBlock second;  // VictoryResult 31
};

namespace fixed_tables_detail {
constexpr RewardBlock NO_REWARD = {{-1, -1, -1}, 0};
constexpr StageRewardRow Reward(int32_t a, int32_t b, int32_t c, int32_t money) {
    return {{{a, b, c}, money}, NO_REWARD};
}
}  // namespace fixed_tables_detail

inline constexpr StageRewardRow STAGE_REWARDS[STAGE_ROWS] = {
    {fixed_tables_detail::NO_REWARD, fixed_tables_detail::NO_REWARD},
    fixed_tables_detail::Reward(0, 6, -1, 1000),  fixed_tables_detail::Reward(0, 7, -1, 2000),
    fixed_tables_detail::Reward(0, 7, -1, 1000),  fixed_tables_detail::Reward(0, 7, -1, 4000),
    fixed_tables_detail::Reward(0, 3, 6, 2000),   fixed_tables_detail::Reward(0, 3, 6, 2000),
    fixed_tables_detail::Reward(0, 3, 6, 5000),   fixed_tables_detail::Reward(1, 3, 8, 4000),
    fixed_tables_detail::Reward(1, 3, 8, 3000),   fixed_tables_detail::Reward(1, 3, 8, 6000),
    fixed_tables_detail::Reward(1, 3, 9, 4000),   fixed_tables_detail::Reward(1, 3, 9, 7000),
    fixed_tables_detail::Reward(1, 3, 9, 7000),   fixed_tables_detail::Reward(1, 3, 9, 5000),
    fixed_tables_detail::Reward(1, 3, 9, 8000),   fixed_tables_detail::Reward(1, 3, 10, 7000),
    fixed_tables_detail::Reward(1, 3, 10, 7000),  fixed_tables_detail::Reward(1, 3, 10, 9000),
    fixed_tables_detail::Reward(2, 4, 10, 8000),  fixed_tables_detail::Reward(2, 4, 10, 8000),
    fixed_tables_detail::Reward(2, 4, 10, 10000), fixed_tables_detail::Reward(2, 4, 10, 8000),
    fixed_tables_detail::Reward(2, 4, 10, 11000), fixed_tables_detail::Reward(2, 4, 10, 11000),
    fixed_tables_detail::Reward(2, 4, 5, 20000),  fixed_tables_detail::Reward(2, 4, 5, 20000),
    fixed_tables_detail::Reward(2, 4, 5, 20000),  fixed_tables_detail::Reward(2, 4, 5, 20000),
    fixed_tables_detail::Reward(2, 4, 5, 20000),  fixed_tables_detail::Reward(2, 4, 5, 20000),
    fixed_tables_detail::Reward(2, 4, 5, 20000),  fixed_tables_detail::Reward(2, 4, 5, 20000),
    fixed_tables_detail::Reward(2, 4, 5, 20000),  fixed_tables_detail::Reward(2, 4, 5, 20000),
    fixed_tables_detail::Reward(2, 4, 5, 20000),  fixed_tables_detail::Reward(2, 4, 5, 20000),
    fixed_tables_detail::Reward(2, 4, 5, 20000),
};

// (dx, dy) pairs by distance; area types 1, 2, 3 use the first 4, 12, 24.
struct CellOffset {
    int32_t dx, dy;
};
inline constexpr CellOffset AREA_RINGS[24] = {
    {-1, 0}, {0, -1}, {1, 0},  {0, 1},                                                     //
    {-1, 1}, {-2, 0}, {-1, -1}, {0, -2}, {1, -1}, {2, 0}, {1, 1}, {0, 2},                  //
    {3, 0},  {2, 1},  {1, 2},  {0, 3},  {-1, 2}, {-2, 1}, {-3, 0}, {-2, -1}, {-1, -2},     //
    {0, -3}, {1, -2}, {2, -1},
};

// Five shapes of up to 30 (dy, dx) pairs; a dy of 100 ends a shape.
constexpr int AREA_SHAPE_PAIRS = 30;
constexpr int32_t AREA_SHAPE_END = 100;
struct ShapeOffset {
    int32_t dy, dx;
};
inline constexpr ShapeOffset AREA_SHAPES[5][AREA_SHAPE_PAIRS] = {
    {{0, 0}, {100, 0}},
    {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0, 0}, {100, 0}},
    {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, 1}, {1, -1},
     {-1, 1}, {-1, -1}, {0, 0}, {100, 0}},
    {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, 1}, {1, -1},
     {-1, 1}, {-1, -1}, {0, 0}, {3, 0}, {2, 1}, {1, 2}, {0, 3}, {-1, 2}, {-2, 1}, {-3, 0},
     {-2, -1}, {-1, -2}, {0, -3}, {1, -2}, {2, -1}, {100, 0}},
    {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {100, 0}},
};

// Up to 7 steps {end time in ms since the quake began, dx, dy, snapshot
// flag}, ended by an end time of 0; 29 values a row.
inline constexpr int32_t QUAKE_TABLE[3][29] = {
    {210, 0, 0, 1, 360, 0, 0, 1, 490, 0, 0, 0, 520, 0, 0, 1, 650, 0, 0, 1, 780, 0, 0, 1, 810, 0, 0, 0, 0},
    {30, -4, -2, 1, 60, 4, 3, 1, 90, 0, 2, 0, 120, 1, 0, 1, 150, -2, -2, 1, 180, 1, -1, 1, 210, 0, 0, 0, 0},
    {30, -8, -7, 1, 60, 8, 3, 1, 90, -6, 4, 0, 120, 3, 7, 1, 150, -3, -5, 1, 180, 6, -3, 1, 210, 0, 1, 0, 0},
};

// Clock units the spell-name picture plays, by its picture number.
inline constexpr int32_t SPELL_PICTURE_LENGTHS[7] = {0, 16, 19, 17, 19, 20, 24};

// Spell ids with behaviour of their own.
enum : int {
    SPELL_RESTORE_ALL_HP = 2,
    SPELL_DRAIN_ALL_MP = 6,
    SPELL_DAMAGE_ALL = 14,
    SPELL_BURST_FIRST = 19,
    SPELL_BURST_LAST = 21,
    SPELL_PHYSICAL_FIRST = 22,
    SPELL_PHYSICAL_LAST = 24,
    SPELL_TENTH_FIRST = 36,
    SPELL_TENTH_LAST = 39,
    SPELL_CURE_PETRIFY = 40,
    SPELL_CURE_FREEZE = 41,
    SPELL_CURE_POISON = 42,
    SPELL_CURE_CONFUSION = 43,
    SPELL_UP_AP = 44,
    SPELL_UP_DP = 45,
    SPELL_UP_AMP = 46,
    SPELL_UP_SP = 47,
    SPELL_UP_QP = 48,
    SPELL_FIRST_SUPER_MOVE = 49,
};

// The eleven members' character types by party index.
inline constexpr int MEMBER_TYPES[PARTY_MEMBERS] = {0, 4, 23, 16, 6, 18, 25, 14, 8, 11, 3};

// A struck unit's shake: (elapsed ms, pixel offset) pairs, ended by a time of
// 0. The offsets add up to 0, so the unit ends where it started.
constexpr int HIT_SHAKE_VALUES = 24;
inline constexpr int32_t HIT_SHAKE_TABLE[HIT_SHAKE_VALUES] = {
    20, -10, 40, 19, 60, -17, 80, 15, 100, -13, 120, 11, 140, -9, 160, 7, 180, -5, 200, 3, 220, -1, 0, 0,
};

// Per super-move number: the hit count (the damage divisor), a value no rule
// reads, then (frame threshold, popup type) pairs ended by a threshold of
// 100. The super moves with a spell effect (8, 12, 13, 14) have no hits.
constexpr int SUPER_MOVE_COUNT = 15;
constexpr int SUPER_MOVE_VALUES = 17;
constexpr int32_t SUPER_MOVE_END = 100;
inline constexpr int32_t SUPER_MOVE_HITS[SUPER_MOVE_COUNT][SUPER_MOVE_VALUES] = {
    {4, 0, 5, 0, 7, 4, 14, 0, 18, 0, 100},
    {5, 0, 6, 0, 8, 0, 11, 0, 13, 0, 17, 0, 100},
    {5, 0, 4, 4, 6, 4, 9, 4, 12, 4, 18, 4, 100},
    {4, 0, 6, 4, 10, 4, 15, 4, 16, 4, 100},
    {3, 0, 3, 0, 5, 4, 9, 2, 100},
    {7, 0, 7, 2, 9, 2, 11, 2, 13, 2, 15, 2, 17, 2, 18, 2, 100},
    {7, 0, 11, 0, 12, 0, 13, 0, 14, 0, 15, 0, 16, 0, 17, 0, 100},
    {5, 0, 2, 38, 8, 38, 14, 37, 15, 37, 16, 37, 100},
    {1, 0, 0, 100},
    {7, 0, 4, 38, 6, 38, 8, 38, 10, 38, 12, 38, 14, 38, 16, 38, 100},
    {5, 0, 5, 0, 6, 0, 11, 3, 12, 3, 13, 3, 100},
    {5, 0, 2, 38, 8, 38, 14, 37, 15, 37, 16, 37, 100},
    {1, 0, 0, 100},
    {1, 0, 0, 100},
    {1, 0, 0, 100},
};
