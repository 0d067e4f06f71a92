// Spells taking effect on their targets.
#include "battle_fixture.h"

#include "battle/combat.h"
#include "game/fixed_tables.h"
#include "battle/magic_effect.h"
#include "battle/party.h"
#include "game/tables.h"

namespace {

// Apart from the factor test, the tests set the running spell with Cast and call ApplyMagicEffect
// directly with one target, a unit or an enemy, and null for the other. No effect nodes play, so
// the results can be checked right after the call.
class MagicEffectTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // Expiry turns are counted from here: an effect cast on turn 5 ends on turn 8.
        ui.Turn = 5;
    }
    // Sets only the spell and its side. The caster is the current unit, ally or enemy, so a test
    // has to set that as well.
    void Cast(int spell, int side) {
        magic.Spell = static_cast<int8_t>(spell);
        magic.Side = static_cast<int8_t>(side);
    }
};

TEST_F(MagicEffectTest, PlayerAttackSpellDealsKpAgainstAmpTimesThePowerFactor) {
    CUnit& caster = AddPc(25, 1, 1);
    caster.Kp = 60;
    // The bonus counts: 60 + 10 less 30 Amp is 40, and a draw of 1 makes the factor 1.1, hence 44.
    caster.Bonus[BONUS_KP] = 10;
    pcs.Current = &caster;
    CEnemy& enemy = AddEnemy(26, 3, 1);
    enemy.Amp = 30;
    enemy.Hp = enemy.MaxHp = 500;
    Cast(27, SPELL_SIDE_PLAYER_ATTACK);  // power 17: 1.0 + 0.1 x (r - 1 + 1)
    ScriptedDraws::Script({1});
    ApplyMagicEffect(nullptr, &enemy, SPELL_SIDE_PLAYER_ATTACK);
    EXPECT_EQ(enemy.Hp, 500 - 44);
    EXPECT_EQ(services.popups, (std::vector<PopupRecord>{{enemy.X, enemy.Y - 50 + 14, 44, POPUP_NUMBER}}));

    // Spells 22 to 24 strike with AP against DP; 19 to 21 add a burst.
    caster.Ap = 80;
    enemy.Dp = 40;
    // 80 AP less 40 DP is 40 again, but power 60 turns the same draw into 1.6, hence 64.
    Cast(22, SPELL_SIDE_PLAYER_ATTACK);  // power 60
    ScriptedDraws::Script({1});
    ApplyMagicEffect(nullptr, &enemy, SPELL_SIDE_PLAYER_ATTACK);
    EXPECT_EQ(enemy.Hp, 456 - 64);
    // Popups pile up from call to call, so the earlier numbers must go before the burst is looked
    // for.
    services.popups.clear();
    Cast(19, SPELL_SIDE_PLAYER_ATTACK);  // power 21
    ScriptedDraws::Script({1});
    ApplyMagicEffect(nullptr, &enemy, SPELL_SIDE_PLAYER_ATTACK);
    EXPECT_EQ(services.PopupTypes(), (std::vector<int>{POPUP_NUMBER, POPUP_BURST}));
}

TEST_F(MagicEffectTest, APetrifiedTargetRaisesTheMagicFactorByFourTenths) {
    // One draw per call. Both are 1, so the whole step from 1.1 to 1.5 comes from the second
    // argument.
    ScriptedDraws::Script({1, 1});
    EXPECT_DOUBLE_EQ(CalcMagicRandomFactor(17, 0), 1.1);
    EXPECT_DOUBLE_EQ(CalcMagicRandomFactor(17, 60), 1.5);
}

TEST_F(MagicEffectTest, StatusSpellsDealATenthAndInflictByTheirChance) {
    CUnit& caster = AddPc(25, 1, 1);
    caster.Kp = 25;  // base 5: a tenth of it is 0
    pcs.Current = &caster;
    CEnemy& enemy = AddEnemy(26, 3, 1);
    enemy.Amp = 20;
    struct Case {
        int spell, roll;
        bool inflicted;
    };
    // Spells 36 and 39 are tried on both sides of their limit: 39 inflicts and 40 does not, 69
    // inflicts and 70 does not. The roll has to stay below the chance.
    const Case cases[] = {{36, 39, true}, {36, 40, false}, {37, 49, true}, {38, 59, true}, {39, 69, true}, {39, 70, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spell);
        enemy.Status = 0;
        enemy.Hp = 100;
        Cast(c.spell, SPELL_SIDE_PLAYER_ATTACK);
        // The order matters: the first draw goes to the damage factor, the second to the status
        // roll.
        ScriptedDraws::Script({1, c.roll});
        ApplyMagicEffect(nullptr, &enemy, SPELL_SIDE_PLAYER_ATTACK);
        // Both draws are used up although the damage is 0, so the status roll does not depend on
        // HP lost.
        EXPECT_EQ(ScriptedDraws::Left(), 0u);
        EXPECT_EQ(enemy.Hp, 100);
        EXPECT_EQ(enemy.Status, c.inflicted ? SPELL_TABLE[c.spell].status : 0);
        if (c.inflicted) {
            EXPECT_EQ(enemy.StatusEndTurn, 8);
        }
    }
}

