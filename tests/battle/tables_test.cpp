// The game-data tables: the fixed values, and the content checked against
// the facts the rest of the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "game/fixed_tables.h"
#include "game/shops.h"
#include "game/tables.h"
#include "shell/sjis.h"

namespace {

// Table text is Shift-JIS, while the literals in this source are UTF-8, so text has to pass
// through here before the two can be compared.
std::string Utf8(const char* sjis) { return SjisToUtf8(sjis); }

// Checks the link between party index and character type in both directions: first from each party
// index to its type, then from each defined type back to the index it claims. Either direction
// alone would miss a stray second type claiming a member's index.
TEST(GameDataTables, PartyMembersHaveTheirTypesAndEveryOtherDefinedTypeIsNobody) {
    for (int p = 0; p < PARTY_MEMBERS; ++p) {
        EXPECT_EQ(CHAR_TYPE_TABLE[MEMBER_TYPES[p]].partyIndex, p);
        EXPECT_EQ(MemberCharType(p), MEMBER_TYPES[p]);
        EXPECT_EQ(MemberPartyIndex(MEMBER_TYPES[p]), p);
    }
    int members = 0;
    for (int t = 0; t < DEFINED_CHAR_TYPES; ++t) {
        const int p = CHAR_TYPE_TABLE[t].partyIndex;
        // Has to come before the index is used, since NOT_A_MEMBER is no position in MEMBER_TYPES.
        // What is left must be exactly the types that the first loop saw, which the count after
        // the loop confirms.
        if (p == NOT_A_MEMBER) continue;
        ++members;
        EXPECT_EQ(MEMBER_TYPES[p], t) << "type " << t;
    }
    EXPECT_EQ(members, PARTY_MEMBERS);
    for (int t = DEFINED_CHAR_TYPES; t < CHAR_TYPE_COUNT; ++t) {
        // The rows past the defined types are compared byte for byte with the last row of the
        // table, so one differing byte in an unused column is enough to fail.
        EXPECT_EQ(std::memcmp(&CHAR_TYPE_TABLE[t], &CHAR_TYPE_TABLE[CHAR_TYPE_COUNT - 1], sizeof(CharTypeRow)), 0);
        EXPECT_EQ(CHAR_TYPE_TABLE[t].partyIndex, 0);
        EXPECT_EQ(CHAR_TYPE_TABLE[t].name, nullptr);
        // The all-zero rows carry party index 0 but are nobody.
        EXPECT_EQ(MemberPartyIndex(t), -1);
    }
    // Numbers outside the tables must give -1 in both directions, never 0, because 0 is the index
    // of a real member.
    EXPECT_EQ(MemberPartyIndex(-1), -1);
    EXPECT_EQ(MemberPartyIndex(500), -1);
    EXPECT_EQ(MemberCharType(11), -1);
}

// Pins the totals over the whole table, so editing the flags of a single row shows up here even
// when that row is not named in the test.
TEST(GameDataTables, CharacterTypeCountsOfFlyersRangedAndNonFighters) {
    int flies = 0, noMelee = 0, ranged = 0, thrust = 0;
    for (int t = 0; t < CHAR_TYPE_COUNT; ++t) {
        const CharTypeRow& row = CHAR_TYPE_TABLE[t];
        // The flags are added up as numbers. The sum is a count only because the checks below hold
        // each flag to 0 or 1; a 2 would count one type twice.
        flies += row.flies;
        noMelee += row.noMelee;
        ranged += row.rangeClass == 1;
        thrust += row.rangeClass == 2;
        EXPECT_LE(row.flies, 1);
        EXPECT_LE(row.noMelee, 1);
        EXPECT_LE(row.rangeClass, 2);
        // Only defined types have a name, as the rows after them hold a null pointer that strlen
        // must not be given.
        if (t < DEFINED_CHAR_TYPES) {
            EXPECT_NE(row.name, nullptr);
            EXPECT_GT(std::strlen(row.name), 0u) << "type " << t;
            // Hit sparks the effect list can draw.
            EXPECT_TRUE(std::set<int>({0, 2, 3, 4, 5, 6, 12, 37}).count(row.hitEffect)) << "type " << t;
            // Battle sounds that are in use (0 none).
            for (int se : {row.attackSe, row.hitSe, row.stepSe}) {
                EXPECT_TRUE(se == 0 || (se >= 1 && se <= 18)) << "type " << t;
            }
        }
    }
    EXPECT_EQ(flies, 9);
    EXPECT_EQ(noMelee, 8);
    EXPECT_EQ(ranged, 3);
    EXPECT_EQ(thrust, 8);
    // The archers that reach four steps and the lancers with the line shape.
    EXPECT_EQ(CHAR_TYPE_TABLE[6].rangeClass, 1);
    EXPECT_EQ(CHAR_TYPE_TABLE[92].rangeClass, 1);
    EXPECT_EQ(CHAR_TYPE_TABLE[7].rangeClass, 2);
    EXPECT_EQ(CHAR_TYPE_TABLE[91].rangeClass, 2);
}

// Ties each item id to its category, then checks what each category promises: who may wear it,
// which effects it may have and what the party starts with.
TEST(GameDataTables, ItemsFollowTheirIdRangesAndTheStartingEquipmentFits) {
    for (int id = 0; id < ITEM_COUNT; ++id) {
        const ItemRow& row = ITEM_TABLE[id];
        EXPECT_EQ(row.id, id);
        // Read from left to right, ids 0 to 20 are consumables, 21 to 40 rings, 41 to 175 weapons
        // and the rest armour. Inserting an item in the middle shifts these limits.
        const uint32_t expected = id <= 20 ? ITEM_CONSUMABLE : id < 41 ? ITEM_RING : id < 176 ? ITEM_WEAPON : ITEM_ARMOUR;
        EXPECT_EQ(row.Category(), expected) << "item " << id;
        EXPECT_GE(row.effectCount, 0);
        // The count bounds the loops over the effects further down, so it has to be in range
        // before they can be relied on.
        EXPECT_LE(row.effectCount, 3);
        EXPECT_GE(row.price, 0);
        EXPECT_GE(row.status, 0);
        EXPECT_LE(row.status, 4);
        EXPECT_GT(std::strlen(row.name), 0u) << "item " << id;
        // Every member may wear every ring: the battle puts rings on without
        // a mask, the menus test it.
        if (row.Category() == ITEM_RING) {
            EXPECT_EQ(row.maskCategory & 0xFFFF, 0xFFFFu) << "item " << id;
        }
        if (row.Category() == ITEM_CONSUMABLE) {
            // The low 16 bits of this column are the wearer mask. A consumable has none of them
            // set, so no member can equip it.
            EXPECT_EQ(row.maskCategory & 0xFFFF, 0u) << "item " << id;
        }
        if (row.Category() == ITEM_WEAPON || row.Category() == ITEM_ARMOUR) {
            // The test looks at the lowest eleven bits only; a weapon or armour whose mask has
            // bits set only above them would fail.
            EXPECT_NE(row.maskCategory & 0x07FF, 0u) << "nobody can equip item " << id;
            for (int i = 0; i < row.effectCount; ++i) {
                EXPECT_GE(row.effects[i].kind, EFFECT_SP) << "item " << id;
                EXPECT_LE(row.effects[i].kind, EFFECT_QP) << "item " << id;
            }
        }
        // Id 20 lies in the consumable range but is left out here, so it may be without an effect.
        if (id < 20) {
            EXPECT_GE(row.effectCount, 1) << "consumable " << id;
        }
    }
    EXPECT_EQ(ITEM_TABLE[SPECIAL_ITEM].price, 0);
    EXPECT_EQ(ITEM_TABLE[SPECIAL_ITEM].effectCount, 0);
    // The starting equipment must be wearable by its owner.
    for (int p = 0; p < PARTY_MEMBERS; ++p) {
        for (int slot = 0; slot < 2; ++slot) {
            const int id = EQUIPMENT_TEMPLATE[p][slot];
            // A 0 in the template is taken as an empty slot. Item 0 is a consumable by the ranges
            // above, so skipping it loses no weapon or armour.
            if (id != 0) {
                EXPECT_TRUE(ITEM_TABLE[id].Equippable(p)) << "member " << p << " item " << id;
            }
        }
    }
    // A ring with movement points exists (the menus show it, the battle does not).
    bool ringWithSp = false;
    for (int id = FIRST_RING; id < FIRST_WEAPON; ++id) {
        for (int i = 0; i < ITEM_TABLE[id].effectCount; ++i) ringWithSp |= ITEM_TABLE[id].effects[i].kind == EFFECT_SP;
    }
    EXPECT_TRUE(ringWithSp);
}

// Some spell ids are written out as numbers here, so moving a row of SPELL_TABLE breaks the test
// even if its contents stay the same.
TEST(GameDataTables, SpellsWithBehaviourOfTheirOwnHaveTheMatchingColumns) {
    for (int id = 40; id <= 43; ++id) EXPECT_EQ(SPELL_TABLE[id].spellClass, SPELL_CURE) << id;
    for (int id = 44; id <= 48; ++id) EXPECT_EQ(SPELL_TABLE[id].spellClass, SPELL_STRENGTHEN) << id;
    for (int id : {6, 14, 19, 20, 21, 22, 23, 24, 36, 37, 38, 39}) EXPECT_EQ(SPELL_TABLE[id].spellClass, SPELL_ATTACK) << id;
    EXPECT_EQ(SPELL_TABLE[2].spellClass, SPELL_HEAL);
    EXPECT_EQ(SPELL_TABLE[2].areaType, 5);
    EXPECT_EQ(SPELL_TABLE[6].areaType, 4);
    EXPECT_EQ(SPELL_TABLE[14].areaType, 4);
    // The four spells give the statuses in order: 36 gives 1, 37 gives 2, 38 gives 3 and 39 gives
    // 4.
    for (int id = 36; id <= 39; ++id) EXPECT_EQ(SPELL_TABLE[id].status, id - 35);
    for (int id = SPELL_FIRST_SUPER_MOVE; id < SPELL_COUNT; ++id) EXPECT_EQ(SPELL_TABLE[id].spellClass, SPELL_ATTACK);
    // Only super-move numbers with a picture series are played by a cast.
    const std::set<int> magicImages = [] {
        std::set<int> s;
        for (int i = 1; i <= 44; ++i) {
            if (i != 18 && i != 26 && i != 43) s.insert(i);
        }
        return s;
    }();
    // Starts at 1 because spell id 0 stands for no spell: the lists of initial spells use it as
    // their end mark.
    for (int id = 1; id < SPELL_COUNT; ++id) {
        const SpellRow& s = SPELL_TABLE[id];
        EXPECT_GT(std::strlen(s.name), 0u) << id;
        EXPECT_GE(s.spellClass, 0);
        EXPECT_LE(s.spellClass, 3);
        EXPECT_GE(s.areaType, 0);
        EXPECT_LE(s.areaType, 5);
        EXPECT_GE(s.quakeRow, 0);
        EXPECT_LE(s.quakeRow, 2);
        EXPECT_GE(s.filterMode, 0);
        EXPECT_LE(s.filterMode, 10);
        EXPECT_GE(s.picture, 1) << id;
        EXPECT_LE(s.picture, 6) << id;
        EXPECT_TRUE(s.superMove == 0 || s.superMove == 12 || s.superMove == 13 || s.superMove == 14) << id;
        EXPECT_TRUE(s.pictureCount == 0 || s.pictureCount == 1) << id;
        for (int k = 0; k < s.pictureCount; ++k) EXPECT_TRUE(magicImages.count(s.pictures[k].picture)) << id;
        EXPECT_TRUE(s.sound == 0 || (s.sound >= 40 && s.sound <= 63)) << id;
    }
    for (int p = 0; p < PARTY_MEMBERS; ++p) {
        // A member's list ends at the first 0 or after ten slots. The slot number is tested first,
        // so a full list is not read beyond its tenth entry.
        for (int i = 0; i < 10 && INITIAL_SPELLS[p][i] != 0; ++i) {
            EXPECT_TRUE(SPELL_TABLE[INITIAL_SPELLS[p][i]].Learnable(p)) << "member " << p;
        }
    }
}

TEST(GameDataTables, TreasuresLieOnEveryStage) {
    int total = 0;
    // Row 0 belongs to no stage and must stay empty; stages count from 1.
    EXPECT_EQ(TREASURE_TABLE[0].count, 0);
    for (int stage = 1; stage < STAGE_ROWS; ++stage) {
        const TreasureRow& row = TREASURE_TABLE[stage];
        EXPECT_GE(row.count, 1) << stage;
        EXPECT_LE(row.count, 8) << stage;
        total += row.count;
        std::set<std::pair<int, int>> cells;
        for (int i = 0; i < row.count; ++i) {
            const TreasureEntry& e = row.entries[i];
            // Inserting reports false when the cell is already in the set, so two treasures on the
            // same column and row of one stage fail.
            EXPECT_TRUE(cells.insert({e.column, e.row}).second) << "stage " << stage;
            // Values from MONEY_ITEM upwards pass at once. Anything lower must not be negative and
            // must not be the special item.
            EXPECT_TRUE(e.item >= MONEY_ITEM || (e.item >= 0 && e.item != SPECIAL_ITEM)) << "stage " << stage;
        }
    }
    // The sum catches a treasure lost from a stage that still has between 1 and 8 of them, which
    // the limits above would let through.
    EXPECT_EQ(total, 136);
}

// Spot checks, several of them on neighbouring entries: 35 holds 50 and 36 holds 0, 48 holds 0 and
// 49 holds 20. A table that slips by one entry fails at such an edge.
TEST(GameDataTables, FixedTablesKeepTheirValues) {
    EXPECT_EQ(POWER_TABLE[5], -18);
    EXPECT_EQ(POWER_TABLE[35], 50);
    EXPECT_EQ(POWER_TABLE[36], 0);
    EXPECT_EQ(POWER_TABLE[48], 0);
    EXPECT_EQ(POWER_TABLE[49], 20);
    EXPECT_EQ(POWER_TABLE[57], 200);
    EXPECT_EQ(POWER_TABLE[61], 0);
    EXPECT_EQ(EXP_TABLE[7].knockOut, 100);
    EXPECT_EQ(GROWTH_TABLE[7][GROW_MP], 19);
    EXPECT_EQ(GROWTH_TABLE[11][GROW_HP], 0);
    EXPECT_EQ(PARTY_RECORD_TEMPLATE[5].mp, -4);
    EXPECT_EQ(STAGE_REWARDS[8].first.items[2], 8);
    EXPECT_EQ(STAGE_REWARDS[37].first.money, 20000);
    for (const StageRewardRow& row : STAGE_REWARDS) EXPECT_EQ(row.second.items[0], -1);
    EXPECT_EQ(QUAKE_TABLE[2][24], 210);
    EXPECT_EQ(QUAKE_TABLE[2][28], 0);
    // Shapes end with a dy of 100 inside their 30 pairs; shape 3 holds 25.
    const int lengths[5] = {1, 5, 13, 25, 8};
    for (int s = 0; s < 5; ++s) {
        // Counts the pairs in front of the end mark. The limit is tested before the pair is read,
        // so a shape without a mark stops at AREA_SHAPE_PAIRS and then fails, as no expected
        // length is that large.
        int n = 0;
        while (n < AREA_SHAPE_PAIRS && AREA_SHAPES[s][n].dy != AREA_SHAPE_END) ++n;
        EXPECT_EQ(n, lengths[s]) << "shape " << s;
    }
    EXPECT_EQ(AREA_RINGS[23].dx, 2);
    EXPECT_EQ(AREA_RINGS[23].dy, -1);
}

// An index outside a table must yield a neutral answer, such as an empty text, a count of 0 or
// false, so that callers can use the result without testing the index first.
TEST(GameDataTables, AccessorsAnswerSafelyForAnyIndex) {
    for (int bad : {-1, 127, 1000}) {
        // This differs from the unused rows inside the table, which carry party index 0. An index
        // outside the table says outright that it is nobody.
        EXPECT_EQ(CharType(bad).partyIndex, NOT_A_MEMBER);
        EXPECT_STREQ(CharTypeName(bad), "");
    }
    EXPECT_EQ(Item(208).effectCount, 0);
    EXPECT_EQ(Item(-5).status, 0);
    EXPECT_FALSE(Item(208).Equippable(0));
    EXPECT_EQ(Spell(61).mpCost, 0);
    EXPECT_STREQ(ItemName(300), "");
    EXPECT_STREQ(ClassName(15), "");
    EXPECT_EQ(StageTreasureRow(38).count, 0);
    // Both start at -1, so the final comparison can succeed only if the accepted call has filled
    // them in.
    int32_t first = -1, last = -1;
    EXPECT_FALSE(ActorAnimFrames(0, 9, first, last));
    EXPECT_FALSE(ActorAnimFrames(0, 37, first, last));
    EXPECT_FALSE(ActorAnimFrames(127, 10, first, last));
    EXPECT_TRUE(ActorAnimFrames(0, 11, first, last));
    // Each animation takes two neighbouring columns, first and last frame. Number 11 therefore
    // reads columns 22 and 23.
    EXPECT_EQ(first, ACTOR_ANIM_TABLE[0][22]);
    EXPECT_EQ(last, ACTOR_ANIM_TABLE[0][23]);
}

TEST(GameDataTables, TextsComeOutInShiftJisAndTypeZeroCarriesTheHeroName) {
    EXPECT_EQ(Utf8(CharTypeName(4)), "セリア");
    EXPECT_EQ(Utf8(ItemName(0)), "傷薬");
    EXPECT_EQ(Utf8(ClassName(0)), "剣士");
    EXPECT_STRNE(CharTypeName(4), "セリア");  // not the UTF-8 bytes
    const char* hero = SJ("アキラ");
    BindCharTypeZeroName(hero);
    // Compares the pointers, not the letters: the bound name is handed back as the very pointer
    // that was given, so its text has to outlive the binding.
    EXPECT_EQ(CharTypeName(0), hero);
    // Binding null brings back the built-in name. It also undoes the change for tests that run
    // later in the same process, since the binding outlives the call that made it.
    BindCharTypeZeroName(nullptr);
    EXPECT_EQ(Utf8(CharTypeName(0)), "ユウ");
}

TEST(GameDataTables, ShopCataloguesListTheirCategoriesKindAtSensiblePrices) {
    EXPECT_TRUE(ShopCataloguesValid());
    for (int kind : {EQUIPMENT_SHOP, MAGIC_SHOP}) {
        const ShopCatalogueRow* table = ShopCatalogue(kind);
        // The highest price seen so far in each category. It carries over from shop to shop and
        // starts again at 0 for the other kind of shop.
        int dearest[SHOP_CATEGORIES] = {};
        for (int shop = 0; shop < SHOP_COUNT; ++shop) {
            for (int c = 0; c < SHOP_CATEGORIES; ++c) {
                const int count = table[shop].counts[c];
                ASSERT_LE(count, SHOP_CATEGORY_SLOTS) << "shop " << shop << " category " << c;
                // Equipment shops must have goods in every category, magic shops in just two. The
                // comparison works both ways, so goods in a category that should be empty fail as
                // well.
                const bool stocked = kind == EQUIPMENT_SHOP || c == MAGIC_SPELLS || c == MAGIC_CONSUMABLES;
                EXPECT_EQ(count > 0, stocked) << "kind " << kind << " shop " << shop << " category " << c;
                std::set<int> seen;
                int top = 0;
                for (int p = 0; p < SHOP_CATEGORY_SLOTS; ++p) {
                    const int id = table[shop].ids[c][p];
                    // The count marks the end of a list, not the first 0, because 0 is also the id
                    // of a real consumable.
                    if (p >= count) {
                        EXPECT_EQ(id, 0) << "an id past the count: shop " << shop << " category " << c;
                        continue;
                    }
                    EXPECT_TRUE(seen.insert(id).second) << "listed twice: " << id;
                    EXPECT_EQ(CatalogueId(kind, shop, c, p), id);
                    int price = 0;
                    bool someoneUses = false;
                    if (kind == MAGIC_SHOP && c == MAGIC_SPELLS) {
                        // ASSERT leaves the test at once, where EXPECT would go on and read
                        // SPELL_TABLE with an id outside it.
                        ASSERT_GT(id, 0);
                        ASSERT_LT(id, SPELL_COUNT);
                        price = SPELL_TABLE[id].price;
                        for (int m = 0; m < PARTY_MEMBERS; ++m) someoneUses |= SPELL_TABLE[id].Learnable(m);
                    } else {
                        ASSERT_LT(id, ITEM_COUNT);
                        const ItemRow& item = ITEM_TABLE[id];
                        // In an equipment shop categories 0 to 4 are weapons, 5 is armour and any
                        // later one rings. In a magic shop whatever reaches this branch is a
                        // consumable.
                        const uint32_t want = kind == MAGIC_SHOP ? ITEM_CONSUMABLE
                                              : c < 5            ? ITEM_WEAPON
                                              : c == 5           ? ITEM_ARMOUR
                                                                 : ITEM_RING;
                        EXPECT_EQ(item.Category(), want) << "item " << id << " in category " << c;
                        if (kind == MAGIC_SHOP) {
                            EXPECT_LT(id, CONSUMABLE_COUNT) << "a consumable the party counts";
                        }
                        price = item.price;
                        for (int m = 0; m < PARTY_MEMBERS; ++m) someoneUses |= item.Equippable(m);
                        // Consumables have an empty wearer mask, so Equippable cannot say who uses
                        // them; they count as usable by everyone.
                        if (kind == MAGIC_SHOP) someoneUses = true;
                    }
                    // Sold back at half, and so never for nothing.
                    EXPECT_GE(price, 2) << "kind " << kind << " id " << id;
                    EXPECT_TRUE(someoneUses) << "nobody can use " << id;
                    top = std::max(top, price);
                }
                // A later town never sells worse than an earlier one.
                EXPECT_GE(top, dearest[c]) << "kind " << kind << " shop " << shop << " category " << c;
                dearest[c] = std::max(dearest[c], top);
            }
        }
    }
}

// Each case spoils one argument and leaves the others usable, so a missing check on any of them
// shows by itself. Category 2 of the magic shop is within range but has nothing in it.
TEST(GameDataTables, ShopLookupsOutsideTheTablesFindNothing) {
    struct Case {
        int kind, shop, category, position;
    } cases[] = {
        {EQUIPMENT_SHOP, -1, 0, 0}, {EQUIPMENT_SHOP, SHOP_COUNT, 0, 0}, {EQUIPMENT_SHOP, 0, -1, 0},
        {EQUIPMENT_SHOP, 0, SHOP_CATEGORIES, 0}, {EQUIPMENT_SHOP, 0, 0, -1},
        {EQUIPMENT_SHOP, 0, 0, SHOP_CATEGORY_SLOTS}, {MAGIC_SHOP, 0, 2, 0}, {2, 0, 0, 0}, {-1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CatalogueId(c.kind, c.shop, c.category, c.position), -1)
            << c.kind << " " << c.shop << " " << c.category << " " << c.position;
    }
    // The last article sits at count - 1. The slot after it holds 0, which must not come back as
    // item 0.
    EXPECT_EQ(CatalogueId(EQUIPMENT_SHOP, 0, 0, CatalogueCount(EQUIPMENT_SHOP, 0, 0)), -1) << "one past the count";
    EXPECT_EQ(CatalogueCount(MAGIC_SHOP, SHOP_COUNT, 0), 0);
    EXPECT_FALSE(ShopRowValid(EQUIPMENT_SHOP, SHOP_COUNT));
    EXPECT_FALSE(ShopRowValid(MAGIC_SHOP, -1));
    EXPECT_TRUE(ValidShopNumber(0));
    EXPECT_TRUE(ValidShopNumber(SHOP_COUNT - 1));
    EXPECT_FALSE(ValidShopNumber(SHOP_COUNT));
}

TEST(GameDataTables, ShopkeepersGreetInTheirRecordsWithTheirVoices) {
    // Indexed by kind and then tier, so this relies on the two shop kinds being 0 and 1.
    const int32_t voices[2][SHOPKEEPER_TIERS] = {{21019999, 20839999, 20839999}, {20429999, 20849999, 20849999}};
    for (int kind : {EQUIPMENT_SHOP, MAGIC_SHOP}) {
        for (int tier = 0; tier < SHOPKEEPER_TIERS; ++tier) {
            const std::string speaker = ShopkeeperSpeaker(kind, tier), greeting = ShopkeeperGreeting(kind, tier);
            EXPECT_FALSE(speaker.empty());
            // Strictly smaller, which leaves one byte of the record for the closing zero.
            EXPECT_LT(speaker.size(), size_t(SHOPKEEPER_TEXT_BYTES));
            EXPECT_LT(greeting.size(), size_t(SHOPKEEPER_TEXT_BYTES));
            EXPECT_EQ(greeting.back(), '#') << "every line ends";
            // Since the text must end in '#', the number of marks equals the number of lines:
            // "a#b#" has two.
            const auto lines = std::count(greeting.begin(), greeting.end(), '#');
            EXPECT_GE(lines, 1);
            EXPECT_LE(lines, 4) << "the text window shows four lines";
            EXPECT_EQ(ShopkeeperVoice(kind, tier), voices[kind][tier]);
        }
    }
    // An unknown kind or tier gives an empty text and voice 0, not the entry of a neighbour.
    EXPECT_STREQ(ShopkeeperGreeting(EQUIPMENT_SHOP, 3), "");
    EXPECT_STREQ(ShopkeeperSpeaker(2, 0), "");
    EXPECT_EQ(ShopkeeperVoice(MAGIC_SHOP, -1), 0);
}

}  // namespace
