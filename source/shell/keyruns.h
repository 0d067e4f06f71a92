// Number tables written as the runs of consecutive numbers they consist of
// and expanded at compile time. N is the table's size, checked against the
// runs, so that a mistyped run cannot go unnoticed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct KeyRun {
    int32_t first, last;
};

// Runs must ascend; with `mayTouch` a run may start at the number the run
// before it ended with (a table that repeats one number).
template <size_t N, size_t R>
constexpr std::array<int32_t, N> ExpandKeyRuns(const KeyRun (&runs)[R], bool mayTouch = false) {
    std::array<int32_t, N> keys{};
    size_t n = 0;
    int32_t previous = INT32_MIN;
    for (const KeyRun& run : runs) {
        if (run.first > run.last) throw "a run must not descend";
        if (mayTouch ? run.first < previous : run.first <= previous) throw "runs must ascend";
        for (int32_t k = run.first; k <= run.last; ++k) {
            if (n == N) throw "more keys than the table holds";
            keys[n++] = k;
        }
        previous = run.last;
    }
    if (n != N) throw "fewer keys than the table holds";
    return keys;
}
