/*
 * Checks on real files how backslash paths are matched to names on disk and how replacing a file
 * behaves when one of its steps fails. Touch creates the files, and faults are injected by path
 * and step name. The last test turns to the harness and drives a failing fixture by hand to see
 * that its folder is removed.
 */
#include "shell/program.h"
#include "support/harness.h"

#include "platform/faults_control.h"
#include "shell/fileio.h"

#include <gtest/gtest-spi.h>

#include <filesystem>
#include <fstream>
#include <utility>

namespace {

using PathTest = HeadlessTest;

void Touch(const std::string& path, const std::string& contents = "x") {
    // A bare name such as "keep.bin" has an empty parent, and there is no folder to create. The
    // stream is a temporary, so the file is written and closed before the function returns.
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream(path) << contents;
}

TEST_F(PathTest, GamePathsFindFilesWhoseCaseDiffers) {
    Touch("data/backgrd/BSTAGE001.MAP");
    EXPECT_EQ(plat::MapPath(".\\Data\\Backgrd\\bstage001.map"), "data/backgrd/BSTAGE001.MAP");
    EXPECT_TRUE(plat::FileExists(".\\DATA\\Backgrd\\bstage001.map"));
    // A missing file keeps the case given below the folders that exist.
    EXPECT_EQ(plat::MapPath(".\\Data\\New.bin"), "data/New.bin");
    // An exact name wins over a caseless one.
    Touch("data/Same.dat");
    // Both spellings must exist side by side, which needs a case-sensitive file system; only then
    // does the lookup have a choice to make.
    Touch("data/same.dat");
    EXPECT_EQ(plat::MapPath("Data\\same.dat"), "data/same.dat");
}

TEST_F(PathTest, ReplacingAFileKeepsTheOldOneWhenTheWriteFails) {
    Touch("keep.bin", "old");
    const uint8_t fresh[] = {'n', 'e', 'w'};
    plat::InjectFileFault("keep.bin.tmp", "w");
    EXPECT_FALSE(WriteFileReplace("keep.bin", fresh));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes("keep.bin", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
    plat::ClearFaults();
    plat::OverrideProgramFolder(folder_);
    // The rename fault is keyed on the final name, not on the temporary one.
    plat::InjectFileFault("keep.bin", "rename");
    EXPECT_FALSE(WriteFileReplace("keep.bin", fresh));
    EXPECT_FALSE(std::filesystem::exists("keep.bin.tmp")) << "a failed replace leaves no temporary file";
    plat::ClearFaults();
    EXPECT_TRUE(WriteFileReplace("keep.bin", fresh));
    ASSERT_TRUE(ReadFileBytes("keep.bin", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
}

TEST_F(PathTest, AReplacedFileReachesTheDiskBeforeItsNameAndItsNameBeforeTheWriteCounts) {
    Touch("saves/keep.bin", "old");
    const uint8_t fresh[] = {'n', 'e', 'w'};
    plat::RecordFileSteps();
    ASSERT_TRUE(WriteFileReplace("saves\\keep.bin", fresh));
    using Step = std::pair<std::string, std::string>;
    // The data is flushed before the rename, so the name never leads to unwritten contents;
    // flushing the folder last makes the rename itself durable.
    const std::vector<Step> expected = {
        {"saves/keep.bin", "wb"},        {"saves/keep.bin.tmp", "wb"}, {"saves/keep.bin.tmp", "fsync"},
        {"saves/keep.bin", "rename"},    {"saves", "fsyncdir"},
    };
    EXPECT_EQ(plat::RecordedFileSteps(), expected);

    // A flush that fails is a failed write: before the rename the old file
    // stays; after it the new one may stand, but the write is not done.
    struct Case {
        const char* path;
        const char* mode;
        const char* left;
    };
    // The order counts: the first fault strikes before the rename and leaves "new" from above, the
    // second strikes after it, so "newer" is in place although the call returns false.
    for (const Case& c : {Case{"keep.bin.tmp", "fsync", "new"}, Case{"saves", "fsyncdir", "newer"}}) {
        plat::ClearFaults();
        plat::OverrideProgramFolder(folder_);
        plat::InjectFileFault(c.path, c.mode);
        const uint8_t newer[] = {'n', 'e', 'w', 'e', 'r'};
        EXPECT_FALSE(WriteFileReplace("saves\\keep.bin", newer)) << c.mode;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadFileBytes("saves/keep.bin", bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.left) << c.mode;
        EXPECT_FALSE(std::filesystem::exists("saves/keep.bin.tmp")) << c.mode;
    }
}

// A test of the harness itself: one test's life from SetUp to TearDown,
// with a failure on the way.
class FailingTest : public HeadlessTest {
public:
    // Calls SetUp and TearDown itself, as no runner does it here. ADD_FAILURE does not return, so
    // TearDown is still reached, with a file left in the folder.
    void Live() {
        SetUp();
        Touch("left-over.bin");
        ADD_FAILURE() << "the test fails";
        TearDown();
    }
    void TestBody() override {}
};

TEST(TestHarness, LeavesNoFolderBehindWhenATestFails) {
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        FailingTest().Live();
    }
    // Exactly one failure means that SetUp and TearDown added none. The interceptor is already
    // gone, so these checks report normally.
    EXPECT_EQ(failures.size(), 1);
    EXPECT_FALSE(std::filesystem::exists(testing_support::TestRoot())) << testing_support::TestRoot();
}

}  // namespace
