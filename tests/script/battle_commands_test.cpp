// The battle stage's commands: the stage map as the scene, the camera,
// sparkles and actors, the conditions with their slots, icons and texts, the
// objectives, the starts of a battle and its end marker.
#include "stage_fixture.h"

#include "battle/number.h"
#include "game/conditionicons.h"
#include "script/message.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"

namespace {

class BattleCommandsTest : public StageTest {
protected:
    // Runs every command of the script once, in this frame.
    void StepAll(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // The texts are held in Shift-JIS, so they are converted to compare with the UTF-8 literals
    // here.
    static std::string Text(int slot) { return plat::SjisToUtf8(ConditionTexts[slot]); }
    // Slots 0 and 1 hold the victory conditions, 2 and 3 the defeat conditions. The slot is
    // returned as a copy, so changing it does not touch the stage.
    static ConditionSlot Slot(int slot) { return StageState.Conditions[slot]; }
};

TEST_F(BattleCommandsTest, AStageSceneShowsTheMapAndRunsTheStageRoutine) {
    // The scene command has to run in this skip mode and end it, since the script is skipping to
    // just such a command. WorldMap is set beforehand to show that a stage scene clears it.
    ScriptMode = SCRIPT_MODE_TO_SCENE;
    StageState.WorldMap = 1;
    Load("SCOM_SCENE 1\n");
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(SaveHeader.CurrentScene, 1u);
    EXPECT_EQ(BattleMap->Columns, 20);
    EXPECT_EQ(BattleMap->Rows, 20);
    EXPECT_EQ(DrawTask.Routine, DrawStageScene);
    EXPECT_EQ(SceneRoutine, ScriptMainRoutine);
    EXPECT_EQ(StageState.WorldMap, 0u);
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_RUN);
}

TEST_F(BattleCommandsTest, TheCameraJumpsInsideTheMapOrGlidesAndHoldsTheScript) {
    ShowStage();
    struct Case {
        int x, y;
        double left, top;
    };
    // Cell (x - 100, y - 100) at (300, 200), kept inside 1120 x 960.
    for (const Case& c : {Case{100, 100, 0, 0}, Case{110, 110, 260, 280}, Case{119, 119, 480, 480}}) {
        Load("SCOM_CAMERA " + std::to_string(c.x) + ", " + std::to_string(c.y) + ", 2\n");
        ScriptMode = SCRIPT_MODE_TO_BATTLEEND;  // a jump runs in every mode
        Step();
        EXPECT_EQ(BattleMap->CameraX, c.left) << c.x;
        EXPECT_EQ(BattleMap->CameraY, c.top) << c.y;
        EXPECT_EQ(SaveHeader.CameraX, c.left);
        EXPECT_EQ(BattleRequest, REQUEST_NONE);
    }
    // Below 100 the camera glides, and only outside the skips.
    Load("SCOM_CAMERA 10, 10, 3\n");
    // ScriptMode is still the skip left by the loop: the selector is stored, but no glide is
    // requested.
    Step();
    EXPECT_EQ(BattleMap->GlideSelector, 3);
    EXPECT_EQ(BattleRequest, REQUEST_NONE);
    ScriptMode = SCRIPT_MODE_RUN;
    PlayOnStage("SCOM_CAMERA 10, 10, 1\nSCOM_SET v3 7\n");
    Frames(2);
    EXPECT_EQ(BattleRequest, REQUEST_GLIDE);
    EXPECT_EQ(BattleMap->ScrollTargetX, 260);
    EXPECT_EQ(BattleMap->ScrollTargetY, 280);
    // The glide (0.15 px per ms from the corner) holds the next command.
    Frames(20);
    // The 280 px down alone take nearly 1900 ms at that speed, so after these frames v3 must still
    // be untouched.
    EXPECT_EQ(Var(3), 0);
    ASSERT_TRUE(RunUntil([] { return BattleRequest == REQUEST_NONE; }, 400));
    Frames(1);
    EXPECT_EQ(Var(3), 7);
}

TEST_F(BattleCommandsTest, SparklesArePopupsAtRandomPointsOfTheView) {
    ShowStage();
    // The count of 0 must add nothing, so exactly three effects are expected from the two
    // commands.
    Load("SCOM_SPARKLE 3\nSCOM_SPARKLE 0\n");
    StepAll(2);
    int sparkles = 0;
    for (const NumberEffect* n = BattleEffects->Effects.First(); n != nullptr; n = BattleEffects->Effects.After(n)) {
        EXPECT_EQ(n->Type, 20);
        EXPECT_LT(n->X, 640);
        EXPECT_LT(n->Y, 480);
        ++sparkles;
    }
    EXPECT_EQ(sparkles, 3);
}

TEST_F(BattleCommandsTest, ActorCommandsPlaceWalkAndPoseActorsAndSkipWhileSkipping) {
    ShowStage();
    Var(11) = 1;  // member 1: character 0
    Load(R"(
        SCOM_ACTOR 3, 4, 0, 2
        SCOM_ACTORVAR 5, 6, v11, 3, 0
        SCOM_ACTORVAR 7, 7, v12, 3, 0
        SCOM_ACTORWALK 3, 4, 0, 3, 6, 1
        SCOM_ACTORPOSEVAR 5, 6, v11, 11, 0, 2, 0
        SCOM_ACTOR 9, 9, 0, 2
    )");
    // Five of the six commands run here; the last one is kept for the skip mode below.
    StepAll(5);
    ASSERT_EQ(ScriptActors->Actors.Count(), 2);  // variable 12 holds no member
    // New actors go to the head of the list, so the first one placed is Last. The walk and pose
    // commands find their actor by its cell and character, as 3, 4, 0 does for the walker.
    const CScriptActor* walker = ScriptActors->Actors.Last();
    const CScriptActor* poser = ScriptActors->Actors.First();
    EXPECT_EQ(walker->State, ACTOR_WALKING);
    EXPECT_EQ(walker->TargetRow, 6);
    EXPECT_EQ(walker->ArrivalAction, 1);
    EXPECT_EQ(poser->Column, 5);
    EXPECT_EQ(poser->State, ACTOR_ANIMATING);
    EXPECT_EQ(poser->Repeat, 2);
    ScriptMode = SCRIPT_MODE_TO_BATTLEEND;
    // The sixth command is read while skipping and must leave the two actors as they are.
    Step();
    EXPECT_EQ(ScriptActors->Actors.Count(), 2);
}

TEST_F(BattleCommandsTest, WaitingForActorsHoldsTheScriptUntilTheyAreIdle) {
    ShowStage();
    PlayOnStage(R"(
        SCOM_ACTOR 2, 2, 0, 2
        SCOM_ACTORWALK 2, 2, 0, 4, 2, 0
        SCOM_WAITACTORS
        SCOM_SET v3 1
    )");
    Frames(4);
    // The wait is a script mode, not a blocking call: frames go on running and moving the actor
    // while the script stands still.
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_WAITACTORS);
    Frames(20);
    EXPECT_EQ(Var(3), 0);
    // The mode returns to RUN without a click once the walker is idle, which is why its column is
    // already 4 on the next line.
    ASSERT_TRUE(RunUntil([] { return ScriptMode == SCRIPT_MODE_RUN; }, 400));
    EXPECT_EQ(ScriptActors->Actors.First()->Column, 4);
    Frames(2);
    EXPECT_EQ(Var(3), 1);
}

