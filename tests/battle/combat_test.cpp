// Physical blows, poison, timed changes and the level-up, with scripted
// random draws.
#include "battle_fixture.h"

#include "battle/combat.h"
#include "game/fixed_tables.h"
#include "battle/party.h"
#include "game/tables.h"

namespace {

// Raw draws: the rules take them modulo 10, 3, 6 and 100.
constexpr int NO_CRIT = 0, CRIT = 9;
constexpr int R0 = 0, R1 = 1, R2 = 2;  // damage factor r
constexpr int HIT = 0, MISS = 99;      // miss rolls

// Attacker and Defender place a fresh pair on the same two cells at each call, so the loops below
// Remove both before they build the next pair. Tests then change just the fields that their case
// is about.
class CombatTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // A known turn number makes status end turns predictable: a weapon's poison inflicted now
        // ends at 4 + 3 = 7.
        ui.Turn = 4;
    }
    // A player character (type 23, melee) facing up at an enemy (type 26)
    // one cell above: base damage 60 - 20 = 40, equal QP.
    CUnit& Attacker() {
        CUnit& u = AddPc(23, 5, 6);
        // The attack of 60 is split between Ap and its bonus, so a rule that left out the bonus
        // would give a base of 30 instead of 40 and fail.
        u.Ap = 50;
        u.Bonus[BONUS_AP] = 10;
        u.Qp = 30;
        u.Facing = FACE_UP;
        return u;
    }
    CEnemy& Defender() {
        CEnemy& e = AddEnemy(26, 5, 5);
        e.Dp = 20;
        e.Qp = 30;
        e.Facing = FACE_DOWN;
        return e;
    }
};

// The threshold depends on d: 85 at 0 and below, 90 at 50, 95 at 99 and above, so the chance of a
// miss falls from 15 to 5 in 100. The last two cases show the modulo: a raw draw of 185 counts as
// 85 and misses, while 184 counts as 84 and hits.
TEST(RollMiss, MissesFromItsThresholdOn) {
    struct Case {
        int d, draw, miss;
    };
    const Case cases[] = {{-20, 84, 0}, {-20, 85, 1}, {0, 84, 0}, {0, 85, 1}, {50, 89, 0}, {50, 90, 1},
                          {99, 94, 0},  {99, 95, 1},  {500, 94, 0}, {500, 95, 1}, {0, 185, 1}, {0, 184, 0}};
    // These are plain tests without the fixture, so they install and uninstall the scripted source
    // themselves.
    ScriptedDraws::Install();
    for (const Case& c : cases) {
        ScriptedDraws::Script({c.draw});
        EXPECT_EQ(RollMiss(c.d), c.miss) << "d " << c.d << " draw " << c.draw;
    }
    EXPECT_EQ(ScriptedDraws::Left(), 0u);
    ScriptedDraws::Uninstall();
}

TEST(HitRandomFactor, TakesTheTwoLargestTerms) {
    ScriptedDraws::Install();
    // One draw for each of the three calls below. A draw of 0 takes 0.1 off the factor, 1 leaves
    // it alone and 2 adds 0.1, so the first call gives 1.0 + 0.6 + 0.6 + 0.1 = 2.3.
    ScriptedDraws::Script({R2, R0, R1});
    // A QP difference of 100 and a petrified target: 6 + 6 whatever the direction term below 6.
    EXPECT_DOUBLE_EQ(CalcHitRandomFactor(4.0, 100, 60), 2.3);
    // Same terms as above with the low draw: 1.0 + 1.2 - 0.1 = 2.1. Raising the direction term
    // from 4.0 to 5.9 makes no difference while two others are larger.
    EXPECT_DOUBLE_EQ(CalcHitRandomFactor(5.9, 100, 60), 2.1);
    // Otherwise the direction term is one of the two.
    EXPECT_DOUBLE_EQ(CalcHitRandomFactor(4.0, 50, 0), 1.7);
    ScriptedDraws::Uninstall();
}

