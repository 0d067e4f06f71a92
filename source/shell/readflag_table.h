// The scenario scripts that keep already-read flags, and how many 32-bit
// words of flags each one has (one flag per byte of its command code, four
// flags to a word). The file "SkipByte.bin" stores them in this order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct ReadFlagScript {
    int32_t number;  // scenario script number
    uint32_t words;  // size of its flag array
};

constexpr size_t READ_FLAG_SCRIPT_COUNT = 177;
constexpr size_t READ_FLAG_TOTAL_WORDS = 184652;

extern const std::array<ReadFlagScript, READ_FLAG_SCRIPT_COUNT> READ_FLAG_SCRIPTS;
