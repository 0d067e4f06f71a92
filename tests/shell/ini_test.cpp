/*
 * Writes small files byte for byte, runs the ini reader, the ini writer, the line wrapper or the
 * settings functions over them, and compares the values and the whole file afterwards. The reader
 * tests pin which text counts as a value; the writer tests pin that every other byte survives. The
 * settings tests pass their data through the globals Windowed, WindowX, WindowY and MessageFade,
 * so each sets those globals or the file before it calls ReadSettings or SaveSettings. Injected
 * file faults stand for a disk that refuses a step, and must be cleared before the next case.
 */
#include "shell/program.h"
#include "support/harness.h"

#include "platform/faults_control.h"
#include "shell/fileio.h"
#include "shell/ini.h"
#include "shell/settings.h"
#include "shell/window.h"

#include <string>
#include <vector>

namespace {

using IniTest = HeadlessTest;

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper; the
// test that called it goes on with the failure recorded.
void WriteText(const char* name, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    ASSERT_TRUE(WriteFileReplace(name, bytes));
}

// EXPECT_TRUE rather than ASSERT_TRUE, because the function returns a value. The bytes come back
// untranslated, so comparisons see the difference between CR, LF and CR LF.
std::string ReadText(const char* name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(name, bytes));
    return std::string(bytes.begin(), bytes.end());
}

// One lookup. The size counts the terminating zero, so 1024 leaves room for 1023 characters; the
// value is compared only when the key is expected to be found.
struct ReadCase {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    int size;
    bool found;
    std::string value;
};

