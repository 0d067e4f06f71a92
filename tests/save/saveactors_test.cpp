// Script actors in a save: written after the other lists, read back in
// their order, a walk under way ended on its target cell.
#include <cstddef>  // battle/Back.h uses size_t without it

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/actors.h"
#include "battle/lists.h"
#include "battle/party.h"
#include "battle/state.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "save/save-load.h"
#include "save/savefile.h"
#include "shell/fileio.h"
#include "support/harness.h"

#include <memory>

namespace {

// Sends script actors through a real save slot and back. A test places actors with Add, calls
// SaveData, may inspect or alter the slot's bytes, then calls FreshActors and LoadData and
// examines the new list. The fixture owns the map, interface, unit lists and actors and points the
// game's globals at them, because SaveData and LoadData take no such arguments. FreshActors has to
// run before LoadData, or the actors already placed would still be in the list.
class SaveActorsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        StageState = CStageState{};
        SaveHeader = CSaveHeader{};
        InitParty();
        ScriptMode = SCRIPT_MODE_RUN;
        // With 20 columns and 15 rows, column 20 is the first one off the map, which the last test
        // relies on.
        map_.ResizeCells(20, 15);
        for (int r = 0; r < 15; ++r)
            for (int c = 0; c < 20; ++c) map_.TerrainTable.Set(c, r, 1);
        BattleMap = &map_;
        BattleUi = &ui_;
        PcList = &pcs_;
        NpcList = &npcs_;
        EnemyList = &enemies_;
        actors_ = std::make_unique<CScriptActors>();
        ScriptActors = actors_.get();
    }
    // The globals point at members of the fixture, so they are cleared before those members are
    // destroyed.
    void TearDown() override {
        actors_.reset();
        ScriptActors = nullptr;
        BattleMap = nullptr;
        BattleUi = nullptr;
        PcList = nullptr;
        NpcList = nullptr;
        EnemyList = nullptr;
        StageState = CStageState{};
        HeadlessTest::TearDown();
    }
    // What a load finds: the callers make the battle scene anew first.
    void FreshActors() {
        actors_ = std::make_unique<CScriptActors>();
        // The assignment above destroyed the old object, so the global must be pointed at the new
        // one before anything uses it.
        ScriptActors = actors_.get();
    }

    CBack map_;
    CMouse ui_;
    CPcList pcs_;
    CNpcList npcs_;
    CEnemyList enemies_;
    std::unique_ptr<CScriptActors> actors_;
};

TEST_F(SaveActorsTest, ActorsComeBackInTheirOrderWithTheirState) {
    CScriptActor* first = actors_->Add(2, 3, 0, 2);
    CScriptActor* second = actors_->Add(7, 9, 44, 3);
    ASSERT_TRUE(first && second);
    actors_->SetAnimation(2, 3, 0, 11, 2);
    first->Emotion = 21;
    first->EmotionClock = 1.25;
    second->Height = 12.5;
    second->IdleTimer = 345;
    second->GestureClock = 0.75;
    // Copied now because FreshActors replaces the list that this actor belongs to.
    const int32_t idleWait = second->IdleWait;
    ASSERT_EQ(SaveData(0), 1);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(SaveSlotPath(0).c_str(), bytes));
    ASSERT_EQ(bytes.size(), EMPTY_SAVE_SIZE + 2 * SCRIPT_ACTOR_RECORD_SIZE);
    // The actor list ends the file. An empty save therefore ends with its count byte, and the
    // records start at EMPTY_SAVE_SIZE.
    const size_t count = EMPTY_SAVE_SIZE - 1;
    EXPECT_EQ(bytes[count], 2);
    EXPECT_EQ(bytes[count + 1], 0);  // the oldest first
    EXPECT_EQ(bytes[count + 1 + SCRIPT_ACTOR_RECORD_SIZE], 44);

    FreshActors();
    ASSERT_EQ(LoadData(0), 1);
    ASSERT_EQ(actors_->Actors.Count(), 2);
    // New actors go to the front of the list while the file runs oldest first, so the actor added
    // first is Last() again after the load.
    const CScriptActor& a = *actors_->Actors.Last();
    const CScriptActor& b = *actors_->Actors.First();
    EXPECT_EQ(a.Type, 0);
    EXPECT_EQ(a.State, ACTOR_ANIMATING);
    EXPECT_EQ(a.LastFrame, 7);
    EXPECT_EQ(a.Repeat, 2);
    EXPECT_EQ(a.Emotion, 21);
    EXPECT_DOUBLE_EQ(a.EmotionClock, 1.25);
    // Column 2 with cells 56 wide and an offset of 28 to the middle gives 140.
    EXPECT_DOUBLE_EQ(a.X, 2 * 56 + 28);
    EXPECT_EQ(b.Type, 44);
    EXPECT_EQ(b.Facing, 3);
    EXPECT_EQ(b.Column, 7);
    EXPECT_EQ(b.Row, 9);
    EXPECT_DOUBLE_EQ(b.Height, 12.5);
    EXPECT_EQ(b.IdleTimer, 345);
    EXPECT_DOUBLE_EQ(b.GestureClock, 0.75);
    EXPECT_EQ(b.IdleWait, idleWait);
    // Each type's sheet is shared again.
    EXPECT_EQ(actors_->SheetCounts[0], 1);
    // The actor's sprite is the sheet held by the new CScriptActors, not a pointer carried over
    // from the save.
    EXPECT_EQ(a.Sprite, actors_->Sheets[0].get());
}

