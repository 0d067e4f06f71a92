/*
 * Builds the number tables while compiling. Runs of consecutive keys expand into flat ascending
 * arrays, published as spans. The sound-effect rows start out unused and are then overwritten run
 * by run. Table sizes, chosen voice positions and the pack's entry total are checked during the
 * build, so a mistyped run stops compilation.
 */
#include "sound/soundtables.h"

#include "shell/keyruns.h"

#include <array>
#include <cstddef>

namespace {

constexpr KeyRun BGM_RUNS[] = {{1, 23}, {50, 50}};
constexpr KeyRun SCENARIO_SE_RUNS[] = {{1, 47}, {49, 55}, {57, 59}, {61, 72}};
// 10110029 stands three times (positions 482 to 484); a lookup finds 483.
constexpr KeyRun VOICE_RUNS[] = {
    {10020001, 10020055}, {10030001, 10030003}, {10030005, 10030017}, {10030019, 10030020},
    {10030022, 10030022}, {10030024, 10030028}, {10030030, 10030030}, {10030032, 10030034},
    {10030037, 10030177}, {10030180, 10030184}, {10030375, 10030413}, {10031111, 10031111},
    {10040001, 10040039}, {10040202, 10040216}, {10040669, 10040678}, {10050001, 10050095},
    {10090136, 10090161}, {10110001, 10110029}, {10110029, 10110029}, {10110029, 10110029},
    {10110030, 10110036}, {10110093, 10110111}, {10110114, 10110144}, {20090001, 20090001},
    {20429999, 20429999}, {20839999, 20839999}, {20849999, 20849999}, {21019999, 21019999},
};

// Keys 1 to 23 plus the single key 50 give 24 rows, so key 50 sits at position 23.
constexpr auto BGM = ExpandKeyRuns<24>(BGM_RUNS);
constexpr auto SCENARIO_SE = ExpandKeyRuns<69>(SCENARIO_SE_RUNS);
constexpr auto VOICES = ExpandKeyRuns<547>(VOICE_RUNS, true);
static_assert(VOICES[482] == 10110029 && VOICES[484] == 10110029 && VOICES[546] == 21019999);

// Rows in use with their voice counts; their locations are entries 0, 1, ...
// of pack 0 in row order.
struct SeRun {
    int first, last;
    uint32_t voices;
};
constexpr SeRun SE_RUNS[] = {
    {1, 7, 1},   {8, 17, 3},  {18, 18, 1}, {37, 38, 3}, {39, 39, 1}, {40, 63, 2},
    {64, 65, 1}, {70, 70, 1}, {81, 81, 1}, {83, 83, 1},
};

constexpr std::array<BattleSeRow, BATTLE_SE_ROWS> BuildSeTable() {
    std::array<BattleSeRow, BATTLE_SE_ROWS> rows{};
    for (int n = 0; n < BATTLE_SE_ROWS; ++n)
        rows[n] = {0, 1, static_cast<uint16_t>(n), SE_NO_LOCATION};
    // Row 0 is in use but has no voice and no location, so it takes no pack entry.
    rows[0] = {1, 0, 0, SE_NO_LOCATION};
    // Counts on across the gaps between runs: rows 1 to 7 take entries 0 to 6, row 8 takes 7, row
    // 18 takes 17 and row 37 takes 18.
    uint16_t entry = 0;
    for (const SeRun& run : SE_RUNS)
        for (int n = run.first; n <= run.last; ++n) rows[n] = {1, run.voices, static_cast<uint16_t>(n), entry++};
    // The table is constinit, so reaching this throw is a compile error. A run added or removed
    // must come with a new total here.
    if (entry != 50) throw "the sound-effect pack holds 50 entries";
    return rows;
}
}  // namespace

const std::span<const int32_t> BGM_NUMBERS{BGM};
const std::span<const int32_t> SCENARIO_SE_NUMBERS{SCENARIO_SE};
const std::span<const int32_t> VOICE_KEYS{VOICES};

constinit const std::array<BattleSeRow, BATTLE_SE_ROWS> BATTLE_SE_TABLE = BuildSeTable();
