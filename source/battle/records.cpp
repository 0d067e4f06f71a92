// File images of the unit and enemy records.
#include <bit>
#include <cstring>

#include "battle/enemy.h"
#include "battle/unit.h"
#include "shell/fileio.h"

namespace {

class Image {
public:
    explicit Image(std::span<uint8_t> bytes) : bytes_(bytes) {}
    void U8(size_t offset, uint8_t v) { bytes_[offset] = v; }
    void I32(size_t offset, int32_t v) { PutU32(bytes_, offset, static_cast<uint32_t>(v)); }
    void F64(size_t offset, double v) {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        PutU32(bytes_, offset, static_cast<uint32_t>(bits));
        PutU32(bytes_, offset + 4, static_cast<uint32_t>(bits >> 32));
    }
    void I32s(size_t offset, const int32_t* values, int count) {
        for (int i = 0; i < count; ++i) I32(offset + 4 * i, values[i]);
    }

private:
    std::span<uint8_t> bytes_;
};

class View {
public:
    explicit View(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint8_t U8(size_t offset) const { return bytes_[offset]; }
    int32_t I32(size_t offset) const { return static_cast<int32_t>(GetU32(bytes_, offset)); }
    double F64(size_t offset) const {
        const uint64_t bits = GetU32(bytes_, offset) | static_cast<uint64_t>(GetU32(bytes_, offset + 4)) << 32;
        return std::bit_cast<double>(bits);
    }
    void I32s(size_t offset, int32_t* values, int count) const {
        for (int i = 0; i < count; ++i) values[i] = I32(offset + 4 * i);
    }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace

int32_t& TimedStatistic(CUnit& unit, int timed) {
    switch (timed) {
        case TIMED_AP: return unit.Ap;
        case TIMED_DP: return unit.Dp;
        case TIMED_AMP: return unit.Amp;
        case TIMED_SP: return unit.Sp;
        default: return unit.Qp;
    }
}

UnitImage EncodeUnit(const CUnit& u) {
    UnitImage bytes{};
    Image image(bytes);
    image.U8(UNIT_OFS_TYPE, u.Type);
    image.U8(UNIT_OFS_SIDE, u.Side);
    image.F64(UNIT_OFS_X, u.X);
    image.F64(UNIT_OFS_Y, u.Y);
    image.F64(UNIT_OFS_VX, u.Vx);
    image.F64(UNIT_OFS_VY, u.Vy);
    image.F64(UNIT_OFS_FRAME, u.Frame);
    image.F64(UNIT_OFS_IDLE_SPEED, u.IdleSpeed);
    image.F64(UNIT_OFS_HEIGHT, u.Height);
    image.U8(UNIT_OFS_STATE, u.State);
    image.U8(UNIT_OFS_FACING, u.Facing);
    image.U8(UNIT_OFS_START_FACING, u.StartFacing);
    image.U8(UNIT_OFS_STATUS, u.Status);
    image.F64(UNIT_OFS_STATUS_PHASE, u.StatusPhase);
    image.F64(UNIT_OFS_ACTED_PHASE, u.ActedPhase);
    image.I32(UNIT_OFS_COLUMN, u.Column);
    image.I32(UNIT_OFS_ROW, u.Row);
    image.I32(UNIT_OFS_DEST_COLUMN, u.DestColumn);
    image.I32(UNIT_OFS_DEST_ROW, u.DestRow);
    image.I32(UNIT_OFS_MOVE_START_COLUMN, u.MoveStartColumn);
    image.I32(UNIT_OFS_MOVE_START_ROW, u.MoveStartRow);
    image.I32(UNIT_OFS_TACTIC_A, u.TacticA);
    image.I32(UNIT_OFS_TACTIC_B, u.TacticB);
    image.I32(UNIT_OFS_ACTED, u.Acted);
    image.I32(UNIT_OFS_SHAKE_INDEX, u.ShakeIndex);
    image.I32(UNIT_OFS_SHAKE_DIRECTION, u.ShakeDirection);
    image.I32(UNIT_OFS_ACTION_TIMER, u.ActionTimer);
    image.I32(UNIT_OFS_STATUS_END_TURN, u.StatusEndTurn);
    image.I32s(UNIT_OFS_SPELLS, u.Spells, UNIT_SPELL_SLOTS);
    image.I32s(UNIT_OFS_ITEMS, u.Items, UNIT_ITEM_SLOTS);
    image.I32(UNIT_OFS_SPELL_COUNT, u.SpellCount);
    image.I32(UNIT_OFS_CHOSEN_ITEM, u.ChosenItem);
    image.I32(UNIT_OFS_LEVEL, u.Level);
    image.I32(UNIT_OFS_HP, u.Hp);
    image.I32(UNIT_OFS_MP, u.Mp);
    image.I32(UNIT_OFS_SP, u.Sp);
    image.I32(UNIT_OFS_AP, u.Ap);
    image.I32(UNIT_OFS_DP, u.Dp);
    image.I32(UNIT_OFS_KP, u.Kp);
    image.I32(UNIT_OFS_AMP, u.Amp);
    image.I32(UNIT_OFS_QP, u.Qp);
    image.I32(UNIT_OFS_EXP, u.Exp);
    image.I32s(UNIT_OFS_BONUS, u.Bonus, BONUS_COUNT);
    image.I32(UNIT_OFS_MAX_HP, u.MaxHp);
    image.I32(UNIT_OFS_MAX_MP, u.MaxMp);
    image.U8(UNIT_OFS_NPC_ACTED, u.NpcActed);
    image.U8(UNIT_OFS_TACTIC_TYPE, u.TacticType);
    image.I32(UNIT_OFS_MOVE_POINTS_USED, u.MovePointsUsed);
    image.I32(UNIT_OFS_ACTION_CODE, u.ActionCode);
    for (int i = 0; i < TIMED_COUNT; ++i) {
        image.I32(UNIT_OFS_TIMED + 8 * i, u.Timed[i].Expiry);
        image.I32(UNIT_OFS_TIMED + 8 * i + 4, u.Timed[i].Amount);
    }
    return bytes;
}

CUnit DecodeUnit(std::span<const uint8_t, UNIT_IMAGE_SIZE> bytes) {
    const View image(bytes);
    CUnit u;
    u.Type = image.U8(UNIT_OFS_TYPE);
    u.Side = image.U8(UNIT_OFS_SIDE);
    u.X = image.F64(UNIT_OFS_X);
    u.Y = image.F64(UNIT_OFS_Y);
    u.Vx = image.F64(UNIT_OFS_VX);
    u.Vy = image.F64(UNIT_OFS_VY);
    u.Frame = image.F64(UNIT_OFS_FRAME);
    u.IdleSpeed = image.F64(UNIT_OFS_IDLE_SPEED);
    u.Height = image.F64(UNIT_OFS_HEIGHT);
    u.State = image.U8(UNIT_OFS_STATE);
    u.Facing = image.U8(UNIT_OFS_FACING);
    u.StartFacing = image.U8(UNIT_OFS_START_FACING);
    u.Status = image.U8(UNIT_OFS_STATUS);
    u.StatusPhase = image.F64(UNIT_OFS_STATUS_PHASE);
    u.ActedPhase = image.F64(UNIT_OFS_ACTED_PHASE);
    u.Column = image.I32(UNIT_OFS_COLUMN);
    u.Row = image.I32(UNIT_OFS_ROW);
    u.DestColumn = image.I32(UNIT_OFS_DEST_COLUMN);
    u.DestRow = image.I32(UNIT_OFS_DEST_ROW);
    u.MoveStartColumn = image.I32(UNIT_OFS_MOVE_START_COLUMN);
    u.MoveStartRow = image.I32(UNIT_OFS_MOVE_START_ROW);
    u.TacticA = image.I32(UNIT_OFS_TACTIC_A);
    u.TacticB = image.I32(UNIT_OFS_TACTIC_B);
    u.Acted = image.I32(UNIT_OFS_ACTED);
    u.ShakeIndex = image.I32(UNIT_OFS_SHAKE_INDEX);
    u.ShakeDirection = image.I32(UNIT_OFS_SHAKE_DIRECTION);
    u.ActionTimer = image.I32(UNIT_OFS_ACTION_TIMER);
    u.StatusEndTurn = image.I32(UNIT_OFS_STATUS_END_TURN);
    image.I32s(UNIT_OFS_SPELLS, u.Spells, UNIT_SPELL_SLOTS);
    image.I32s(UNIT_OFS_ITEMS, u.Items, UNIT_ITEM_SLOTS);
    u.SpellCount = image.I32(UNIT_OFS_SPELL_COUNT);
    u.ChosenItem = image.I32(UNIT_OFS_CHOSEN_ITEM);
    u.Level = image.I32(UNIT_OFS_LEVEL);
    u.Hp = image.I32(UNIT_OFS_HP);
    u.Mp = image.I32(UNIT_OFS_MP);
    u.Sp = image.I32(UNIT_OFS_SP);
    u.Ap = image.I32(UNIT_OFS_AP);
    u.Dp = image.I32(UNIT_OFS_DP);
    u.Kp = image.I32(UNIT_OFS_KP);
    u.Amp = image.I32(UNIT_OFS_AMP);
    u.Qp = image.I32(UNIT_OFS_QP);
    u.Exp = image.I32(UNIT_OFS_EXP);
    image.I32s(UNIT_OFS_BONUS, u.Bonus, BONUS_COUNT);
    u.MaxHp = image.I32(UNIT_OFS_MAX_HP);
    u.MaxMp = image.I32(UNIT_OFS_MAX_MP);
    u.NpcActed = image.U8(UNIT_OFS_NPC_ACTED);
    u.TacticType = image.U8(UNIT_OFS_TACTIC_TYPE);
    u.MovePointsUsed = image.I32(UNIT_OFS_MOVE_POINTS_USED);
    u.ActionCode = image.I32(UNIT_OFS_ACTION_CODE);
    for (int i = 0; i < TIMED_COUNT; ++i) {
        u.Timed[i].Expiry = image.I32(UNIT_OFS_TIMED + 8 * i);
        u.Timed[i].Amount = image.I32(UNIT_OFS_TIMED + 8 * i + 4);
    }
    return u;
}

EnemyImage EncodeEnemy(const CEnemy& e) {
    EnemyImage bytes{};
    Image image(bytes);
    image.U8(ENEMY_OFS_TYPE, e.Type);
    image.U8(ENEMY_OFS_PLACED, e.Placed);
    image.F64(ENEMY_OFS_X, e.X);
    image.F64(ENEMY_OFS_Y, e.Y);
    image.F64(ENEMY_OFS_VX, e.Vx);
    image.F64(ENEMY_OFS_VY, e.Vy);
    image.F64(ENEMY_OFS_FRAME, e.Frame);
    image.F64(ENEMY_OFS_IDLE_SPEED, e.IdleSpeed);
    image.F64(ENEMY_OFS_HEIGHT, e.Height);
    image.U8(ENEMY_OFS_STATE, e.State);
    image.U8(ENEMY_OFS_FACING, static_cast<uint8_t>(e.Facing));
    image.U8(ENEMY_OFS_STATUS, e.Status);
    image.F64(ENEMY_OFS_STATUS_PHASE, e.StatusPhase);
    image.I32(ENEMY_OFS_COLUMN, e.Column);
    image.I32(ENEMY_OFS_ROW, e.Row);
    image.I32(ENEMY_OFS_DEST_COLUMN, e.DestColumn);
    image.I32(ENEMY_OFS_DEST_ROW, e.DestRow);
    image.I32(ENEMY_OFS_TACTIC_A, e.TacticA);
    image.I32(ENEMY_OFS_TACTIC_B, e.TacticB);
    image.U8(ENEMY_OFS_ACTED, e.Acted);
    image.I32(ENEMY_OFS_STEP_INDEX, e.StepIndex);
    image.I32(ENEMY_OFS_SHAKE_DIRECTION, e.ShakeDirection);
    image.I32(ENEMY_OFS_TIMER, e.Timer);
    image.I32(ENEMY_OFS_STATUS_END_TURN, e.StatusEndTurn);
    image.I32s(ENEMY_OFS_SPELLS, e.Spells, ENEMY_SPELL_SLOTS);
    image.I32(ENEMY_OFS_SPELL_COUNT, e.SpellCount);
    image.I32(ENEMY_OFS_LEVEL, e.Level);
    image.I32(ENEMY_OFS_HP, e.Hp);
    image.I32(ENEMY_OFS_MP, e.Mp);
    image.I32(ENEMY_OFS_SP, e.Sp);
    image.I32(ENEMY_OFS_AP, e.Ap);
    image.I32(ENEMY_OFS_DP, e.Dp);
    image.I32(ENEMY_OFS_KP, e.Kp);
    image.I32(ENEMY_OFS_AMP, e.Amp);
    image.I32(ENEMY_OFS_QP, e.Qp);
    image.I32s(ENEMY_OFS_CHANGES, e.Changes, 5);
    image.I32(ENEMY_OFS_MAX_HP, e.MaxHp);
    image.I32(ENEMY_OFS_MAX_MP, e.MaxMp);
    image.U8(ENEMY_OFS_TACTIC_TYPE, e.TacticType);
    image.I32(ENEMY_OFS_MOVE_POINTS_USED, e.MovePointsUsed);
    image.I32(ENEMY_OFS_ACTION_CODE, e.ActionCode);
    image.I32(ENEMY_OFS_REWARD_MONEY, e.RewardMoney);
    return bytes;
}

CEnemy DecodeEnemy(std::span<const uint8_t, ENEMY_IMAGE_SIZE> bytes) {
    const View image(bytes);
    CEnemy e;
    e.Type = image.U8(ENEMY_OFS_TYPE);
    e.Placed = image.U8(ENEMY_OFS_PLACED);
    e.X = image.F64(ENEMY_OFS_X);
    e.Y = image.F64(ENEMY_OFS_Y);
    e.Vx = image.F64(ENEMY_OFS_VX);
    e.Vy = image.F64(ENEMY_OFS_VY);
    e.Frame = image.F64(ENEMY_OFS_FRAME);
    e.IdleSpeed = image.F64(ENEMY_OFS_IDLE_SPEED);
    e.Height = image.F64(ENEMY_OFS_HEIGHT);
    e.State = image.U8(ENEMY_OFS_STATE);
    e.Facing = static_cast<int8_t>(image.U8(ENEMY_OFS_FACING));
    e.Status = image.U8(ENEMY_OFS_STATUS);
    e.StatusPhase = image.F64(ENEMY_OFS_STATUS_PHASE);
    e.Column = image.I32(ENEMY_OFS_COLUMN);
    e.Row = image.I32(ENEMY_OFS_ROW);
    e.DestColumn = image.I32(ENEMY_OFS_DEST_COLUMN);
    e.DestRow = image.I32(ENEMY_OFS_DEST_ROW);
    e.TacticA = image.I32(ENEMY_OFS_TACTIC_A);
    e.TacticB = image.I32(ENEMY_OFS_TACTIC_B);
    e.Acted = image.U8(ENEMY_OFS_ACTED);
    e.StepIndex = image.I32(ENEMY_OFS_STEP_INDEX);
    e.ShakeDirection = image.I32(ENEMY_OFS_SHAKE_DIRECTION);
    e.Timer = image.I32(ENEMY_OFS_TIMER);
    e.StatusEndTurn = image.I32(ENEMY_OFS_STATUS_END_TURN);
    image.I32s(ENEMY_OFS_SPELLS, e.Spells, ENEMY_SPELL_SLOTS);
    e.SpellCount = image.I32(ENEMY_OFS_SPELL_COUNT);
    e.Level = image.I32(ENEMY_OFS_LEVEL);
    e.Hp = image.I32(ENEMY_OFS_HP);
    e.Mp = image.I32(ENEMY_OFS_MP);
    e.Sp = image.I32(ENEMY_OFS_SP);
    e.Ap = image.I32(ENEMY_OFS_AP);
    e.Dp = image.I32(ENEMY_OFS_DP);
    e.Kp = image.I32(ENEMY_OFS_KP);
    e.Amp = image.I32(ENEMY_OFS_AMP);
    e.Qp = image.I32(ENEMY_OFS_QP);
    image.I32s(ENEMY_OFS_CHANGES, e.Changes, 5);
    e.MaxHp = image.I32(ENEMY_OFS_MAX_HP);
    e.MaxMp = image.I32(ENEMY_OFS_MAX_MP);
    e.TacticType = image.U8(ENEMY_OFS_TACTIC_TYPE);
    e.MovePointsUsed = image.I32(ENEMY_OFS_MOVE_POINTS_USED);
    e.ActionCode = image.I32(ENEMY_OFS_ACTION_CODE);
    e.RewardMoney = image.I32(ENEMY_OFS_REWARD_MONEY);
    return e;
}
