// Saving to and loading from the slots, through the running game's records.
#include "shell/program.h"
#include "graphics/drawsurfaces.h"
#include "save/save-load.h"
#include "script/interpreter.h"
#include "game/stagestate.h"
#include "shell/diagnostics.h"
#include "shell/fileio.h"
#include "sound/players.h"
#include "support/harness.h"

#include <cstring>
#include <filesystem>

namespace {

// Sets the running game's globals, has SaveData write them to a slot, then checks the raw file or
// what LoadData and ProbeSaveSlot make of it. FileOf fetches a slot's bytes and WriteSlot puts
// damaged copies back, so a test can alter one spot of a good save. Results show in return codes,
// in the globals StageState and SaveHeader, and in the list of message boxes. Since those globals
// outlive a test, the fixture resets them on both sides of it.
class SaveLoadTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        StageState = CStageState{};
        SaveHeader = CSaveHeader{};
        FastMapScroll = 0;
        SeEnabled = 1;
        DrawingSurfaceSetting = 0;
        // A save stamps this number into the header as Scenario; 12 differs from the 0 of a fresh
        // header, so a missing stamp would show.
        CurrentScriptNo = 12;
        ScriptMode = SCRIPT_MODE_RUN;
        headless::SetUnixTime(1700000000);  // 2023-11-14 22:13:20 UTC
    }
    void TearDown() override {
        StageState = CStageState{};
        SaveHeader = CSaveHeader{};
        HeadlessTest::TearDown();
    }

    static std::vector<uint8_t> FileOf(int slot) {
        std::vector<uint8_t> bytes;
        ReadFileBytes(SaveSlotPath(slot).c_str(), bytes);
        return bytes;
    }
    // Returns void because ASSERT_TRUE needs that. A failure ends this helper, not the test that
    // called it.
    static void WriteSlot(int slot, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories("SaveData");
        ASSERT_TRUE(WriteFileReplace(SaveSlotPath(slot).c_str(), bytes));
    }
};

TEST_F(SaveLoadTest, FirstSaveMakesTheFolderAndNamesFilesByNumber) {
    EXPECT_FALSE(std::filesystem::exists("SaveData"));
    // Slots count from 0 and file names from 1, so slot 0 is file 001 and the automatic slot, 50,
    // is file 051.
    EXPECT_EQ(SaveData(0), 1);
    EXPECT_TRUE(std::filesystem::exists("SaveData/Palisan001.bin"));
    EXPECT_EQ(SaveData(AUTO_SAVE_SLOT), 1);
    EXPECT_TRUE(std::filesystem::exists("SaveData/Palisan051.bin"));
    // The first number below the range and the first above it are both refused with 0.
    EXPECT_EQ(SaveData(-1), 0);
    EXPECT_EQ(SaveData(SAVE_SLOT_COUNT), 0);
    EXPECT_EQ(FileOf(0).size(), EMPTY_SAVE_SIZE);
    // The save is written under a .tmp name first; after a success that name must be gone.
    EXPECT_FALSE(std::filesystem::exists("SaveData/Palisan001.bin.tmp"));
}

TEST_F(SaveLoadTest, SaveStampsTheHeaderAndTheScriptMode) {
    // Differs from the mode set in SetUp, so the check proves that the mode is taken at the moment
    // of saving.
    ScriptMode = SCRIPT_MODE_BATTLE;
    ASSERT_EQ(SaveData(3), 1);
    EXPECT_EQ(SaveHeader.Scenario, 12u);
    EXPECT_EQ(StageState.SavedMode, SCRIPT_MODE_BATTLE);
    // The stamp is local time, so the expected value goes through the same conversion and the test
    // holds in any time zone. tm_year counts from 1900 and tm_mon from 0: 123 becomes 2023 and 10
    // becomes 11.
    std::tm expected{};
    std::time_t t = 1700000000;
    localtime_r(&t, &expected);
    EXPECT_EQ(SaveHeader.SaveTime[0], static_cast<uint32_t>(expected.tm_year + 1900));
    EXPECT_EQ(SaveHeader.SaveTime[1], static_cast<uint32_t>(expected.tm_mon + 1));
    EXPECT_EQ(SaveHeader.SaveTime[5], static_cast<uint32_t>(expected.tm_sec));
    std::vector<uint8_t> bytes = FileOf(3);
    // In the file the stage state starts at byte 20 and the header at byte 624; the named offsets
    // count from those starts.
    EXPECT_EQ(GetU32(bytes, 20 + CStageState::OFF_SAVED_MODE), SCRIPT_MODE_BATTLE);
    EXPECT_EQ(GetU32(bytes, 624 + SHR_SCENARIO), 12u);
}

