/*
 * Hands out fixed blocks through a stack of free indexes split at count_: Push takes the index at
 * count_ and moves the split up, Pull moves it down and stores the returned index there. Both take
 * constant time, and inUse_ lets Pull refuse a block that is already free.
 */
#include "shell/nodepool.h"

#include "shell/diagnostics.h"
#include "shell/sjis.h"

#include <cstring>

CStockPN UnitNodePool;

CStockPN::CStockPN()
    : count_(0),
      exhaustedText_(SJ("CStockPN: Push( 要素数が足りません。 )\n")),
      foreignText_(SJ("CStockPN: Pull( 無効な要素です。 )\n")),
      leakFormat_(SJ("CStockPN: 解放処理がうまく行ってないぞ！！ - %d.\n")) {
    std::memset(blocks_, 0, sizeof blocks_);
    for (size_t i = 0; i < BLOCK_COUNT; ++i) {
        freeIndexes_[i] = static_cast<uint16_t>(i);
        inUse_[i] = false;
    }
}

CStockPN::~CStockPN() {
    if (count_ != 0) DebugPrintf(leakFormat_, static_cast<int>(count_));
}

void* CStockPN::Push() {
    if (count_ >= BLOCK_COUNT) {
        plat::DebugOutput(exhaustedText_);
        return nullptr;
    }
    uint16_t index = freeIndexes_[count_++];
    inUse_[index] = true;
    return blocks_[index];
}

bool CStockPN::Pull(void* block) {
    auto address = reinterpret_cast<uintptr_t>(block);
    auto start = reinterpret_cast<uintptr_t>(&blocks_[0][0]);
    uintptr_t offset = address - start;  // wraps for a pointer before the blocks
    // An offset of 850 gives index 2 with remainder 50, which is inside a block and so refused.
    size_t index = offset / BLOCK_SIZE;
    if (address < start || offset % BLOCK_SIZE != 0 || index >= BLOCK_COUNT || !inUse_[index]) {
        plat::DebugOutput(foreignText_);
        return false;
    }
    // Cleared here because Push hands the block out as it is.
    std::memset(blocks_[index], 0, BLOCK_SIZE);
    inUse_[index] = false;
    freeIndexes_[--count_] = static_cast<uint16_t>(index);
    return true;
}
