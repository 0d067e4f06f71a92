/*
 * Covers the stage background from its files to the screen: reading grid files, loading a stage
 * with its tables, moving the camera, and drawing the picture or the frozen snapshot. The stage
 * tests write a small archive and matching grid files first, then let CBack load them. The camera
 * tests load a 1000 by 800 picture and drive UpdateScroll one frame at a time through the globals
 * BattleRequest and LastFrameMs. Finished movements show up as a change of BattleRequest, so most
 * checks look at both the camera and the request.
 */
#include "support/harness.h"

#include "battle/Back.h"
#include "battle/magic.h"
#include "battle/state.h"
#include "builders/archive_builder.h"
#include "builders/grid_builder.h"
#include "graphics/drawsurfaces.h"
#include "graphics/pixelformat.h"
#include "platform/platform.h"
#include "game/saveheader.h"
#include "shell/sjis.h"
#include "shell/tasks.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace builders;

// ---------------------------------------------------------------- grid files

struct BadGrid {
    const char* name;
    // The whole file, size words included.
    std::vector<uint8_t> bytes;
};

class GridFileTest : public HeadlessTest {};

TEST_F(GridFileTest, ReadsRowsAndIgnoresBytesAfterTheGrid) {
    GridImage grid(3, 2);
    // Each cell holds its index times 40, so a value names its place: Row(1)[0] is cell 3, or 120,
    // and At(2, 1) is cell 5, or 200.
    for (uint8_t i = 0; i < 6; ++i) grid.cells[i] = uint8_t(i * 40);
    std::vector<uint8_t> bytes = EncodeGrid(grid);
    bytes.push_back(0xEE);
    ASSERT_TRUE(WriteGameFile(".\\HD\\Backgrd\\g.map", bytes));
    std::unique_ptr<GridFile> read = ReadGridFile(".\\HD\\Backgrd\\g.map");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Width, 3u);
    EXPECT_EQ(read->Height, 2u);
    EXPECT_EQ(read->Bytes, grid.cells);
    EXPECT_EQ(read->Row(1)[0], 120);
    EXPECT_EQ(read->At(2, 1), 200);
    EXPECT_EQ(read->At(3, 0), 0);  // past the edge
}

// A grid file is two 32-bit words, width and height, followed by one byte per cell. The reader
// must compare the full product with the bytes present. The largest words multiply to 1 in 32
// bits, which six bytes would satisfy just as they satisfy a product of 0.
TEST_F(GridFileTest, RefusesMissingShortAndLyingFiles) {
    const std::vector<uint8_t> six(6, 1);
    const std::vector<BadGrid> cases = {
        {"no size words", {1, 0, 0, 0}},
        {"no height word", {1, 0, 0, 0, 1, 0}},
        {"one byte short", EncodeGridHeader(3, 2, std::vector<uint8_t>(5, 1))},
        {"height past the bytes", EncodeGridHeader(3, 3, six)},
        // 65536 x 65536 is 0 in 32-bit arithmetic.
        {"product wraps at 32 bits", EncodeGridHeader(0x10000, 0x10000, six)},
        {"largest words", EncodeGridHeader(0xFFFFFFFF, 0xFFFFFFFF, six)},
    };
    for (const BadGrid& c : cases) {
        ASSERT_TRUE(WriteGameFile(".\\bad.map", c.bytes));
        EXPECT_EQ(ReadGridFile(".\\bad.map"), nullptr) << c.name;
    }
    EXPECT_EQ(ReadGridFile(".\\missing.map"), nullptr);
}

// 0 columns by 7 rows need no cell bytes, so the result is an empty grid and not null, which
// stands for failure. Reading a cell of it gives 0, as it does past any edge.
TEST_F(GridFileTest, EmptyGridIsAGrid) {
    ASSERT_TRUE(WriteGameFile(".\\empty.map", EncodeGridHeader(0, 7, {})));
    std::unique_ptr<GridFile> read = ReadGridFile(".\\empty.map");
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->Bytes.empty());
    EXPECT_EQ(read->At(0, 0), 0);
}

// The block comes back zeroed and its rows lie 5 bytes apart, so row 3 starts at 15. Both refused
// sizes wrap in 32 bits: the first to 0, the second to 0xFFFFFFFE.
TEST(AllocGrid, SizesTheBlockAndRefusesOversizedOnes) {
    std::unique_ptr<GridFile> grid = AllocGrid(5, 4);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Bytes, std::vector<uint8_t>(20, 0));
    EXPECT_EQ(grid->Row(3) - grid->Row(0), 15);
    EXPECT_EQ(AllocGrid(0x10000, 0x10000), nullptr);
    EXPECT_EQ(AllocGrid(0xFFFFFFFF, 2), nullptr);
}