TEST_F(BattleCommandsTest, PlacingCommandsConsumeTheirOperandsAndPlaceNothingWhileSkipping) {
    ShowStage();
    ScriptMode = SCRIPT_MODE_TO_BATTLEEND;
    Var(10) = 1;
    // Remembering the number of debug lines limits the later search to what this script writes.
    const size_t lines = headless::DebugLines().size();
    Load(R"(
        SCOM_ADDPC 3, 3, 0, 2
        SCOM_ADDENEMY 5, 5, 26, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        SCOM_ADDNPC 6, 6, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        SCOM_ADDPCVAR 4, 4, v10, 2, 0
        SCOM_MSG 0, 2, 255, 0, "skipped#"
        SCOM_SET v3 5
    )");
    StepAll(6);
    // SCOM_SET runs even while skipping. Reaching it with the right value shows that each command
    // before it consumed all its operands; one left over would be read as the next command.
    EXPECT_EQ(Var(3), 5);
    EXPECT_FALSE(DebugSince(lines, "Place"));
    EXPECT_TRUE(EnemyList->Enemies.Empty());
    EXPECT_TRUE(PcList->Units.Empty());
    EXPECT_TRUE(NpcList->Allies.Empty());
    EXPECT_EQ(SceneTask.Routine, nullptr);  // no page was opened
    EXPECT_EQ(Backlog.Count(), 0u);
    // Outside the skips each goes to its list.
    ScriptMode = SCRIPT_MODE_RUN;
    // Rewinding runs the same compiled script again in the other mode. Only the four placing
    // commands are stepped, so the message stays unopened.
    ScriptContext.Pc = 0;
    StepAll(4);
    ASSERT_EQ(PcList->Units.Count(), 2);  // one by number, one by variable
    // Columns 3 and 4 add up to 7, which checks both units without relying on their order in the
    // list.
    EXPECT_EQ(PcList->Units.First()->Column + PcList->Units.Last()->Column, 7);
    ASSERT_EQ(EnemyList->Enemies.Count(), 1);
    EXPECT_EQ(EnemyList->Enemies.First()->Type, 26);
    EXPECT_EQ(EnemyList->Enemies.First()->Column, 5);
    ASSERT_EQ(NpcList->Allies.Count(), 1);
    EXPECT_EQ(NpcList->Allies.First()->Type, 1);
    ClearAllUnits();  // as a retry or a new stage would: the enemy's record is freed
}

