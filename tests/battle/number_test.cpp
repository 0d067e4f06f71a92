/*
 * Checks the battle popups (numbers, hit sparks, status popups, sparkles and the spell-name
 * picture) from their creation to the pixels they leave. A test adds popups, runs frames of a
 * chosen length and then reads the popup list, the queued draw requests or the screen. Random
 * values come from a scripted queue that must be filled, in the order of use, before the call that
 * takes them; one too many or too few fails the test. Sounds go to a log instead of being played.
 * The sheets are built so that a pixel tells which cell it came from.
 */
#include "scene_fixture.h"

#include "battle/Back.h"
#include "builders/archive_builder.h"
#include "battle/battle_random.h"
#include "battle/drawlist.h"
#include "battle/number.h"
#include "battle/services.h"
#include "battle/state.h"
#include "game/saveheader.h"
#include "shell/tasks.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Outside the fixture because NextDraw, handed over as a plain function, has no object through
// which it could reach a member.
std::deque<int> Draws;
// An empty queue reports a failure but still returns 0, so the test runs on to its end.
int NextDraw() {
    if (Draws.empty()) {
        ADD_FAILURE() << "an unscripted random draw";
        return 0;
    }
    const int v = Draws.front();
    Draws.pop_front();
    return v;
}

class SoundLog : public BattleServices {
public:
    void PlaySe(int number) override { sounds.push_back(number); }
    std::vector<int> sounds;
};

class NumberTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        CreateDrawList();
        BattleRequest = REQUEST_NONE;
        Draws.clear();
        SetBattleRandomSource(NextDraw);
        SetBattleServices(&log);
        // One-pixel cells anchored 4 right and 2 down of their pixel.
        MakeCellSheet(numbers, 360, 1, 1, 4, 2);
        // The anchor of 1 right and 1 down makes a spark at (300, 200) start at pixel (299, 199).
        MakeCellSheet(hits, 160, 2, 2, 1, 1);
        MakeCellSheet(misses, 24, 3, 3);
        MakeCellSheet(snow, 4, 5, 5);
        // The slots receive addresses of fixture members, so the sheets have to live as long as
        // popups may still be drawn.
        effects.Sheets[POPUP_SHEET_NUMBER] = &numbers;
        effects.Sheets[POPUP_SHEET_HIT] = &hits;
        effects.Sheets[POPUP_SHEET_OK_MISS] = &misses;
        effects.Sheets[POPUP_SHEET_SNOW] = &snow;
    }
    void TearDown() override {
        effects.Clear();
        FreeDrawList();
        // The log is a member of this fixture and goes with it, so the battle code must let go of
        // it here.
        SetBattleServices(nullptr);
        SetBattleRandomSource(nullptr);
        EXPECT_TRUE(Draws.empty()) << "scripted draws left untaken";
        BattleRequest = REQUEST_NONE;
        DrawingTest::TearDown();
    }
    // The frame length reaches the popups through LastFrameMs, so it is set before the first of
    // the updates.
    void Update(uint32_t ms, int times = 1) {
        LastFrameMs = ms;
        for (int i = 0; i < times; ++i) effects.Update();
    }
    // The types in list order, which is newest first.
    std::vector<int> Types() const {
        std::vector<int> types;
        for (const NumberEffect* e = effects.Effects.First(); e; e = effects.Effects.After(e)) types.push_back(e->Type);
        return types;
    }

    CNumber effects;
    SoundLog log;
    CSpriteSheet numbers, hits, misses, snow;
};

struct DigitsCase {
    int value;
    const char* digits;
    int style;
    double y;  // of a popup added at y 300
};