// Comment lines and blank lines make no rows, so the first text has a height of 2. A cell must be
// a number that fits a byte, and a row of another length is reported by its line number.
TEST(GridText, ParsesAndFormatsAndRefusesRaggedRows) {
    GridImage grid;
    std::string error;
    ASSERT_TRUE(ParseGridText("# terrain\n1 2 3\n\n0 9 255\n", grid, error)) << error;
    EXPECT_EQ(grid.width, 3u);
    EXPECT_EQ(grid.height, 2u);
    EXPECT_EQ(FormatGridText(grid), "1 2 3\n0 9 255\n");
    EXPECT_FALSE(ParseGridText("1 2\n3\n", grid, error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
    EXPECT_FALSE(ParseGridText("1 256\n", grid, error));
    EXPECT_FALSE(ParseGridText("1 x\n", grid, error));
}

// ---------------------------------------------------------------- stage load

constexpr int STAGE = 1;  // Backgrd00 entry 0

class StageTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        DrawingBpp = 32;
        DisplayPixelFormat = PixelFormatOf(plat::PixelLayout::Bgrx32);
        ASSERT_EQ(Canvas.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
        ScreenSurface.Attach(Canvas.Surface);
        BattleRequest = REQUEST_NONE;
        LastFrameMs = 0;
    }
    void TearDown() override {
        // The screen has to let go of the canvas surface before the canvas frees it, or it would
        // stay attached to a released surface.
        ScreenSurface.Detach();
        Canvas.ReleaseSurface();
        LastFrameMs = 0;
        HeadlessTest::TearDown();
    }
    // The picture of stage 1 and its three grid files, sized to it.
    static void WriteStage(int width, int height) {
        // The last three arguments of WriteStageGrids fill the terrain, translucency and blend
        // mask grids. The first two grids have one byte per 56 by 48 cell, the mask one per pixel.
        // A failing ASSERT in here leaves only this helper; the calling test goes on.
        ArchiveBuilder archive;
        archive.Add(RawEntry(PatternPicture(width, height)));
        ASSERT_TRUE(archive.Write(".\\HD\\Backgrd00.aif"));
        ASSERT_TRUE(WriteStageGrids(STAGE, width, height, 3, 4, 9));
    }
    static uint32_t Pixel(MemSurface* s, int x, int y) { return reinterpret_cast<uint32_t*>(s->Row(y))[x]; }

    CDDS7 Canvas;
};

TEST_F(StageTest, LoadsPictureCellsTablesMaskAndOverview) {
    WriteStage(700, 500);
    // Replaces the evenly filled terrain, so that the odd value in the last cell proves that rows
    // and columns are read in the right order.
    GridImage map(12, 10, 1);
    map.At(11, 9) = 7;
    ASSERT_TRUE(WriteGrid(StageGridPath(STAGE, "map").c_str(), map));
    CBack back;
    EXPECT_EQ(back.LoadStage(STAGE), 0);
    EXPECT_EQ(back.Width, 700);
    EXPECT_EQ(back.Height, 500);
    // The last 28 and 20 pixels carry no cells.
    EXPECT_EQ(back.Columns, 12);
    EXPECT_EQ(back.Rows, 10);
    EXPECT_EQ(back.TerrainTable.Columns(), 12);
    EXPECT_EQ(back.TerrainTable.Get(11, 9), 7);
    EXPECT_EQ(back.TerrainTable.Get(0, 0), 1);
    EXPECT_EQ(back.TranslucencyTable.Get(5, 5), 4);
    EXPECT_EQ(back.RouteTable.Rows(), 10);
    EXPECT_EQ(back.UsedPointsTable.Columns(), 12);
    EXPECT_EQ(StageBlendMask.Width, 700);
    EXPECT_EQ(StageBlendMask.Height, 500);
    ASSERT_NE(StageBlendMask.Rows, nullptr);
    EXPECT_EQ(StageBlendMask.Rows[499 * StageBlendMask.Pitch + 699], 9);
    // Wider than 1.3636: 600 wide.
    ASSERT_NE(back.MiniMap, nullptr);
    // 700 / 500 is 1.4, above 600 / 440, so the width is the limit: 600 * 500 / 700 is 428.57, cut
    // to 428.
    EXPECT_EQ(back.MiniMap->Width(), 600);
    EXPECT_EQ(back.MiniMap->Height(), 428);
    ASSERT_NE(back.SnapshotSurface->Surface, nullptr);
    EXPECT_EQ(back.SnapshotSurface->Surface->Width(), SNAPSHOT_WIDTH);

    // Frees the global blend mask as well as the members, and the table then answers 0 for a cell
    // that held 1.
    back.FreeStage();
    EXPECT_EQ(back.Width, 0);
    EXPECT_EQ(back.MapPicture, nullptr);
    EXPECT_EQ(back.MiniMap, nullptr);
    EXPECT_EQ(back.TerrainTable.Get(0, 0), 0);
    EXPECT_EQ(StageBlendMask.Rows, nullptr);
}

TEST_F(StageTest, TallPictureGetsAnOverview440High) {
    WriteStage(560, 960);
    CBack back;
    back.LoadStage(STAGE);
    ASSERT_NE(back.MiniMap, nullptr);
    // 560 / 960 is below 600 / 440, so the height is the limit: 440 * 560 / 960 is 256.67, cut to
    // 256.
    EXPECT_EQ(back.MiniMap->Width(), 256);
    EXPECT_EQ(back.MiniMap->Height(), 440);
}

TEST_F(StageTest, LargerGridsUseTheirTopLeftPart) {
    WriteStage(700, 500);
    // The file's rows are 14 long but the stage has 12 columns, so the copy must step by the
    // file's width. Stepping by 12 would miss the 6 at (11, 9).
    GridImage map(14, 11, 2);
    map.At(11, 9) = 6;
    map.At(12, 0) = 8;
    ASSERT_TRUE(WriteGrid(StageGridPath(STAGE, "map").c_str(), map));
    CBack back;
    back.LoadStage(STAGE);
    EXPECT_EQ(back.TerrainTable.Get(11, 9), 6);
    EXPECT_EQ(back.TerrainTable.Get(12, 0), 0);  // no such cell
}

struct TableFault {
    const char* name;
    const char* extension;
    std::vector<uint8_t> bytes;  // empty: the file is removed
    std::string message;         // UTF-8
    int line;
};

// ReadStageTables is called directly because it returns the fault, while LoadStage ends the
// program on one. Every case rewrites the complete stage first, so that only its own file is bad.
// A grid larger than the stage is accepted, but one that is a single row or column short is not.
TEST_F(StageTest, EachBadGridFileNamesItsFault) {
    const std::vector<TableFault> cases = {
        {"no blend mask", "tnt", {}, "ＴＮＴファイルが見つからない。", 154},
        {"blend mask a row short", "tnt", EncodeGrid(GridImage(700, 499)), "ＴＮＴファイルが見つからない。", 154},
        {"blend mask a column short", "tnt", EncodeGrid(GridImage(699, 500)), "ＴＮＴファイルが見つからない。", 154},
        {"no map", "map", {}, "Fail to load map file.", 1146},
        {"short map", "map", EncodeGridHeader(12, 10, std::vector<uint8_t>(119, 1)), "Fail to load map file.", 1146},
        {"map a column short", "map", EncodeGrid(GridImage(11, 10, 1)), "Fail to load map file.", 1146},
        {"map a row short", "map", EncodeGrid(GridImage(12, 9, 1)), "Fail to load map file.", 1146},
        {"no translucency", "nfo", {}, "Fail to make transe info.", 1175},
        {"translucency a row short", "nfo", EncodeGrid(GridImage(12, 9)), "Fail to make transe info.", 1175},
    };
    for (const TableFault& c : cases) {
        WriteStage(700, 500);
        const std::string path = StageGridPath(STAGE, c.extension);
        // std::remove needs the host's path, so the game path is mapped first; WriteGameFile takes
        // the game path as it is.
        if (c.bytes.empty()) ASSERT_EQ(std::remove(plat::MapPath(path.c_str()).c_str()), 0) << c.name;
        else ASSERT_TRUE(WriteGameFile(path.c_str(), c.bytes));
        CBack back;
        // ReadStageTables checks the grids against sizes that must already be set, here those of
        // the 700 by 500 picture.
        back.MapPicture = std::make_unique<CSpriteSheet>();
        back.Width = 700;
        back.Height = 500;
        back.ResizeCells(12, 10);
        const StageFault* fault = back.ReadStageTables(STAGE);
        ASSERT_NE(fault, nullptr) << c.name;
        EXPECT_EQ(SjisToUtf8(fault->Message), c.message) << c.name;
        EXPECT_EQ(fault->Line, c.line) << c.name;
    }
}

using StageDeathTest = StageTest;

// EXPECT_EXIT runs its block in a child process, so the exit does not end the test run. The broken
// terrain file belongs to stage 1 only; stage 2 fails for want of a picture.
TEST_F(StageDeathTest, BadGridOrMissingPictureEndsTheProgram) {
    WriteStage(700, 500);
    ASSERT_TRUE(WriteGameFile(StageGridPath(STAGE, "map").c_str(), {1, 0, 0}));
    EXPECT_EXIT(
        {
            CBack back;
            back.LoadStage(STAGE);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            CBack back;
            back.LoadStage(2);  // Backgrd00 has no entry 1
        },
        ::testing::ExitedWithCode(1), "");
}

// ---------------------------------------------------------------- camera

class CameraTest : public StageTest {
protected:
    // With a view of 640 by 480 this picture lets the camera go from 0 to 360 across and from 0 to
    // 320 down.
    void SetUp() override {
        StageTest::SetUp();
        WriteStage(1000, 800);
        back.LoadStage(STAGE);
        SpellEffect = &spell;
    }
    void TearDown() override {
        // spell dies with the fixture, so the global must not go on pointing at it.
        SpellEffect = nullptr;
        StageTest::TearDown();
    }
    // One frame of `ms` with the request in BattleRequest.
    void Frame(uint32_t ms) {
        // The argument chooses the movement, but its end is written to the global BattleRequest.
        LastFrameMs = ms;
        back.UpdateScroll(BattleRequest);
    }
    CBack back;
    CMagic spell;  // the running spell chooses the quake's row
};

TEST_F(CameraTest, ScrollsStopAtTheMapEdgesAndMirrorIntoTheSaveHeader) {
    back.ScrollSpeed = 0.5;
    BattleRequest = REQUEST_SCROLL_RIGHT;
    Frame(100);
    EXPECT_DOUBLE_EQ(back.CameraX, 50.0);
    EXPECT_DOUBLE_EQ(SaveHeader.CameraX, 50.0);
    // 0.5 pixels per ms would add 1000 to the 50, so the edge stops it.
    Frame(2000);
    EXPECT_DOUBLE_EQ(back.CameraX, 360.0);  // 1000 - 640
    BattleRequest = REQUEST_SCROLL_DOWN;
    Frame(2000);
    EXPECT_DOUBLE_EQ(back.CameraY, 320.0);
    BattleRequest = REQUEST_SCROLL_LEFT;
    Frame(2000);
    EXPECT_DOUBLE_EQ(back.CameraX, 0.0);
    BattleRequest = REQUEST_SCROLL_UP;
    Frame(20);
    EXPECT_DOUBLE_EQ(back.CameraY, 310.0);
    EXPECT_DOUBLE_EQ(SaveHeader.CameraY, 310.0);
    EXPECT_EQ(BattleRequest, REQUEST_SCROLL_UP);  // scrolls never end themselves
}

// Map size minus view size is negative here, 600 - 640 and 400 - 480, and must not become the
// camera's limit.
TEST_F(CameraTest, ScrollOnAMapNarrowerThanTheViewKeepsTheEdgeAtZero) {
    WriteStage(600, 400);
    back.LoadStage(STAGE);
    BattleRequest = REQUEST_SCROLL_RIGHT;
    Frame(100);
    EXPECT_DOUBLE_EQ(back.CameraX, 0.0);
    BattleRequest = REQUEST_SCROLL_DOWN;
    Frame(100);
    EXPECT_DOUBLE_EQ(back.CameraY, 0.0);
}

TEST_F(CameraTest, GlideMovesBothAxesAndStopsExactlyOnTheTarget) {
    back.GlideSpeed = 0.75;
    back.ScrollTargetX = 100;
    back.ScrollTargetY = 30;
    BattleRequest = REQUEST_GLIDE;
    // Both axes move by 0.75 * 40. Y is on its target now, but the request stays until X arrives
    // as well; the next step of 150 would pass 100 and is cut there.
    Frame(40);  // 30 px
    EXPECT_DOUBLE_EQ(back.CameraX, 30.0);
    EXPECT_DOUBLE_EQ(back.CameraY, 30.0);
    EXPECT_EQ(BattleRequest, REQUEST_GLIDE);
    Frame(200);
    EXPECT_DOUBLE_EQ(back.CameraX, 100.0);
    EXPECT_EQ(BattleRequest, REQUEST_NONE);
    // Back toward a smaller target.
    back.ScrollTargetX = 90;
    BattleRequest = REQUEST_GLIDE;
    Frame(100);
    EXPECT_DOUBLE_EQ(back.CameraX, 90.0);
    EXPECT_EQ(BattleRequest, REQUEST_NONE);
}

TEST_F(CameraTest, GlideOntoTheCameraEndsAtOnceButADecidedBattleKeepsItsRequest) {
    back.CameraX = 56;
    back.CameraY = 48;
    back.ScrollTargetX = 56;
    back.ScrollTargetY = 48;
    BattleRequest = REQUEST_GLIDE;
    Frame(0);
    EXPECT_EQ(BattleRequest, REQUEST_NONE);
    BattleRequest = REQUEST_DECIDED;
    // The glide is already on its target and would end by setting REQUEST_NONE. That must not wipe
    // out a decision made in the meantime, so the argument and the global differ on purpose.
    back.UpdateScroll(REQUEST_GLIDE);
    EXPECT_EQ(BattleRequest, REQUEST_DECIDED);
}

TEST_F(CameraTest, TimedWaitsEndOnceTheCounterRunsOut) {
    back.WaitCounter = 100;
    BattleRequest = REQUEST_WAIT;
    Frame(100);
    EXPECT_EQ(back.WaitCounter, 0);
    EXPECT_EQ(BattleRequest, REQUEST_WAIT);  // not yet below 0
    Frame(1);
    EXPECT_EQ(back.WaitCounter, 0);
    EXPECT_EQ(BattleRequest, REQUEST_NONE);

    // 50 - 60 is below 0: the counter is put back to 0 and the glide is requested next.
    back.WaitCounter = 50;
    BattleRequest = REQUEST_WAIT_THEN_GLIDE;
    Frame(60);
    EXPECT_EQ(back.WaitCounter, 0);
    EXPECT_EQ(BattleRequest, REQUEST_GLIDE);
}

TEST_F(CameraTest, FrozenViewRequestsSetTheFlag) {
    for (uint8_t request : {REQUEST_FROZEN, REQUEST_FROZEN_2}) {
        back.FrozenView = 0;
        BattleRequest = request;
        Frame(16);
        EXPECT_EQ(back.FrozenView, 1u);
    }
}

// A step is due once the clock has passed its time, so 30 ms do nothing and 31 ms take the first
// one. It moves the camera and the snapshot offsets by the same amounts: 100 - 4 and 8 - 4 across,
// 100 - 2 and 8 - 2 down.
TEST_F(CameraTest, QuakeStepsOnePerFrameAfterTheirTimesThenEnds) {
    back.CameraX = 100;
    back.CameraY = 100;
    back.QuakeOffsetX = 8;
    back.QuakeOffsetY = 8;
    spell.QuakeRow = 1;  // {30,-4,-2,1} {60,4,3,1} {90,0,2,0} ... {210,0,0,0}
    BattleRequest = REQUEST_QUAKE;
    Frame(30);  // not past 30 yet
    EXPECT_DOUBLE_EQ(back.CameraX, 100.0);
    EXPECT_EQ(back.FrozenView, 0u);
    EXPECT_EQ(QuakeIndex, 0);
    Frame(1);
    EXPECT_DOUBLE_EQ(back.CameraX, 96.0);
    EXPECT_DOUBLE_EQ(back.CameraY, 98.0);
    EXPECT_EQ(back.QuakeOffsetX, 4);
    EXPECT_EQ(back.QuakeOffsetY, 6);
    EXPECT_EQ(back.FrozenView, 1u);
    // A long frame still takes one step.
    Frame(100);
    EXPECT_DOUBLE_EQ(back.CameraX, 100.0);
    EXPECT_EQ(QuakeIndex, 2);
    // The limit of 10 frames makes a quake that never ends fail the test instead of hanging it.
    for (int i = 0; i < 10 && BattleRequest == REQUEST_QUAKE; ++i) Frame(30);
    EXPECT_EQ(BattleRequest, REQUEST_NONE);
    EXPECT_EQ(QuakeClock, 0u);
    EXPECT_EQ(QuakeIndex, 0);
    EXPECT_EQ(back.FrozenView, 0u);
}

TEST_F(CameraTest, QuakeKeepsOffsetsInTheSnapshotAndTheCameraInTheMap) {
    back.CameraX = 2;
    back.CameraY = 359;
    back.QuakeOffsetX = 2;
    back.QuakeOffsetY = 18;
    spell.QuakeRow = 2;  // first step -8, -7
    BattleRequest = REQUEST_QUAKE;
    // Across, 2 - 8 is held at 0 for both offset and camera. Down, the offset becomes 18 - 7 = 11,
    // while the camera's 352 is held at the map's limit.
    Frame(31);
    EXPECT_EQ(back.QuakeOffsetX, 0);
    EXPECT_EQ(back.QuakeOffsetY, 11);
    EXPECT_DOUBLE_EQ(back.CameraX, 0.0);
    EXPECT_DOUBLE_EQ(back.CameraY, 320.0);  // 800 - 480
    back.QuakeOffsetX = 19;
    back.QuakeOffsetY = 19;
    // 19 + 8 and 19 + 3 both pass 20, the largest offset kept.
    Frame(30);  // +8, +3
    EXPECT_EQ(back.QuakeOffsetX, 20);
    EXPECT_EQ(back.QuakeOffsetY, 20);
}

// ---------------------------------------------------------------- drawing

TEST_F(CameraTest, DrawShowsThePictureUnderTheCamera) {
    // Fractions of the camera position are cut off, not rounded: 100.7 reads from picture column
    // 100.
    back.CameraX = 100.7;
    back.CameraY = 50.2;
    back.Draw();
    MemSurface* picture = back.MapPicture->Surface;
    EXPECT_EQ(Pixel(Canvas.Surface, 0, 0), Pixel(picture, 100, 50));
    EXPECT_EQ(Pixel(Canvas.Surface, 639, 479), Pixel(picture, 739, 529));
}

TEST_F(CameraTest, DrawClipsTheSourceToThePicture) {
    // The camera is set by hand, past the limits UpdateScroll keeps. Only 100 columns of one row
    // are left to copy, and the black shows that the rest of the screen stays untouched.
    Canvas.Cls(0, nullptr);
    back.CameraX = 900;
    back.CameraY = 2000;  // past the bottom: the last row
    back.Draw();
    MemSurface* picture = back.MapPicture->Surface;
    EXPECT_EQ(Pixel(Canvas.Surface, 0, 0), Pixel(picture, 900, 799));
    EXPECT_EQ(Pixel(Canvas.Surface, 99, 0), Pixel(picture, 999, 799));
    EXPECT_EQ(Pixel(Canvas.Surface, 100, 0), 0u);
    EXPECT_EQ(Pixel(Canvas.Surface, 0, 1), 0u);

    CDDS7 target;
    ASSERT_EQ(target.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu), 1);
    back.CameraX = 10;
    back.CameraY = 20;
    back.DrawTo(target);
    EXPECT_EQ(Pixel(target.Surface, 5, 5), Pixel(picture, 15, 25));
}