struct DamageCase {
    const char* name;
    int attackerFacing, defenderFacing;
    int defenderStatus, qpDifference, kind;
    // Listed in the order the blow takes them: critical, damage factor, dodge, counter.
    // Counter-attacks and super moves take no critical draw, so their rows start at the damage
    // factor.
    std::vector<int> draws;
    int damage;
};

TEST_F(CombatTest, DamageByFacingStatusCriticalAndKind) {
    // Each damage is the base of 40 times a factor. A blow from the side adds 0.2 and one from
    // behind 0.4, poison adds 0.1, petrification 0.6 and a QP lead of 50 adds 0.3, so the quicker
    // attacker at the side deals 40 x 1.5 = 60. A QP deficit takes nothing off. A critical
    // multiplies by 1.8, a super move here by 6, and a counter-attack brings 40 down to 14.
    const DamageCase cases[] = {
        {"face to face", FACE_UP, FACE_DOWN, 0, 0, ATTACK_NORMAL, {NO_CRIT, R1, HIT, HIT}, 40},
        {"face to face, low factor", FACE_UP, FACE_DOWN, 0, 0, ATTACK_NORMAL, {NO_CRIT, R0, HIT, HIT}, 36},
        {"critical", FACE_UP, FACE_DOWN, 0, 0, ATTACK_NORMAL, {CRIT, R1, HIT, HIT}, 72},
        {"from the side", FACE_RIGHT, FACE_DOWN, 0, 0, ATTACK_NORMAL, {NO_CRIT, R1, HIT, HIT}, 48},
        {"from behind", FACE_UP, FACE_UP, 0, 0, ATTACK_NORMAL, {NO_CRIT, R1, HIT, HIT}, 56},
        {"poisoned target", FACE_UP, FACE_DOWN, 1, 0, ATTACK_NORMAL, {NO_CRIT, R1, HIT, HIT}, 44},
        {"petrified target", FACE_UP, FACE_DOWN, 4, 0, ATTACK_NORMAL, {NO_CRIT, R1, HIT, HIT}, 64},
        {"quicker attacker", FACE_RIGHT, FACE_DOWN, 0, 50, ATTACK_NORMAL, {NO_CRIT, R1, HIT, HIT}, 60},
        {"slower attacker", FACE_UP, FACE_DOWN, 0, -40, ATTACK_NORMAL, {NO_CRIT, R1, HIT, HIT}, 40},
        {"counter-attack", FACE_UP, FACE_DOWN, 0, 0, ATTACK_COUNTER, {R1, HIT, HIT}, 14},
        {"computer control", FACE_UP, FACE_DOWN, 0, 0, ATTACK_BY_COMPUTER, {NO_CRIT, R1, HIT, HIT}, 40},
        {"super move", FACE_UP, FACE_DOWN, 0, 0, ATTACK_SUPER_MOVE, {R1, HIT, HIT}, 240},
        {"super move never dodged", FACE_UP, FACE_DOWN, 0, 0, ATTACK_SUPER_MOVE, {R1, MISS, MISS}, 240},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        CUnit& unit = Attacker();
        CEnemy& enemy = Defender();
        // Enough HP to survive the 240 of a super move; the fixture's usual 100 would end in a
        // knock-out and hide the exact damage.
        enemy.Hp = enemy.MaxHp = 1000;
        unit.Facing = static_cast<uint8_t>(c.attackerFacing);
        enemy.Facing = static_cast<int8_t>(c.defenderFacing);
        enemy.Status = static_cast<uint8_t>(c.defenderStatus);
        // Set relative to the enemy's QP because the difference is what the rule looks at.
        unit.Qp = enemy.Qp + c.qpDifference;
        // The draws are in a vector, which cannot be passed as an initializer list, so they are
        // queued one at a time.
        for (int d : c.draws) ScriptedDraws::Script({d});
        services.popups.clear();
        EXPECT_EQ(AttackEnemyByPc(&unit, &enemy, c.kind), 0);
        EXPECT_EQ(enemy.Hp, 1000 - c.damage);
        ASSERT_FALSE(services.popups.empty());
        // The number appears 14 below the top of the sprite: 50 is the enemy cell height that
        // RecordingServices reports.
        EXPECT_EQ(services.popups.back(), (PopupRecord{enemy.X, enemy.Y - 50 + 14, c.damage, POPUP_NUMBER}));
        // Checked inside the loop so that a wrong count of draws is blamed on its own case and
        // does not shift the draws of the next one.
        EXPECT_EQ(ScriptedDraws::Left(), 0u);
        Remove(unit);
        Remove(enemy);
    }
}

