/*
 * Runs start-up and shut-down without a display and checks the images that stay loaded in between.
 * The successful runs call StartUp and then CloseMainWindow, whose shut-down must bring the image
 * count back to 0 and clear the surfaces and name plates. The failing runs go through AppMain with
 * an image or archive spoiled, and expect a single message naming the row that could not be
 * loaded.
 */
#include "shell/program.h"
#include "support/harness.h"

#include "builders/resident_images.h"
#include "graphics/drawsurfaces.h"
#include "graphics/resident.h"
#include "app/startup.h"
#include "shell/window.h"

namespace {

using ResidentTest = HeadlessTest;

TEST_F(ResidentTest, StartUpLoadsEveryRowAndShutDownReleasesThem) {
    ASSERT_EQ(StartUp(), 1);
    EXPECT_TRUE(headless::Boxes().empty());
    // The table has a row 35, used further down, so this count is not one per row.
    EXPECT_EQ(ResidentImageCount(), 31u);
    for (int i = 0; i < SYSTEM_IMAGE_COUNT; ++i) {
        const SystemImage& row = SYSTEM_IMAGES[i];
        SCOPED_TRACE(row.Name);
        // A row fills either a sheet or an alpha surface, and a negative KeyX means that it has no
        // colour key.
        if (row.Sheet) {
            ASSERT_NE(row.Sheet->Surface, nullptr);
            EXPECT_EQ(row.Sheet->CellCount(), 2u);
            EXPECT_EQ(row.Sheet->Keyed, row.KeyX >= 0 ? 1u : 0u);
            EXPECT_TRUE(row.Sheet->Surface->Caps() & SURFACE_SYSTEM_MEMORY);
        } else {
            ASSERT_NE(row.Surface->Surface, nullptr);
            EXPECT_NE(row.Surface->Alpha->Row(20)[144], 0) << "the PNG's alpha channel";
            EXPECT_EQ((row.Surface->Flags & CDDS7::KEY_FLAG) != 0, row.KeyX >= 0);
        }
    }
    EXPECT_EQ(DrawingSurfaceSetting, 0u);
    CloseMainWindow();
    EXPECT_EQ(ResidentImageCount(), 0u);
    EXPECT_EQ(CursorSheet.Surface, nullptr);
    EXPECT_EQ(NameBarSurface.Surface, nullptr);
}

TEST_F(ResidentTest, NamePlatesHoldEachTypesNameAndEmptyNamesStayEmpty) {
    ASSERT_EQ(StartUp(), 1);
    for (int type : {1, 5, 60}) {
        SCOPED_TRACE(type);
        const CAlphaMask& plate = NamePlateMasks[type];
        ASSERT_NE(plate.Bits, nullptr);
        EXPECT_GT(plate.Width, 0u);
        EXPECT_GT(plate.Height, 0u);
        bool inked = false;
        for (uint32_t y = 0; y < plate.Height; ++y)
            for (uint32_t x = 0; x < plate.Width; ++x) inked |= plate.Row(y)[x] != 0;
        EXPECT_TRUE(inked);
    }
    EXPECT_EQ(NamePlateMasks[122].Bits, nullptr) << "an empty name has an empty plate";
    EXPECT_EQ(NamePlateMasks[122].Width, 0u);
    CloseMainWindow();
    EXPECT_EQ(NamePlateMasks[1].Bits, nullptr) << "freed at shut-down";
}

TEST_F(ResidentTest, AMissingRowShowsItsNameAndEndsTheStartUp) {
    for (int row : {0, 2, 5, 30, 33, 35}) {
        SCOPED_TRACE(row);
        // Each pass needs fresh boxes, folder and quit state, since AppMain runs again and exactly
        // one box is expected.
        headless::Reset();
        plat::OverrideProgramFolder(folder_);
        ResetQuit();
        builders::ResidentImageOptions broken;
        broken.brokenRow = row;
        ASSERT_TRUE(builders::WriteResidentImages(folder_, broken));
        // AppMain returns 0 despite the failure, so the box and the destroyed window are what
        // prove it.
        EXPECT_EQ(AppMain(), 0);
        ASSERT_EQ(headless::Boxes().size(), 1u);
        EXPECT_EQ(headless::BoxTextUtf8(0), std::string("ファイルのロードに失敗。\nfile : ") + SYSTEM_IMAGES[row].Name);
        EXPECT_EQ(plat::SjisToUtf8(headless::Boxes()[0].caption), "Assert : パリサン");
        // The icon kind sits in bits 4 to 7 of the box type, so the mask drops the button bits.
        EXPECT_EQ(headless::Boxes()[0].type & 0xF0, 16u) << "the stop icon";
        EXPECT_TRUE(headless::Boxes()[0].owned);
        EXPECT_FALSE(headless::WindowExists()) << "the window is destroyed, which runs the shut-down";
        EXPECT_EQ(ResidentImageCount(), 0u);
    }
}

TEST_F(ResidentTest, MissingArchiveIsReportedByTheFirstRowThatNeedsIt) {
    plat::InjectFileFault("Spr00.aif", "");
    EXPECT_EQ(AppMain(), 0);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "ファイルのロードに失敗。\nfile : Tile.gms");
}

}  // namespace
