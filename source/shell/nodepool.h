// The fixed pool of 400-byte blocks from which the battle takes its unit
// records (player characters and allies) and the sentinels of their lists.
//
// Push() hands out a zeroed block, or null when all 100 are in use (the
// caller must then refuse whatever it was making). Pull() gives a block back;
// it is zeroed again at once, and blocks come back last in, first out. A
// pointer that is not the start of one of the pool's blocks, or a block that
// is already free, is refused and leaves the pool unchanged. At destruction
// the pool reports blocks that were never given back.
#pragma once

#include <cstddef>
#include <cstdint>

class CStockPN {
public:
    static constexpr size_t BLOCK_SIZE = 400;  // the size of a unit record
    static constexpr size_t BLOCK_COUNT = 100;

    CStockPN();
    ~CStockPN();
    CStockPN(const CStockPN&) = delete;
    CStockPN& operator=(const CStockPN&) = delete;

    // A zeroed block aligned for any scalar type; null when the pool is
    // exhausted.
    void* Push();
    // True when the block was taken back.
    bool Pull(void* block);
    uint32_t Count() const { return count_; }  // blocks in use

private:
    alignas(alignof(std::max_align_t)) uint8_t blocks_[BLOCK_COUNT][BLOCK_SIZE];
    uint16_t freeIndexes_[BLOCK_COUNT];  // from position count_ on: the free blocks
    uint32_t count_;
    bool inUse_[BLOCK_COUNT];
    // The report texts, made when the pool is, so that they still exist when
    // a global pool is destroyed after the entry point returns.
    const char* exhaustedText_;
    const char* foreignText_;
    const char* leakFormat_;
};

extern CStockPN UnitNodePool;
