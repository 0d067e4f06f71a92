#include "graphics/resourcekeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct TableCase {
    const char* name;
    std::span<const int32_t> table;
    size_t count;
    int32_t first, last;
};

const TableCase TABLES[] = {
    {"BUSTUP_KEYS", BUSTUP_KEYS, 110, 201, 9201},
    {"FACE_KEYS", FACE_KEYS, 130, 1, 9201},
    {"CHAR_KEYS", CHAR_KEYS, 56, 0, 116},
    {"SCRIPT_IMAGE_KEYS", SCRIPT_IMAGE_KEYS, 61, 0, 121},
    {"MAGIC_KEYS", MAGIC_KEYS, 47, 1, 106},
    {"MAGICSIM_KEYS", MAGICSIM_KEYS, 20, 1, 1404},
    {"BACKGRD_KEYS", BACKGRD_KEYS, 325, 1, 501272},
    {"BGANI_KEYS", BGANI_KEYS, 357, 20100, 110314},
};

TEST(ResourceKeys, EveryKeyIsFoundAtItsPositionAndItsAbsentNeighboursAreRefused) {
    for (const TableCase& t : TABLES) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(t.table.size(), t.count);
        EXPECT_EQ(t.table.front(), t.first);
        EXPECT_EQ(t.table.back(), t.last);
        for (size_t i = 0; i < t.table.size(); ++i) {
            const int32_t key = t.table[i];
            ASSERT_EQ(BinarySearchKey(t.table, key), int32_t(i)) << key;
            for (int32_t neighbour : {key - 1, key + 1}) {
                bool present = (i > 0 && t.table[i - 1] == neighbour) ||
                               (i + 1 < t.table.size() && t.table[i + 1] == neighbour);
                if (!present) {
                    ASSERT_EQ(BinarySearchKey(t.table, neighbour), -1) << neighbour;
                }
            }
        }
        EXPECT_EQ(BinarySearchKey(t.table, INT32_MIN), -1);
        EXPECT_EQ(BinarySearchKey(t.table, INT32_MAX), -1);
    }
}

TEST(ResourceKeys, PositionsNamedForTheLoaders) {
    EXPECT_EQ(BinarySearchKey(BUSTUP_KEYS, 405), 17);
    EXPECT_EQ(BinarySearchKey(BACKGRD_KEYS, 1000), 38);
    EXPECT_EQ(BinarySearchKey(BACKGRD_KEYS, 1026), 64);
    EXPECT_EQ(BinarySearchKey(BUSTUP_KEYS, 205), -1);
}

TEST(ResourceKeys, SmallTablesAndTheSingleEntry) {
    const int32_t one[] = {7};
    EXPECT_EQ(BinarySearchKey(one, 1, 7), 0);
    EXPECT_EQ(BinarySearchKey(one, 1, 6), -1);
    EXPECT_EQ(BinarySearchKey(one, 1, 8), -1);
    const int32_t two[] = {3, 9};
    EXPECT_EQ(BinarySearchKey(two, 2, 3), 0);
    EXPECT_EQ(BinarySearchKey(two, 2, 9), 1);
    for (int32_t k : {2, 4, 10}) EXPECT_EQ(BinarySearchKey(two, 2, k), -1) << k;
    EXPECT_EQ(BinarySearchKey(two, 0, 3), -1) << "an empty table finds nothing";
}

// The probe order: low = 0, high = count - 1, probe = high / 2; a greater key
// moves low to the probe and probes the middle (one up when it equals low);
// a smaller one moves high likewise.
TEST(ResourceKeys, RepeatedNumbersGiveThePositionTheProbeOrderReachesFirst) {
    // 8 entries: probe 3 holds 4, so low = 3 and the next probe (3 + 7) / 2 = 5 finds it.
    const int32_t a[] = {1, 2, 3, 4, 5, 5, 5, 9};
    EXPECT_EQ(BinarySearchKey(a, 8, 5), 5);
    // Probe 3 holds the key already.
    const int32_t b[] = {1, 2, 5, 5, 5, 8, 9, 10};
    EXPECT_EQ(BinarySearchKey(b, 8, 5), 3);
    // Probes 4, then high 4: (0+4)/2 = 2 -> 2 is 5.
    const int32_t c[] = {1, 5, 5, 5, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(BinarySearchKey(c, 10, 5), 2);
}

TEST(ResourceKeys, SearchEndsOnEveryTableShape) {
    // Ascending tables of every size up to 70 with gaps and repeats: every
    // search returns a position holding the key, or -1 for an absent key.
    uint32_t seed = 12345;
    for (int32_t count = 1; count <= 70; ++count) {
        std::vector<int32_t> table;
        int32_t v = -5;
        for (int32_t i = 0; i < count; ++i) {
            seed = seed * 214013u + 2531011u;
            v += static_cast<int32_t>((seed >> 16) % 3) * 2;  // steps of 0, 2 or 4
            table.push_back(v);
        }
        for (int32_t key = table.front() - 2; key <= table.back() + 2; ++key) {
            int32_t at = BinarySearchKey(table.data(), count, key);
            bool present = std::find(table.begin(), table.end(), key) != table.end();
            if (present) {
                ASSERT_GE(at, 0) << "count " << count << " key " << key;
                ASSERT_EQ(table[size_t(at)], key);
            } else {
                ASSERT_EQ(at, -1) << "count " << count << " key " << key;
            }
        }
    }
}

}  // namespace