TEST_F(SaveActorsTest, AnActorSavedWhileWalkingStandsOnItsTargetCell) {
    CScriptActor* walker = actors_->Add(1, 1, 0, 2);
    ASSERT_NE(walker, nullptr);
    actors_->Move(1, 1, 0, 6, 1, 3);
    LastFrameMs = 16;
    // Forty updates of 16 ms cover 640 ms, enough to leave column 1 but not to reach column 6. The
    // assertions below make sure of it, since a finished walk would prove nothing here.
    for (int i = 0; i < 40; ++i) actors_->Update();
    ASSERT_EQ(walker->State, ACTOR_WALKING);
    ASSERT_GT(walker->Column, 1);
    ASSERT_LT(walker->Column, 6);
    ASSERT_EQ(SaveData(1), 1);

    FreshActors();
    ASSERT_EQ(LoadData(1), 1);
    ASSERT_EQ(actors_->Actors.Count(), 1);
    const CScriptActor& a = *actors_->Actors.First();
    // The load ends the walk instead of resuming it: the actor is idle, has no speed and stands at
    // the middle of cell (6, 1), which is x = 364 and y = 77.
    EXPECT_EQ(a.State, ACTOR_IDLE);
    EXPECT_EQ(a.Column, 6);
    EXPECT_EQ(a.Row, 1);
    EXPECT_DOUBLE_EQ(a.X, 6 * 56 + 28);
    EXPECT_DOUBLE_EQ(a.Y, 1 * 48 + 29);
    EXPECT_EQ(a.Vx, 0.0);
    EXPECT_EQ(a.Facing, 3);  // the arrival action has turned it
    EXPECT_TRUE(actors_->AllIdle());
}

// Damages the first and third of three records, so the survivor in the middle also shows that
// reading goes on correctly after a dropped actor.
TEST_F(SaveActorsTest, AnActorOfNoTypeOrOffTheMapIsDropped) {
    actors_->Add(1, 1, 0, 2);
    actors_->Add(2, 2, 0, 2);
    actors_->Add(3, 3, 0, 2);
    ASSERT_EQ(SaveData(2), 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(SaveSlotPath(2).c_str(), bytes));
    const size_t records = EMPTY_SAVE_SIZE;
    bytes[records + SAR_TYPE] = 127;  // one past the character table
    // The third record starts two record sizes in. Column 20 is one past the last column of this
    // map.
    PutU32(bytes, records + 2 * SCRIPT_ACTOR_RECORD_SIZE + SAR_COLUMN, 20);
    ASSERT_TRUE(WriteFileReplace(SaveSlotPath(2).c_str(), bytes));

    FreshActors();
    ASSERT_EQ(LoadData(2), 1);
    ASSERT_EQ(actors_->Actors.Count(), 1);
    EXPECT_EQ(actors_->Actors.First()->Column, 2);
    // Actors are dropped without a message box, and the load still succeeds.
    EXPECT_TRUE(headless::Boxes().empty());
}

}  // namespace
