/*
 * Checks the read flags: one bit for each numbered position in a script, kept for all scripts in
 * one block that is saved to SkipByte.bin. Select picks script and position, SetRead marks flags
 * from there, and IsRead answers for the current position. The tests set flags through these calls
 * and then look at the saved bytes, since stray bits in a neighbouring script show only there. The
 * flags must be set up before use, and answer as not read once freed.
 */
#include "support/harness.h"

#include "platform/faults_control.h"
#include "shell/fileio.h"
#include "shell/readflags.h"
#include "app/startup.h"
#include "shell/window.h"

#include <algorithm>
#include <vector>

namespace {

// Some tests free the flags themselves, so FreeReadFlags in TearDown can be the second call in a
// row and must bear that.
class ReadFlagsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        InitReadFlags();
    }
    void TearDown() override {
        FreeReadFlags();
        HeadlessTest::TearDown();
    }

    // Writes the current flags over SkipByte.bin and returns the file, so a test that prepared
    // that file loses it here.
    static std::vector<uint8_t> SavedFile() {
        EXPECT_EQ(SaveReadFlags(".\\"), 1);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadFileBytes("SkipByte.bin", bytes));
        return bytes;
    }
};

// Byte offset of a script's flags in the file.
size_t FileOffset(int32_t script) {
    // The scripts' flags follow one another in table order without gaps, 4 bytes to a word. An
    // unknown script gives SIZE_MAX.
    size_t offset = 0;
    for (const ReadFlagScript& row : READ_FLAG_SCRIPTS) {
        if (row.number == script) return offset;
        offset += row.words * 4;
    }
    return SIZE_MAX;
}

// Ties the table to the file layout: script 13000 is the last row, starts at byte 722888 and takes
// 3930 * 4 = 15720 bytes, which ends exactly at the file size.
TEST_F(ReadFlagsTest, TableMatchesTheFileSize) {
    EXPECT_EQ(READ_FLAG_SCRIPTS.size(), 177u);
    EXPECT_EQ(READ_FLAG_SCRIPTS[0].number, 10);
    EXPECT_EQ(READ_FLAG_SCRIPTS[0].words, 5284u);
    EXPECT_EQ(READ_FLAG_SCRIPTS[176].number, 13000);
    EXPECT_EQ(READ_FLAG_SCRIPTS[176].words, 3930u);
    EXPECT_EQ(FileOffset(13000) + 3930 * 4, 738608u);
    EXPECT_EQ(SavedFile().size(), 738608u);
}

// Flag n is bit n % 4 of word n / 4, so the upper 28 bits of a word stay unused. SetRead(5) from
// position 0 marks flags 0 to 4 and spills into word 1. Three bytes of the file are then not zero.
TEST_F(ReadFlagsTest, FourFlagsShareAWord) {
    ReadFlags.Select(10, 0);
    ReadFlags.SetRead(5);
    ReadFlags.Select(11, 6);
    ReadFlags.SetRead(0);
    std::vector<uint8_t> file = SavedFile();
    EXPECT_EQ(GetU32(file, 0), 0x0Fu) << "flags 0 to 3: bits 0 to 3 of word 0";
    EXPECT_EQ(GetU32(file, 4), 0x01u) << "flag 4: bit 0 of word 1";
    EXPECT_EQ(GetU32(file, FileOffset(11) + 4), 0x04u) << "flag 6 of script 11";
    EXPECT_EQ(std::count(file.begin(), file.end(), 0), static_cast<ptrdiff_t>(file.size() - 3));
}

// SetRead(3) at position 10 marks 10, 11 and 12 and moves on to 13, whereas SetRead(0) marks the
// current flag and stays.
TEST_F(ReadFlagsTest, SetReadMarksOneFlagOrARun) {
    ReadFlags.Select(20, 10);
    ReadFlags.SetRead(3);
    EXPECT_EQ(ReadFlags.Position(), 13u);
    for (uint32_t n : {10u, 11u, 12u}) {
        // Script -1 keeps the selected script and changes only the position.
        ReadFlags.Select(-1, n);
        EXPECT_TRUE(ReadFlags.IsRead()) << n;
    }
    for (uint32_t n : {9u, 13u}) {
        ReadFlags.Select(-1, n);
        EXPECT_FALSE(ReadFlags.IsRead()) << n;
    }

    ReadFlags.Select(30, 10);
    ReadFlags.SetRead(0);
    EXPECT_EQ(ReadFlags.Position(), 10u);
    EXPECT_TRUE(ReadFlags.IsRead());
    ReadFlags.Select(20, 10);
    EXPECT_TRUE(ReadFlags.IsRead()) << "each script keeps its own flags";
    ReadFlags.Select(40, 10);
    EXPECT_FALSE(ReadFlags.IsRead());
}

