/*
 * Checks how the system data record travels between memory and its 228-byte file: the byte layout,
 * the defaults of a first start, the repair of bad values, and what stays on disk when a step
 * fails. The tests put hand-made bytes or faults in place, run the start-up, access or shut-down
 * functions, and then look at the global SystemData and at the file. Those two are the shared
 * state, so the order of changing memory, touching the file and calling the function decides what
 * each test proves.
 */
#include "support/harness.h"

#include "platform/faults_control.h"
#include "shell/fileio.h"
#include "shell/readflags.h"
#include "shell/sjis.h"
#include "app/startup.h"
#include "shell/systemdata.h"
#include "shell/window.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using SystemDataTest = HeadlessTest;

// A failed read is recorded but does not stop the test, and the caller then gets whatever bytes
// the read left.
std::vector<uint8_t> FileBytes(const char* name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(name, bytes)) << name;
    return bytes;
}

// ASSERT_TRUE returns from this helper alone, so after a failed write the calling test still goes
// on.
void PutFile(const char* name, const std::vector<uint8_t>& bytes) { ASSERT_TRUE(WriteFileReplace(name, bytes)); }

// Stores the lowest byte first: 35 at offset 216 becomes 23 00 00 00 in hexadecimal. Nothing
// checks the range, so at + 3 must lie inside the image.
void Le32(std::vector<uint8_t>& image, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A whole record written by hand at the file's offsets.
std::vector<uint8_t> HandMadeImage() {
    std::vector<uint8_t> image(228, 0);
    image[0] = 1;      // picture 1000 seen
    image[162] = 1;    // picture 1162 seen
    image[163] = 1;    // recollection 0
    image[183] = 1;    // recollection 20
    image[184] = 1;    // ending seen
    image[185] = 0x11;
    image[187] = 0x33;
    // Negative values go in as two's complement, so reading the same four bytes as int32_t gives
    // -4000 again.
    Le32(image, 188, static_cast<uint32_t>(-4000));
    Le32(image, 192, static_cast<uint32_t>(-10000));
    // Two double-byte characters make four bytes, which agrees with the length stored at 212. The
    // zeros already in the image serve as the terminator.
    std::memcpy(&image[196], "\x83\x41\x83\x8B", 4);
    Le32(image, 212, 4);
    Le32(image, 216, 35);
    Le32(image, 220, 48);
    Le32(image, 224, 7);
    return image;
}

TEST_F(SystemDataTest, RecordFieldsSitAtTheirOffsets) {
    std::vector<uint8_t> image = HandMadeImage();
    SystemDataImage fixed;
    // The decoder takes a fixed-size image, so the vector's 228 bytes are copied over first.
    std::copy(image.begin(), image.end(), fixed.begin());
    CSystemData d = DecodeSystemData(fixed);
    EXPECT_EQ(d.SeenPictureFlags[0], 1);
    EXPECT_EQ(d.SeenPictureFlags[162], 1);
    EXPECT_EQ(d.RecollectionUnlocked[0], 1);
    EXPECT_EQ(d.RecollectionUnlocked[20], 1);
    EXPECT_EQ(d.EndingSeen, 1);
    // The reserved bytes hold values of their own, so the comparison at the end fails if they are
    // dropped on the way through the record.
    EXPECT_EQ(d.Reserved[0], 0x11);
    EXPECT_EQ(d.Reserved[2], 0x33);
    EXPECT_EQ(d.SeVolume, -4000);
    EXPECT_EQ(d.BgmVolume, -10000);
    EXPECT_STREQ(d.HeroName, "\x83\x41\x83\x8B");
    EXPECT_EQ(d.HeroNameLength, 4);
    EXPECT_EQ(d.Difficulty, 35);
    EXPECT_EQ(d.SaveListTop, 48);
    EXPECT_EQ(d.LastSaveSlot, 7);
    SystemDataImage back = EncodeSystemData(d);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), image.begin())) << "written as it was read, byte for byte";
}

