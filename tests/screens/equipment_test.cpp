// The equipment rules of the menu screens on the party arrays, and the one
// decision on rings that the battle and the menus share.
#include "screens/equipment.h"

#include "battle/lists.h"
#include "battle/party.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "game/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

constexpr int HERO = 0;
constexpr int SWORD = 44;     // the hero's starting weapon
constexpr int DAGGER = 43;    // another weapon the hero may hold
constexpr int ARMOUR = 191;
constexpr int RING_A = 21, RING_B = 22, RING_C = 23;

using Slots = std::array<int32_t, EQUIPMENT_SLOTS>;

Slots Row(int p) {
    Slots s;
    std::copy(EquipmentSlots[p], EquipmentSlots[p] + EQUIPMENT_SLOTS, s.begin());
    return s;
}
void SetRow(int p, const Slots& s) { std::copy(s.begin(), s.end(), EquipmentSlots[p]); }

// An item only some members may hold, and a member who may not.
int WeaponNotFor(int& partyIndex) {
    for (int id = FIRST_WEAPON; id < FIRST_ARMOUR; ++id)
        for (int p = 0; p < PARTY_MEMBERS; ++p)
            if (!ITEM_TABLE[id].Equippable(p)) {
                partyIndex = p;
                return id;
            }
    return -1;
}

TEST(EquipmentRules, CarriedItemsGoOnByCategoryAndSwapWithWhatIsWorn) {
    struct Case {
        const char* what;
        Slots before;
        int carried, target;
        int result;
        Slots after;
    };
    const Case cases[] = {
        {"a ring with both ring slots empty goes to the second", {SWORD, ARMOUR, 0, 0, RING_A, DAGGER},
         0, AUTO_TARGET, 1, {SWORD, ARMOUR, 0, RING_A, DAGGER}},
        {"the next ring goes to the first", {SWORD, ARMOUR, 0, RING_A, RING_B}, 0, AUTO_TARGET, 1,
         {SWORD, ARMOUR, RING_B, RING_A}},
        {"with both worn a ring swaps with the first", {SWORD, ARMOUR, RING_A, RING_B, RING_C}, 0, AUTO_TARGET, 1,
         {SWORD, ARMOUR, RING_C, RING_B, RING_A}},
        {"a weapon swaps with the worn one in place", {SWORD, ARMOUR, 0, 0, RING_A, DAGGER}, 1, AUTO_TARGET, 1,
         {DAGGER, ARMOUR, 0, 0, RING_A, SWORD}},
        {"onto an empty slot of its kind the bag packs", {0, ARMOUR, 0, 0, RING_A, DAGGER, RING_B}, 1, 0, 1,
         {DAGGER, ARMOUR, 0, 0, RING_A, RING_B}},
        {"a weapon onto a ring slot is refused", {0, ARMOUR, 0, 0, DAGGER}, 0, 2, 0, {0, ARMOUR, 0, 0, DAGGER}},
        {"a ring onto the worn weapon is refused", {SWORD, ARMOUR, 0, 0, RING_A}, 0, 0, 0, {SWORD, ARMOUR, 0, 0, RING_A}},
        {"an empty carried slot changes nothing", {SWORD, ARMOUR}, 3, AUTO_TARGET, 0, {SWORD, ARMOUR}},
    };
    for (const Case& c : cases) {
        SetRow(HERO, c.before);
        EXPECT_EQ(EquipFromSlot(HERO, c.carried, c.target), c.result) << c.what;
        EXPECT_EQ(Row(HERO), c.after) << c.what;
    }
}

TEST(EquipmentRules, AnItemTheMemberMayNotHoldIsRefused) {
    int member = -1;
    const int weapon = WeaponNotFor(member);
    ASSERT_GE(weapon, 0);
    const Slots before = {0, 0, 0, 0, weapon};
    SetRow(member, before);
    EXPECT_EQ(EquipFromSlot(member, 0, AUTO_TARGET), 0);
    EXPECT_EQ(EquipFromSlot(member, 0, 0), 0);
    EXPECT_EQ(Row(member), before);
}