// The value selects the style: 0 for damage, 2 for healing, 1 for the shifted range. In that last
// range each whole 100000 also raises the popup by a pixel, so 3 x 100000 moves it from 300 to
// 297. INT32_MAX holds 21474 of them and keeps its last four digits, 3647.
TEST_P(NumberTest, NumbersKeepAtMostFourDigitsInTheirStyle) {
    const std::vector<DigitsCase> cases = {
        {7, "7", 0, 300},
        {1234, "1234", 0, 300},
        {0, "0", 0, 300},
        {10000, "0000", 0, 300},          // not above 10000: damage, last four
        {250 + NUMBER_HEALING, "250", 2, 300},
        {20000, "0000", 2, 300},          // the last of the healing range
        {NUMBER_SHIFTED + 3 * 100000 + 42, "42", 1, 297},
        {99999, "9999", 1, 300},
        {-5, "", 0, 300},                 // no digits for a negative number
        {INT32_MIN, "", 0, 300},
        {INT32_MAX, "3647", 1, 300 - 21474},
    };
    for (const DigitsCase& c : cases) {
        effects.Add(200, 300, c.value, EFFECT_NUMBER);
        const NumberEffect* e = effects.Effects.First();
        EXPECT_STREQ(e->Digits, c.digits) << c.value;
        EXPECT_EQ(e->Style, c.style) << c.value;
        EXPECT_DOUBLE_EQ(e->Y, c.y) << c.value;
        // Cleared for each case, so that First is the popup just added.
        effects.Clear();
    }
}

TEST_P(NumberTest, NumberDigitsAreDrawnFromTheirStyleAndFrameElevenPixelsApart) {
    SaveHeader.CameraX = 50;
    SaveHeader.CameraY = 20;
    effects.Add(200, 300, 1234, EFFECT_NUMBER);
    effects.Add(400, 100, 250 + NUMBER_HEALING, EFFECT_NUMBER);
    Update(30, 7);  // clock 3.15: frame 3
    effects.Draw();
    // The first digit's anchor 3 x 4 left of the popup; each cell 4 left
    // and 2 above its anchor.
    const int first = 150 - 3 * 4 - 4;
    // The sheet is ordered by digit, then style, then 12 frames: digit 1 in style 0 at frame 3 is
    // cell (1 x 3 + 0) x 12 + 3 = 39. The highest, digit 9 in style 2 at frame 11, is 359, the
    // last of the 360 cells. The y is 300 - 20 for the camera - 2 for the anchor.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(CellAt(first + 11 * i, 278), ((i + 1) * 3 + 0) * 12 + 3) << i;
    // Centring takes 4 pixels for each digit after the first, so three digits start 8 left of the
    // popup, not 12.
    const int healing = 350 - 2 * 4 - 4;
    const int digits[] = {2, 5, 0};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CellAt(healing + 11 * i, 78), (digits[i] * 3 + 2) * 12 + 3) << i;
    EXPECT_EQ(DrawListCount, 0u);  // numbers are drawn at once
}

TEST_P(NumberTest, TheKnockOutBurstPlaysItsSoundWhenAdded) {
    effects.Add(100, 100, 1, EFFECT_KNOCK_OUT);
    EXPECT_EQ(log.sounds, std::vector<int>{7});
    effects.Add(100, 100, 1, EFFECT_BURST);
    // 900 ms are enough for both bursts to end. Sound 7 stays the single entry, so neither
    // updating nor drawing plays it again, and the plain burst has none.
    for (int i = 0; i < 30; ++i) {
        Update(30);
        effects.Draw();
    }
    EXPECT_EQ(log.sounds, std::vector<int>{7});
    EXPECT_TRUE(effects.Effects.Empty());
}

TEST_P(NumberTest, ExpiredPopupsGoAndEveryOtherAdvancesExactlyOnce) {
    // Newest first: E4, K2, E3, K, E2, E1; the E's are about to end.
    effects.Add(0, 0, 0, EFFECT_MISS);             // E1, ends at 16
    effects.Add(0, 0, 0, EFFECT_MISS);             // E2
    effects.Add(0, 0, 0, EFFECT_STATUS_FIRST);     // K, ends at 35
    effects.Add(0, 0, 5, EFFECT_NUMBER);           // E3
    effects.Add(0, 0, 1, EFFECT_PIL);              // K2, 0.007 a ms
    effects.Add(0, 0, 1, 0);                       // E4, a hit spark: ends at 5
    // In list order, newest first. A frame of 30 ms takes the spark from 4.9 to 5.8 and the others
    // that end from 15.9 to 16.35. The places matter: the head, one between two survivors and two
    // in a row at the tail are removed during a single walk.
    const double ends[] = {4.9, 1.0, 15.9, 1.0, 15.9, 15.9};
    int i = 0;
    for (NumberEffect* e = effects.Effects.First(); e; e = effects.Effects.After(e)) e->Clock = ends[i++];
    Update(30);
    ASSERT_EQ(Types(), (std::vector<int>{EFFECT_PIL, EFFECT_STATUS_FIRST}));
    EXPECT_DOUBLE_EQ(effects.Effects.First()->Clock, 1.0 + 30 * 0.007);
    EXPECT_DOUBLE_EQ(effects.Effects.Last()->Clock, 1.0 + 30 * 0.015);
}

