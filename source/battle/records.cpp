// File images of the unit and enemy records.
#include <cstddef>

#include "battle/enemy.h"
#include "battle/unit.h"
#include "shell/recordimage.h"

namespace {

// The pointer slots (list links, sprite sheet, texts) name no field.
constexpr ImageField UNIT_FIELD_LIST[] = {
    IMAGE_FIELD(CUnit, UNIT_OFS_TYPE, Type),
    IMAGE_FIELD(CUnit, UNIT_OFS_SIDE, Side),
    IMAGE_FIELD(CUnit, UNIT_OFS_X, X),
    IMAGE_FIELD(CUnit, UNIT_OFS_Y, Y),
    IMAGE_FIELD(CUnit, UNIT_OFS_VX, Vx),
    IMAGE_FIELD(CUnit, UNIT_OFS_VY, Vy),
    IMAGE_FIELD(CUnit, UNIT_OFS_FRAME, Frame),
    IMAGE_FIELD(CUnit, UNIT_OFS_IDLE_SPEED, IdleSpeed),
    IMAGE_FIELD(CUnit, UNIT_OFS_HEIGHT, Height),
    IMAGE_FIELD(CUnit, UNIT_OFS_STATE, State),
    IMAGE_FIELD(CUnit, UNIT_OFS_FACING, Facing),
    IMAGE_FIELD(CUnit, UNIT_OFS_START_FACING, StartFacing),
    IMAGE_FIELD(CUnit, UNIT_OFS_STATUS, Status),
    IMAGE_FIELD(CUnit, UNIT_OFS_STATUS_PHASE, StatusPhase),
    IMAGE_FIELD(CUnit, UNIT_OFS_ACTED_PHASE, ActedPhase),
    IMAGE_FIELD(CUnit, UNIT_OFS_COLUMN, Column),
    IMAGE_FIELD(CUnit, UNIT_OFS_ROW, Row),
    IMAGE_FIELD(CUnit, UNIT_OFS_DEST_COLUMN, DestColumn),
    IMAGE_FIELD(CUnit, UNIT_OFS_DEST_ROW, DestRow),
    IMAGE_FIELD(CUnit, UNIT_OFS_MOVE_START_COLUMN, MoveStartColumn),
    IMAGE_FIELD(CUnit, UNIT_OFS_MOVE_START_ROW, MoveStartRow),
    IMAGE_FIELD(CUnit, UNIT_OFS_TACTIC_A, TacticA),
    IMAGE_FIELD(CUnit, UNIT_OFS_TACTIC_B, TacticB),
    IMAGE_FIELD(CUnit, UNIT_OFS_ACTED, Acted),
    IMAGE_FIELD(CUnit, UNIT_OFS_SHAKE_INDEX, ShakeIndex),
    IMAGE_FIELD(CUnit, UNIT_OFS_SHAKE_DIRECTION, ShakeDirection),
    IMAGE_FIELD(CUnit, UNIT_OFS_ACTION_TIMER, ActionTimer),
    IMAGE_FIELD(CUnit, UNIT_OFS_STATUS_END_TURN, StatusEndTurn),
    IMAGE_FIELD(CUnit, UNIT_OFS_SPELLS, Spells),
    IMAGE_FIELD(CUnit, UNIT_OFS_ITEMS, Items),
    IMAGE_FIELD(CUnit, UNIT_OFS_SPELL_COUNT, SpellCount),
    IMAGE_FIELD(CUnit, UNIT_OFS_CHOSEN_ITEM, ChosenItem),
    IMAGE_FIELD(CUnit, UNIT_OFS_LEVEL, Level),
    IMAGE_FIELD(CUnit, UNIT_OFS_HP, Hp),
    IMAGE_FIELD(CUnit, UNIT_OFS_MP, Mp),
    IMAGE_FIELD(CUnit, UNIT_OFS_SP, Sp),
    IMAGE_FIELD(CUnit, UNIT_OFS_AP, Ap),
    IMAGE_FIELD(CUnit, UNIT_OFS_DP, Dp),
    IMAGE_FIELD(CUnit, UNIT_OFS_KP, Kp),
    IMAGE_FIELD(CUnit, UNIT_OFS_AMP, Amp),
    IMAGE_FIELD(CUnit, UNIT_OFS_QP, Qp),
    IMAGE_FIELD(CUnit, UNIT_OFS_EXP, Exp),
    IMAGE_FIELD(CUnit, UNIT_OFS_BONUS, Bonus),
    IMAGE_FIELD(CUnit, UNIT_OFS_MAX_HP, MaxHp),
    IMAGE_FIELD(CUnit, UNIT_OFS_MAX_MP, MaxMp),
    IMAGE_FIELD(CUnit, UNIT_OFS_NPC_ACTED, NpcActed),
    IMAGE_FIELD(CUnit, UNIT_OFS_TACTIC_TYPE, TacticType),
    IMAGE_FIELD(CUnit, UNIT_OFS_MOVE_POINTS_USED, MovePointsUsed),
    IMAGE_FIELD(CUnit, UNIT_OFS_ACTION_CODE, ActionCode),
    // Each timed change is its expiry turn, then its amount.
    IMAGE_FIELD_AS(CUnit, UNIT_OFS_TIMED, Timed, FieldKind::I32, 2 * TIMED_COUNT),
};
// Stops the build when FieldsFit rejects the list for an image of UNIT_IMAGE_SIZE bytes, so a
// field added or moved above is checked before any image is written with it.
static_assert(FieldsFit(UNIT_FIELD_LIST, UNIT_IMAGE_SIZE));

// The enemy's image has offsets of its own, so a change to the unit's layout does not carry over
// to it. A member that is not listed is neither written nor read: EncodeEnemy leaves its bytes
// zero, and DecodeEnemy leaves it as a new CEnemy has it. A new member that must survive the round
// trip needs an entry here.
constexpr ImageField ENEMY_FIELD_LIST[] = {
    IMAGE_FIELD(CEnemy, ENEMY_OFS_TYPE, Type),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_PLACED, Placed),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_X, X),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_Y, Y),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_VX, Vx),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_VY, Vy),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_FRAME, Frame),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_IDLE_SPEED, IdleSpeed),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_HEIGHT, Height),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_STATE, State),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_FACING, Facing),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_STATUS, Status),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_STATUS_PHASE, StatusPhase),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_COLUMN, Column),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_ROW, Row),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_DEST_COLUMN, DestColumn),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_DEST_ROW, DestRow),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_TACTIC_A, TacticA),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_TACTIC_B, TacticB),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_ACTED, Acted),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_STEP_INDEX, StepIndex),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_SHAKE_DIRECTION, ShakeDirection),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_TIMER, Timer),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_STATUS_END_TURN, StatusEndTurn),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_SPELLS, Spells),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_SPELL_COUNT, SpellCount),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_LEVEL, Level),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_HP, Hp),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_MP, Mp),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_SP, Sp),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_AP, Ap),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_DP, Dp),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_KP, Kp),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_AMP, Amp),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_QP, Qp),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_CHANGES, Changes),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_MAX_HP, MaxHp),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_MAX_MP, MaxMp),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_TACTIC_TYPE, TacticType),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_MOVE_POINTS_USED, MovePointsUsed),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_ACTION_CODE, ActionCode),
    IMAGE_FIELD(CEnemy, ENEMY_OFS_REWARD_MONEY, RewardMoney),
};
// The same check against the enemy's own image size; the two sizes are independent.
static_assert(FieldsFit(ENEMY_FIELD_LIST, ENEMY_IMAGE_SIZE));

}  // namespace