TEST_F(CombatTest, FloatingPointOfADoubleTruncatesFromBehindOnePointBelowTheExactValue) {
    // (1.4 - 1.0) x 10 is 3.9999999999999996 in doubles, so the factor is
    // 1.2999999999999998 and a base of 10 deals 12, not 13.
    CUnit& unit = Attacker();
    CEnemy& enemy = Defender();
    // 30 - 20 gives the base of 10. The blow from behind adds 0.4 and the low draw takes off 0.1.
    unit.Ap = 30;
    unit.Bonus[BONUS_AP] = 0;
    enemy.Facing = FACE_UP;
    ScriptedDraws::Script({NO_CRIT, R0, HIT, HIT});
    AttackEnemyByPc(&unit, &enemy, ATTACK_NORMAL);
    EXPECT_EQ(enemy.Hp, 100 - 12);
}

TEST_F(CombatTest, ClampsAndSuperMovePower) {
    CUnit& unit = Attacker();
    CEnemy& enemy = Defender();
    unit.Ap = 5;
    unit.Bonus[BONUS_AP] = 0;
    pcs.SuperMoveNumber = 11;  // power 10: a factor of 1.0
    // A forecast takes the damage factor draw alone, with no critical, dodge or counter roll. Here
    // 5 - 20 = -15 is raised to a base of 1, and 1 x 0.9 truncates to 0, which is raised to 1
    // again.
    ScriptedDraws::Script({R0});
    EXPECT_EQ(AttackEnemyByPc(&unit, &enemy, ATTACK_FORECAST), 1);  // base at least 1, damage at least 1
    // Together with the bonus this makes 4,000,000,000, more than a signed 32-bit integer holds;
    // the result still has to come out at the cap of 9999 and not wrap to a negative base.
    unit.Ap = 2000000000;
    unit.Bonus[BONUS_AP] = 2000000000;
    ScriptedDraws::Script({R2});
    pcs.SuperMoveNumber = 0;
    EXPECT_EQ(AttackEnemyByPc(&unit, &enemy, ATTACK_FORECAST), 9999);
    // Super move 5 has a negative power: the damage stays 1.
    unit.Ap = 60;
    pcs.SuperMoveNumber = 5;
    unit.Bonus[BONUS_AP] = 0;
    ScriptedDraws::Script({R1});
    EXPECT_EQ(AttackEnemyByPc(&unit, &enemy, ATTACK_FORECAST), 1);
    pcs.SuperMoveNumber = 1;
    ScriptedDraws::Script({R1});
    // Base 60 - 20 = 40 and a factor of 3.8 give 152.
    EXPECT_EQ(AttackEnemyByPc(&unit, &enemy, ATTACK_FORECAST), 152);
    // A forecast changes nothing.
    EXPECT_EQ(enemy.Hp, 100);
    EXPECT_EQ(enemy.State, ENEMY_IDLE);
    EXPECT_TRUE(services.popups.empty());
}

TEST_F(CombatTest, ADodgeTurnsTheTargetAndShowsAMiss) {
    CUnit& unit = Attacker();
    CEnemy& enemy = Defender();
    enemy.Facing = FACE_LEFT;
    // Three draws are enough: a dodged blow takes no counter roll.
    ScriptedDraws::Script({NO_CRIT, R1, MISS});
    AttackEnemyByPc(&unit, &enemy, ATTACK_NORMAL);
    EXPECT_EQ(enemy.State, ENEMY_DODGING);
    // The target had its side to the attacker and now faces down, towards the cell the blow came
    // from.
    EXPECT_EQ(enemy.Facing, FACE_DOWN);
    EXPECT_EQ(enemy.Hp, 100);
    // A miss is shown at the target's own position, without the sprite height offset that damage
    // numbers get.
    EXPECT_EQ(services.popups, (std::vector<PopupRecord>{{enemy.X, enemy.Y, 0, POPUP_MISS}}));
}