TEST_F(BattleCommandsTest, ConditionsFillTheirSlotsIconsAndTexts) {
    ShowStage();
    Load(R"(
        SCOM_CONDCLEAR
        SCOM_WINDEFEAT 41
        SCOM_WINAREA 2, 4, 17, 19
        SCOM_LOSECHR 4
        SCOM_LOSEALL
    )");
    StepAll(5);
    // No line of the script names v5: the condition commands raise it, and SCOM_BATTLEEND sets it
    // back to 0.
    EXPECT_EQ(Var(5), 1);
    // Each side fills its own pair of slots in script order: the two WIN commands take 0 and 1,
    // the two LOSE commands 2 and 3.
    EXPECT_EQ(Slot(0).Type, CONDITION_DEFEAT_CHARACTER);
    EXPECT_EQ(Slot(0).Param, 41);
    EXPECT_EQ(StageState.ConditionIcons[0], ConditionIcon(41));
    EXPECT_EQ(Slot(1).Type, CONDITION_REACH_AREA);
    EXPECT_EQ(StageState.ConditionIcons[1], ICON_AREA);
    // Area keeps the four operands in their script order, so 2, 4, 17, 19 puts 4 at index 1 and 19
    // at index 3.
    EXPECT_EQ(StageState.Area[1], 4);
    EXPECT_EQ(StageState.Area[3], 19);
    EXPECT_EQ(Slot(2).Type, CONDITION_CHARACTER_DOWN);
    EXPECT_EQ(Slot(3).Type, CONDITION_ALL_DOWN);
    EXPECT_EQ(StageState.ConditionIcons[3], ICON_ALL_DOWN);
    EXPECT_EQ(Text(0), plat::SjisToUtf8(CharTypeName(41)) + "を倒す");
    EXPECT_EQ(Text(1), "指定位置まで移動");
    EXPECT_EQ(Text(2), plat::SjisToUtf8(CharTypeName(4)) + "の戦闘不能");
    EXPECT_EQ(Text(3), "全員戦闘不能");
    EXPECT_TRUE(headless::Boxes().empty());

    Load("SCOM_CONDCLEAR\n");
    Step();
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(Slot(slot).Type, 0);
        EXPECT_EQ(Text(slot), "");
    }
    EXPECT_EQ(StageState.Area[1], 0);
    // Clearing resets types, texts and area but not the icons, so an icon means something only
    // while its slot's Type is set.
    EXPECT_EQ(StageState.ConditionIcons[0], ConditionIcon(41)) << "icons are kept";
}