TEST_P(NumberTest, TheClockAdvancesAtMost30MsAFrameWhileMovementTakesTheWholeFrame) {
    effects.Add(0, 0, 1, 0);
    Draws = {1, 2, 0};  // sparkle: clock 1, vx 0.03, vy 0.01
    effects.Add(10, 20, 0, EFFECT_SPARKLE);
    // The clock counts 30 of these 100 ms, so a slow frame cannot skip far through an animation,
    // while the speed is multiplied by all 100: x goes from 10 to 13.
    Update(100);
    const NumberEffect* sparkle = effects.Effects.First();
    EXPECT_DOUBLE_EQ(sparkle->Clock, 1 + 30 * 0.015);
    EXPECT_DOUBLE_EQ(sparkle->X, 10 + 100 * 0.03);
    EXPECT_DOUBLE_EQ(sparkle->Y, 20 + 100 * 0.01);
    EXPECT_DOUBLE_EQ(effects.Effects.Last()->Clock, 30 * 0.03);
}

TEST_P(NumberTest, SparklesRespawnInTheViewAndOnlyClearEndsThem) {
    SaveHeader.CameraX = 300;
    SaveHeader.CameraY = 200;
    Draws = {0, 0, 0};
    effects.Add(0, 0, 0, EFFECT_SPARKLE);
    NumberEffect* sparkle = effects.Effects.First();
    // One 10 ms frame adds 0.15 and takes the clock to 4.1, past the sparkle's end at 4.
    sparkle->Clock = 3.95;
    Draws = {1, 630 + 17, 9};  // clock 1, x 300 + 17, y 200 + 9
    Update(10);
    EXPECT_DOUBLE_EQ(sparkle->Clock, 1.0);
    EXPECT_DOUBLE_EQ(sparkle->X, 317.0);
    // Exactly the drawn position: the frame in which a sparkle respawns adds no movement to it.
    EXPECT_DOUBLE_EQ(sparkle->Y, 209.0);
    effects.Draw();
    // Frame 1 of the snow sheet: cell 1's pixels, a straight blit.
    EXPECT_EQ(CellAt(17, 9), 1);
    EXPECT_EQ(CellAt(21, 13), 1);
    EXPECT_EQ(CellAt(22, 9), -1);
    // Three draws go into each respawn, so 600 zeros serve 200 of them, more than 500 frames of
    // 0.45 clock units can use up.
    Draws.assign(600, 0);
    Update(30, 500);
    // The unused zeros are dropped, as TearDown reports draws left over.
    Draws.clear();
    EXPECT_EQ(effects.Effects.Count(), 1);
    effects.Clear();
    EXPECT_TRUE(effects.Effects.Empty());
}

struct ChainCase {
    int value;
    std::vector<int> types;
    std::vector<int> sounds;
};

