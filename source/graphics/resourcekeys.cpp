/*
 * Expands eight lists of number runs into sorted key tables at compile time and finds a key's
 * position in such a table. Expand turns the runs into arrays, which the public spans then expose.
 * BinarySearchKey returns an index into the table, or -1 for an absent key. It relies on the
 * strictly ascending order that Expand enforces.
 */
#include "graphics/resourcekeys.h"

#include <array>
#include <cstddef>

namespace {

// Both ends belong to the run, so {44, 44} is the single key 44.
struct KeyRange {
    int32_t first, last;
};

// The tables are written as the runs of consecutive numbers they consist of
// and expanded at compile time; N is the table's size, checked against the
// runs so that a mistyped run cannot go unnoticed.
template <size_t N, size_t R>
constexpr std::array<int32_t, N> Expand(const KeyRange (&runs)[R]) {
    std::array<int32_t, N> keys{};
    size_t n = 0;
    // Lies below every key in use, so the first run may start at 0, as CHAR_RUNS does.
    int32_t previous = INT32_MIN;
    for (const KeyRange& run : runs) {
        // Reaching a throw during constant evaluation makes the build fail. Reversed, overlapping
        // and repeated runs are refused; a run that starts right after the previous one ends is
        // accepted.
        if (run.first > run.last || run.first <= previous) throw "runs must ascend";
        for (int32_t k = run.first; k <= run.last; ++k) {
            // Tested before the write, so a surplus key cannot land outside the array.
            if (n == N) throw "more keys than the table holds";
            keys[n++] = k;
        }
        previous = run.last;
    }
    if (n != N) throw "fewer keys than the table holds";
    return keys;
}

constexpr KeyRange BUSTUP_RUNS[] = {
    {201, 204},   {301, 308},   {310, 310},   {401, 406},   {601, 607},   {801, 806},
    {901, 904},   {1101, 1109}, {1301, 1301}, {1305, 1305}, {1307, 1308}, {1401, 1407},
    {1601, 1607}, {1701, 1701}, {1801, 1806}, {2101, 2103}, {2107, 2107}, {2301, 2308},
    {2501, 2507}, {2602, 2604}, {2606, 2606}, {4201, 4201}, {4301, 4303}, {4307, 4307},
    {4401, 4404}, {4501, 4504}, {8901, 8901}, {9101, 9101}, {9107, 9107}, {9201, 9201},
};
// Not a superset of BUSTUP_RUNS: 607 and 1407, for example, are only there.
constexpr KeyRange FACE_RUNS[] = {
    {1, 5},       {201, 204},   {301, 310},   {401, 406},   {409, 409},   {601, 606},
    {609, 609},   {801, 806},   {809, 809},   {901, 904},   {1101, 1109}, {1301, 1301},
    {1305, 1305}, {1307, 1308}, {1401, 1406}, {1409, 1409}, {1601, 1607}, {1609, 1609},
    {1701, 1701}, {1801, 1806}, {1809, 1809}, {2101, 2103}, {2107, 2107}, {2301, 2309},
    {2501, 2507}, {2509, 2509}, {2602, 2604}, {2606, 2606}, {2901, 2901}, {4201, 4201},
    {4301, 4303}, {4307, 4309}, {4401, 4404}, {4501, 4504}, {5301, 5301}, {5401, 5401},
    {8307, 8307}, {8407, 8407}, {8901, 8901}, {9001, 9001}, {9101, 9101}, {9107, 9107},
    {9201, 9201},
};
constexpr KeyRange CHAR_RUNS[] = {
    {0, 0},   {2, 4},   {6, 6},   {8, 9},   {11, 11}, {14, 14}, {16, 18}, {21, 21},
    {23, 23}, {25, 26}, {31, 33}, {40, 41}, {43, 43}, {45, 45}, {48, 48}, {51, 51},
    {53, 54}, {58, 61}, {63, 63}, {65, 66}, {68, 74}, {77, 84}, {88, 89}, {112, 116},
};
// Holds every CHAR_RUNS key plus 13, 29, 42, 44 and 121. Positions therefore differ between the
// two tables: key 14 is at index 8 there and at 9 here.
constexpr KeyRange SCRIPT_IMAGE_RUNS[] = {
    {0, 0},   {2, 4},   {6, 6},   {8, 9},   {11, 11}, {13, 14}, {16, 18},   {21, 21},
    {23, 23}, {25, 26}, {29, 29}, {31, 33}, {40, 45}, {48, 48}, {51, 51},   {53, 54},
    {58, 61}, {63, 63}, {65, 66}, {68, 74}, {77, 84}, {88, 89}, {112, 116}, {121, 121},
};
// Gaps take no slots: 1 to 17 fill indexes 0 to 16, and 19 follows at index 17.
constexpr KeyRange MAGIC_RUNS[] = {
    {1, 17}, {19, 25}, {27, 42}, {44, 44}, {101, 106},
};
constexpr KeyRange MAGICSIM_RUNS[] = {
    {1, 4}, {101, 104}, {601, 604}, {1301, 1304}, {1401, 1404},
};
constexpr KeyRange BACKGRD_RUNS[] = {
    {1, 37},           {50, 50},          {1000, 1162},      {1500, 1520},      {2000, 2016},
    {400101, 400105},  {400201, 400201},  {400301, 400301},  {400401, 400401},  {400501, 400502},
    {400601, 400612},  {400701, 400701},  {500010, 500012},  {500020, 500020},  {500030, 500031},
    {500040, 500041},  {500050, 500050},  {500060, 500060},  {500070, 500070},  {500080, 500080},
    {500090, 500090},  {500100, 500100},  {500110, 500110},  {500120, 500121},  {500130, 500131},
    {500140, 500140},  {500150, 500150},  {500160, 500160},  {500170, 500170},  {500180, 500181},
    {500190, 500190},  {500200, 500200},  {500210, 500210},  {500220, 500220},  {500230, 500230},
    {500240, 500240},  {501010, 501010},  {501020, 501020},  {501030, 501030},  {501040, 501040},
    {501050, 501050},  {501060, 501060},  {501070, 501070},  {501080, 501080},  {501090, 501090},
    {501100, 501100},  {501110, 501110},  {501120, 501121},  {501130, 501130},  {501140, 501140},
    {501150, 501150},  {501160, 501160},  {501170, 501170},  {501180, 501180},  {501190, 501190},
    {501201, 501203},  {501210, 501210},  {501221, 501222},  {501230, 501230},  {501240, 501240},
    {501250, 501250},  {501260, 501260},  {501271, 501272},
};
constexpr KeyRange BGANI_RUNS[] = {
    {20100, 20114},   {20200, 20214},   {20300, 20314},   {30100, 30112},   {30200, 30208},
    {30300, 30313},   {40100, 40111},   {40200, 40209},   {40300, 40311},   {50100, 50111},
    {50200, 50209},   {50300, 50308},   {60100, 60114},   {60200, 60208},   {60300, 60307},
    {70100, 70111},   {70200, 70210},   {70300, 70310},   {80100, 80111},   {80200, 80209},
    {80300, 80310},   {90100, 90106},   {90200, 90210},   {90300, 90307},   {100100, 100111},
    {100200, 100214}, {100300, 100312}, {100400, 100410}, {110100, 110108}, {110200, 110210},
    {110300, 110314},
};

// The sizes are written by hand and must change with the runs: MAGICSIM has five runs of four
// keys, hence 20.
constexpr auto BUSTUP = Expand<110>(BUSTUP_RUNS);
constexpr auto FACE = Expand<130>(FACE_RUNS);
constexpr auto CHAR = Expand<56>(CHAR_RUNS);
constexpr auto SCRIPT_IMAGE = Expand<61>(SCRIPT_IMAGE_RUNS);
constexpr auto MAGIC = Expand<47>(MAGIC_RUNS);
constexpr auto MAGICSIM = Expand<20>(MAGICSIM_RUNS);
constexpr auto BACKGRD = Expand<325>(BACKGRD_RUNS);
constexpr auto BGANI = Expand<357>(BGANI_RUNS);

}  // namespace