TEST_F(BattleCommandsTest, AThirdConditionOfAKindIsRefusedWithItsMessage) {
    ShowStage();
    Load(R"(
        SCOM_CONDCLEAR
        SCOM_WINALL
        SCOM_WINTURNS 5
        SCOM_WINDEFEAT 40
        SCOM_LOSEALL
        SCOM_LOSECHR 0
        SCOM_LOSECHR 4
    )");
    // The third WIN and the third LOSE command each raise one box, and the script goes on after
    // it. The conditions already in the slots are not replaced.
    StepAll(7);
    ASSERT_EQ(headless::Boxes().size(), 2u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "勝利条件は２個まで。");
    EXPECT_EQ(headless::BoxTextUtf8(1), "敗戦（敗退）条件は２個まで。");
    EXPECT_EQ(headless::Boxes()[0].type, uint32_t(MB_EXCLAMATION));
    EXPECT_EQ(Slot(0).Type, CONDITION_ALL_ENEMIES);
    EXPECT_EQ(Slot(1).Type, CONDITION_SURVIVE_TURNS);
    EXPECT_EQ(Slot(1).Param, 5);
    // Param 0 is a real value here, character 0, so an empty slot can be told only by its Type.
    EXPECT_EQ(Slot(3).Param, 0);
    EXPECT_EQ(Text(1), "5 ターン耐久");
    EXPECT_EQ(Text(3), plat::SjisToUtf8(CharTypeName(0)) + "の戦闘不能");
}

TEST_F(BattleCommandsTest, MoreThanNinetyNineTurnsAreNinetyNineAfterTheirMessage) {
    ShowStage();
    Load("SCOM_CONDCLEAR\nSCOM_WINTURNS 120\n");
    StepAll(2);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "ターン数は９９までです。");
    EXPECT_EQ(Slot(0).Type, CONDITION_SURVIVE_TURNS);
    // Unlike a third condition, too high a count is not refused: the slot is taken with 99, the
    // most that the banner's two digits can show.
    EXPECT_EQ(Slot(0).Param, 99);
    EXPECT_EQ(StageState.ConditionIcons[0], ICON_TURNS);
    EXPECT_EQ(Text(0), "99 ターン耐久");
}

TEST_F(BattleCommandsTest, AnAreaOutsideTheMapTakesNoSlot) {
    ShowStage();
    // A leftover value from an earlier area, which the valid area at the end has to overwrite.
    StageState.Area[0] = 9;
    // The map has 20 columns and rows, numbered 0 to 19, so the 20 in the first area is just
    // outside. The refused command must leave slot 0 free for the second area.
    Load("SCOM_CONDCLEAR\nSCOM_WINAREA 0, 20, 0, 3\nSCOM_WINAREA 1, 2, 3, 4\n");
    StepAll(2);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "勝利条件のエリアは 20 × 20 です。");
    EXPECT_EQ(Slot(0).Type, 0);
    EXPECT_EQ(Text(0), "");
    // The next area takes the first slot.
    Step();
    EXPECT_EQ(Slot(0).Type, CONDITION_REACH_AREA);
    EXPECT_EQ(Slot(1).Type, 0);
    EXPECT_EQ(StageState.Area[0], 1);
}