// The value of a chained popup names what follows it: a type, or a number such as 1500. Anything
// else ends in nothing. 256 is there because cut to a byte it would be 0, which is a valid type.
TEST_P(NumberTest, AChainedPopupEndsInItsFollowUpOrInNothing) {
    const std::vector<ChainCase> cases = {
        {EFFECT_STATUS_TEXT, {EFFECT_STATUS_TEXT}, {}},
        {EFFECT_STATUS_FIRST, {EFFECT_STATUS_FIRST}, {60}},
        {EFFECT_STATUS_LAST, {EFFECT_STATUS_LAST}, {}},
        {0, {0}, {}},
        {EFFECT_CHAINED, {EFFECT_CHAINED}, {}},
        {1500, {EFFECT_NUMBER}, {}},
        {-3, {}, {}},    // no type
        {500, {}, {}},   // no type either
        {256, {}, {}},
    };
    for (const ChainCase& c : cases) {
        log.sounds.clear();
        // Set by hand, so that the 0 expected below shows the flag is cleared even when no popup
        // follows.
        effects.ChainedPopupPending = 1;
        effects.Add(120, 80, c.value, EFFECT_CHAINED);
        effects.Effects.First()->Clock = 36.9;
        Update(30);
        EXPECT_EQ(Types(), c.types) << c.value;
        EXPECT_EQ(log.sounds, c.sounds) << c.value;
        EXPECT_EQ(effects.ChainedPopupPending, 0) << c.value;
        if (c.value == 1500) {
            EXPECT_STREQ(effects.Effects.First()->Digits, "1500");
        }
        if (!c.types.empty()) {
            EXPECT_DOUBLE_EQ(effects.Effects.First()->X, 120.0) << c.value;
        }
        effects.Draw();  // whatever it is, it draws inside its sheets
        effects.Clear();
    }
}

// 16 units at 0.02 a ms last 800 ms. After 26 frames of 30 ms the clock is at 15.6 and the picture
// still plays; the 27th takes it to 16.2 and ends it.
TEST_P(NumberTest, TheSpellPictureRunsItsTableLengthAndAnUnknownOneEndsAtOnce) {
    effects.Add(0, 0, 1, EFFECT_SPELL_PICTURE);  // 16 clock units at 0.02 a ms
    Update(30);
    EXPECT_EQ(effects.SpellPictureState, SPELL_PICTURE_PLAYING);
    Update(30, 25);  // 780 ms
    EXPECT_EQ(effects.SpellPictureState, SPELL_PICTURE_PLAYING);
    Update(30);
    EXPECT_EQ(effects.SpellPictureState, SPELL_PICTURE_FINISHED);
    EXPECT_TRUE(effects.Effects.Empty());

    for (int picture : {0, 7, -1, 1000}) {
        // Put to playing first: a number without a table entry must still reach the finished
        // state, or whoever waits for the picture would wait on.
        effects.SpellPictureState = SPELL_PICTURE_PLAYING;
        effects.Add(0, 0, picture, EFFECT_SPELL_PICTURE);
        effects.Draw();  // no sheet: nothing
        Update(30);
        EXPECT_EQ(effects.SpellPictureState, SPELL_PICTURE_FINISHED) << picture;
        EXPECT_TRUE(effects.Effects.Empty()) << picture;
    }
}

TEST_P(NumberTest, HitSparksSortByFacingUpDownIntoTheListSidewaysOnTop) {
    effects.Add(100, 200, 1, 0);  // up: behind the row
    effects.Add(150, 200, 2, 0);  // down: in front
    effects.Add(300, 200, 3, 0);  // sideways: at once
    effects.Add(300, 300, 4, EFFECT_HIT_PLAIN);
    effects.Draw();
    // The list is walked newest first, the draw list too: the up spark was
    // queued last.
    ASSERT_EQ(DrawListCount, 2u);
    // The key is the y, 10 less for up or 10 more for down, plus 200: 390 comes before 410, so the
    // up spark is drawn first and lies behind.
    EXPECT_EQ(DrawList->Next->Key, uint32_t(200 - 10 + 200));
    EXPECT_EQ(DrawList->Next->Frame, 1 * 5 + 15);
    EXPECT_EQ(DrawList->Next->Next->Key, uint32_t(200 + 10 + 200));
    EXPECT_EQ(CellAt(299, 199), 3 * 5 + 15);
    EXPECT_EQ(CellAt(299, 299), 4 * 5 - 5);
    // The up and down sparks reach the screen here; the two checked above were there before the
    // flush.
    FlushDrawList();
    EXPECT_EQ(CellAt(99, 199), 1 * 5 + 15);
    EXPECT_EQ(CellAt(149, 199), 2 * 5 + 15);
}

