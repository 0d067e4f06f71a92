// Sounds by number: the tables, the packs and entries they lead to, and the
// messages of the players.
#include "shell/program.h"
#include "sound/players.h"
#include "sound/sound_fixture.h"

#include "graphics/resourcekeys.h"
#include "app/startup.h"
#include "shell/systemdata.h"

namespace {

// Plays sounds by number through the real tables and pack files and recognises the result by its
// tone. The wanted entry of a pack holds a 1000 Hz tone and the others one of 150 Hz, so a wrong
// table position is heard as a wrong tone.
class PlayersTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // The players read globals that an earlier test may have changed, so they are set again
        // here. The base SetUp has to run first, since the voice folder is built from folder_.
        SystemData = DefaultSystemData();
        SystemData.SeVolume = 0;
        VoiceEnabled = 1;
        CurrentBgmNumber = 0;
        VoiceFolder = folder_ + "CD/";
    }
    // A pack of `count` entries, all a filler tone but entry `target`.
    void WriteTargetPack(const std::string& path, uint32_t count, uint32_t target) {
        // Static, so that the filler is encoded once and then reused by each pack, some of which
        // have hundreds of entries.
        static const builders::SoundPackItem filler = ToneItem(150, 4410);
        std::vector<builders::SoundPackItem> items(count, filler);
        // target must be below count, as the index is not checked.
        items[target] = target_;
        WritePack(path, items);
    }
    // True when the output from the start is the target tone.
    bool PlayedTarget() {
        // Decodes the target apart from the players and allows a difference of 2 per sample. The
        // peak check makes sure that the match is not between two stretches of silence. The
        // comparison starts at the first captured frame, so a test that plays a second sound has
        // to clear the capture first.
        builders::Pcm reference = DecodeDirect(target_.stream);
        return MaxDifference(headless::CapturedSound(), 0, reference, 0, reference.Frames()) <= 2 &&
               Peak(headless::CapturedSound(), 0, reference.Frames()) > 1000;
    }
    // Needs at least one box, because with none the index would wrap around to a huge number.
    std::string LastBox() { return headless::BoxTextUtf8(headless::Boxes().size() - 1); }

    builders::SoundPackItem target_ = ToneItem(1000, 8820);
};

TEST_F(PlayersTest, NumberTablesGivePositions) {
    // A number the table lacks has position -1. The others give the place in the table, which is
    // also the place of the sound within the packs.
    struct Case {
        std::span<const int32_t> table;
        int32_t number, position;
    };
    for (Case c : {Case{BGM_NUMBERS, 50, 23}, Case{BGM_NUMBERS, 24, -1}, Case{SCENARIO_SE_NUMBERS, 49, 47},
                   Case{SCENARIO_SE_NUMBERS, 48, -1}, Case{VOICE_KEYS, 10110029, 483},
                   Case{VOICE_KEYS, 21019999, 546}, Case{VOICE_KEYS, 10020001, 0}, Case{VOICE_KEYS, 10030004, -1}})
        EXPECT_EQ(BinarySearchKey(c.table, c.number), c.position) << c.number;
    // The sizes fit the last positions above: 24 music numbers end at position 23 and 547 voices
    // at 546.
    EXPECT_EQ(BGM_NUMBERS.size(), 24u);
    EXPECT_EQ(SCENARIO_SE_NUMBERS.size(), 69u);
    EXPECT_EQ(VOICE_KEYS.size(), 547u);
}