TEST_F(SystemDataTest, FirstStartCreatesEveryFileWithDefaults) {
    ASSERT_EQ(StartUp(), 1);
    std::vector<uint8_t> sdf = FileBytes("Palisan.SDF");
    ASSERT_EQ(sdf.size(), 228u);
    EXPECT_EQ(GetU32(sdf, 188), 0u) << "sound-effect volume";
    EXPECT_EQ(GetU32(sdf, 192), 0u) << "music volume";
    EXPECT_EQ(GetU32(sdf, 216), 60u) << "difficulty";
    EXPECT_EQ(GetU32(sdf, 220), 0u) << "save list top row";
    // All bits set is -1 as an int32_t, which is outside the slot numbers and so can mean none.
    EXPECT_EQ(GetU32(sdf, 224), 0xFFFFFFFFu) << "no last save slot";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sdf[196])), DefaultHeroName());
    EXPECT_EQ(GetU32(sdf, 212), std::strlen(DefaultHeroName()));
    // The 188 bytes before the volumes are the flags and the reserved bytes, and all start at
    // zero.
    EXPECT_TRUE(std::all_of(sdf.begin(), sdf.begin() + 188, [](uint8_t b) { return b == 0; }));

    std::vector<uint8_t> flags = FileBytes("SkipByte.bin");
    EXPECT_EQ(flags.size(), 738608u);
    EXPECT_TRUE(std::all_of(flags.begin(), flags.end(), [](uint8_t b) { return b == 0; }));

    // These changes are made in memory after the start-up has written its defaults, so finding
    // them in the file proves that closing the window writes the record again.
    SystemData.Difficulty = 90;
    SystemData.Reserved[1] = 0x42;
    CloseMainWindow();
    sdf = FileBytes("Palisan.SDF");
    EXPECT_EQ(GetU32(sdf, 216), 90u) << "written at shut-down";
    EXPECT_EQ(sdf[186], 0x42) << "reserved bytes as they stand in memory";
    EXPECT_TRUE(plat::FileExists("info.ini"));
}

TEST_F(SystemDataTest, ShortFileFillsOnlyTheStartOfTheRecord) {
    // One hundred bytes of 1 reach flags 0 to 99 and end there, so flag 100 and the fields after
    // the flags show what happens to the part the file lacks.
    std::vector<uint8_t> image(100, 1);
    PutFile("Palisan.SDF", image);
    ASSERT_EQ(LoadSystemDataAtStartup(), 1);
    EXPECT_EQ(SystemData.SeenPictureFlags[99], 1) << "picture 1099";
    EXPECT_EQ(SystemData.SeenPictureFlags[100], 0) << "picture 1100";
    EXPECT_EQ(SystemData.SeVolume, 0);
    EXPECT_EQ(SystemData.BgmVolume, 0);
    EXPECT_EQ(SystemData.Difficulty, 0);
    EXPECT_EQ(SystemData.SaveListTop, 0);
    EXPECT_EQ(SystemData.LastSaveSlot, 0);
    EXPECT_STREQ(SystemData.HeroName, "");
    EXPECT_EQ(FileBytes("Palisan.SDF").size(), 100u) << "a successful read writes nothing";

    PutFile("Palisan.SDF", {});
    // The value is changed in memory only. An empty file supplies no bytes, so a read that
    // succeeds must leave 35 standing, along with the flags from the read before.
    SystemData.Difficulty = 35;
    ASSERT_EQ(AccessSystemData(SYSTEM_DATA_READ), 1) << "an empty file reads too";
    EXPECT_EQ(SystemData.Difficulty, 35);
    EXPECT_EQ(SystemData.SeenPictureFlags[99], 1);
}

TEST_F(SystemDataTest, IndexesAndTheNameAreBroughtIntoRange) {
    const struct {
        int32_t top, last;
        int32_t wantTop, wantLast;
    } cases[] = {{49, 49, 49, 49}, {50, 50, 0, -1}, {-1, -1, 0, -1}, {0x7FFFFFFF, -2, 0, -1}, {3, 0, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        std::vector<uint8_t> image = HandMadeImage();
        // Only the two indexes differ from the good record, so a changed result comes from them.
        Le32(image, 220, static_cast<uint32_t>(c.top));
        Le32(image, 224, static_cast<uint32_t>(c.last));
        PutFile("Palisan.SDF", image);
        ASSERT_EQ(AccessSystemData(SYSTEM_DATA_READ), 1);
        EXPECT_EQ(SystemData.SaveListTop, c.wantTop);
        EXPECT_EQ(SystemData.LastSaveSlot, c.wantLast);
    }

    // Sixteen bytes of name without a terminator: eight double-byte
    // characters, of which seven fit beside the terminator.
    std::vector<uint8_t> image = HandMadeImage();
    for (int i = 0; i < 16; i += 2) {
        image[196 + i] = 0x83;
        image[197 + i] = 0x41;
    }
    // The stored length claims all 16 bytes. After the terminator takes one, 15 are left, and a
    // cut at 15 would split the eighth character, so name and length both become 14.
    Le32(image, 212, 16);
    PutFile("Palisan.SDF", image);
    ASSERT_EQ(AccessSystemData(SYSTEM_DATA_READ), 1);
    EXPECT_EQ(std::strlen(SystemData.HeroName), 14u);
    EXPECT_EQ(SystemData.HeroNameLength, 14);
    EXPECT_EQ(SystemData.HeroName[15], '\0');
    EXPECT_EQ(SystemData.Difficulty, 35) << "other values as they were read";
}

TEST_F(SystemDataTest, ReadOnlyFileEndsTheStartUp) {
    std::vector<uint8_t> image = HandMadeImage();
    PutFile("Palisan.SDF", image);
    // The file exists and can be read, but opening it for writing fails. The start-up has to stop
    // with its single message box even though the record itself is good.
    plat::InjectFileFault("Palisan.SDF", "w");
    EXPECT_EQ(AppMain(), 0);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::BoxTextUtf8(0), "システムファイルの作成に失敗");
    EXPECT_EQ(FileBytes("Palisan.SDF"), image) << "the old file stays whole";
}