TEST_F(SaveLoadTest, LoadRestoresStateHeaderAndOptions) {
    // A negative value shows that the sign survives the trip through the file.
    StageState.Variables[7] = -321;
    StageState.CurrentStage = 9;
    SaveHeader.CurrentScene = 1004;
    std::strcpy(SaveHeader.Caption, "chapter");
    FastMapScroll = 1;
    DrawingSurfaceSetting = 1;
    SeEnabled = 1;
    ASSERT_EQ(SaveData(1), 1);
    std::vector<uint8_t> bytes = FileOf(1);
    EXPECT_EQ(bytes[711], 0);  // the spare flag
    EXPECT_EQ(bytes[712], 1);  // sound effects: the real switch
    EXPECT_EQ(bytes[713], 1);
    EXPECT_EQ(bytes[714], 1);

    // Everything saved is now set to something else, so a value that matches after the load must
    // have come from the file.
    StageState = CStageState{};
    SaveHeader = CSaveHeader{};
    SaveHeader.MapScrollSpeed = 0.5;
    FastMapScroll = 0;
    DrawingSurfaceSetting = 0;
    SeEnabled = 0;
    ASSERT_EQ(LoadData(1), 1);
    EXPECT_TRUE(headless::Boxes().empty());
    EXPECT_EQ(StageState.Variables[7], -321);
    EXPECT_EQ(StageState.CurrentStage, 9);
    EXPECT_EQ(SaveHeader.CurrentScene, 1004u);
    EXPECT_STREQ(SaveHeader.Caption, "chapter");
    EXPECT_EQ(FastMapScroll, 1u);
    EXPECT_EQ(SaveHeader.MapScrollSpeed, 1.5);  // follows the loaded option, never stored
    EXPECT_EQ(DrawingSurfaceSetting, 1u);
    EXPECT_EQ(SeEnabled, 1u);
}

TEST_F(SaveLoadTest, RefusedFilesChangeNothingAndSayTheFileIsDamaged) {
    StageState.Variables[3] = 77;
    ASSERT_EQ(SaveData(2), 1);
    // Every case below starts from this one good save and spoils a single thing, so a refusal can
    // be put down to that thing.
    const std::vector<uint8_t> good = FileOf(2);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"wrong tag", good});
    cases.back().bytes[0] = 'X';
    cases.push_back({"unusable tag", good});
    // This tag gives -2 in ProbeSaveSlot, apart from other damage, but LoadData reports it with
    // the same message as the rest.
    std::memcpy(cases.back().bytes.data(), "NORVPalisan     ", 16);
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    // The header starts at 624, so this cut leaves just 26 bytes of it.
    cases.push_back({"half a header", std::vector<uint8_t>(good.begin(), good.begin() + 650)});
    cases.push_back({"caption without end", good});
    // Fills the whole caption field, leaving no closing zero for a string read to stop at.
    std::memset(cases.back().bytes.data() + 624 + SHR_CAPTION, 'a', SAVE_CAPTION_BYTES);
    cases.push_back({"party count", good});
    cases.back().bytes[20 + CStageState::OFF_PARTY_COUNT] = 9;
    {
        // An attack no game reaches, with a ring that would add to it.
        SaveImage image;
        // The bad value is set in the decoded image and encoded again, so the file is well formed
        // and must be refused for its contents. EncodeSave accepts such a value; the check belongs
        // to loading.
        ASSERT_EQ(ParseSave(good, image), SaveParse::Ok);
        image.Party.Records[4] = INT32_MAX;
        image.Party.Equipment[2] = 21;
        cases.push_back({"party record", {}});
        ASSERT_TRUE(EncodeSave(image, cases.back().bytes));
    }

    for (const Case& c : cases) {
        WriteSlot(2, c.bytes);
        // The file holds 77 here and Scenario 12, so a load that copied anything before refusing
        // would replace the 5 or the 99.
        StageState.Variables[3] = 5;
        SaveHeader.Scenario = 99;
        // Boxes pile up over the cases, so the old count is also the index of the box the next
        // load should add.
        size_t boxes = headless::Boxes().size();
        EXPECT_EQ(LoadData(2), 0) << c.what;
        ASSERT_EQ(headless::Boxes().size(), boxes + 1) << c.what;
        EXPECT_EQ(headless::BoxTextUtf8(boxes), "データファイル 3 が壊れています。") << c.what;
        EXPECT_EQ(headless::Boxes().back().type, MB_EXCLAMATION);
        EXPECT_EQ(StageState.Variables[3], 5) << c.what;
        EXPECT_EQ(SaveHeader.Scenario, 99u) << c.what;
    }
    // A missing file is refused quietly.
    size_t boxes = headless::Boxes().size();
    EXPECT_EQ(LoadData(7), 0);
    EXPECT_EQ(headless::Boxes().size(), boxes);
}

