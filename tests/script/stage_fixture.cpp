/*
 * Writes the picture archives and grids that a battle stage reads, builds the battle scene on top
 * of them, and swaps the stage routine's exits for recorders. SetUp has to write the files before
 * it loads the label sheet from them; after that it installs the recorders and creates the scene.
 * A test then calls PlayOnStage to hand the scene slot to ScriptMainRoutine. The recorders append
 * a name to the global Exits, which the tests and InList read.
 */
#include "stage_fixture.h"

#include <algorithm>

ExitLog Exits;

namespace {

using namespace builders;

// The name is a template argument because an exit is a plain function pointer taking the task and
// has nowhere else to carry it.
template <const char* Name>
int32_t Record(CTask* task) {
    Exits.calls.push_back(Name);
    // A screen takes the slot over; here it only stops the scenario.
    task->Routine = nullptr;
    task->Next = nullptr;
    return 1;
}

// Leaves the task untouched, unlike Record, so a test can see what the stage routine itself put
// into Routine and Next, and the script goes on in a later frame.
template <const char* Name>
int32_t RecordMenu(CTask*) {
    Exits.calls.push_back(Name);
    return 1;
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char SAVE[] = "save menu", LOAD[] = "load menu", TITLE[] = "title", RETRY[] = "retry",
               FIELD[] = "field menu", GAME_OVER[] = "game over", VICTORY[] = "victory";

void WriteStagePictures() {
    // Stages 1 to 37 and 50 are entries 0 to 37, background 1000 entry 38.
    ArchiveBuilder backgrounds;
    backgrounds.Add(RawEntry(PatternPicture(STAGE_W, STAGE_H)));
    // An entry's number is its place in the order of Add. The stage is entry 0 and these 37
    // fillers are 1 to 37, which puts the next picture at 38.
    for (int i = 1; i < 38; ++i) backgrounds.Add(RawEntry(Picture(4, 4, 0x101010FF)));
    backgrounds.Add(PngEntry(Picture(640, 480, BG_1000), {PngColour::Rgb}));
    ASSERT_TRUE(backgrounds.Write(".\\HD\\Backgrd00.aif"));
    ASSERT_TRUE(WriteStageGrids(STAGE, STAGE_W, STAGE_H));

    // The world picture of the stage banner.
    ArchiveBuilder fourth;
    for (int i = 0; i < BANNER_WORLD_ENTRY; ++i) fourth.Add(RawEntry(Picture(4, 4, 0x303030FF)));
    fourth.Add(RawEntry(Picture(640, 480, WORLD_COLOUR)));
    ASSERT_TRUE(fourth.Write(".\\HD\\Backgrd03.aif"));

    // The name frame, the strips and the icons, each corner pixel its key.
    ArchiveBuilder gmb;
    for (int i = 0; i < BANNER_FRAME_ENTRY; ++i) gmb.Add(RawEntry(Picture(4, 4, 0x404040FF)));
    gmb.Add(RawEntry(Picture(350, 66, NAME_FRAME_COLOUR)));
    Picture strips(230, 37 * 30);
    for (int row = 0; row < 37; ++row) strips.Fill(0, uint32_t(row) * 30, 230, 30, StripColour(row));
    gmb.Add(RawEntry(strips));
    const uint32_t sizes[5][2] = {{69, 69}, {69, 69}, {120, 90}, {104, 112}, {104, 112}};
    for (int i = 0; i < 5; ++i) {
        Picture icon(sizes[i][0], sizes[i][1], ICON_COLOURS[i]);
        // The key sits in the bottom right corner, at (119, 89) for the 120 x 90 icon.
        icon.Set(sizes[i][0] - 1, sizes[i][1] - 1, CONDITION_KEY);
        gmb.Add(RawEntry(icon));
    }
    ASSERT_TRUE(gmb.Write(".\\HD\\GMB01.aif"));

    // The hero's actor sheet: 30 cells of 20 x 30, anchored at their feet;
    // cells 9 and 10 are the banner's pin too.
    Picture actor(30 * 20, 30, CONDITION_KEY);
    std::vector<CellSpec> cells;
    for (int i = 0; i < 30; ++i) {
        // The fill starts at y = 1, so the top row of each cell keeps the key colour. Cell 9
        // covers x 180 to 199.
        actor.Fill(uint32_t(i) * 20, 1, 20, 29, ActorCellColour(i));
        cells.push_back({10, 29, i * 20, 0, 20, 30});
    }
    EntrySpec sheet = RawEntry(actor);
    WithCells(sheet, cells);
    ArchiveBuilder scripts;
    scripts.Add(std::move(sheet));
    ASSERT_TRUE(scripts.Write(".\\HD\\Script00.aif"));

    // The condition labels: every 25-pixel row its own colour, the key at
    // (279, 0).
    Picture labels(280, 36 * 25);
    for (int row = 0; row < 36; ++row) {
        labels.Fill(0, uint32_t(row) * 25, 280, 25, ConditionRowColour(row));
        // A label takes its key from its corner.
        labels.Set(0, uint32_t(row) * 25, CONDITION_KEY);
    }
    labels.Set(279, 0, CONDITION_KEY);
    ArchiveBuilder conditions;
    conditions.Add(RawEntry(labels));
    ASSERT_TRUE(conditions.Write(".\\HD\\Labels.aif"));
}

}  // namespace

void StageTest::SetUp() {
    SceneTest::SetUp();
    WriteStagePictures();
    ASSERT_EQ(LoadSpriteImage(".\\HD\\Labels.aif", 0, AllConditionSheet, 1, 1), 1);
    // Reads the key pixel that WriteStagePictures put at (279, 0), so the sheet must be loaded by
    // now.
    AllConditionSheet.SetColorKeyFromPixel(279, 0);
    Exits.calls.clear();
    // The values are matched to the fields by position, so their order here must follow the
    // struct's.
    StageExitRoutines = {RecordMenu<SAVE>, RecordMenu<LOAD>, Record<TITLE>,  Record<RETRY>,
                         Record<FIELD>,    Record<GAME_OVER>, Record<VICTORY>};
    ResetBattleStatics();
    CreateBattleScene();
    BattleRequest = REQUEST_NONE;
    StageState.CurrentStage = STAGE;
}

void StageTest::TearDown() {
    // The table is global; emptied here, it carries no recorder into a later test.
    StageExitRoutines = {};
    DestroyBattleScene();
    BattleRequest = REQUEST_NONE;
    BattleResult = RESULT_UNDECIDED;
    SceneTest::TearDown();
}

// May be called repeatedly in one test: each call loads the new source and drops a Next left by
// the previous round. StageState is not reset, so variables keep their values.
void StageTest::PlayOnStage(const std::string& source) {
    Load(source);
    SceneRoutine = ScriptMainRoutine;
    SceneTask.Routine = ScriptMainRoutine;
    SceneTask.Next = nullptr;
}

void StageTest::ShowStage() {
    SaveHeader.CurrentScene = STAGE;
    ASSERT_EQ(ShowStageMap(STAGE), 1);
}

// Undoes ConditionRowColour with the alpha byte gone: row 5 is 0x000510, where red 0 and blue 0x10
// mark a label and green is the row. The key 0xFF00FF fails the test and gives -1.
int StageTest::ConditionRowOf(uint32_t rgb) {
    if ((rgb & 0xFF00FF) != 0x10) return -1;
    return static_cast<int>((rgb >> 8) & 0xFF);
}

bool StageTest::InList(const std::string& call) {
    return std::find(Exits.calls.begin(), Exits.calls.end(), call) != Exits.calls.end();
}