TEST_F(MagicEffectTest, AKnockOutPaysTheRewardAndSkipsTheStatusRoll) {
    CUnit& caster = AddPc(25, 1, 1);
    caster.Kp = 500;
    pcs.Current = &caster;
    CEnemy& enemy = AddEnemy(26, 3, 1);
    enemy.Hp = 10;
    enemy.RewardMoney = 300;
    Cast(38, SPELL_SIDE_PLAYER_ATTACK);
    ScriptedDraws::Script({1});
    ApplyMagicEffect(nullptr, &enemy, SPELL_SIDE_PLAYER_ATTACK);
    EXPECT_EQ(enemy.Hp, 0);
    EXPECT_EQ(enemy.State, ENEMY_DOWN);
    EXPECT_EQ(PartyMoney, 300);
    // A target below 1 HP is down, listed or not: a second node on its cell
    // strikes nothing and pays nothing again.
    ApplyMagicEffect(nullptr, &enemy, SPELL_SIDE_PLAYER_ATTACK);
    EXPECT_EQ(PartyMoney, 300);
    EXPECT_EQ(services.notices.size(), 1u);
    // Negative HP is tried too, so a check for exactly 0 would not be enough.
    enemy.Hp = -1;
    ApplyMagicEffect(nullptr, &enemy, SPELL_SIDE_PLAYER_ATTACK);
    EXPECT_EQ(PartyMoney, 300);
}

TEST_F(MagicEffectTest, TheCasterIsTheAllyOutsideThePlayerPhase) {
    CUnit& pc = AddPc(25, 1, 1);
    // A strike by this unit would do (1000 - 20) x 1.1 and knock the enemy out. The 11 expected
    // below is the ally's (30 - 20) x 1.1, which tells the two casters apart.
    pc.Kp = 1000;
    pcs.Current = &pc;
    CUnit& ally = AddAlly(10, 2, 2);
    ally.Kp = 30;
    allies.Current = &ally;
    CEnemy& enemy = AddEnemy(26, 3, 1);
    enemy.Amp = 20;
    BattlePhase = PHASE_ALLY;
    Cast(27, SPELL_SIDE_PLAYER_ATTACK);
    ScriptedDraws::Script({1});
    ApplyMagicEffect(nullptr, &enemy, SPELL_SIDE_PLAYER_ATTACK);
    EXPECT_EQ(enemy.Hp, 100 - 11);
    // In the player phase without a current unit nobody casts.
    BattlePhase = PHASE_PLAYER;
    pcs.Current = nullptr;
    ApplyMagicEffect(nullptr, &enemy, SPELL_SIDE_PLAYER_ATTACK);
    EXPECT_EQ(enemy.Hp, 89);
}

TEST_F(MagicEffectTest, EnemySpellsStrikeUnitsAndHealEnemies) {
    CEnemy& caster = AddEnemy(30, 5, 5);
    caster.Kp = 80;
    // The enemy sides take their caster from here. 80 Kp less 30 + 10 Amp is 40, times 1.1 is 44.
    enemies.Current = &caster;
    CUnit& unit = AddPc(0, 1, 1);
    unit.Amp = 30;
    unit.Bonus[BONUS_AMP] = 10;
    Cast(27, SPELL_SIDE_ENEMY_ATTACK);
    ScriptedDraws::Script({1});
    ApplyMagicEffect(&unit, nullptr, SPELL_SIDE_ENEMY_ATTACK);
    EXPECT_EQ(unit.Hp, 100 - 44);
    unit.Hp = 0;  // a unit below 1 HP is not struck again
    ApplyMagicEffect(&unit, nullptr, SPELL_SIDE_ENEMY_ATTACK);
    EXPECT_EQ(unit.Hp, 0);

    CEnemy& hurt = AddEnemy(26, 6, 6);
    hurt.Amp = 20;
    hurt.MaxHp = 400;
    hurt.Hp = 100;
    services.popups.clear();
    Cast(5, SPELL_SIDE_ENEMY_SUPPORT);  // healing (80 - 20) x 1.5 + 80 = 170
    ApplyMagicEffect(nullptr, &hurt, SPELL_SIDE_ENEMY_SUPPORT);
    EXPECT_EQ(hurt.Hp, 270);
    EXPECT_EQ(services.popups.back().value, 170 + HEALING_NUMBER);
    ApplyMagicEffect(nullptr, &hurt, SPELL_SIDE_ENEMY_SUPPORT);
    EXPECT_EQ(hurt.Hp, 400);
    EXPECT_EQ(services.popups.back().value, 170 + HEALING_NUMBER);  // the full amount shows
}