// The spans own nothing; they view the arrays above, which last for the whole program.
const std::span<const int32_t> BUSTUP_KEYS = BUSTUP;
const std::span<const int32_t> FACE_KEYS = FACE;
const std::span<const int32_t> CHAR_KEYS = CHAR;
const std::span<const int32_t> SCRIPT_IMAGE_KEYS = SCRIPT_IMAGE;
const std::span<const int32_t> MAGIC_KEYS = MAGIC;
const std::span<const int32_t> MAGICSIM_KEYS = MAGICSIM;
const std::span<const int32_t> BACKGRD_KEYS = BACKGRD;
const std::span<const int32_t> BGANI_KEYS = BGANI;

// The table must ascend strictly and hold at least `count` entries. In MAGICSIM, key 103 is sought
// at index 9 (602), then 4 (101), then found at 6.
int32_t BinarySearchKey(const int32_t* table, int32_t count, int32_t key) {
    if (count < 1) return -1;
    int32_t low = 0;
    int32_t high = count - 1;
    int32_t probe = high >> 1;
    // With one entry low equals high at once, so the loop below would not look at it.
    if (count == 1) return table[0] == key ? 0 : -1;
    int32_t before = -1;  // the probe of the step before the current one
    while (low != high) {
        int32_t value = table[probe];
        if (key == value) return probe;
        int32_t next;
        if (key > value) {
            // The bound stays on the probed entry instead of moving past it, so the range does not
            // shrink below two neighbours by itself; the `before` test ends such a search.
            low = probe;
            next = (low + high) >> 1;
            // Halving rounds down, so with high at low + 1 the same entry would be probed again
            // without this step. If the key exceeds the last entry, next passes the end, but low
            // then equals high and the loop stops before reading it.
            if (next == low) ++next;
        } else {
            high = probe;
            next = (low + high) >> 1;
            // Happens only when the key is below the first entry; next becomes -1 and is not read.
            if (next == high) --next;
        }
        // Swinging back between two neighbours that both differ: absent.
        if (next == before) return -1;
        // Key 5 in MAGICSIM probes 9, 4, 2, 3 and 4 again; the next probe would be 3, which equals
        // `before`, so the answer is -1.
        before = probe;
        probe = next;
    }
    return -1;
}
