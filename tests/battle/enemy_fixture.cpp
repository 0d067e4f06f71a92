/*
 * These helpers build a small enemy battle and drive it frame by frame. SetUp writes the sheets
 * and pictures first, then puts the battle globals into a known enemy phase at turn 1. Place and
 * Frame go through the game's own AddEnemy and UpdateScene, so tests see real placing and real
 * updates. TearDown removes the remaining enemies before the base class takes the battle down.
 */
#include "enemy_fixture.h"
#include "magic_pictures.h"

#include "battle/scene.h"
#include "battle/unitsprites.h"
#include "builders/archive_builder.h"
#include "graphics/resourcekeys.h"
#include "shell/systemdata.h"

// The first character archive holds them all.
void WriteCharacterSheets() {
    builders::Picture picture(EnemyTest::CELL_W, EnemyTest::CELL_H, 0x808080FF);
    picture.Set(0, 0, 0xFF00FFFF);  // the colour key
    std::vector<builders::CellSpec> cells(EnemyTest::SHEET_CELLS,
                                          builders::CellSpec{16, 44, 0, 0, EnemyTest::CELL_W, EnemyTest::CELL_H});
    builders::ArchiveBuilder archive;
    for (size_t i = 0; i < CHAR_KEYS.size(); ++i) {
        builders::EntrySpec entry = builders::RawEntry(picture);
        archive.Add(builders::WithCells(entry, cells));
    }
    ASSERT_TRUE(archive.Write(".\\HD\\Char00.aif"));
}

void EnemyTest::SetUp() {
    BattleTest::SetUp();
    WriteCharacterSheets();
    WriteMagicPictures();
    SystemData.Difficulty = 60;
    ui.Turn = 1;
    BattlePhase = PHASE_ENEMY;
    UnitAnimating = 0;
    FreezeViewRequest = 0;
    CloseUpState = CLOSE_UP_NONE;
    // A skipped battle that an earlier test asked for would be won at once.
    ForcedVictoryRequest = 0;
}

void EnemyTest::TearDown() {
    while (CEnemy* e = enemies.Enemies.First()) RemoveEnemy(e);
    UnitAnimating = 0;
    CloseUpState = CLOSE_UP_NONE;
    BattleTest::TearDown();
}

CEnemy* EnemyTest::Place(const EnemySetup& s) {
    const int32_t parameters[ENEMY_PARAMETERS] = {1,    s.hp, s.mp, s.sp,     s.ap,     s.dp,     0,        0,
                                                  s.qp, s.reward, s.a,  s.b,      s.tactic, s.spell1, s.spell2};
    // Placing an enemy takes one random draw. When placing fails that draw is still queued, so it
    // is discarded below or the next scripted blow would read it.
    ScriptedDraws::Script({0});
    CEnemy* e = ::AddEnemy(s.column, s.row, s.type, s.facing, parameters);
    if (e == nullptr) ScriptedDraws::Discard();
    return e;
}

void EnemyTest::Frame(uint32_t ms) {
    LastFrameMs = ms;
    UpdateScene();
}

bool EnemyTest::RunUntil(const std::function<bool()>& done, int frames, uint32_t ms) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        Frame(ms);
    }
    // Checked once more, so a condition met by the very last frame still counts.
    return done();
}
