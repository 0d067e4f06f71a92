// The party records: templates, write-back, derived statistics and the
// equipment entries.
#include "battle_fixture.h"

#include "battle/combat.h"
#include "game/fixed_tables.h"
#include "battle/party.h"
#include "platform/headless/headless.h"
#include "game/stagestate.h"
#include "shell/sjis.h"

namespace {

// The fixture and its tests follow a party member from the stored record into battle and back.
// Records hold values without level growth: Deploy adds the growth, ComputeCharacterStats does the
// same sum for the menu, and StoreUnitToParty takes it off again. Equipment changes act on the
// deployed unit, so the unit must exist before ChangeEquipment is called. Records, equipment,
// spells, counts and money are globals, which BackupParty saves and RestoreParty brings back.
class PartyTest : public BattleTest {
protected:
    // A deployed member as a placement makes it: the record plus the growth
    // of its level (record level + offset); equipment goes through
    // ChangeEquipment.
    CUnit& Deploy(int partyIndex, int column, int row) {
        const CPartyRecord& r = PartyRecords[partyIndex];
        CUnit& u = AddPc(MEMBER_TYPES[partyIndex], column, row);
        const int level = r.Lv + r.LevelOffset;
        u.Level = level;
        // Growth is multiplied by the full battle level, offset included: a base of 225 with 17 a
        // level gives 310 at level 5. Current and maximum values start equal.
        u.MaxHp = u.Hp = r.Whp + Growth(partyIndex, GROW_HP) * level;
        u.MaxMp = u.Mp = r.Wmp + Growth(partyIndex, GROW_MP) * level;
        // Sp has no growth and is taken over as it stands.
        u.Sp = r.Sp;
        u.Ap = r.Ap + Growth(partyIndex, GROW_AP) * level;
        u.Dp = r.Dp + Growth(partyIndex, GROW_DP) * level;
        u.Kp = r.Kp + Growth(partyIndex, GROW_KP) * level;
        u.Amp = r.Amp + Growth(partyIndex, GROW_AMP) * level;
        u.Qp = r.Qp + Growth(partyIndex, GROW_QP) * level;
        u.Exp = r.Exp;
        // Only the four worn entries are put on; carried items stay in EquipmentSlots. Position 0
        // means that the item does not come from a carried place of the unit.
        for (int i = 0; i < 4; ++i) {
            if (EquipmentSlots[partyIndex][i] != 0) {
                CPartyStatus::ChangeEquipment(partyIndex, EquipmentSlots[partyIndex][i], 0, CPartyStatus::EQUIP);
            }
        }
        return u;
    }
};

TEST_F(PartyTest, ANewGameStartsFromTheTemplates) {
    // A record holds the value before growth, so a negative base is a valid template value.
    EXPECT_EQ(PartyRecords[5].Mp, -4);
    EXPECT_EQ(PartyRecords[5].Wmp, -4);
    EXPECT_EQ(PartyRecords[7].Whp, 231);
    EXPECT_EQ(PartyRecords[11].Whp, 0);
    EXPECT_EQ(EquipmentSlots[4][0], 142);
    EXPECT_EQ(EquipmentSlots[4][1], 191);
    EXPECT_EQ(EquipmentSlots[7][0], 0);
    EXPECT_EQ(ConsumableCounts[0], 2);
    EXPECT_EQ(ConsumableCounts[9], 1);
    EXPECT_EQ(LearnedSpells[3][0], 27);
    EXPECT_EQ(LearnedSpells[3][1], 38);
    EXPECT_EQ(LearnedSpells[3][2], 0);
    EXPECT_EQ(PartyMoney, 0);
}

TEST_F(PartyTest, ALevelOffsetIsAddedInBattleAndTakenOffInTheRecord) {
    PartyRecords[2].Lv = 3;
    PartyRecords[2].LevelOffset = 2;
    CUnit& unit = Deploy(2, 1, 1);
    ASSERT_EQ(unit.Level, 5);
    EXPECT_EQ(unit.MaxHp, 17 * 5 + 225);
    // Only Level changes here; MaxHp stays at 310. The write-back takes off the growth of level 5,
    // the record's 3 plus 2, and gets 225 again, where level 6 would give 208. The new record
    // level is 6 less the offset of 2, so 4.
    unit.Level = 6;  // a level gained from a script command
    StoreUnitToParty(unit);
    EXPECT_EQ(PartyRecords[2].Lv, 4);
    EXPECT_EQ(PartyRecords[2].LevelOffset, 2);
    EXPECT_EQ(PartyRecords[2].Whp, 225);
    EXPECT_EQ(PartyRecords[2].Hp, 225);
    EXPECT_EQ(PartyRecords[2].WrittenBack, 1);
    const std::vector<std::string>& lines = headless::DebugLines();
    ASSERT_GE(lines.size(), 2u);
    // The write-back logs a heading and then one line of values, so they are the last two lines.
    EXPECT_EQ(lines[lines.size() - 2], "Lv, HP  , MP  , SP  , AP  , DP  , KP  , AMP , QP  , WHP , WMP ,\n");
    EXPECT_EQ(lines.back().substr(0, 12), "4 , 225 , 17");
}

TEST_F(PartyTest, TheInBattleLevelUpKeepsItsGrowthInTheRecordAsWell) {
    // The write-back takes off the growth of the level the record held, so a
    // level gained in the battle grows once in the unit and once more when
    // the record is deployed again.
    CUnit& unit = Deploy(0, 1, 1);
    const int hpAtLevel0 = unit.MaxHp;
    unit.Exp = 100;
    // The unit starts at level 0 and gains one level, worth 19 HP. Nothing is taken off at the
    // write-back, as the record still held level 0, so the record keeps the 19 and the next
    // calculation at level 1 adds another 19.
    GainExperience(&unit, nullptr, 8);
    EXPECT_EQ(unit.MaxHp, hpAtLevel0 + 19);
    StoreUnitToParty(unit);
    EXPECT_EQ(PartyRecords[0].Lv, 1);
    EXPECT_EQ(PartyRecords[0].Whp, hpAtLevel0 + 19);
    CPartyRecord shown;
    // Characters are numbered from one here, so 1 reads PartyRecords[0].
    ComputeCharacterStats(shown, 1, 0, 0, 0, 0);
    EXPECT_EQ(shown.Whp, hpAtLevel0 + 2 * 19);
}

TEST_F(PartyTest, RunningTimedChangesAreTakenOffBeforeTheWriteBack) {
    CUnit& unit = Deploy(1, 1, 1);
    const int ap = unit.Ap;
    unit.Ap += 9;
    // The entry holds the expiry, 12, and the amount, 9, that was added to Ap. Without taking it
    // off, the write-back would make a passing bonus permanent. The unit itself loses the bonus
    // too, not just the record.
    unit.Timed[TIMED_AP] = {12, 9};
    StoreUnitToParty(unit);
    EXPECT_EQ(unit.Ap, ap);
    EXPECT_EQ(unit.Timed[TIMED_AP].Expiry, 0);
    EXPECT_EQ(PartyRecords[1].Ap, ap);
}

TEST_F(PartyTest, MenuStatisticsAgreeWithTheDeployedUnitButShowARingsSp) {
    PartyRecords[4].Lv = 7;
    // The ring has to be in the slot before Deploy runs, since Deploy puts on what it finds there.
    EquipmentSlots[4][2] = 31;  // the ring of movement
    ASSERT_EQ(ITEM_TABLE[31].effects[0].kind, EFFECT_SP);
    CUnit& unit = Deploy(4, 1, 1);
    CPartyRecord shown;
    ComputeCharacterStats(shown, 5, EquipmentSlots[4][0], EquipmentSlots[4][1], EquipmentSlots[4][2],
                          EquipmentSlots[4][3]);
    EXPECT_EQ(shown.Whp, unit.MaxHp);
    EXPECT_EQ(shown.Hp, unit.Hp);
    EXPECT_EQ(shown.Wmp, unit.MaxMp);
    // The unit keeps equipment effects apart in Bonus, while the menu shows base and bonus as one
    // sum.
    EXPECT_EQ(shown.Ap, unit.Ap + unit.Bonus[BONUS_AP]);
    EXPECT_EQ(shown.Dp, unit.Dp + unit.Bonus[BONUS_DP]);
    EXPECT_EQ(shown.Kp, unit.Kp + unit.Bonus[BONUS_KP]);
    EXPECT_EQ(shown.Amp, unit.Amp + unit.Bonus[BONUS_AMP]);
    EXPECT_EQ(shown.Qp, unit.Qp + unit.Bonus[BONUS_QP]);
    // The ring's Sp effect appears in the menu only; the unit's Sp stays the record's value.
    EXPECT_EQ(shown.Sp, unit.Sp + 1);
    EXPECT_EQ(unit.Items[2], 31);
    CPartyRecord none;
    // No member has number 16, and the result is a record with zero HP.
    ComputeCharacterStats(none, 16, 0, 0, 0, 0);
    EXPECT_EQ(none.Whp, 0);
}

TEST_F(PartyTest, DerivedStatisticsStopAtTheEndsOfTheirRange) {
    // These checks pin the table values the test depends on: a ring that raises attack and an HP
    // growth above zero.
    ASSERT_EQ(ITEM_TABLE[21].effects[0].kind, EFFECT_AP);
    ASSERT_GT(ITEM_TABLE[21].effects[0].value, 0);
    ASSERT_GT(Growth(0, GROW_HP), 0);
    PartyRecords[0].Ap = INT32_MAX;
    PartyRecords[0].Whp = INT32_MAX - 5;
    PartyRecords[0].Dp = INT32_MIN;
    // Level and offset add up to 4294967294, which a 32-bit sum would wrap to -2, turning the
    // growth negative. The sum and its product with the growth need a wider type before the result
    // is limited.
    PartyRecords[0].Lv = INT32_MAX;
    PartyRecords[0].LevelOffset = INT32_MAX;
    CPartyRecord shown;
    ComputeCharacterStats(shown, 1, 0, 0, 21, 0);
    EXPECT_EQ(shown.Ap, INT32_MAX) << "a ring on the highest attack";
    EXPECT_EQ(shown.Whp, INT32_MAX) << "growth over the highest level";
    EXPECT_EQ(shown.Hp, INT32_MAX);
    EXPECT_EQ(shown.Dp, INT32_MAX) << "the growth of 2^32 levels lifts even the lowest";
    PartyRecords[0].Lv = 0;
    PartyRecords[0].LevelOffset = INT32_MIN;
    ComputeCharacterStats(shown, 1, 0, 0, 0, 0);
    EXPECT_EQ(shown.Dp, INT32_MIN) << "and a level far below zero takes it to the bottom";
}

TEST_F(PartyTest, EquippingRingsWeaponsAndArmour) {
    CUnit& unit = AddPc(MEMBER_TYPES[0], 1, 1);
    EXPECT_EQ(CPartyStatus::ChangeEquipment(0, 21, 0, CPartyStatus::EQUIP), 1);
    EXPECT_EQ(CPartyStatus::ChangeEquipment(0, 22, 0, CPartyStatus::EQUIP), 1);
    EXPECT_EQ(unit.Items[2], 21);
    EXPECT_EQ(unit.Items[3], 22);
    EXPECT_EQ(unit.Bonus[BONUS_AP], 2);
    EXPECT_EQ(unit.Bonus[BONUS_DP], 2);
    // Member 0 may not wear a bow; it is refused.
    EXPECT_EQ(CPartyStatus::ChangeEquipment(0, 142, 0, CPartyStatus::EQUIP), 0);
    // A sword from carried position 5 displaces the old one into that place.
    unit.Items[0] = 41;
    unit.Bonus[BONUS_AP] += ITEM_TABLE[41].effects[0].value;
    unit.Items[4] = 44;
    // Positions count from one, so 5 is Items[4], the place the old sword moves into.
    EXPECT_EQ(CPartyStatus::ChangeEquipment(0, 44, 5, CPartyStatus::EQUIP), 1);
    EXPECT_EQ(unit.Items[0], 44);
    EXPECT_EQ(unit.Items[4], 41);
    EXPECT_EQ(unit.Bonus[BONUS_AP], 2 + ITEM_TABLE[44].effects[0].value);
    // A third ring displaces the second; with no position given it goes
    // among the carried items.
    EXPECT_EQ(CPartyStatus::ChangeEquipment(0, 23, 0, CPartyStatus::EQUIP), 1);
    EXPECT_EQ(unit.Items[3], 23);
    // Items[4] already holds the old sword 41, so the displaced ring goes to the next free entry,
    // and its defence bonus leaves with it.
    EXPECT_EQ(unit.Items[5], 22);
    EXPECT_EQ(unit.Bonus[BONUS_DP], 0);
    EXPECT_EQ(unit.Bonus[BONUS_KP], 2);
    // Consumables, bad ids and undeployed members are refused.
    EXPECT_EQ(CPartyStatus::ChangeEquipment(0, 3, 0, CPartyStatus::EQUIP), 0);
    EXPECT_EQ(CPartyStatus::ChangeEquipment(0, 208, 0, CPartyStatus::ADD), 0);
    EXPECT_EQ(CPartyStatus::ChangeEquipment(3, 50, 0, CPartyStatus::ADD), 0);
    EXPECT_EQ(CPartyStatus::ChangeEquipment(12, 50, 0, CPartyStatus::ADD), 0);
}

TEST_F(PartyTest, AddingFillsTheFirstFreeCarriedEntryAndCompactsOnePass) {
    CUnit& unit = AddPc(MEMBER_TYPES[1], 1, 1);
    const int32_t start[10] = {127, 177, 0, 21, 5, 0, 0, 7, 0, 0};
    std::copy(std::begin(start), std::end(start), unit.Items);
    EXPECT_EQ(CPartyStatus::ChangeEquipment(1, 9, 0, CPartyStatus::ADD), 1);
    // The ring moves into ring 1; 9 went into the first hole; one pass over
    // [5, 9, 0, 7, 0, 0] moves the 7 up.
    EXPECT_EQ(std::vector<int32_t>(unit.Items, unit.Items + 10),
              (std::vector<int32_t>{127, 177, 21, 0, 5, 9, 7, 0, 0, 0}));
    // Both ring entries are empty but all six carried ones are taken. The item may only go among
    // the carried ones, so it is refused.
    const int32_t holes[10] = {127, 177, 0, 0, 1, 2, 3, 4, 5, 6};
    std::copy(std::begin(holes), std::end(holes), unit.Items);
    EXPECT_EQ(CPartyStatus::ChangeEquipment(1, 9, 0, CPartyStatus::ADD), 0);

    // Two holes side by side: 13 goes into the first free entry, and the one
    // pass leaves a hole behind the 12.
    const int32_t gaps[10] = {127, 177, 21, 0, 0, 11, 0, 0, 12, 0};
    std::copy(std::begin(gaps), std::end(gaps), unit.Items);
    EXPECT_EQ(CPartyStatus::ChangeEquipment(1, 13, 0, CPartyStatus::ADD), 1);
    EXPECT_EQ(std::vector<int32_t>(unit.Items + 4, unit.Items + 10), (std::vector<int32_t>{13, 11, 0, 12, 0, 0}));
}

TEST(EquipEntries, RemoveAddAndPages) {
    int32_t list[10] = {44, 191, 21, 22, 1, 2, 3, 0, 0, 0};
    // Positions count from one. Removing the first ring moves the second into its place, so a
    // single ring is always in entry 2.
    RemoveEquipEntry(list, 3);
    EXPECT_EQ(list[2], 22);
    EXPECT_EQ(list[3], 0);
    int32_t list2[10] = {44, 191, 21, 22, 1, 2, 3, 0, 0, 0};
    RemoveEquipEntry(list2, 4);
    EXPECT_EQ(list2[2], 21);
    EXPECT_EQ(list2[3], 0);
    // Removing a carried item closes the gap behind it, while removing the weapon below leaves the
    // armour where it is.
    RemoveEquipEntry(list2, 5);
    EXPECT_EQ(std::vector<int32_t>(list2 + 4, list2 + 10), (std::vector<int32_t>{2, 3, 0, 0, 0, 0}));
    RemoveEquipEntry(list2, 1);
    EXPECT_EQ(list2[0], 0);
    EXPECT_EQ(list2[1], 191);
    list2[9] = 8;
    RemoveEquipEntry(list2, 10);
    EXPECT_EQ(list2[9], 0);
    // Positions 0 and 11 lie outside the list and change nothing: the 7 added next still lands in
    // entry 6, behind 2 and 3.
    RemoveEquipEntry(list2, 0);
    RemoveEquipEntry(list2, 11);
    EXPECT_EQ(AddEquipEntry(list2, 7), 1);
    EXPECT_EQ(list2[6], 7);
    EXPECT_EQ(ItemsOnPage(20, 0), 8);
    EXPECT_EQ(ItemsOnPage(20, 2), 4);
    // Pages hold up to 8. Page 3 would leave 20 - 24 = -4, which is 252 as a byte and is cut to a
    // full page.
    EXPECT_EQ(ItemsOnPage(20, 3), 8);  // the byte wraps
    EXPECT_EQ(ItemsOnPage(0, 0), 0);
}

TEST_F(PartyTest, BackupAndRestoreBringThePartyAndTheTreasuresBack) {
    // The stage must be set before the backup, which also fills StageTreasures from that stage's
    // row.
    StageState.CurrentStage = 3;
    BackupParty();
    EXPECT_EQ(StageTreasures.count, TREASURE_TABLE[3].count);
    PartyMoney = 999;
    PartyRecords[0].Ap = 1;
    EquipmentSlots[0][5] = 77;
    LearnedSpells[0][0] = 49;
    ConsumableCounts[3] = 50;
    StageTreasures.entries[0].item = -1;
    RestoreParty();
    EXPECT_EQ(PartyMoney, 0);
    EXPECT_EQ(PartyRecords[0].Ap, 36);
    EXPECT_EQ(EquipmentSlots[0][5], 0);
    EXPECT_EQ(LearnedSpells[0][0], 0);
    EXPECT_EQ(ConsumableCounts[3], 0);
    EXPECT_EQ(StageTreasures.entries[0].item, TREASURE_TABLE[3].entries[0].item);
    // A stage outside the table gives an empty treasure list.
    StageState.CurrentStage = 500;
    BackupParty();
    EXPECT_EQ(StageTreasures.count, 0);
}

TEST_F(PartyTest, TheBattleCopyOfTheCountsKnowsHowManyKindsAreHeld) {
    CopyItemCountsToBattle();
    // This counts kinds, not pieces: kind 0 is held twice and counts once.
    EXPECT_EQ(pcs.KindsHeld, 5);
    EXPECT_EQ(pcs.ItemCounts[0], 2);
}

TEST_F(PartyTest, SpellListsComeFromTheLearnedSpells) {
    CUnit& unit = AddPc(MEMBER_TYPES[6], 1, 1);
    const uint16_t learned[10] = {30, 0, 61, 41, 300, 27, 0, 0, 0, 0};
    std::copy(std::begin(learned), std::end(learned), LearnedSpells[6]);
    BuildSpellList(unit);
    EXPECT_EQ(unit.SpellCount, 3);
    // The empty place and 300 are dropped and the order is otherwise kept. Spell 61 goes behind
    // the others and is left out of SpellCount, so it sits at index 3, just past the three counted
    // ones.
    EXPECT_EQ(std::vector<int32_t>(unit.Spells, unit.Spells + 5), (std::vector<int32_t>{30, 41, 27, 61, 0}));
    CUnit& stranger = AddAlly(10, 2, 2);
    // The 5 is a mark: a character with no party record keeps the list it already has.
    stranger.Spells[0] = 5;
    BuildSpellList(stranger);
    EXPECT_EQ(stranger.Spells[0], 5);
}

}  // namespace
