// The save header record and the script actor record, pinned byte by byte.
#include "save/actorrecord.h"
#include "game/saveheader.h"
#include "shell/fileio.h"
#include "game/stagestate.h"
#include "support/field_list_check.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Pins the byte layout of the save header and script actor records. Each record test fills a
// struct, writes it through ByteWriter, compares bytes at literal offsets, then reads it back
// through ByteReader, also from a buffer one byte short. SampleHeader supplies the header tests,
// and F64At rebuilds a stored double from two 32-bit words, the low one first. The field list
// checks hand each list over with its record size. The Clear test also depends on the global
// FastMapScroll.
double F64At(const std::vector<uint8_t>& bytes, size_t offset) {
    uint64_t bits = GetU32(bytes, offset) | static_cast<uint64_t>(GetU32(bytes, offset + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// The stored fields get non-zero values, so a field that is skipped or written to the wrong offset
// shows up.
CSaveHeader SampleHeader() {
    CSaveHeader h;
    h.Scenario = 0x11223344;
    h.BattleTurn = 7;
    h.Stage = -2;
    h.CurrentScene = 400301;
    h.StartOver = 1;
    std::memset(h.Caption, 'c', 24);  // 24 characters and the terminator fill the field
    h.Caption[24] = 0;
    const uint32_t time[6] = {2023, 12, 31, 23, 59, 58};
    std::memcpy(h.SaveTime, time, sizeof time);
    h.CameraX = 1234.5;
    h.CameraY = -8.25;
    h.MapScrollSpeed = 1.5;
    return h;
}

TEST(RecordFieldLists, EachFieldOwnsItsBytesAndItsMember) {
    ExpectFieldListRoundTrips<CSaveHeader>(SAVE_HEADER_FIELDS, SAVE_HEADER_RECORD_SIZE);
    ExpectFieldListRoundTrips<ScriptActorRecord>(SCRIPT_ACTOR_FIELDS, SCRIPT_ACTOR_RECORD_SIZE);
    ExpectFieldListRoundTrips<CStageState>(STAGE_STATE_FIELDS, CStageState::SIZE);
}

TEST(SaveHeaderRecord, FieldsLieAtTheirOffsetsWithTheLengthFirst) {
    ByteWriter w;
    w.U8(0xEE);  // the record need not start at 0
    SampleHeader().Write(w);
    // Drops the leading 0xEE, so the offsets below count from the start of the record.
    std::vector<uint8_t> b(w.Data().begin() + 1, w.Data().end());
    // Length, scenario and turn take 12 bytes, stage 2, scene and start-over 8, caption 25, time
    // 24 and camera 16: 87 together, with no padding and no room for the scroll speed.
    ASSERT_EQ(b.size(), 87u);
    EXPECT_EQ(GetU32(b, 0), 87u);
    EXPECT_EQ(GetU32(b, 4), 0x11223344u);
    EXPECT_EQ(GetU32(b, 8), 7u);
    // The stage is stored in two bytes: -2 becomes 0xFFFE. The scene therefore starts at 14, not
    // at a multiple of four.
    EXPECT_EQ(GetU16(b, 12), 0xFFFE);
    EXPECT_EQ(GetU32(b, 14), 400301u);
    EXPECT_EQ(GetU32(b, 18), 1u);
    EXPECT_EQ(b[22], 'c');
    // The caption covers bytes 22 to 46, so its 25th byte is the terminator.
    EXPECT_EQ(b[46], 0);
    EXPECT_EQ(GetU32(b, 47), 2023u);
    // The last of six time words: 47 + 5 * 4 = 67.
    EXPECT_EQ(GetU32(b, 67), 58u);
    EXPECT_EQ(F64At(b, 71), 1234.5);
    EXPECT_EQ(F64At(b, 79), -8.25);
}

TEST(SaveHeaderRecord, ReadBackKeepsEveryStoredFieldAndNotTheScrollSpeed) {
    ByteWriter w;
    CSaveHeader original = SampleHeader();
    original.Write(w);
    CSaveHeader back;
    // Differs from the sample's 1.5, so a Read that touched the scroll speed would be noticed.
    back.MapScrollSpeed = 0.5;
    ByteReader r(w.Data());
    ASSERT_TRUE(back.Read(r));
    EXPECT_EQ(back.Scenario, original.Scenario);
    EXPECT_EQ(back.BattleTurn, original.BattleTurn);
    EXPECT_EQ(back.Stage, original.Stage);
    EXPECT_EQ(back.CurrentScene, original.CurrentScene);
    EXPECT_EQ(back.StartOver, original.StartOver);
    EXPECT_EQ(std::memcmp(back.Caption, original.Caption, SAVE_CAPTION_BYTES), 0);
    EXPECT_EQ(std::memcmp(back.SaveTime, original.SaveTime, sizeof back.SaveTime), 0);
    EXPECT_EQ(back.CameraX, original.CameraX);
    EXPECT_EQ(back.CameraY, original.CameraY);
    EXPECT_EQ(back.MapScrollSpeed, 0.5);
    EXPECT_TRUE(back.CaptionTerminated());

    // One byte less than the record's 87 must make Read fail.
    ByteReader shortReader(std::span<const uint8_t>(w.Data().data(), 86));
    EXPECT_FALSE(CSaveHeader{}.Read(shortReader));
}

TEST(SaveHeaderRecord, ClearFollowsTheFastScrollOptionAndKeepsTimeAndCamera) {
    for (uint32_t fast : {1u, 0u}) {
        FastMapScroll = fast;
        CSaveHeader h = SampleHeader();
        h.Clear();
        EXPECT_EQ(h.Scenario, 0u);
        EXPECT_EQ(h.BattleTurn, 0u);
        EXPECT_EQ(h.Stage, 0);
        EXPECT_EQ(h.CurrentScene, 0u);
        EXPECT_EQ(h.StartOver, 0u);
        EXPECT_EQ(h.Caption[0], 0);
        // The sample already holds 1.5, so only the pass with the option off proves that Clear
        // sets the speed.
        EXPECT_EQ(h.MapScrollSpeed, fast ? 1.5 : 0.5);
        EXPECT_EQ(h.CameraX, 1234.5);
        EXPECT_EQ(h.SaveTime[0], 2023u);
    }
    // The option is a global that outlives this test.
    FastMapScroll = 0;
}

// The size adds up as 1 type byte, six doubles to 49, a word to 53, two doubles to 69, four single
// bytes to 73, five words to 93, a double to 101 and two words to 109. Nearly every field gets its
// own value, so swapped fields are caught.
TEST(ScriptActorImage, FieldsLieBackToBackIn109Bytes) {
    ScriptActorRecord a;
    a.Type = -3;
    a.X = 1.0;
    a.Y = 2.0;
    a.Vx = 3.0;
    a.Vy = 4.0;
    a.Frame = 5.0;
    a.EmotionClock = 6.0;
    a.LastFrame = 0x0A0B0C0D;
    a.IdleSpeed = 7.0;
    a.Height = 8.0;
    a.State = 10;
    a.Emotion = 21;
    a.Facing = 3;
    a.ArrivalAction = 5;
    a.Column = 11;
    a.Row = 12;
    a.TargetColumn = 13;
    a.TargetRow = 14;
    a.IdleTimer = 15;
    a.GestureClock = 9.0;
    a.IdleWait = 16;
    a.Repeat = 17;
    ByteWriter w;
    WriteScriptActor(a, w);
    const std::vector<uint8_t>& b = w.Data();
    ASSERT_EQ(b.size(), SCRIPT_ACTOR_RECORD_SIZE);
    // The type is one signed byte: -3 is stored as 256 - 3 = 0xFD.
    EXPECT_EQ(b[0], 0xFD);
    const std::pair<size_t, double> doubles[] = {{1, 1.0},  {9, 2.0},  {17, 3.0}, {25, 4.0},
                                                 {33, 5.0}, {41, 6.0}, {53, 7.0}, {61, 8.0}, {93, 9.0}};
    for (auto [offset, v] : doubles) EXPECT_EQ(F64At(b, offset), v) << offset;
    EXPECT_EQ(GetU32(b, 49), 0x0A0B0C0Du);
    EXPECT_EQ(b[69], 10);
    EXPECT_EQ(b[70], 21);
    EXPECT_EQ(b[71], 3);
    EXPECT_EQ(b[72], 5);
    // The first five words fill bytes 73 to 92. The gesture clock's eight bytes come next, which
    // is why the last two words start at 101.
    const std::pair<size_t, uint32_t> words[] = {{73, 11}, {77, 12}, {81, 13}, {85, 14}, {89, 15}, {101, 16}, {105, 17}};
    for (auto [offset, v] : words) EXPECT_EQ(GetU32(b, offset), v) << offset;

    ScriptActorRecord back;
    ByteReader r(b);
    ASSERT_TRUE(ReadScriptActor(back, r));
    EXPECT_EQ(back.Type, -3);
    EXPECT_EQ(back.GestureClock, 9.0);
    EXPECT_EQ(back.Repeat, 17);
    // The reader must consume exactly what the writer produced, or whatever follows an actor in a
    // save would be read from the wrong place.
    EXPECT_EQ(r.Remaining(), 0u);
    ByteReader shortReader(std::span<const uint8_t>(b.data(), 108));
    EXPECT_FALSE(ReadScriptActor(back, shortReader));
}

}  // namespace
