// The player phase drawn on a builder-made stage: the range marks of a
// movement range and of an attack range, the characters' sprites, their
// ground markers, gauges and acted signs, read back at probe pixels.
#include "pc_fixture.h"

#include <cstdio>
#include <string>

#include "battle/party.h"
#include "builders/archive_builder.h"
#include "builders/grid_builder.h"
#include "graphics/resident.h"
#include "support/png_dump.h"

namespace {

using namespace builders;

constexpr int STAGE = 1;  // Backgrd00 entry 0
constexpr int CHAR_POSITIONS = 4;  // types 0, 2, 3, 4 in the character key table
constexpr uint32_t TILE_BASE = 0x00100000;
constexpr uint32_t ETC_BASE = 0x00200000;
constexpr int ETC_CELLS = 82;
constexpr int HP_BAR = 63, MP_BAR = 64, GAUGE_FRAME = 62, ACTED_SIGN = 30;

uint32_t EtcColour(int cell) { return ETC_BASE | uint32_t(cell) << 8 | 0x40; }

class PcDrawTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        ArchiveBuilder stage;
        stage.Add(RawEntry(Picture(640, 480, 0x204060FF)));
        ASSERT_TRUE(stage.Write(".\\HD\\Backgrd00.aif"));
        ASSERT_TRUE(WriteStageGrids(STAGE, 640, 480));
        ASSERT_EQ(map.LoadStage(STAGE), 0);

        // Characters 40 x 50, standing on their anchor's foot point, one
        // colour each; the key colour in the corner.
        ArchiveBuilder chars;
        const std::vector<CellSpec> cells(60, CellSpec{20, 48, 0, 0, 40, 50});
        const uint32_t colours[CHAR_POSITIONS] = {0xC02020FF, 0x808080FF, 0x808080FF, 0x20C020FF};
        for (uint32_t colour : colours) {
            Picture picture(40, 50, colour);
            picture.Set(0, 0, 0xFF00FFFF);
            EntrySpec entry = RawEntry(picture);
            chars.Add(std::move(WithCells(entry, cells)));
        }
        ASSERT_TRUE(chars.Write(".\\HD\\Char00.aif"));

        // Range marks: frame f is a 20 x 20 square of TILE_BASE + f.
        MakeSheet(TileSheet, 60, 20, 20, [](int f) { return TILE_BASE + uint32_t(f); });
        for (int f = 0; f < 60; ++f) TileSheet.Cells[f] = {0, 0, 20 * f, 0, 20, 20};
        // Gauges and signs: cell k of EtcColour(k); the gauges sit above the
        // head (the frame, the HP bar in its upper rows, the MP bar below).
        MakeSheet(EtcSheet, ETC_CELLS, 24, 8, EtcColour);
        for (int k = 0; k < ETC_CELLS; ++k) EtcSheet.Cells[k] = {4, 4, 24 * k, 0, 8, 8};
        EtcSheet.Cells[GAUGE_FRAME] = {12, 80, 24 * GAUGE_FRAME, 0, 24, 8};
        EtcSheet.Cells[HP_BAR] = {12, 79, 24 * HP_BAR, 0, 24, 3};
        EtcSheet.Cells[MP_BAR] = {12, 75, 24 * MP_BAR, 0, 24, 2};
        for (int k = ACTED_SIGN; k < ACTED_SIGN + 7; ++k) EtcSheet.Cells[k] = {4, 40, 24 * k, 0, 8, 8};
        // A white ground marker.
        ASSERT_EQ(ShadowSurface.Create(34, 17, SURFACE_SYSTEM_MEMORY), 1);
        ShadowSurface.Cls(0x00FFFFFF, nullptr);
        for (uint32_t y = 0; y < 17; ++y)
            for (uint32_t x = 0; x < 34; ++x) ShadowSurface.Alpha->Bits[y * ShadowSurface.Alpha->Pitch() + x] = 255;
    }
    void TearDown() override {
        TileSheet.Release();
        EtcSheet.Release();
        ShadowSurface.ReleaseSurface();
        PcTest::TearDown();
    }

    template <class Colour>
    static void MakeSheet(CSpriteSheet& sheet, int cells, int width, int height, Colour colour) {
        ASSERT_EQ(sheet.CreateSurface(uint32_t(cells * width), uint32_t(height), SURFACE_SYSTEM_MEMORY), 1);
        sheet.AllocCells(cells * 24);
        for (int y = 0; y < height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(sheet.Surface->Row(y));
            for (int x = 0; x < cells * width; ++x) row[x] = colour(x / width);
        }
    }

    uint32_t At(int x, int y) { return reinterpret_cast<uint32_t*>(canvas.Surface->Row(y))[x]; }
    static uint32_t Of(CSpriteSheet* sheet, int x, int y) {
        return reinterpret_cast<uint32_t*>(sheet->Surface->Row(y))[x];
    }
    // The range mark's frame drawn on a cell, -1 for none.
    int MarkOn(int column, int row) {
        const uint32_t v = At(column * 56 + 16, row * 48 + 16);
        return v >= TILE_BASE && v < TILE_BASE + 60 ? int(v - TILE_BASE) : -1;
    }
    static bool Brighter(uint32_t v, uint32_t than) {
        for (int shift = 0; shift < 24; shift += 8)
            if ((v >> shift & 0xFF) <= (than >> shift & 0xFF)) return false;
        return true;
    }
    void DumpOnFailure(const char* name) {
        if (::testing::Test::HasFailure())
            ADD_FAILURE() << "frame written to " << testing_support::DumpSurfacePng(name, canvas);
    }
};