TEST_F(CombatTest, FrozenTargetsAndBlowsFromBehindCannotDodge) {
    for (int variant = 0; variant < 2; ++variant) {
        CUnit& unit = Attacker();
        CEnemy& enemy = Defender();
        if (variant == 0) enemy.Status = STATUS_FROZEN;
        if (variant == 1) enemy.Facing = FACE_UP;
        // The dodge roll is still drawn and comes up as a miss, but it is ignored for these
        // targets. The fourth draw is the counter roll, where HIT means no counter.
        ScriptedDraws::Script({NO_CRIT, R1, MISS, HIT});
        AttackEnemyByPc(&unit, &enemy, ATTACK_NORMAL);
        EXPECT_EQ(enemy.State, ENEMY_HIT) << variant;
        EXPECT_LT(enemy.Hp, 100) << variant;
        Remove(unit);
        Remove(enemy);
    }
}

// With 100 MaxHp a poison tick takes 10, so an attacker with 11 HP would live to receive the
// counter and one with 10 would not.
TEST_F(CombatTest, ACounterNeedsAdjacencyMeleeAndAnAttackerThatSurvivesItsPoison) {
    struct Case {
        const char* name;
        int enemyType, enemyColumn;
        uint8_t attackerStatus;
        int attackerHp;
        bool counter;
    };
    const Case cases[] = {
        {"adjacent melee", 26, 5, 0, 100, true},
        {"no melee", 30, 5, 0, 100, false},
        {"two cells away", 26, 5, 0, 100, false},
        {"poisoned, survives", 26, 5, STATUS_POISON, 11, true},
        {"poisoned, would fall", 26, 5, STATUS_POISON, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUnit& unit = Attacker();
        unit.Status = c.attackerStatus;
        unit.Hp = c.attackerHp;
        // The case's name picks the row: row 4 is two cells above the unit on row 6, and row 5 is
        // next to it. Renaming that case would put its enemy back beside the unit.
        CEnemy& enemy = AddEnemy(c.enemyType, 5, std::string(c.name) == "two cells away" ? 4 : 5);
        enemy.Dp = 20;
        enemy.Qp = 30;
        enemy.Facing = FACE_DOWN;
        // A counter in an earlier case leaves its unit here, and the cases without a counter
        // expect null.
        enemies.TargetUnit = nullptr;
        // The last draw is the counter roll, and there a MISS is what asks for a counter. Each
        // case gets it, so the differences come from the conditions in the table.
        ScriptedDraws::Script({NO_CRIT, R1, HIT, MISS});
        AttackEnemyByPc(&unit, &enemy, ATTACK_NORMAL);
        EXPECT_EQ(enemy.State, c.counter ? ENEMY_HIT_THEN_COUNTER : ENEMY_HIT);
        EXPECT_EQ(enemies.TargetUnit, c.counter ? &unit : nullptr);
        EXPECT_EQ(enemy.Facing, FACE_DOWN);
        // The shake follows the direction of the blow, while Facing stays turned to the attacker.
        EXPECT_EQ(enemy.ShakeDirection, FACE_UP);
        Remove(unit);
        Remove(enemy);
    }
}

TEST_F(CombatTest, AWeaponStatusIsInflictedEvenByADodgedBlow) {
    CUnit& unit = Attacker();
    unit.Items[0] = 62;  // a poison dagger
    ASSERT_EQ(ITEM_TABLE[62].status, STATUS_POISON);
    CEnemy& enemy = Defender();
    // A weapon with a status adds a draw between the damage factor and the dodge roll. 6 modulo 6
    // is 0, which inflicts the status before the dodge is decided.
    ScriptedDraws::Script({NO_CRIT, R1, 6, MISS});
    AttackEnemyByPc(&unit, &enemy, ATTACK_NORMAL);
    EXPECT_EQ(enemy.State, ENEMY_DODGING);
    EXPECT_EQ(enemy.Status, STATUS_POISON);
    EXPECT_EQ(enemy.StatusEndTurn, 7);
    // A roll that is not a multiple of 6 leaves the target alone.
    enemy.Status = 0;
    // Five draws this time: the blow lands, so the counter roll follows the dodge roll.
    ScriptedDraws::Script({NO_CRIT, R1, 5, HIT, HIT});
    AttackEnemyByPc(&unit, &enemy, ATTACK_NORMAL);
    EXPECT_EQ(enemy.Status, 0);
}

// The blow of 40 exceeds the 30 HP left, and HP stops at 0. Going down also clears the status and
// adds the reward to PartyMoney, 100 + 700 = 800.
TEST_F(CombatTest, AKnockOutPaysTheRewardAndShowsTheBurstBeforeTheNumber) {
    CUnit& unit = Attacker();
    CEnemy& enemy = Defender();
    enemy.Hp = 30;
    enemy.Status = STATUS_POISON;
    enemy.RewardMoney = 700;
    PartyMoney = 100;
    ScriptedDraws::Script({NO_CRIT, R1, HIT, HIT});
    AttackEnemyByPc(&unit, &enemy, ATTACK_NORMAL);
    EXPECT_EQ(enemy.Hp, 0);
    EXPECT_EQ(enemy.State, ENEMY_DOWN);
    EXPECT_EQ(enemy.Status, 0);
    EXPECT_EQ(PartyMoney, 800);
    EXPECT_EQ(services.notices, (std::vector<std::pair<int, int>>{{6, 700}}));
    EXPECT_EQ(services.PopupTypes(), (std::vector<int>{POPUP_KNOCK_OUT, POPUP_NUMBER}));
}

TEST_F(CombatTest, EnemyBlowsOnUnitsUseTheUnitsDefenceAndStoreTheCounterByList) {
    CUnit& pc = AddPc(23, 5, 6);
    // Defence is 15 + 5 = 20 with the bonus, so the enemy's 60 gives a base of 40 again.
    pc.Dp = 15;
    pc.Bonus[BONUS_DP] = 5;
    pc.Qp = 30;
    pc.Facing = FACE_UP;
    CUnit& ally = AddAlly(10, 4, 5);
    ally.Dp = 20;
    ally.Qp = 30;
    ally.Facing = FACE_RIGHT;
    CEnemy& enemy = Defender();
    enemy.Ap = 60;
    enemy.Facing = FACE_DOWN;
    // Set so that the blow can be seen to clear it.
    pcs.Current = &pc;
    ScriptedDraws::Script({NO_CRIT, R1, HIT, MISS});
    AttackPcByEnemy(&enemy, &pc, ATTACK_NORMAL);
    EXPECT_EQ(pc.Hp, 60);
    EXPECT_EQ(pc.State, UNIT_HIT_THEN_COUNTER);
    EXPECT_EQ(pcs.TargetEnemy, &enemy);
    EXPECT_EQ(pcs.Current, nullptr);
    EXPECT_EQ(services.popups.back(), (PopupRecord{pc.X, pc.Y - 60 + 14, 40, POPUP_NUMBER}));

    // The same function strikes an ally on the left, at column 4. Its counter target goes into the
    // ally list, so a counter by one list does not overwrite the other's target.
    enemy.Facing = FACE_LEFT;
    ScriptedDraws::Script({NO_CRIT, R1, HIT, MISS});
    AttackPcByEnemy(&enemy, &ally, ATTACK_NORMAL);
    EXPECT_EQ(ally.State, UNIT_HIT_THEN_COUNTER);
    EXPECT_EQ(allies.TargetEnemy, &enemy);
    EXPECT_EQ(ally.Facing, FACE_RIGHT);

    // An enemy's super move takes its power from the enemy list.
    enemies.SuperMoveNumber = 0;
    enemy.Facing = FACE_DOWN;
    ScriptedDraws::Script({R1});
    EXPECT_EQ(AttackPcByEnemy(&enemy, &pc, ATTACK_FORECAST), 240);
}

TEST_F(CombatTest, ConfusedBlowsAreAlwaysCriticalAndNeverCountered) {
    CUnit& a = AddPc(23, 5, 6);
    a.Ap = 60;
    a.Facing = FACE_UP;
    CUnit& b = AddPc(4, 5, 5);
    b.Dp = 20;
    b.Facing = FACE_DOWN;
    // Two draws only, damage factor and dodge. The critical is not rolled but applied, 40 x 1.8 =
    // 72, and no counter is rolled.
    ScriptedDraws::Script({R1, HIT});
    EXPECT_EQ(AttackPcByPc(&a, &b, ATTACK_BY_COMPUTER), 0);
    EXPECT_EQ(b.Hp, 100 - 72);
    EXPECT_EQ(b.State, UNIT_HIT);

    CEnemy& x = AddEnemy(26, 8, 6);
    x.Ap = 60;
    x.Facing = FACE_LEFT;
    CEnemy& y = AddEnemy(26, 7, 6);
    y.Dp = 20;
    y.Facing = FACE_RIGHT;
    y.Status = STATUS_PETRIFIED;  // even a petrified one dodges a confused blow
    ScriptedDraws::Script({R1, MISS});
    AttackEnemyByEnemy(&x, &y, ATTACK_BY_COMPUTER);
    EXPECT_EQ(y.State, ENEMY_DODGING);
    EXPECT_EQ(y.Status, STATUS_PETRIFIED);
}

TEST_F(CombatTest, AThrustPassesOnToTheEnemyBehindAnAdjacentTarget) {
    CUnit& lancer = AddPc(7, 5, 6);  // range class 2
    lancer.Ap = 60;
    lancer.Facing = FACE_UP;
    lancer.State = UNIT_ATTACKING;
    CEnemy& front = Defender();
    CEnemy& back = AddEnemy(26, 5, 4);
    // Passed by reference: PlayUnitActionEffect replaces it with the next enemy to strike, or with
    // null when the action has no further target.
    CEnemy* target = &front;
    ScriptedDraws::Script({NO_CRIT, R1, HIT, HIT});
    PlayUnitActionEffect(&lancer, target);
    EXPECT_EQ(target, &back);
    // A melee hit effect is placed at the attacker and carries its facing as the value. It comes
    // before the damage number, hence front().
    EXPECT_EQ(services.popups.front(), (PopupRecord{lancer.X, lancer.Y, FACE_UP, CHAR_TYPE_TABLE[7].hitEffect}));
    EXPECT_EQ(services.sounds, (std::vector<int>{CHAR_TYPE_TABLE[7].attackSe}));

    // Struck from two cells away it does not pass through.
    target = &back;
    ScriptedDraws::Script({NO_CRIT, R1, HIT, HIT});
    PlayUnitActionEffect(&lancer, target);
    EXPECT_EQ(target, nullptr);

    // A ranged type shows its hit at the target and passes nothing on.
    CUnit& archer = AddPc(6, 8, 8);
    archer.Facing = FACE_LEFT;
    archer.State = UNIT_ATTACKING;
    target = &front;
    services.popups.clear();
    ScriptedDraws::Script({NO_CRIT, R1, MISS});
    PlayUnitActionEffect(&archer, target);
    EXPECT_EQ(services.popups.front().x, front.X);
    EXPECT_EQ(target, nullptr);
}

TEST_F(CombatTest, PoisonTicksDoNotClampHp) {
    CUnit& unit = AddPc(0, 1, 1);
    unit.Status = STATUS_POISON;
    // The tick is a tenth of MaxHp, truncated: 95 gives 9, and 5 - 9 = -4.
    unit.MaxHp = 95;
    unit.Hp = 5;
    PoisonTickPc(&unit);
    EXPECT_EQ(unit.Hp, -4);
    EXPECT_EQ(unit.State, UNIT_DOWN);
    unit.MaxHp = 0;  // a tick of at least 1
    // Status is not set again, and the tick still runs: going down by poison leaves the unit
    // poisoned.
    unit.Hp = 3;
    PoisonTickPc(&unit);
    EXPECT_EQ(unit.Hp, 2);
    unit.Status = 0;
    PoisonTickPc(&unit);
    EXPECT_EQ(unit.Hp, 2);

    CEnemy& enemy = AddEnemy(26, 3, 3);
    enemy.Status = STATUS_POISON;
    enemy.MaxHp = 400;
    enemy.Hp = 20;
    // An enemy that falls to poison pays its reward just as one knocked out by a blow does.
    enemy.RewardMoney = 50;
    PoisonTickEnemy(&enemy);
    EXPECT_EQ(enemy.Hp, 0);
    EXPECT_EQ(enemy.State, ENEMY_DOWN);
    EXPECT_EQ(PartyMoney, 50);
}

TEST_F(CombatTest, TimedChangesAndStatusesEndAtTheirTurn) {
    CUnit& unit = AddPc(0, 1, 1);
    unit.Ap = 60;
    // The expiry turn, then the amount to take back: at turn 8 AP returns from 60 to 50. The SP
    // change below ends at turn 9 and so must outlast both calls.
    unit.Timed[TIMED_AP] = {8, 10};
    unit.Sp = 6;
    unit.Timed[TIMED_SP] = {9, 1};
    unit.Status = STATUS_CONFUSION;
    unit.StatusEndTurn = 8;
    CEnemy& enemy = AddEnemy(26, 3, 3);
    enemy.Status = STATUS_FROZEN;
    enemy.StatusEndTurn = 8;
    ExpireTimedEffects(7);
    EXPECT_EQ(unit.Ap, 60);
    ExpireTimedEffects(8);
    EXPECT_EQ(unit.Ap, 50);
    EXPECT_EQ(unit.Timed[TIMED_AP].Expiry, 0);
    EXPECT_EQ(unit.Sp, 6);
    EXPECT_EQ(unit.Status, 0);
    EXPECT_EQ(enemy.Status, 0);
    EXPECT_EQ(enemy.StatusEndTurn, 0);
}

TEST_F(CombatTest, LevelUpGrowsByTheMembersRowAndRebuildsTheSpellList) {
    CUnit& unit = AddPc(4, 1, 1);  // party index 1
    unit.Level = 5;
    unit.Exp = 100;
    unit.MaxHp = unit.Hp = 300;
    // Row 1 belongs to party index 1. Its two spells should be copied into the unit's list, with
    // SPELL_END after them at index 2.
    LearnedSpells[1][0] = 27;
    LearnedSpells[1][1] = 5;
    GainExperience(&unit, nullptr, 8);
    EXPECT_EQ(unit.Level, 6);
    EXPECT_EQ(unit.Exp, 0);
    EXPECT_EQ(unit.MaxHp, 315);
    EXPECT_EQ(unit.Hp, 315);
    EXPECT_EQ(unit.Kp, 6);
    EXPECT_EQ(unit.SpellCount, 2);
    EXPECT_EQ(unit.Spells[2], SPELL_END);

    // A blow credits no experience; EXP of 100 from elsewhere levels on the next blow.
    GainExperience(&unit, &unit, 1);
    EXPECT_EQ(unit.Level, 6);
    unit.Exp = 100;
    // With a null target a blow returns without levelling, even though 100 EXP is waiting; the
    // next call, with a target, uses it.
    GainExperience(&unit, nullptr, 1);  // a blow needs a target
    EXPECT_EQ(unit.Level, 6);
    GainExperience(&unit, &unit, 1);
    EXPECT_EQ(unit.Level, 7);
    // Level 99 is the cap: the same call that raised level 5 above changes nothing here.
    unit.Level = 99;
    GainExperience(&unit, nullptr, 8);
    EXPECT_EQ(unit.Level, 99);

    // An ally (no party index) gains the level without any growth.
    CUnit& ally = AddAlly(10, 2, 2);
    ally.Level = 3;
    GainExperience(&ally, nullptr, 8);
    EXPECT_EQ(ally.Level, 4);
    EXPECT_EQ(ally.MaxHp, 100);
}

}  // namespace
