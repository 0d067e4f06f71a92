// The demo's battle played over and over on the headless backend, as the
// demo battle's tests play it (scripted clicks, a new seed each time), for
// a given number of frames: the resident memory after the first battle and
// at the end, then the program shut down in the middle of a battle, with
// what the node pool still holds. Built a second time with LeakSanitizer,
// whose report at exit says whether anything was left behind.
//
//   bench_memory_flat [frames]      (100000 unless given)
#include "script/demo_battle_fixture.h"

#include "shell/nodepool.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

uint32_t FrameLimit = 100000;

// VmRSS of /proc/self/status, in kB.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

class MemoryRun : public DemoBattleTest {
protected:
    static uint32_t Frames() { return headless::KeyboardReads(); }
    void IntoBattle(uint32_t seed) {
        CloseMessageWindow();
        StartBattleScript(seed);
        for (int i = 0; i < 6000 && ScriptMode != SCRIPT_MODE_BATTLE; ++i) PlayFrame();
    }
};

TEST_F(MemoryRun, TheDemoBattlePlayedOver) {
    std::vector<long> afterBattle;
    std::vector<uint32_t> atFrame;
    int battles = 0, victories = 0, undecided = 0;
    for (uint32_t seed = 1; Frames() < FrameLimit; ++seed) {
        IntoBattle(seed);
        ASSERT_EQ(ScriptMode, SCRIPT_MODE_BATTLE);
        // Two battles won for each one lost by standing by.
        const uint8_t result = PlayBattle(battles % 3 != 2, [] { return Frames() >= FrameLimit; });
        if (Frames() >= FrameLimit) break;
        victories += result == RESULT_VICTORY;
        undecided += result == RESULT_UNDECIDED;  // the player gave up at the turn limit
        ++battles;
        // The hand-over and what the script shows after it.
        for (int i = 0; i < 1500 && Frames() < FrameLimit; ++i) PlayFrame();
        // The machine's own records (boxes, debug lines) are not the program's.
        headless::ClearRecords();
        afterBattle.push_back(ResidentKb());
        atFrame.push_back(Frames());
    }
    const long endKb = ResidentKb();
    const uint32_t endFrames = Frames();
    // Left in the middle of a battle, units on the map.
    if (ScriptMode != SCRIPT_MODE_BATTLE || EnemyList == nullptr || EnemyList->Enemies.Empty()) IntoBattle(7);
    ASSERT_EQ(ScriptMode, SCRIPT_MODE_BATTLE);
    const int pcs = PcList->Units.Count(), allies = NpcList->Allies.Count(), enemies = EnemyList->Enemies.Count();

    std::printf("frames: %u (%d whole battles: %d won, %d lost, %d given up at the turn limit)\n", endFrames, battles,
                victories, battles - victories - undecided, undecided);
    std::printf("resident after each battle, MB:");
    for (long kb : afterBattle) std::printf(" %.1f", kb / 1024.0);
    std::printf("\n");
    // From the first battle's end (start-up and one whole battle behind it),
    // from the second's, and over the second half of the run (each way of
    // playing the battle, won and lost, already behind it).
    std::vector<size_t> starts = {0, 1};
    for (size_t i = 0; i < atFrame.size(); ++i)
        if (atFrame[i] >= endFrames / 2) {
            if (i > 1) starts.push_back(i);
            break;
        }
    for (size_t from : starts) {
        if (from >= afterBattle.size()) break;
        const long grown = endKb - afterBattle[from];
        std::printf("after battle %zu (frame %u) %.1f MB, at the end (frame %u) %.1f MB: %+.2f MB (%ld kB)%s\n",
                    from + 1, atFrame[from], afterBattle[from] / 1024.0, endFrames, endKb / 1024.0, grown / 1024.0,
                    grown, grown <= 1024 && grown >= -1024 ? "  flat within 1 MB: met" : "  flat within 1 MB: NOT MET");
    }
    std::printf("left during a battle: %d characters, %d allies, %d enemies on the map\n", pcs, allies, enemies);
    CloseMainWindow();
    std::printf("node pool after the shut-down: %u blocks in use%s\n", UnitNodePool.Count(),
                UnitNodePool.Count() == 0 ? " (no leak report)" : " (the pool reports a leak at exit)");
    for (const std::string& line : headless::DebugLines())
        if (line.find("CStockPN") != std::string::npos) std::printf("node pool said: %s", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) FrameLimit = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    GTEST_FLAG_SET(brief, true);
    return RUN_ALL_TESTS();
}
