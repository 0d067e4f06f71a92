#include "support/harness.h"

#include "shell/fileio.h"

#include <filesystem>
#include <fstream>

namespace {

using PathTest = HeadlessTest;

void Touch(const std::string& path, const std::string& contents = "x") {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream(path) << contents;
}

TEST_F(PathTest, GamePathsFindFilesWhoseCaseDiffers) {
    Touch("hd/backgrd/BSTAGE001.MAP");
    EXPECT_EQ(plat::MapPath(".\\HD\\Backgrd\\bstage001.map"), "hd/backgrd/BSTAGE001.MAP");
    EXPECT_TRUE(plat::FileExists(".\\HD\\Backgrd\\bstage001.map"));
    // A missing file keeps the case given below the folders that exist.
    EXPECT_EQ(plat::MapPath(".\\HD\\New.bin"), "hd/New.bin");
    // An exact name wins over a caseless one.
    Touch("hd/Same.dat");
    Touch("hd/same.dat");
    EXPECT_EQ(plat::MapPath("HD\\same.dat"), "hd/same.dat");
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
    plat::InjectFileFault("keep.bin", "rename");
    EXPECT_FALSE(WriteFileReplace("keep.bin", fresh));
    EXPECT_FALSE(std::filesystem::exists("keep.bin.tmp")) << "a failed replace leaves no temporary file";
    plat::ClearFaults();
    EXPECT_TRUE(WriteFileReplace("keep.bin", fresh));
    ASSERT_TRUE(ReadFileBytes("keep.bin", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
}

}  // namespace
