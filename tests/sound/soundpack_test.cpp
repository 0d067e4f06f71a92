// The sound-pack index and the four decoder callbacks, pinned with packs
// written byte by byte.
#include "sound/soundpack.h"

#include "builders/soundpack_builder.h"
#include "support/harness.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Appends the value low byte first, so 36 goes in as 36, 0, 0, 0, whatever the byte order of the
// machine that runs the test.
void Put(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Version, then {length, offset, loop start, sample count} per entry, then data.
std::vector<uint8_t> Pack(uint32_t version, const std::vector<std::array<uint32_t, 4>>& entries, const char* data) {
    std::vector<uint8_t> out;
    Put(out, version);
    // Each entry takes four values of 4 bytes, so the data begins at 4 + 16 * entries: 20 for one
    // entry, 36 for two. The offsets in the tests are counted that way.
    for (const auto& e : entries)
        for (uint32_t v : e) Put(out, v);
    // strlen leaves out the closing zero, so the pack ends with the last letter; data with a zero
    // byte inside would be cut there.
    out.insert(out.end(), data, data + std::strlen(data));
    return out;
}

class SoundPackTest : public HeadlessTest {
protected:
    int Open(const std::vector<uint8_t>& bytes, uint32_t index) {
        EXPECT_TRUE(builders::WriteBytes("pack.dat", bytes));
        // source_ is used again by each call. A refused open has to leave File null, or the next
        // call and TearDown would close the same file twice.
        if (source_.File) std::fclose(source_.File);
        return OpenSoundPackEntry(source_, "pack.dat", index);
    }
    void TearDown() override {
        if (source_.File) std::fclose(source_.File);
        HeadlessTest::TearDown();
    }
    SoundPackSource source_;
};

TEST_F(SoundPackTest, EntryCountFollowsFromWhereTheFirstStreamBegins) {
    // Entry 0 at offset 36: two entries.
    std::vector<uint8_t> two = Pack(1, {{4, 36, 7, 9}, {4, 40, 0, 0}}, "ABCDEFGH");
    ASSERT_EQ(Open(two, 1), 0);
    EXPECT_EQ(source_.Base, 40u);
    EXPECT_EQ(source_.Length, 4u);
    ASSERT_EQ(Open(two, 0), 0);
    EXPECT_EQ(source_.LoopStart, 7u);
    EXPECT_EQ(source_.SampleCount, 9u);
    // Index 2 equals the count, so it is the first one refused: (36 - 4) / 16 = 2 entries,
    // numbered 0 and 1.
    EXPECT_EQ(Open(two, 2), -1);
    EXPECT_EQ(source_.File, nullptr) << "a refused entry closes the file";
    EXPECT_EQ(SoundPackEntryCount(3), 0u);
    EXPECT_EQ(SoundPackEntryCount(4), 0u);
    EXPECT_EQ(SoundPackEntryCount(36), 2u);
}

TEST_F(SoundPackTest, BadPacksAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t index;
    };
    std::vector<uint8_t> shortVersion = {1, 0};
    // Each pack is 24 bytes: 4 of version, 16 of index, 4 of data. In the fourth case the offset
    // 1000 implies 62 entries, so index 5 passes the count, but its record would begin at 4 + 5 *
    // 16 = 84, past the end of the file.
    Case cases[] = {
        {"version 2", Pack(2, {{4, 20, 0, 0}}, "ABCD"), 0},
        {"version short", shortVersion, 0},
        {"no room for an index", Pack(1, {{4, 2, 0, 0}}, "ABCD"), 0},
        {"index past the file", Pack(1, {{4, 1000, 0, 0}}, "ABCD"), 5},
        {"stream past the file", Pack(1, {{4, 999, 0, 0}}, "ABCD"), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Open(c.bytes, c.index), -1) << c.what;
}

TEST_F(SoundPackTest, CallbacksShowOneEntryAsAWholeFile) {
    // Entry 0 claims more than the file holds: it is cut at the file's end.
    ASSERT_EQ(Open(Pack(1, {{4, 36, 0, 0}, {100, 40, 0, 0}}, "ABCDEFGH"), 0), 0);
    // The callbacks count from Base but use the file's own position, so file offset 36 reads as 0.
    ASSERT_EQ(std::fseek(source_.File, source_.Base, SEEK_SET), 0);
    EXPECT_EQ(PackTell(&source_), 0);
    char got[16] = {};
    EXPECT_EQ(PackRead(got, 1, sizeof got, &source_), 4u) << "only up to the entry's end";
    EXPECT_STREQ(got, "ABCD");
    EXPECT_EQ(PackRead(got, 1, 4, &source_), 0u);

    // Three back from the end of a 4-byte entry is position 1, which is file offset 37.
    EXPECT_EQ(PackSeek(&source_, -3, SEEK_END), 0);
    EXPECT_EQ(PackTell(&source_), 1);
    EXPECT_EQ(PackSeek(&source_, 1, SEEK_CUR), 0);
    EXPECT_EQ(PackTell(&source_), 2);
    EXPECT_EQ(PackSeek(&source_, 0x100000001ll, SEEK_SET), 0) << "only the low 32 bits count";
    EXPECT_EQ(PackTell(&source_), 1);
    EXPECT_EQ(PackSeek(&source_, -1, SEEK_SET), -1) << "never before the entry";
    EXPECT_EQ(PackSeek(&source_, 1, SEEK_END), -1) << "never past it";

    ASSERT_EQ(Open(Pack(1, {{4, 36, 0, 0}, {100, 40, 0, 0}}, "ABCDEFGH"), 1), 0);
    // The file is 44 bytes and the entry begins at 40, so the 100 claimed bytes shrink to 4.
    EXPECT_EQ(source_.Length, 4u);
    EXPECT_EQ(PackClose(&source_), 0);
    EXPECT_EQ(source_.File, nullptr);
}

TEST_F(SoundPackTest, BuilderWritesTheSameLayout) {
    std::vector<uint8_t> built = builders::BuildSoundPack(
        {{{'A', 'B', 'C', 'D'}, 7, 9}, {{'E', 'F', 'G', 'H'}, 0, 0}});
    EXPECT_EQ(built, Pack(1, {{4, 36, 7, 9}, {4, 40, 0, 0}}, "ABCDEFGH"));
}

}  // namespace