TEST_F(PcDrawTest, MovementAndAttackRangesWithMarkersGaugesAndSigns) {
    ScriptedDraws::Script({0, 0});
    CUnit* a = Adopt(pcs.AddUnit(3, 3, 0, FACE_DOWN));
    CUnit* b = Adopt(pcs.AddUnit(6, 3, 4, FACE_DOWN));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(a->Sheet->Surface);
    a->Hp = a->MaxHp / 2;
    b->Acted = 1;

    PointAtUnit(*a);
    Click();
    ASSERT_EQ(pcs.Current, a);
    PointAt(10, 0);  // no area mark under the cursor within the range
    Frame();
    const uint32_t ground = At(600, 20);
    // The movement range: marks within 4 points, none beyond.
    EXPECT_GE(MarkOn(3, 2), 30);
    EXPECT_LT(MarkOn(3, 2), 40);
    EXPECT_GE(MarkOn(5, 3), 30);
    EXPECT_EQ(MarkOn(10, 9), -1);
    EXPECT_EQ(At(10 * 56 + 16, 9 * 48 + 16), ground);
    // The sprite at its foot point (196, 173), the marker just below it.
    EXPECT_EQ(At(196, 150), Of(a->Sheet, 10, 10));
    EXPECT_TRUE(Brighter(At(196, 176), ground));
    EXPECT_EQ(At(186, 95), ground);  // no gauges while a character is chosen
    DumpOnFailure("pcdraw_move_range.png");

    // Chosen no more, and the button held on the map for over 200 ms.
    Frame({.right = true});
    ASSERT_EQ(pcs.Current, nullptr);
    Frames(14, {.left = true});
    EXPECT_EQ(MarkOn(3, 2), -1);
    EXPECT_TRUE(Brighter(At(196, 176), ground));
    // The gauges: half the HP bar, all of the MP bar, the frame around them.
    EXPECT_EQ(At(186, 95), EtcColour(HP_BAR));
    EXPECT_EQ(At(195, 95), EtcColour(HP_BAR));
    EXPECT_EQ(At(197, 95), EtcColour(GAUGE_FRAME));
    EXPECT_EQ(At(205, 98), EtcColour(MP_BAR));
    EXPECT_EQ(At(364 + 10, 95), EtcColour(HP_BAR));  // the second character is whole
    // The acted sign over the second character.
    const uint32_t sign = At(363, 136);
    EXPECT_GE(sign, EtcColour(ACTED_SIGN));
    EXPECT_LE(sign, EtcColour(ACTED_SIGN + 6));
    DumpOnFailure("pcdraw_gauges.png");

    // The second character's attack range.
    Frame();
    ChooseCommand(*b, ATTACK);
    PointAt(10, 0);
    Frame();
    EXPECT_GE(MarkOn(6, 2), 30);
    EXPECT_GE(MarkOn(7, 3), 30);
    EXPECT_GE(MarkOn(6, 4), 30);
    EXPECT_EQ(MarkOn(6, 1), -1);
    EXPECT_EQ(MarkOn(3, 2), -1);
    EXPECT_EQ(At(3 * 56 + 16, 2 * 48 + 16), ground);
    DumpOnFailure("pcdraw_attack_range.png");
}

TEST_F(PcDrawTest, TheGaugesShowOnlyOnceTheButtonIsHeldForMoreThan200ms) {
    ScriptedDraws::Script({0});
    ASSERT_NE(Adopt(pcs.AddUnit(3, 3, 0, FACE_DOWN)), nullptr);
    PointAt(10, 0);
    // The first frame is the press; each held one after it adds 16 ms.
    for (int frame = 1; frame <= 14; ++frame) {
        Frame({.left = true});
        EXPECT_EQ(At(186, 95) == EtcColour(HP_BAR), frame == 14) << frame;
    }
    Frame();
    EXPECT_NE(At(186, 95), EtcColour(HP_BAR));
    DumpOnFailure("pcdraw_hold.png");
}

}  // namespace