TEST_F(ReadFlagsTest, UnknownScriptsAndPositionsPastTheRowHaveNoFlags) {
    ReadFlags.Select(999, 0);
    ReadFlags.SetRead(8);
    EXPECT_EQ(ReadFlags.Position(), 8u) << "the position still moves on";
    ReadFlags.Select(-1, 0);
    EXPECT_FALSE(ReadFlags.IsRead());

    // Script 500 has 47 words: flags 0 to 187.
    ReadFlags.Select(500, 186);
    // Asks for flags 186 to 190, of which only the first two exist.
    ReadFlags.SetRead(5);
    ReadFlags.Select(500, 188);
    ReadFlags.SetRead(0);
    EXPECT_FALSE(ReadFlags.IsRead());
    // Start plus count overflows 32 bits here. A position that wrapped round to 0 would mark the
    // script's first flags, which the count of zero bytes at the end would show.
    ReadFlags.Select(500, 0xFFFFFFF0u);
    ReadFlags.SetRead(0x7FFFFFFF);
    EXPECT_FALSE(ReadFlags.IsRead());
    ReadFlags.Select(500, 187);
    EXPECT_TRUE(ReadFlags.IsRead());

    std::vector<uint8_t> file = SavedFile();
    EXPECT_EQ(GetU32(file, FileOffset(500) + 46 * 4), 0x0Cu) << "flags 186 and 187 only";
    EXPECT_EQ(std::count(file.begin(), file.end(), 0), static_cast<ptrdiff_t>(file.size() - 1))
        << "nothing set in the next script's flags";
}

// The six bytes fill word 0 and half of word 1; what lies behind them in memory is not cleared by
// loading.
TEST_F(ReadFlagsTest, FileIsReadBackAndAShortFileFillsOnlyTheStart) {
    std::vector<uint8_t> file(6, 0);
    file[0] = 0x02;  // flag 1 of script 10
    file[4] = 0x08;  // flag 7
    file[5] = 0xFF;  // upper bits of word 1, kept as they are
    ASSERT_TRUE(WriteFileReplace("SkipByte.bin", file));
    ReadFlags.Select(10, 40);
    ReadFlags.SetRead(0);  // beyond the file's end: stays set
    ASSERT_EQ(LoadReadFlags(".\\"), 1);
    for (uint32_t n : {1u, 7u, 40u}) {
        ReadFlags.Select(10, n);
        EXPECT_TRUE(ReadFlags.IsRead()) << n;
    }
    ReadFlags.Select(10, 0);
    EXPECT_FALSE(ReadFlags.IsRead());
    std::vector<uint8_t> saved = SavedFile();
    EXPECT_EQ(GetU32(saved, 4), 0xFF08u);
    // Flag 40 is bit 0 of word 10, which begins at byte 40.
    EXPECT_EQ(saved[40 / 4 * 4], 0x01);
}

// With the flags freed, every call must still be harmless: marking does nothing, and saving and
// loading return 0.
TEST_F(ReadFlagsTest, FreedFlagsAnswerNotRead) {
    ReadFlags.Select(10, 3);
    ReadFlags.SetRead(0);
    FreeReadFlags();
    EXPECT_FALSE(ReadFlags.IsRead());
    ReadFlags.SetRead(0);
    ReadFlags.Select(10, 3);
    EXPECT_FALSE(ReadFlags.IsRead());
    EXPECT_EQ(SaveReadFlags(".\\"), 0);
    EXPECT_EQ(LoadReadFlags(".\\"), 0);
}

TEST_F(ReadFlagsTest, StartUpAndShutDownKeepTheFile) {
    // SetUp has already made the flags; they are freed so that the start-up call begins without
    // any.
    FreeReadFlags();
    ASSERT_EQ(LoadReadFlagsAtStartup(), 1);
    ReadFlags.Select(13000, 5);
    ReadFlags.SetRead(0);
    WriteReadFlagsAtShutdown();
    EXPECT_FALSE(ReadFlags.IsRead()) << "freed at shut-down";

    ASSERT_EQ(LoadReadFlagsAtStartup(), 1);
    ReadFlags.Select(13000, 5);
    EXPECT_TRUE(ReadFlags.IsRead());

    std::vector<uint8_t> before;
    ASSERT_TRUE(ReadFileBytes("SkipByte.bin", before));
    // Sets a flag that the file does not have yet. Without this change a write that went through
    // would leave equal bytes, and the comparison would prove nothing.
    ReadFlags.Select(10, 0);
    ReadFlags.SetRead(0);
    plat::InjectFileFault("SkipByte.bin", "w");
    WriteReadFlagsAtShutdown();
    std::vector<uint8_t> after;
    ASSERT_TRUE(ReadFileBytes("SkipByte.bin", after));
    EXPECT_EQ(after, before) << "a failed write leaves the old file";
}

// The program must stop with exactly one message box and leave no flags file behind.
TEST_F(ReadFlagsTest, FlagsFileThatCanNeitherBeReadNorMadeEndsTheStartUp) {
    FreeReadFlags();
    plat::InjectFileFault("SkipByte.bin", "");
    EXPECT_EQ(AppMain(), 0);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "スキップ情報の作成に失敗");
    EXPECT_FALSE(plat::FileExists("SkipByte.bin"));
}

}  // namespace