TEST_F(MagicEffectTest, PlayerHealingDrawsItsFactor) {
    CUnit& healer = AddPc(14, 1, 1);
    healer.Kp = 100;
    healer.Bonus[BONUS_KP] = 0;
    pcs.Current = &healer;
    CUnit& target = AddPc(0, 2, 1);
    // Leaves room below the cap for both heals: 100 + 180 is 280, then the lowest factor, 1.0,
    // adds 100 more.
    target.MaxHp = 1000;
    target.Hp = 100;
    Cast(5, SPELL_SIDE_PLAYER_SUPPORT);
    ScriptedDraws::Script({32767});  // the factor at its top, 1.8
    ApplyMagicEffect(&target, nullptr, SPELL_SIDE_PLAYER_SUPPORT);
    EXPECT_EQ(target.Hp, 280);
    ScriptedDraws::Script({0});
    ApplyMagicEffect(&target, nullptr, SPELL_SIDE_PLAYER_SUPPORT);
    EXPECT_EQ(target.Hp, 380);
}

TEST_F(MagicEffectTest, CuresEndOnlyTheirOwnStatus) {
    CUnit& healer = AddPc(14, 1, 1);
    pcs.Current = &healer;
    CUnit& target = AddPc(0, 2, 1);
    target.Status = STATUS_FROZEN;
    // A cure for another status changes nothing and shows no popup.
    Cast(SPELL_CURE_POISON, SPELL_SIDE_PLAYER_SUPPORT);
    ApplyMagicEffect(&target, nullptr, SPELL_SIDE_PLAYER_SUPPORT);
    EXPECT_EQ(target.Status, STATUS_FROZEN);
    EXPECT_TRUE(services.popups.empty());
    Cast(SPELL_CURE_FREEZE, SPELL_SIDE_PLAYER_SUPPORT);
    ApplyMagicEffect(&target, nullptr, SPELL_SIDE_PLAYER_SUPPORT);
    EXPECT_EQ(target.Status, 0);
    EXPECT_EQ(services.popups, (std::vector<PopupRecord>{{target.X, target.Y, 0, POPUP_STATUS_TEXT}}));
}

TEST_F(MagicEffectTest, StrengtheningTwiceOnlyExtendsIt) {
    CUnit& caster = AddPc(14, 1, 1);
    pcs.Current = &caster;
    CUnit& target = AddPc(0, 2, 1);
    target.Ap = 57;
    target.Sp = 4;
    Cast(SPELL_UP_AP, SPELL_SIDE_PLAYER_SUPPORT);
    ApplyMagicEffect(&target, nullptr, SPELL_SIDE_PLAYER_SUPPORT);
    EXPECT_EQ(target.Ap, 68);
    EXPECT_EQ(target.Timed[TIMED_AP].Amount, 11);
    EXPECT_EQ(target.Timed[TIMED_AP].Expiry, 8);
    ui.Turn = 7;
    // The second cast moves the expiry to 7 + 3 and leaves AP at 68. Adding 11 again would leave
    // AP raised once a single amount is taken off.
    ApplyMagicEffect(&target, nullptr, SPELL_SIDE_PLAYER_SUPPORT);
    EXPECT_EQ(target.Ap, 68);
    EXPECT_EQ(target.Timed[TIMED_AP].Expiry, 10);
    Cast(SPELL_UP_SP, SPELL_SIDE_PLAYER_SUPPORT);
    ApplyMagicEffect(&target, nullptr, SPELL_SIDE_PLAYER_SUPPORT);
    EXPECT_EQ(target.Sp, 5);
    EXPECT_EQ(services.PopupTypes(), (std::vector<int>{34, 34, 28}));
    // An effect ends on the turn equal to its expiry, and 68 less 11 gives back 57.
    ExpireTimedEffects(10);
    EXPECT_EQ(target.Ap, 57);
    EXPECT_EQ(target.Sp, 4);
}

}  // namespace