TEST_P(NumberTest, NothingIsDrawnOutsideTheSheetsTheScreenOrWhileRequest12Holds) {
    effects.Add(100, 100, 0, EFFECT_HIT_PLAIN);   // cell -5
    effects.Add(100, 100, 1000000, 0);            // far past the sheet
    effects.Add(100, 100, -5, EFFECT_NUMBER);     // no digits
    effects.Add(1e12, -1e12, 1, 0);               // far off the map
    effects.Add(641, 100, 3, 0);                  // just off the screen
    effects.Add(100, 100, 1, EFFECT_MISS);        // the only one drawn
    effects.Add(100, 100, 0, 255);                // not a type
    effects.Add(100, 100, 0, -1);
    // Eight were added; the two with an unknown type, 255 and -1, never enter the list.
    EXPECT_EQ(effects.Effects.Count(), 6);
    BattleRequest = REQUEST_FROZEN_2;
    effects.Draw();
    EXPECT_EQ(CellAt(100, 100), -1);
    BattleRequest = REQUEST_NONE;
    effects.Draw();
    EXPECT_EQ(DrawListCount, 0u);
    EXPECT_EQ(CellAt(100, 100), 0);
    int drawn = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) drawn += Pixel(x, y) != 0;
    // The 3 x 3 pixels of the one miss cell, counted over the whole screen so that a stray pixel
    // anywhere fails the test.
    EXPECT_EQ(drawn, 9);
}

// Spell-name picture 1 is magic image 101: entry 41 of MAGIC00.
void WriteSpellPicture() {
    using namespace builders;
    ArchiveBuilder archive;
    // Empty entries take the places 0 to 40, so that the picture lands on 41.
    for (int i = 0; i < 41; ++i) archive.Add(EmptyEntry());
    Picture picture(40, 10, 0x102030FF);
    picture.Fill(10, 0, 30, 10, 0x804020FF);
    EntrySpec entry = RawEntry(picture);
    // Two cells of 10 x 10 with the anchor in their middle, one in each colour of the picture.
    archive.Add(WithCells(entry, {{5, 5, 0, 0, 10, 10}, {5, 5, 10, 0, 10, 10}}));
    ASSERT_TRUE(archive.Write(".\\HD\\MAGIC00.aif"));
}

TEST_P(NumberTest, TheSpellNamePictureLoadsKeyedAndPlaysAsAPopup) {
    WriteSpellPicture();
    effects.StartMagicSpell(200, 150, 1);
    ASSERT_NE(effects.SpellPicture, nullptr);
    EXPECT_EQ(effects.SpellPicture->Keyed, 1u);
    EXPECT_EQ(effects.SpellPicture->CellCount(), 2u);
    EXPECT_EQ(effects.SpellPictureState, SPELL_PICTURE_PLAYING);
    ASSERT_EQ(Types(), std::vector<int>{EFFECT_SPELL_PICTURE});
    EXPECT_EQ(effects.Effects.First()->Value, 1);
    effects.Draw();
    ASSERT_EQ(DrawListCount, 1u);
    EXPECT_EQ(DrawList->Next->Sheet, effects.SpellPicture.get());
    // The picture adds 300 to its y where the sparks add or take 10, so it sorts in front of
    // units' rows near it.
    EXPECT_EQ(DrawList->Next->Key, uint32_t(150 + 300 + 200));

    // A second spell before the list was flushed: the old picture's request
    // goes with the old picture.
    effects.StartMagicSpell(300, 150, 1);
    // A request holds a bare pointer to its sheet. Had it stayed in the list, the flush below
    // would draw from a picture already replaced.
    EXPECT_EQ(DrawListCount, 0u);
    EXPECT_EQ(effects.Effects.Count(), 2);
    FlushDrawList();
}

TEST_P(NumberTest, ASpellNamePictureThatCannotBeLoadedEndsTheProgram) {
    WriteSpellPicture();
    // The archive is written first, so the failure comes from number 50 having no entry in it and
    // not from a missing file. The exit happens in a child process, and the test program itself
    // goes on.
    EXPECT_EXIT(effects.StartMagicSpell(0, 0, 50), ::testing::ExitedWithCode(1), "");
}

// Runs the whole suite once for each colour depth in DEPTHS; without it the TEST_P cases would not
// run at all.
INSTANTIATE_TEST_SUITE_P(Depths, NumberTest, ::testing::ValuesIn(DEPTHS), DepthName);

}  // namespace
