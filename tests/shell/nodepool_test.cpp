/*
 * Takes blocks from a CStockPN with Push and gives them back with Pull, checking the order of
 * reuse, the zeroing, the count of blocks in use and the refusal of bad pointers. The pool reports
 * trouble only as debug lines, which the tests count by their exact text.
 */
#include "support/harness.h"

#include "shell/nodepool.h"
#include "shell/sjis.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using NodePoolTest = HeadlessTest;

// The expected text goes through SJ first because whole lines are compared byte for byte, newline
// included.
int CountLines(const char* utf8) {
    const std::string line = SJ(utf8);
    const auto& lines = headless::DebugLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// A pointer near a block, made without pointer arithmetic outside the pool.
void* Near(const void* p, intptr_t by) { return reinterpret_cast<void*>(reinterpret_cast<intptr_t>(p) + by); }

bool AllZero(const void* block) {
    const auto* p = static_cast<const uint8_t*>(block);
    return std::all_of(p, p + CStockPN::BLOCK_SIZE, [](uint8_t b) { return b == 0; });
}

// Blocks are handed out side by side while none has come back. After that the latest one returned
// goes first: Pull of first and then third makes Push give third and then first.
TEST_F(NodePoolTest, BlocksComeInOrderAndGoBackLastInFirstOut) {
    auto pool = std::make_unique<CStockPN>();
    auto* first = static_cast<uint8_t*>(pool->Push());
    auto* second = static_cast<uint8_t*>(pool->Push());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first + CStockPN::BLOCK_SIZE);
    EXPECT_TRUE(AllZero(first));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % alignof(std::max_align_t), 0u);

    // Dirties the whole block, so the zero check after the next Push cannot pass on memory that
    // was never used.
    std::memset(first, 0xAB, CStockPN::BLOCK_SIZE);
    EXPECT_TRUE(pool->Pull(first));
    EXPECT_EQ(pool->Count(), 1u);
    EXPECT_EQ(pool->Push(), first);
    EXPECT_TRUE(AllZero(first)) << "a block given back is zeroed";

    void* third = pool->Push();
    EXPECT_TRUE(pool->Pull(first));
    EXPECT_TRUE(pool->Pull(third));
    EXPECT_EQ(pool->Push(), third);
    EXPECT_EQ(pool->Push(), first);
    EXPECT_TRUE(pool->Pull(first));
    EXPECT_TRUE(pool->Pull(second));
    EXPECT_TRUE(pool->Pull(third));
    EXPECT_EQ(pool->Count(), 0u);
}

// The Push beyond the last block returns null, leaves the count at 100 and writes one debug line.
TEST_F(NodePoolTest, ExhaustedPoolHandsOutNothing) {
    auto pool = std::make_unique<CStockPN>();
    for (size_t i = 0; i < CStockPN::BLOCK_COUNT; ++i) ASSERT_NE(pool->Push(), nullptr) << i;
    EXPECT_EQ(pool->Count(), 100u);
    EXPECT_EQ(pool->Push(), nullptr);
    EXPECT_EQ(pool->Count(), 100u);
    EXPECT_EQ(CountLines("CStockPN: Push( 要素数が足りません。 )\n"), 1);
}

// A refused Pull must change neither the count nor any block.
TEST_F(NodePoolTest, ForeignAndFreeBlocksAreRefused) {
    auto pool = std::make_unique<CStockPN>();
    auto* first = static_cast<uint8_t*>(pool->Push());
    void* second = pool->Push();
    std::memset(second, 0x5A, CStockPN::BLOCK_SIZE);
    int local = 0;
    // The 100 blocks of 400 bytes span 40000 bytes, so the first entry is the address right after
    // the last block.
    void* refused[] = {
        Near(first, 400 * 100),  // just past the blocks
        Near(first, -1),         // just before them
        Near(first, -400),
        Near(first, 1),          // inside a block
        Near(first, 2 * 400),    // one of ours, but free
        &local,
        nullptr,
    };
    for (void* p : refused) EXPECT_FALSE(pool->Pull(p));
    EXPECT_TRUE(pool->Pull(first));
    EXPECT_FALSE(pool->Pull(first)) << "given back twice";
    // Seven refused pointers and the second return of first make eight lines.
    EXPECT_EQ(CountLines("CStockPN: Pull( 無効な要素です。 )\n"), 8);
    EXPECT_EQ(pool->Count(), 1u);
    EXPECT_EQ(static_cast<uint8_t*>(second)[0], 0x5A) << "the block in use is untouched";
    EXPECT_EQ(pool->Push(), first);
    // Had the double return been accepted, first would come out twice; the next free block is the
    // third, as second is still in use.
    EXPECT_EQ(pool->Push(), first + 2 * CStockPN::BLOCK_SIZE);
}

// Three blocks taken and one returned leave two to report. The pool is destroyed by hand so that
// its line can be checked inside the test.
TEST_F(NodePoolTest, BlocksNeverGivenBackAreReportedAtDestruction) {
    auto pool = std::make_unique<CStockPN>();
    void* a = pool->Push();
    pool->Push();
    pool->Push();
    pool->Pull(a);
    pool.reset();
    EXPECT_EQ(CountLines("CStockPN: 解放処理がうまく行ってないぞ！！ - 2.\n"), 1);

    auto clean = std::make_unique<CStockPN>();
    clean->Pull(clean->Push());
    clean.reset();
    EXPECT_EQ(headless::DebugLines().size(), 1u) << "nothing to report";
}

}  // namespace