TEST_F(BattleCommandsTest, ObjectivesFillTheEmptySlotsWithTheDefaults) {
    ShowStage();
    Load("SCOM_CONDCLEAR\nSCOM_WINTURNS 10\nSCOM_OBJECTIVES\n");
    // A side without any condition gets its default in its first slot: all members down in slot 2
    // here, as only a victory was given. The turn limit already in slot 0 must stay.
    StepAll(3);
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_OBJECTIVES);
    EXPECT_EQ(Slot(0).Type, CONDITION_SURVIVE_TURNS);
    EXPECT_EQ(Slot(0).Param, 10);
    EXPECT_EQ(Slot(2).Type, CONDITION_ALL_DOWN);
    EXPECT_EQ(Slot(2).Param, 0);
    EXPECT_EQ(StageState.ConditionIcons[2], ICON_ALL_DOWN);
    EXPECT_EQ(Text(0), "10 ターン耐久");
    EXPECT_EQ(Text(2), "全員戦闘不能");
    // The text masks are made by the command itself, before the banner task set up here has run.
    EXPECT_NE(ConditionTextMasks[0].Bits, nullptr);
    EXPECT_EQ(SceneTask.Routine, ShowObjectivesTask);

    Load("SCOM_CONDCLEAR\nSCOM_OBJECTIVES\n");
    StepAll(2);
    // With both sides empty, the victory side falls back to defeating all enemies.
    EXPECT_EQ(Slot(0).Type, CONDITION_ALL_ENEMIES);
    EXPECT_EQ(StageState.ConditionIcons[0], ICON_ALL_ENEMIES);
    EXPECT_EQ(Text(0), "敵全滅");
}

TEST_F(BattleCommandsTest, TheFirstBattleStartWipesToTheBattleAndCountsFromTurnOne) {
    ShowStage();
    ScriptActors->Add(2, 2, 0, 2);
    // Turn 7 and the glide selector are leftovers that a first start has to reset, to 1 and 0.
    BattleUi->Turn = 7;
    BattleMap->GlideSelector = 3;
    // Coming from the objectives is what makes this the first start; the next test uses the same
    // command in RUN mode and gets no wipe.
    ScriptMode = SCRIPT_MODE_OBJECTIVES;
    Load("SCOM_BATTLE 3\nSCOM_SET v3 1\n");
    Step();
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_BATTLE);
    EXPECT_EQ(StageState.ResumeTurn, 3u);
    // The saved position lies past the command: 4 when SCOM_BATTLE opens the script, 10 in the
    // next test, where a SCOM_SET stands before it.
    EXPECT_EQ(StageState.ResumePosition, 4u);
    EXPECT_EQ(BattleUi->Turn, 1);
    EXPECT_EQ(BattleMap->GlideSelector, 0);
    EXPECT_TRUE(ScriptActors->Actors.Empty());
    EXPECT_EQ(TransitionActive, 1u);
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    EXPECT_EQ(SceneTask.Next, ReturnToStageScene);
    // The wipe ends on the stage's own draw routine, and the script sleeps.
    SceneRoutine = ScriptMainRoutine;
    ASSERT_TRUE(RunUntil([] { return DrawTask.Routine == DrawStageScene; }, 200));
    Frames(10);
    EXPECT_EQ(SceneTask.Routine, ScriptMainRoutine);
    // The script's routine runs each frame, but battle mode keeps it from going past SCOM_BATTLE,
    // so v3 is never set.
    EXPECT_EQ(Var(3), 0);
}

TEST_F(BattleCommandsTest, ALaterBattleStartNeitherWipesNorCountsAgain) {
    ShowStage();
    BattleUi->Turn = 3;
    ScriptActors->Add(2, 2, 0, 2);
    ScriptMode = SCRIPT_MODE_RUN;
    // The mid-battle scene's last page.
    int32_t voice = 0;
    ASSERT_GE(OpenMessage(voice, 2, 255, 0, 255, 0, SJ("まだ終わらない。#"), nullptr), 0);
    ASSERT_NE(MessageWindow(), nullptr);
    Load("SCOM_SET v3 1\nSCOM_BATTLE 6\n");
    StepAll(2);
    // There is no wipe to cover the change, so the command itself has to close the page and stop
    // its window task.
    EXPECT_EQ(MessageWindow(), nullptr) << "the page does not stay over the battle";
    EXPECT_EQ(WindowTask.Routine, nullptr);
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_BATTLE);
    EXPECT_EQ(StageState.ResumeTurn, 6u);
    EXPECT_EQ(StageState.ResumePosition, 10u);
    EXPECT_EQ(BattleUi->Turn, 3);
    EXPECT_EQ(TransitionActive, 0u);
    EXPECT_EQ(SceneTask.Routine, nullptr);
    // The actors stay on the map, unlike at a first start, which empties their list.
    EXPECT_EQ(ScriptActors->Actors.Count(), 1);
}