// Each row writes its own file and looks up one key, so rows do not depend on one another.
TEST_F(IniTest, ReaderFindsValuesByItsRules) {
    const std::string longLine(100000, 'x');
    const std::string longValue(5000, 'v');
    // Some rows need their numbers. With size 4, three bytes fit: "ab" and the lead byte 0x83
    // would, but its second byte 0x41 would not, so the character is dropped whole and "ab"
    // remains. "Mode X = 7" answers to the key Mode because the key stops at the blank, while the
    // value is still taken after the equals sign. The row with a zero byte gives an explicit
    // length, since a string built from the bare literal would end at that zero.
    const ReadCase cases[] = {
        {"comment after a number", "[INFO]\r\nMode = 3   # three\r\n", "INFO", "Mode", 256, true, "3"},
        {"quotes dropped, blanks kept", "[INFO]\r\nName = \"  two  words  \"\r\n", "INFO", "Name", 256, true,
         "  two  words  "},
        {"value without comment unchanged", "[INFO]\r\nName =\t x y  \r\n", "INFO", "Name", 256, true, "x y  "},
        {"any letter case", "[iNfO]\r\n\tmODE=2\r\n", "INFO", "Mode", 256, true, "2"},
        {"blanks in brackets do not match", "[ INFO ]\r\nMode = 2\r\n", "INFO", "Mode", 256, false, ""},
        {"key of another section", "[INFO]\r\nA = 1\r\n[OTHER]\r\nMode = 2\r\n", "INFO", "Mode", 256, false, ""},
        {"empty lines skipped", "[INFO]\r\n\r\n\r\nMode = 4\r\n", "INFO", "Mode", 256, true, "4"},
        {"commented-out key is no key", "[INFO]\r\n# Mode = 5\r\nMode = 6\r\n", "INFO", "Mode", 256, true, "6"},
        {"key ends at a blank", "[INFO]\r\nModeX = 1\r\nMode X = 7\r\n", "INFO", "Mode", 256, true, "7"},
        {"LF line ends", "[INFO]\nA = 1\nMode = 8\n", "INFO", "Mode", 256, true, "8"},
        {"CR line ends keep every byte", "[INFO]\rA = 1\rMode = 9\r", "INFO", "Mode", 256, true, "9"},
        {"last line without line end", "[INFO]\r\nMode = 10", "INFO", "Mode", 256, true, "10"},
        {"unclosed quote runs to the line end", "[INFO]\r\nName = \"open\r\n", "INFO", "Name", 256, true, "open"},
        {"long line before the section", longLine + "\r\n[INFO]\r\nMode = 11\r\n", "INFO", "Mode", 256, true,
         "11"},
        {"long value cut to its buffer", "[INFO]\r\nurl = " + longValue + "\r\n", "INFO", "url", 1024, true,
         std::string(1023, 'v')},
        {"double-byte character not split", "[INFO]\r\nName = ab\x83\x41\r\n", "INFO", "Name", 4, true, "ab"},
        {"lone lead byte at the end", "[INFO]\r\nName = ab\x83\r\n", "INFO", "Name", 256, true, "ab\x83"},
        {"lone lead byte in quotes", "[INFO]\r\nName = \"ab\x83", "INFO", "Name", 256, true, "ab\x83"},
        {"empty section is the top", "Mode = 12\r\n[INFO]\r\n", "", "Mode", 256, true, "12"},
        {"key without equals sign", "[INFO]\r\nMode\r\n", "INFO", "Mode", 256, true, ""},
        {"zero byte ends a line's text", std::string("[INFO]\r\nMode = 1\0 3\r\n", 20), "INFO", "Mode", 256,
         true, "1"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText("test.ini", c.file);
        CIniFile ini;
        ASSERT_EQ(ini.SetIniPath("test.ini"), 1);
        // Eight spare bytes filled with '#' lie behind the size that ReadString is told. For size
        // 4 the buffer has 12 bytes, and index 4 must still be '#' afterwards.
        std::vector<char> buffer(static_cast<size_t>(c.size) + 8, '#');
        EXPECT_EQ(ini.ReadString(c.section, c.key, buffer.data(), c.size), c.found ? 1 : 0);
        if (c.found) {
            EXPECT_EQ(std::string(buffer.data()), c.value);
        }
        EXPECT_EQ(buffer[static_cast<size_t>(c.size)], '#') << "nothing written past the buffer";
    }
}

// Conversion stops at the first character that is no digit, so "12abc" gives 12 and "abc" gives 0
// but still counts as found. 99999999999 does not fit in 32 bits and is held at INT32_MAX.
TEST_F(IniTest, ReadIntConvertsDecimalAndLeavesMissingValuesAlone) {
    WriteText("test.ini", "[INFO]\r\nA = -5\r\nB =   12abc\r\nC = abc\r\nD = 99999999999\r\nE = 3 # c\r\n");
    CIniFile ini;
    ASSERT_EQ(ini.SetIniPath("test.ini"), 1);
    const struct {
        const char* key;
        int found;
        int32_t value;
    } cases[] = {{"A", 1, -5}, {"B", 1, 12}, {"C", 1, 0}, {"D", 1, INT32_MAX}, {"E", 1, 3}, {"F", 0, 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // 77 is the value of no key in the file, so a 77 left at the end proves that the missing
        // key F did not touch the variable.
        int32_t v = 77;
        EXPECT_EQ(ini.ReadInt("INFO", c.key, v), c.found);
        EXPECT_EQ(v, c.value);
    }
    int32_t v = 77;
    // A path that names no file makes SetIniPath return 0; reads through that object then find
    // nothing and leave the variable alone.
    CIniFile none;
    EXPECT_EQ(none.SetIniPath("missing.ini"), 0);
    EXPECT_EQ(none.ReadInt("INFO", "A", v), 0);
    EXPECT_EQ(v, 77);
}

// The file before and after a write of the value 1, compared in full so that a change outside the
// key's line shows.
struct WriteCase {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    std::string after;
};

// A replaced line loses its trailing comment and ends in CR LF whatever it ended in before; the
// other lines keep their own ends.
TEST_F(IniTest, WriterChangesOnlyTheKeysLine) {
    // A new key goes below the last line of its section that is not empty, when another section
    // follows: after "# note", ahead of the two empty lines. In the last section it goes at the
    // very end of the file, behind empty lines. If the file stops without a line end, CR LF is
    // added first so that the new text does not join the old line. Section names match in any
    // letter case, and a new key is spelled as the caller passed it.
    const WriteCase cases[] = {
        {"in place, comments kept", "; top\r\n[INFO]\r\n# how\r\nMode = 0   # old\r\nPosX = 3\n\r\n[X]\r\nMode = 9",
         "INFO", "Mode", "; top\r\n[INFO]\r\n# how\r\nMode = 1\r\nPosX = 3\n\r\n[X]\r\nMode = 9"},
        {"empty section before another", "[INFO]\r\n\r\n[X]\r\nA = 2\r\n", "INFO", "Mode",
         "[INFO]\r\nMode = 1\r\n\r\n[X]\r\nA = 2\r\n"},
        {"after the section's last entry", "[INFO]\r\nA = 2\r\n# note\r\n\r\n\r\n[X]\r\n", "info", "mode",
         "[INFO]\r\nA = 2\r\n# note\r\nmode = 1\r\n\r\n\r\n[X]\r\n"},
        {"at the end of the last section", "[INFO]\r\nA = 2\r\n\r\n", "INFO", "Mode",
         "[INFO]\r\nA = 2\r\n\r\nMode = 1\r\n"},
        {"new section at the end", "[X]\r\nA = 2", "INFO", "Mode", "[X]\r\nA = 2\r\n[INFO]\r\nMode = 1\r\n"},
        {"empty file", "", "INFO", "Mode", "[INFO]\r\nMode = 1\r\n"},
        {"last line without line end", "[INFO]\r\nMode = 0", "INFO", "Mode", "[INFO]\r\nMode = 1\r\n"},
        {"entry that is the last line", "[INFO]\nA = 2", "INFO", "Mode", "[INFO]\nA = 2\r\nMode = 1\r\n"},
        {"CR line ends", "[INFO]\rMode = 0\rB = 4\r", "INFO", "Mode", "[INFO]\rMode = 1\r\nB = 4\r"},
        {"long lines around", "[INFO]\r\n" + std::string(9000, 'y') + "\r\nMode = 0\r\n" + std::string(9000, 'z'),
         "INFO", "Mode", "[INFO]\r\n" + std::string(9000, 'y') + "\r\nMode = 1\r\n" + std::string(9000, 'z')},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText("test.ini", c.before);
        CIniFile ini;
        ASSERT_EQ(ini.SetIniPath("test.ini"), 1);
        EXPECT_EQ(ini.WriteInt(c.section, c.key, 1), 1);
        EXPECT_EQ(ReadText("test.ini"), c.after);
        // Reading back through the same object shows that it sees the new file and not contents
        // from before the write.
        int32_t v = 0;
        EXPECT_EQ(ini.ReadInt(c.section, c.key, v), 1);
        EXPECT_EQ(v, 1);
    }
}

// Fails the write at three different steps. Each time WriteInt must return 0, and the old contents
// must still be there in full.
TEST_F(IniTest, FailedWriteLeavesTheFileWhole) {
    const std::string before = "[INFO]\r\nMode = 0\r\n";
    WriteText("test.ini", before);
    CIniFile ini;
    ASSERT_EQ(ini.SetIniPath("test.ini"), 1);
    plat::InjectFileFault("test.ini", "w");
    EXPECT_EQ(ini.WriteInt("INFO", "Mode", 1), 0);
    EXPECT_EQ(ReadText("test.ini"), before);
    plat::ClearFaults();
    // The program folder is set again after the faults are cleared, so that names without a folder
    // still lead to this test's own files.
    plat::OverrideProgramFolder(folder_);
    // The new contents are complete by the time of the rename, so this failure must also remove
    // the temporary file.
    plat::InjectFileFault("test.ini", "rename");
    EXPECT_EQ(ini.WriteInt("INFO", "Mode", 1), 0);
    EXPECT_EQ(ReadText("test.ini"), before);
    EXPECT_FALSE(plat::FileExists("test.ini.tmp"));
    plat::ClearFaults();
    plat::OverrideProgramFolder(folder_);
    // This fault is on the temporary file, not on the target. A failed flush has to stop the write
    // before the rename, or contents that may not be on disk would replace good ones.
    plat::InjectFileFault("test.ini.tmp", "fsync");
    EXPECT_EQ(ini.WriteInt("INFO", "Mode", 1), 0);
    EXPECT_EQ(ReadText("test.ini"), before);
    EXPECT_FALSE(plat::FileExists("test.ini.tmp"));

    CIniFile unbound;
    EXPECT_EQ(unbound.WriteInt("INFO", "Mode", 1), 0) << "no ini file set";
}

// Follows one file through its life: refused opens, writing, appending, reading, moving and
// deleting. The steps build on each other, so their order matters.
TEST_F(IniTest, FileWrapperOpensReadsLinesAndCloses) {
    CIniFile file;
    EXPECT_EQ(file.Open("", INI_OPEN_ALWAYS | INI_WRITE), 0);
    // A close flag among the open flags is refused before anything is created; the next open,
    // which needs an existing file, proves it by failing.
    EXPECT_EQ(file.Open("w.txt", INI_OPEN_ALWAYS | INI_WRITE | INI_CLOSE_KEY), 0);
    EXPECT_EQ(file.Open("w.txt", INI_OPEN_EXISTING | INI_READ), 0) << "missing";
    ASSERT_EQ(file.Open("w.txt", INI_OPEN_ALWAYS | INI_WRITE), 1);
    EXPECT_EQ(file.WriteLine("one"), 1);
    // Text that already ends in a newline is written as it is, while "one" gets CR LF added. The
    // file therefore holds both kinds of line end, which the reads below must both strip.
    EXPECT_EQ(file.WriteLine("two\n"), 1);
    EXPECT_EQ(file.Close(0), 0) << "Close needs its key";
    EXPECT_EQ(file.Close(INI_CLOSE_KEY), 1);
    EXPECT_EQ(ReadText("w.txt"), "one\r\ntwo\n");

    ASSERT_EQ(file.Open("w.txt", INI_OPEN_EXISTING | INI_WRITE), 1);  // positioned at the end
    EXPECT_EQ(file.WriteLine("three"), 1);
    EXPECT_EQ(file.Close(INI_CLOSE_KEY), 1);

    ASSERT_EQ(file.Open("w.txt", INI_OPEN_EXISTING | INI_READ), 1);
    // Room for three characters and the terminator. "one" and "two" just fit, "three" is cut to
    // "thr", and ReadLine returns the length that was stored.
    char buffer[4];
    EXPECT_EQ(file.ReadLine(buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "one");
    EXPECT_EQ(file.ReadLine(buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "two");
    EXPECT_EQ(file.ReadLine(buffer, sizeof buffer), 3) << "the rest of a longer line is skipped";
    EXPECT_STREQ(buffer, "thr");
    // Having read the last line is not yet the end; EndReached turns true only after a read that
    // finds nothing.
    EXPECT_FALSE(file.EndReached());
    EXPECT_EQ(file.ReadLine(buffer, sizeof buffer), 0);
    EXPECT_TRUE(file.EndReached());
    EXPECT_EQ(file.Close(INI_CLOSE_KEY | INI_CLOSE_MOVE, "moved.txt"), 1);
    EXPECT_FALSE(plat::FileExists("w.txt"));
    EXPECT_EQ(ReadText("moved.txt"), "one\r\ntwo\nthree\r\n");

    ASSERT_EQ(file.Open("moved.txt", INI_OPEN_ALWAYS | INI_DELETE_FIRST | INI_READ | INI_WRITE), 1);
    EXPECT_EQ(file.Close(INI_CLOSE_KEY | INI_CLOSE_DELETE), 1);
    EXPECT_FALSE(plat::FileExists("moved.txt"));

    WriteText("ro.txt", "x");
    // The fault hits only opening for writing. Asking for both read and write must fail as a whole
    // and not fall back to reading, while a plain read still works.
    plat::InjectFileFault("ro.txt", "w");
    EXPECT_EQ(file.Open("ro.txt", INI_OPEN_EXISTING | INI_READ | INI_WRITE), 0);
    EXPECT_EQ(file.Open("ro.txt", INI_OPEN_EXISTING | INI_READ), 1);
}

// A name that carries a folder part, such as ".\info.ini", is returned unchanged. CreateIfMissing
// returns 1 only when it made the file, and binds the object to the resolved path.
TEST_F(IniTest, NamesWithoutFolderAreInTheProgramFolder) {
    EXPECT_EQ(CIniFile::ResolvePath("info.ini"), folder_ + "info.ini");
    EXPECT_EQ(CIniFile::ResolvePath(".\\info.ini"), ".\\info.ini");
    CIniFile ini;
    EXPECT_EQ(ini.CreateIfMissing("made.ini", 1), 1);
    EXPECT_EQ(ini.IniPath(), folder_ + "made.ini");
    EXPECT_EQ(ini.CreateIfMissing("made.ini", 1), 0) << "exists";
    EXPECT_EQ(ReadText("made.ini"), "");
}

// The settings file.

TEST_F(IniTest, MissingSettingsFileStartsWindowedAroundTheScreenCentre) {
    // The expected position is 320, 192: 1280 / 2 - 320 and 1024 / 2 - 320.
    headless::SetScreenSize(1280, 1024);
    Windowed = 0;
    ReadSettings();
    EXPECT_EQ(Windowed, 1u);
    EXPECT_EQ(WindowX, 1280 / 2 - 320);
    EXPECT_EQ(WindowY, 1024 / 2 - 320) << "320 for the height as well";
    EXPECT_EQ(MessageFade, 1u);
}

// No settings file exists yet, so SaveSettings has to create it. The negative position is written
// as it stands; ReadSettings is the one that moves positions onto the desktop.
TEST_F(IniTest, FreshSettingsFileHoldsFiveLines) {
    Windowed = 1;
    WindowX = -12;
    WindowY = 220;
    MessageFade = 0;
    EXPECT_EQ(SaveSettings(), 1);
    EXPECT_EQ(ReadText("info.ini"), "[INFO]\r\nMode = 1\r\nPosX = -12\r\nPosY = 220\r\nText = 0\r\n");
}

// The work area is given as left, top, right and bottom, with the last two outside it: x is held
// to 0 to 1919 and y to 40 to 1039. Values are cut to 16 bits before that. 65636 becomes 100,
// 65535 becomes -1 and then 0, and 70000 becomes 4464 and then 1919. Mode 2 counts as windowed but
// Text 2 as no fade. An empty file gives the corner 0, 40, not the centre used when there is no
// file.
TEST_F(IniTest, SettingsAreReadAndKeptOnTheUsableDesktop) {
    headless::SetWorkArea({0, 40, 1920, 1040});
    const struct {
        const char* file;
        uint32_t windowed;
        int16_t x, y;
        uint32_t fade;
    } cases[] = {
        {"[INFO]\r\nMode = 2\r\nPosX = 100\r\nPosY = 100\r\nText = 1\r\n", 1, 100, 100, 1},
        {"[INFO]\r\nMode = 0\r\nText = 2\r\n", 0, 0, 40, 0},
        {"[INFO]\r\nPosX = -5\r\nPosY = 1040\r\n", 1, 0, 1039, 1},
        {"[INFO]\r\nPosX = 1920\r\nPosY = 39\r\n", 1, 1919, 40, 1},
        {"[INFO]\r\nPosX = 65636\r\nPosY = -65436\r\n", 1, 100, 100, 1},
        {"[INFO]\r\nPosX = 70000\r\n", 1, 1919, 40, 1},
        {"[INFO]\r\nPosX = 65535\r\n", 1, 0, 40, 1},
        {"", 1, 0, 40, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteText("info.ini", c.file);
        // No row expects 7, so a value that ReadSettings fails to set shows up.
        Windowed = 7;
        MessageFade = 7;
        ReadSettings();
        EXPECT_EQ(Windowed, c.windowed);
        EXPECT_EQ(WindowX, c.x);
        EXPECT_EQ(WindowY, c.y);
        EXPECT_EQ(MessageFade, c.fade);
    }
}

// PosX and Mode are changed where they stand, in the file's order. PosY and Text are missing and
// are added below them, ahead of the empty line that parts the sections.
TEST_F(IniTest, SavingSettingsKeepsTheRestOfTheFile) {
    WriteText("info.ini", "# window\r\n[INFO]\r\nPosX = 1\r\nMode = 0 # full\r\n\r\n[Other]\r\nx = 1\r\n");
    Windowed = 1;
    WindowX = 30;
    WindowY = 40;
    MessageFade = 1;
    EXPECT_EQ(SaveSettings(), 1);
    EXPECT_EQ(ReadText("info.ini"),
              "# window\r\n[INFO]\r\nPosX = 30\r\nMode = 1\r\nPosY = 40\r\nText = 1\r\n\r\n[Other]\r\nx = 1\r\n");
}

TEST_F(IniTest, UnwritableSettingsFileIsReportedAndLeftAlone) {
    WriteText("info.ini", "[INFO]\r\nMode = 0\r\n");
    plat::InjectFileFault("info.ini", "w");
    EXPECT_EQ(SaveSettings(), 0);
    EXPECT_EQ(ReadText("info.ini"), "[INFO]\r\nMode = 0\r\n");

    plat::ClearFaults();
    plat::OverrideProgramFolder(folder_);
    plat::RemoveFile("info.ini");
    // With the file gone and this fault set, SaveSettings must report 0 and must not leave a new
    // file behind.
    plat::InjectFileFault("info.ini", "");
    EXPECT_EQ(SaveSettings(), 0) << "neither found nor created";
    EXPECT_FALSE(plat::FileExists("info.ini"));
}

}  // namespace