TEST_F(SystemDataTest, ShutDownWritesOnlyWhatTheStartUpRead) {
    // This fault ends the start-up before the data files are dealt with. The shut-down that
    // follows must then leave them alone, or it would write a record that was never loaded.
    plat::InjectFault("keyboard.1");
    EXPECT_EQ(AppMain(), 0);
    EXPECT_FALSE(plat::FileExists("Palisan.SDF"));
    EXPECT_FALSE(plat::FileExists("SkipByte.bin"));
}

TEST_F(SystemDataTest, FileDeletedWhileRunningIsWrittenWithTheCurrentRecord) {
    ASSERT_EQ(LoadSystemDataAtStartup(), 1);
    SystemData.SeVolume = -2500;
    SystemData.LastSaveSlot = 12;
    // With the file gone, a plain write returns 0, while the shut-down creates the file anew. The
    // values set above tell the current record from a fresh default one.
    ASSERT_TRUE(plat::RemoveFile("Palisan.SDF"));
    EXPECT_EQ(AccessSystemData(SYSTEM_DATA_WRITE), 0) << "writing over needs the file";
    WriteSystemDataAtShutdown();
    std::vector<uint8_t> sdf = FileBytes("Palisan.SDF");
    ASSERT_EQ(sdf.size(), 228u);
    EXPECT_EQ(static_cast<int32_t>(GetU32(sdf, 188)), -2500);
    EXPECT_EQ(GetU32(sdf, 224), 12u);
    EXPECT_EQ(SystemData.SeVolume, -2500) << "the record is not reset";
}

TEST_F(SystemDataTest, FailedWriteIsReportedAndLeavesTheOldFile) {
    ASSERT_EQ(LoadSystemDataAtStartup(), 1);
    std::vector<uint8_t> before = FileBytes("Palisan.SDF");
    SystemData.Difficulty = 10;
    // New contents go to a .tmp file that is then renamed over the old one. This fault strikes the
    // last step, when the temporary file is already complete.
    plat::InjectFileFault("Palisan.SDF", "rename");
    EXPECT_EQ(AccessSystemData(SYSTEM_DATA_WRITE), 0);
    plat::ClearFaults();
    // The program folder is set again after the faults are cleared, so the next write still works
    // in this test's own folder.
    plat::OverrideProgramFolder(folder_);
    // The second fault strikes earlier, while the temporary file is being flushed. The old file
    // must survive both faults, and no .tmp file may stay behind.
    plat::InjectFileFault("Palisan.SDF.tmp", "fsync");
    EXPECT_EQ(AccessSystemData(SYSTEM_DATA_WRITE), 0);
    WriteSystemDataAtShutdown();
    EXPECT_EQ(FileBytes("Palisan.SDF"), before);
    EXPECT_FALSE(plat::FileExists("Palisan.SDF.tmp"));
    EXPECT_FALSE(headless::DebugLines().empty());
}

TEST_F(SystemDataTest, ResetGivesTheDefaultRecord) {
    // 0x7F in all bytes differs from the defaults in each field, so a field the reset skipped
    // would show up in the comparison.
    std::memset(&SystemData, 0x7F, sizeof SystemData);
    ASSERT_EQ(AccessSystemData(SYSTEM_DATA_RESET), 1);
    CSystemData d = DefaultSystemData();
    // Compares the whole object in memory, any padding included, so the reset and
    // DefaultSystemData must agree to the last byte.
    EXPECT_EQ(std::memcmp(&SystemData, &d, sizeof d), 0);
    EXPECT_EQ(SystemData.Difficulty, 60);
    EXPECT_EQ(SystemData.LastSaveSlot, -1);
    EXPECT_EQ(SystemData.Reserved[0], 0);
    EXPECT_GT(SystemData.HeroNameLength, 0);
    EXPECT_EQ(SystemData.HeroNameLength, static_cast<int32_t>(std::strlen(SystemData.HeroName)));
}

}  // namespace
