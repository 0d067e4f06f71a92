// Sound-effect sets: loading by number, the rotation of their voices, the
// single-voice rule and the switch that silences them all.
#include "sound/players.h"
#include "sound/sound_fixture.h"

#include "shell/systemdata.h"

namespace {

class VoicesTest : public SoundTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it resets SystemData, which would undo the values
        // set here. Volume 0 leaves the samples as decoded, and the comparison with a direct
        // decode needs that.
        SoundTest::SetUp();
        SystemData = DefaultSystemData();
        SystemData.SeVolume = 0;
        SeEnabled = 1;
        // Pack 0 of the battle effects: 50 entries; entry e is a tone of
        // 200 + 20 e Hz lasting 0.3 s.
        static const std::vector<builders::SoundPackItem> items = [] {
            std::vector<builders::SoundPackItem> v;
            for (int e = 0; e < 50; ++e) v.push_back(ToneItem(200 + 20 * e, 13'230));
            return v;
        }();
        WritePack(".\\HD\\SEBtl00.dat", items);
    }
    static uint32_t Position(COggSound& voice) { return plat::SoundBufferPosition(voice.Buffer); }
    static bool Playing(COggSound& voice) { return voice.Status() & plat::SOUND_STATUS_PLAYING; }
};

TEST_F(VoicesTest, ThreeVoiceEffectPlayedFourTimesRestartsVoiceZero) {
    ASSERT_EQ(LoadBattleSE(8), 1);
    CSoundVoices& set = BattleSeVoices[8];
    ASSERT_EQ(set.Count, 3u);
    // Plays are 50 ms apart and the effect lasts 300 ms, so all three voices still sound when the
    // fourth play comes. Voice 0 is then cut off and restarted, not merely free again.
    for (int i = 0; i < 3; ++i) {
        PlaySE(8);
        EXPECT_TRUE(Playing(set.Voices[i])) << "play " << i << " takes voice " << i;
        headless::PumpSound(50);
    }
    // The position is in bytes: 150 ms * 44.1 frames * 2 bytes of mono = 13,230. Multiplying by
    // 441 before dividing by 10 keeps it exact.
    EXPECT_EQ(Position(set.Voices[0]), 150u * 441 / 10 * 2) << "voice 0 has played 150 ms";
    PlaySE(8);
    EXPECT_EQ(Position(set.Voices[0]), 0u) << "the fourth play restarts voice 0 from its beginning";
    EXPECT_TRUE(Playing(set.Voices[0]));
    EXPECT_TRUE(Playing(set.Voices[1]));
    EXPECT_TRUE(Playing(set.Voices[2]));
}

TEST_F(VoicesTest, OneVoiceEffectIsNotRestartedWhileItSounds) {
    ASSERT_EQ(LoadBattleSE(1), 1);
    COggSound& voice = BattleSeVoices[1].Voices[0];
    PlaySE(1);
    headless::PumpSound(100);
    uint32_t at = Position(voice);
    PlaySE(1);
    // The clock stands still between the two readings, so an equal position means the play was
    // ignored; a restart would have put it at 0.
    EXPECT_EQ(Position(voice), at) << "ignored while it plays";
    headless::PumpSound(400);
    EXPECT_FALSE(Playing(voice));
    PlaySE(1);
    EXPECT_TRUE(Playing(voice)) << "once it has finished it plays again";
}

TEST_F(VoicesTest, NothingPlaysWithEffectsOffOrFromASetWithoutVoices) {
    ASSERT_EQ(LoadBattleSE(8), 1);
    SeEnabled = 0;
    PlaySE(8);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_FALSE(Playing(BattleSeVoices[8].Voices[i]));
    SeEnabled = 1;
    // A result of 1 means that nothing failed, not that something was loaded. Rows without a sound
    // give it too, so the voice count has to tell the difference.
    EXPECT_EQ(LoadBattleSE(0), 1) << "row 0 is never loaded";
    EXPECT_EQ(BattleSeVoices[0].Play(0), 1);
    PlaySE(0);
    PlaySE(20);  // a row not in use
    headless::PumpSound(20);
    // 882 frames are the 20 ms just pumped.
    EXPECT_EQ(Peak(headless::CapturedSound(), 0, 882), 0);
}

TEST_F(VoicesTest, EffectSetEntriesFollowTheTable) {
    // Row 83, the last in use, is entry 49; a row not in use loads nothing.
    ASSERT_EQ(LoadBattleSE(83), 1);
    EXPECT_EQ(BATTLE_SE_TABLE[83].Location, 49u);
    EXPECT_EQ(BattleSeVoices[83].Count, 1u);
    EXPECT_EQ(LoadBattleSE(20), 1);
    EXPECT_EQ(BattleSeVoices[20].Count, 0u);
    EXPECT_EQ(LoadBattleSE(90), 1);

    headless::ClearCapturedSound();
    PlaySE(83);
    headless::PumpSound(300);
    // Entry 49 is the tone of 200 + 20 * 49 = 1180 Hz. No other entry has that pitch, so a match
    // proves which one was loaded.
    builders::Pcm reference = DecodeDirect(ToneItem(200 + 20 * 49, 13'230).stream);
    EXPECT_LE(MaxDifference(headless::CapturedSound(), 0, reference, 0, 13'230), 2);
}

TEST_F(VoicesTest, LoadFailuresShowTheirMessages) {
    struct Case {
        const char* fault;
        const char* message;
    };
    for (Case c : {Case{"sound.buffer", "ロードできない。\nSE_INDEX = 7"},
                   Case{"sound.duplicate", "ロードできない。\nSE_INDEX = 7"}}) {
        SCOPED_TRACE(c.fault);
        // Boxes pile up over the cases, so the count taken before gives the index of the new one.
        size_t before = headless::Boxes().size();
        plat::InjectFault(c.fault);
        EXPECT_EQ(LoadBattleSE(8), 0);
        plat::ClearFaults();
        ASSERT_EQ(headless::Boxes().size(), before + 1);
        // The number shown is one below the effect asked for: 8 gives 7 here, and 1 gives 0 at the
        // end of the test.
        EXPECT_EQ(headless::BoxTextUtf8(before), c.message);
        EXPECT_EQ(headless::Boxes()[before].type, 16u);
    }
    EXPECT_EQ(BattleSeVoices[8].Count, 0u) << "a failed duplication clears the set";
    // The relative path works because FreshFolder made the test's folder the current one.
    std::remove("HD/SEBtl00.dat");
    EXPECT_EQ(LoadBattleSE(1), 0);
    EXPECT_EQ(headless::BoxTextUtf8(headless::Boxes().size() - 1), "ロードできない。\nSE_INDEX = 0");
}

}  // namespace