// One table serves both EncodeUnit and DecodeUnit, so writing and reading cannot disagree about an
// offset. The span only refers to the constexpr array above, which lasts as long as the program.
const std::span<const ImageField> UNIT_FIELDS = UNIT_FIELD_LIST;
const std::span<const ImageField> ENEMY_FIELDS = ENEMY_FIELD_LIST;

// Returns a reference to the statistic itself, so the caller changes the unit in place and must
// not keep the reference longer than the unit. Adding 5 through it for TIMED_AP takes an Ap of 20
// to 25, and subtracting 5 later brings back 20.
int32_t& TimedStatistic(CUnit& unit, int timed) {
    switch (timed) {
        case TIMED_AP: return unit.Ap;
        case TIMED_DP: return unit.Dp;
        case TIMED_AMP: return unit.Amp;
        case TIMED_SP: return unit.Sp;
        // Whatever is not one of the four cases ends here, an index out of range included; there
        // is no error value, so callers must pass a valid index.
        default: return unit.Qp;
    }
}

UnitImage EncodeUnit(const CUnit& unit) {
    // Zeroed first, so the bytes that no field covers, such as the pointer slots, are the same in
    // each image and never hold stray memory.
    UnitImage bytes{};
    WriteImage(UNIT_FIELDS, &unit, bytes);
    return bytes;
}

// The span's fixed extent makes the image length part of the type, so no length is checked at run
// time. The values themselves are not checked here either; a caller that needs them in range must
// see to it.
CUnit DecodeUnit(std::span<const uint8_t, UNIT_IMAGE_SIZE> bytes) {
    // Starts from a default unit because the image carries no pointers: links, sprite sheet and
    // texts stay as the constructor leaves them, and the caller has to set them up before the unit
    // is used in a list.
    CUnit unit;
    ReadImage(UNIT_FIELDS, &unit, bytes);
    return unit;
}

// Works as EncodeUnit does, with the enemy's table and size.
EnemyImage EncodeEnemy(const CEnemy& enemy) {
    EnemyImage bytes{};
    WriteImage(ENEMY_FIELDS, &enemy, bytes);
    return bytes;
}

CEnemy DecodeEnemy(std::span<const uint8_t, ENEMY_IMAGE_SIZE> bytes) {
    // As with units, the members outside the table keep their defaults, and the result belongs to
    // no list yet.
    CEnemy enemy;
    ReadImage(ENEMY_FIELDS, &enemy, bytes);
    return enemy;
}