TEST_F(PlayersTest, MusicFiftyPlaysEntryTwentyThree) {
    WriteTargetPack(".\\HD\\BGM.dat", 24, 23);
    PlayBGM(50, 0, 0);
    // The number asked for is kept, not its position 23.
    EXPECT_EQ(CurrentBgmNumber, 50);
    // The target's 8820 frames last 200 milliseconds, so 300 are enough for the whole tone.
    headless::PumpSound(300);
    EXPECT_TRUE(PlayedTarget());
    EXPECT_EQ(headless::DebugLines().back(), "BGM Play \n");
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(PlayersTest, MusicMessages) {
    PlayBGM(24, 0, 1);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(LastBox(), "ＢＧＭの番号が不正です。\nindex : 24");
    EXPECT_EQ(headless::Boxes()[0].type, 0u) << "no icon";
    // Number 3 is in the table but there is no pack yet, so this call gets past the lookup and
    // fails at opening. The current number becomes 3 all the same.
    PlayBGM(3, 0, 1);
    EXPECT_EQ(LastBox(), "ＢＧＭをオープンできません。\nfilename : .\\HD\\BGM.dat");
    EXPECT_EQ(CurrentBgmNumber, 3);
    // With the pack in place opening succeeds, and the injected fault moves the failure on to the
    // start of playing.
    WriteTargetPack(".\\HD\\BGM.dat", 24, 23);
    plat::InjectFault("sound.play");
    PlayBGM(3, 0, 1);
    EXPECT_EQ(LastBox(), "ＢＧＭを再生できません。\nfilename : .\\HD\\BGM.dat");
}

TEST_F(PlayersTest, ScenarioEffectFortyNineIsEntryFortySevenOfPackZero) {
    PlayScenarioSE(48);
    EXPECT_EQ(LastBox(), "シナリオＳＥの番号が不正です。\nindex : 48");
    PlayScenarioSE(49);
    EXPECT_EQ(LastBox(), "シナリオＳＥをオープンできません。\nfilename : .\\HD\\SE00.dat");
    // The two boxes from the failures above stay in the list, so success is shown by the count not
    // growing.
    size_t boxes = headless::Boxes().size();
    WriteTargetPack(".\\HD\\SE00.dat", 69, 47);
    headless::ClearCapturedSound();
    PlayScenarioSE(49);
    headless::PumpSound(300);
    EXPECT_TRUE(PlayedTarget());
    EXPECT_EQ(headless::Boxes().size(), boxes);
}

TEST_F(PlayersTest, VoicesFindTheirPackAndEntry) {
    // Voice packs hold 512 entries. The last voice is at position 546, and 546 - 512 = 34 puts it
    // in pack 1.
    WriteTargetPack(VoiceFolder + "BV0001", 35, 34);
    PlayVoice(21019999);
    headless::PumpSound(300);
    EXPECT_TRUE(PlayedTarget()) << "the last voice is entry 34 of pack 1";

    // Position 483 is below 512, so it is entry 483 of pack 0.
    WriteTargetPack(VoiceFolder + "BV0000", 512, 483);
    headless::ClearCapturedSound();
    PlayVoice(10110029);
    headless::PumpSound(300);
    EXPECT_TRUE(PlayedTarget()) << "the id that stands three times plays position 483";
    EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(PlayersTest, SilencedEffectsStopTheVoiceButStartNone) {
    WriteTargetPack(VoiceFolder + "BV0001", 35, 34);
    PlayVoice(21019999);
    // A voice has to be running first, or the stop checked below would prove nothing.
    EXPECT_TRUE(VoiceStream.ThreadRunning());
    SystemData.SeVolume = VOLUME_OFF;
    PlayVoice(21019999);
    EXPECT_FALSE(VoiceStream.ThreadRunning());
    EXPECT_EQ(VoiceStream.Buffer, nullptr);
    // Silence is not a failure: voices stay enabled and can start again once the volume is raised.
    EXPECT_EQ(VoiceEnabled, 1u);
}

TEST_F(PlayersTest, AFailedVoiceTurnsVoicesOffForTheRun) {
    struct Case {
        int32_t id;
        const char* message;
    };
    const std::string missing = VoiceFolder + "BV0001";
    // The first id fails in the table, the second at opening its absent pack. The second message
    // contains a folder known only at run time, so it is put together inside the loop.
    for (Case c : {Case{12345, "音声の番号が不正です。\n音声の再生を停止します。\nindex 12345"},
                   Case{21019999, nullptr}}) {
        // The case before has turned voices off, and without this the next call would not get as
        // far as its own failure.
        VoiceEnabled = 1;
        PlayVoice(c.id);
        std::string expected = c.message ? c.message : "音声をオープンできません。\n音声の再生を停止します。\nfilename : " + missing;
        EXPECT_EQ(LastBox(), expected);
        EXPECT_EQ(VoiceEnabled, 0u);
    }
    // The pack now exists and the id is good, so the flag left at 0 is all that keeps the voice
    // from starting.
    WriteTargetPack(VoiceFolder + "BV0001", 35, 34);
    size_t boxes = headless::Boxes().size();
    PlayVoice(21019999);
    EXPECT_FALSE(VoiceStream.ThreadRunning()) << "no voice until the program restarts";
    EXPECT_EQ(headless::Boxes().size(), boxes);
}

}  // namespace