TEST(EquipmentRules, TakingOffFillsTheFirstHoleAndMovesTheSecondRingUp) {
    SetRow(HERO, {SWORD, ARMOUR, RING_A, RING_B, DAGGER});
    EXPECT_EQ(UnequipToBag(HERO, 2), 1);
    EXPECT_EQ(Row(HERO), (Slots{SWORD, ARMOUR, RING_B, 0, DAGGER, RING_A}));
    // Taking off the second ring leaves the first alone.
    SetRow(HERO, {SWORD, ARMOUR, RING_A, RING_B});
    EXPECT_EQ(UnequipToBag(HERO, 3), 1);
    EXPECT_EQ(Row(HERO), (Slots{SWORD, ARMOUR, RING_A, 0, RING_B}));
    // A full bag refuses and nothing moves.
    const Slots full = {SWORD, ARMOUR, 0, 0, RING_A, RING_B, RING_C, DAGGER, RING_A, RING_B};
    SetRow(HERO, full);
    EXPECT_EQ(UnequipToBag(HERO, 0), 0);
    EXPECT_EQ(Row(HERO), full);
}

// Rings carry every member's bit: the battle puts them on without asking,
// the menus ask, and both answer yes for every member. The two fill their
// ring slots in opposite orders, by design: the menus the second slot
// first, the battle the first.
TEST(EquipmentRules, EveryMemberMayWearEveryRingInTheMenusAndInBattle) {
    for (int ring = FIRST_RING; ring < FIRST_WEAPON; ++ring)
        for (int p = 0; p < PARTY_MEMBERS; ++p) {
            SetRow(p, {0, 0, 0, 0, ring});
            EXPECT_EQ(EquipFromSlot(p, 0, AUTO_TARGET), 1) << "ring " << ring << " member " << p;
            EXPECT_EQ(EquipmentSlots[p][3], ring) << "the menus fill the second ring slot first";
        }

    CPcList list;
    CPcList* const saved = PcList;
    PcList = &list;
    CUnit unit;
    unit.Type = static_cast<uint8_t>(MemberCharType(4));
    list.Units.PushBack(&unit);
    EXPECT_EQ(CPartyStatus::ChangeEquipment(4, RING_A, 0, CPartyStatus::EQUIP), 1);
    EXPECT_EQ(CPartyStatus::ChangeEquipment(4, RING_B, 0, CPartyStatus::EQUIP), 1);
    EXPECT_EQ(unit.Items[2], RING_A) << "the battle fills the first ring slot first";
    EXPECT_EQ(unit.Items[3], RING_B);
    list.Units.Unlink(&unit);
    PcList = saved;
}

int32_t ApBonusOf(std::initializer_list<int> items) {
    int32_t sum = 0;
    for (int id : items)
        for (int i = 0; i < ITEM_TABLE[id].effectCount; ++i)
            if (ITEM_TABLE[id].effects[i].kind == EFFECT_AP) sum += ITEM_TABLE[id].effects[i].value;
    return sum;
}

TEST(EquipmentRules, AUnitTakesOverAMenuChangeWithItsBonuses) {
    CUnit unit;
    const int32_t list[EQUIPMENT_SLOTS] = {SWORD, 0, RING_A, 0, DAGGER};
    ReplaceUnitEquipment(unit, list);
    EXPECT_TRUE(std::equal(std::begin(list), std::end(list), unit.Items));
    ASSERT_NE(ApBonusOf({RING_A}), 0);
    EXPECT_EQ(unit.Bonus[BONUS_AP], ApBonusOf({SWORD, RING_A})) << "worn items count, carried ones do not";
    const int32_t bare[EQUIPMENT_SLOTS] = {};
    ReplaceUnitEquipment(unit, bare);
    for (int32_t bonus : unit.Bonus) EXPECT_EQ(bonus, 0);
}

}  // namespace
