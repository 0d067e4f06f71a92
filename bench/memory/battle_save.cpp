// Writes a save of the demo's battle in its first player phase, its banners
// passed, as a player would make it: play_figures.sh puts it in the first
// slot of the demo folder, so that the real program reaches the battle map
// through the title's load screen.
//
//   bench_battle_save OUTPUT_FILE
#include "script/demo_battle_fixture.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string Output;

TEST_F(DemoBattleTest, SaveInTheFirstPlayerPhase) {
    StartBattleScript(1234);
    for (int i = 0; i < 6000 && ScriptMode != SCRIPT_MODE_BATTLE; ++i) PlayFrame();
    ASSERT_EQ(ScriptMode, SCRIPT_MODE_BATTLE);
    PlayBattle(true, [] { return BattlePhase == PHASE_PLAYER && BattleUi->State == UI_MAP; });
    ASSERT_EQ(BattleResult, RESULT_UNDECIDED);
    ASSERT_EQ(SaveData(0), 1);
    std::filesystem::path saved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
        if (entry.path().filename() == "Palisan001.bin") saved = entry.path();
    ASSERT_FALSE(saved.empty());
    std::filesystem::copy_file(saved, Output, std::filesystem::copy_options::overwrite_existing);
    std::printf("battle save (turn %d, %d characters, %d enemies): %s\n", BattleUi->Turn, PcList->Units.Count(),
                EnemyList->Enemies.Count(), Output.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_battle_save OUTPUT_FILE\n");
        return 2;
    }
    Output = std::filesystem::absolute(argv[1]).string();
    GTEST_FLAG_SET(brief, true);
    return RUN_ALL_TESTS();
}