TEST_F(BattleCommandsTest, TheBattleEndMarkerRunsWhileSkippingToIt) {
    ShowStage();
    BattleUi->Turn = 4;
    Var(5) = 1;
    ScriptMode = SCRIPT_MODE_TO_BATTLEEND;
    Load("SCOM_BATTLE 9\nSCOM_BATTLEEND\n");
    Step();
    // While skipping, SCOM_BATTLE is read past without starting anything: no mode change and no
    // resume turn. Otherwise the skip would stop before the marker it is looking for.
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_TO_BATTLEEND);
    EXPECT_EQ(StageState.ResumeTurn, 0u);
    Step();
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_RUN);
    EXPECT_EQ(Var(5), 0);
    EXPECT_EQ(BattleUi->Turn, 0);
}

TEST_F(BattleCommandsTest, ResetEmptiesTheMapAndTheActors) {
    ShowStage();
    ScriptActors->Add(2, 2, 0, 2);
    BattleMap->CameraX = 100;
    Load("SCOM_RESET\n");
    Step();
    // After a reset the script skips ahead until a scene command gives it something to show.
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_TO_SCENE);
    EXPECT_TRUE(ScriptActors->Actors.Empty());
    EXPECT_EQ(BattleMap->Columns, 0);
    EXPECT_EQ(BattleMap->MapPicture, nullptr);
    EXPECT_EQ(BattleMap->CameraX, 0.0);
    // The map picture is let go, but the snapshot surface has to outlive the reset.
    EXPECT_NE(BattleMap->SnapshotSurface, nullptr);
    EXPECT_EQ(SaveHeader.CurrentScene, 400501u);
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
}

TEST_F(BattleCommandsTest, ShowingACoveredStageFadesInTheBattleDrawnAfresh) {
    ShowStage();
    ScreenCovered = 1;
    ScriptActors->Add(2, 2, 0, 2);
    PlayOnStage("SCOM_SHOW\nSCOM_SET v3 1\n");
    RunFrame();
    // The script's mode is already RUN while the fade goes on; it is the transition that holds
    // back v3.
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_RUN);
    EXPECT_EQ(TransitionActive, 1u);
    ASSERT_TRUE(RunUntil([] { return Var(3) == 1; }, 200));
    EXPECT_EQ(DrawTask.Routine, DrawStageScene);
    // The stage's pattern picture (red x, green y) from the map's corner.
    EXPECT_EQ(FramePixel(100, 50), (100u << 16) | (50u << 8) | 150u);
    // The camera is at the corner, so map and screen points agree: cell 2, 2 puts this point at
    // 140, 116, on the actor added above.
    EXPECT_EQ(FramePixel(2 * 56 + 28, 2 * 48 + 20), Rgb(ActorCellColour(1)));
}

TEST_F(BattleCommandsTest, TheWorldMapCarriesItsConditionIcons) {
    Load("SCOM_WORLDMAP 1, 1, 2\n");
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(SaveHeader.CurrentScene, 400301u);
    EXPECT_EQ(StageState.WorldMap, 1u);
    // The map is composed on a scratch screen, which is read directly, so no frame has to run. The
    // operands 1, 1, 2 pick colours 0, 2 and 4, at the same three points as in the stage banner.
    EXPECT_EQ(SurfacePixel(ScratchScreens[0], 120, 390), Rgb(ICON_COLOURS[0]));
    EXPECT_EQ(SurfacePixel(ScratchScreens[0], 300, 330), Rgb(ICON_COLOURS[2]));
    EXPECT_EQ(SurfacePixel(ScratchScreens[0], 100, 230), Rgb(ICON_COLOURS[4]));
    EXPECT_EQ(SurfacePixel(ScratchScreens[0], 400, 100), Rgb(WORLD_COLOUR));
}

}  // namespace