TEST_F(CameraTest, FrozenViewShowsTheSnapshotAtTheQuakeOffsets) {
    MemSurface* snapshot = back.SnapshotSurface->Surface;
    // Each pixel holds its own row and column, so a wrong offset shows at once.
    for (int y = 0; y < SNAPSHOT_HEIGHT; ++y)
        for (int x = 0; x < SNAPSHOT_WIDTH; ++x) reinterpret_cast<uint32_t*>(snapshot->Row(y))[x] = y << 12 | x;
    back.FrozenView = 1;
    back.QuakeOffsetX = 7;
    back.QuakeOffsetY = 12;
    back.Draw();
    EXPECT_EQ(Pixel(Canvas.Surface, 0, 0), Pixel(snapshot, 7, 12));
    EXPECT_EQ(Pixel(Canvas.Surface, 639, 479), Pixel(snapshot, 646, 491));
    // Offsets past the snapshot's 16 spare pixels read its last view.
    back.QuakeOffsetX = 20;
    back.QuakeOffsetY = 17;
    back.Draw();
    EXPECT_EQ(Pixel(Canvas.Surface, 0, 0), Pixel(snapshot, 16, 16));
    EXPECT_EQ(Pixel(Canvas.Surface, 639, 479), Pixel(snapshot, 655, 495));
}

}  // namespace