TEST_F(SaveLoadTest, AFailedOrInterruptedWriteLeavesTheOldSlotLoadable) {
    StageState.Variables[20] = 1;
    ASSERT_EQ(SaveData(4), 1);
    const std::vector<uint8_t> old = FileOf(4);
    // Each pair makes one step of the save fail: the rename, opening a file for writing, or
    // flushing the temporary file to disk.
    for (auto [suffix, mode] : {std::pair{"Palisan005.bin", "rename"}, std::pair{"Palisan005.bin.tmp", "wb"},
                                std::pair{"Palisan005.bin", "wb"}, std::pair{"Palisan005.bin.tmp", "fsync"}}) {
        plat::InjectFileFault(suffix, mode);
        // Memory now holds 2 while the file on disk holds 1, which tells the old save from a new
        // one.
        StageState.Variables[20] = 2;
        EXPECT_EQ(SaveData(4), 0) << suffix << " " << mode;
        plat::ClearFaults();
        // The folder is set again after the faults are cleared, before the slot is read back.
        plat::OverrideProgramFolder(folder_);
        EXPECT_EQ(FileOf(4), old);
        EXPECT_FALSE(std::filesystem::exists("SaveData/Palisan005.bin.tmp"));
    }
    // Neither 1 nor 2, so the 1 below can only come from the file.
    StageState.Variables[20] = 0;
    ASSERT_EQ(LoadData(4), 1);
    EXPECT_EQ(StageState.Variables[20], 1);
    // A rename that may not have reached the disk is no save either.
    plat::InjectFileFault("SaveData", "fsyncdir");
    EXPECT_EQ(SaveData(4), 0);
    plat::ClearFaults();
    plat::OverrideProgramFolder(folder_);
    // A folder that cannot be made fails the save as well.
    std::filesystem::remove_all("SaveData");
    // With the folder removed above, the save has to create it and so runs into this fault.
    plat::InjectFileFault("SaveData", "mkdir");
    EXPECT_EQ(SaveData(4), 0);
}

TEST_F(SaveLoadTest, ProbeReadsOnlyIntoTheGivenHeader) {
    SaveHeader.Scenario = 31;
    SaveHeader.BattleTurn = 0;
    std::strcpy(SaveHeader.Caption, "probe me");
    ASSERT_EQ(SaveData(5), 1);
    const std::vector<uint8_t> good = FileOf(5);
    // Cleared so that a probe writing into the running header would leave a caption there.
    SaveHeader = CSaveHeader{};

    CSaveHeader probe;
    // A successful probe leaves this field alone, while a failed one sets it from FastMapScroll,
    // as the 1.5 further down shows.
    probe.MapScrollSpeed = 0.5;
    EXPECT_EQ(ProbeSaveSlot(5, probe), 0);
    EXPECT_EQ(probe.Scenario, 12u);  // stamped with the script number
    EXPECT_STREQ(probe.Caption, "probe me");
    EXPECT_EQ(probe.MapScrollSpeed, 0.5);
    EXPECT_EQ(SaveHeader.Caption[0], 0);

    FastMapScroll = 1;
    CSaveHeader missing;
    // Old contents must not survive a failed probe, or a list row could show another slot's
    // caption.
    std::strcpy(missing.Caption, "old");
    missing.Scenario = 3;
    EXPECT_EQ(ProbeSaveSlot(6, missing), -1);
    EXPECT_EQ(missing.Caption[0], 0);
    EXPECT_EQ(missing.Scenario, 0u);
    EXPECT_EQ(missing.MapScrollSpeed, 1.5);

    std::vector<uint8_t> unusable = good;
    std::memcpy(unusable.data(), "NORVPalisan     ", 16);
    WriteSlot(5, unusable);
    EXPECT_EQ(ProbeSaveSlot(5, probe), -2);
    std::vector<uint8_t> other = good;
    // Changes the last byte of the 16-byte tag. An unknown tag gives -1, the same as a missing
    // file, and not the -2 of the unusable one.
    other[15] = 'x';
    WriteSlot(5, other);
    EXPECT_EQ(ProbeSaveSlot(5, probe), -1);
    // A file that LoadData would refuse is not offered either.
    WriteSlot(5, std::vector<uint8_t>(good.begin(), good.end() - 3));
    EXPECT_EQ(ProbeSaveSlot(5, probe), -1);
    EXPECT_TRUE(headless::Boxes().empty());
}

}  // namespace
