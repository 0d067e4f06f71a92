#include "builders/demo_data.h"

#include "builders/archive_builder.h"
#include "builders/demo_paint.h"
#include "builders/grid_builder.h"
#include "builders/resident_images.h"
#include "builders/script_asm.h"
#include "builders/soundpack_builder.h"
#include "game/conditionicons.h"
#include "game/quests.h"
#include "game/opening.h"
#include "game/staffroll.h"
#include "game/tables.h"
#include "graphics/glyphfont.h"
#include "graphics/resident.h"
#include "graphics/resourcekeys.h"
#include "platform/platform.h"
#include "script/banners.h"
#include "shell/sjis.h"
#include "sound/soundtables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace builders {

// ------------------------------------------------------------ drawing

uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a;
}

uint32_t Mix(uint32_t from, uint32_t to, double t) {
    auto channel = [&](int shift) {
        const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        return uint32_t(std::lround(a + (b - a) * t)) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

void VerticalGradient(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t top, uint32_t bottom) {
    for (uint32_t row = 0; row < h; ++row) p.Fill(x, y + row, w, 1, Mix(top, bottom, h > 1 ? double(row) / (h - 1) : 0));
}

void Frame(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t colour, uint32_t thickness) {
    p.Fill(x, y, w, thickness, colour);
    p.Fill(x, y + h - thickness, w, thickness, colour);
    p.Fill(x, y, thickness, h, colour);
    p.Fill(x + w - thickness, y, thickness, h, colour);
}

void Disc(Picture& p, double cx, double cy, double radius, uint32_t colour) {
    for (int y = int(cy - radius); y <= int(cy + radius); ++y)
        for (int x = int(cx - radius); x <= int(cx + radius); ++x)
            if (x >= 0 && y >= 0 && uint32_t(x) < p.width && uint32_t(y) < p.height &&
                (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                p.Set(uint32_t(x), uint32_t(y), colour);
}

void Text(Picture& p, int x, int y, const std::string& utf8, int height, uint32_t colour, bool centred, bool shadow) {
    CGlyphFont font;
    if (!font.Create(height, SJ("ＭＳ ゴシック"), 700) || !font.BindDC(0)) return;
    const std::string sjis = plat::Utf8ToSjis(utf8);
    TextSize size;
    font.Measure(&size, sjis.c_str());
    if (size.Width <= 0 || size.Height <= 0) return;
    std::vector<uint8_t> coverage(size_t(size.Width) * size.Height);
    if (!font.Render(coverage.data(), size, size.Width, sjis.c_str())) return;
    if (centred) x -= size.Width / 2;
    auto blend = [&](int ox, int oy, uint32_t c) {
        for (int row = 0; row < size.Height; ++row)
            for (int col = 0; col < size.Width; ++col) {
                const int px = ox + col, py = oy + row;
                if (px < 0 || py < 0 || uint32_t(px) >= p.width || uint32_t(py) >= p.height) continue;
                const uint8_t a = coverage[size_t(row) * size.Width + col];
                if (!a) continue;
                uint8_t* d = p.At(uint32_t(px), uint32_t(py));
                const uint32_t under = Rgba(d[0], d[1], d[2], d[3]);
                const uint32_t over = (c & 0xFFFFFF00) | d[3];
                p.Set(uint32_t(px), uint32_t(py), Mix(under, over, a / 255.0));
            }
    };
    if (shadow) blend(x + 2, y + 2, Rgba(0, 0, 0));
    blend(x, y, colour);
}

EntrySpec Png(const Picture& p) { return PngEntry(p, {PngColour::Rgb}); }

namespace {

std::string MenuArchive() { return ".\\HD\\Menu00.aif"; }

// ------------------------------------------------------------ menu pictures


Picture Logo() {
    Picture p(640, 480);
    VerticalGradient(p, 0, 0, 640, 480, Rgba(0, 0, 0), NIGHT);
    for (int i = 0; i < 5; ++i) Disc(p, 320 - 120 + i * 60, 180, 6, GOLD);
    Text(p, 320, 200, "PALISAN", 72, WHITE, true, true);
    Text(p, 320, 300, "demo data set", 20, Rgba(0xB0, 0xB8, 0xD0), true);
    return p;
}

void LinkButton(Picture& p, uint32_t x, uint32_t y, const std::string& label, bool lit) {
    VerticalGradient(p, x, y, 388, 35, lit ? Rgba(0xFF, 0xE6, 0x8C) : Rgba(0x30, 0x38, 0x60),
                     lit ? Rgba(0xD8, 0xA0, 0x30) : Rgba(0x18, 0x1C, 0x38));
    Frame(p, x, y, 388, 35, lit ? WHITE : GOLD);
    Text(p, int(x) + 194, int(y) + 8, label, 20, lit ? Rgba(0x30, 0x20, 0x00) : WHITE, true);
}

constexpr const char* LINK_LABELS[2] = {"タイトルへ進む", "ウェブページを開く"};

Picture LinkPage() {
    Picture p(640, 480);
    VerticalGradient(p, 0, 0, 640, 480, NIGHT, DUSK);
    Text(p, 40, 60, "Palisan", 48, WHITE, false, true);
    Text(p, 40, 130, "デモデータで遊んでいます。", 22, Rgba(0xE0, 0xE0, 0xF0));
    Text(p, 40, 165, "絵も音もすべてプログラムが作ったものです。", 18, Rgba(0xC0, 0xC8, 0xE0));
    LinkButton(p, 244, 339, LINK_LABELS[0], false);
    LinkButton(p, 244, 393, LINK_LABELS[1], false);
    return p;
}

Picture LinkHighlights() {
    Picture p(388, 70);
    LinkButton(p, 0, 0, LINK_LABELS[0], true);
    LinkButton(p, 0, 35, LINK_LABELS[1], true);
    return p;
}

Picture TitlePicture() {
    Picture p(640, 480);
    VerticalGradient(p, 0, 0, 640, 300, Rgba(0x40, 0x70, 0xC0), Rgba(0xF0, 0xB0, 0x80));
    VerticalGradient(p, 0, 300, 640, 180, Rgba(0x30, 0x60, 0x30), Rgba(0x10, 0x28, 0x10));
    // Hills and a castle on the horizon.
    for (int x = 0; x < 640; ++x) {
        const int top = 300 - int(30 * std::sin(x / 70.0) + 20);
        p.Fill(uint32_t(x), uint32_t(top), 1, uint32_t(300 - top), Rgba(0x38, 0x68, 0x38));
    }
    p.Fill(480, 200, 60, 100, Rgba(0x60, 0x60, 0x78));
    for (int i = 0; i < 4; ++i) p.Fill(480 + i * 16, 188, 10, 12, Rgba(0x60, 0x60, 0x78));
    p.Fill(502, 260, 16, 40, Rgba(0x30, 0x24, 0x20));
    Text(p, 320, 70, "PALISAN", 80, WHITE, true, true);
    Text(p, 320, 170, "― デモ版 ―", 24, Rgba(0xFF, 0xF0, 0xD0), true, true);
    return p;
}

struct ButtonLabel {
    uint32_t row;
    const char* text;
};
constexpr ButtonLabel MENU_LABELS[] = {
    {0, "はじめから"}, {40, "つづきから"}, {80, "おまけ"},     {120, "終了"},
    {160, "音楽鑑賞"}, {240, "回想シーン"}, {280, "名前の変更"}, {320, "戻る"},
};

Picture ButtonSheet() {
    Picture p(430, 460, Rgba(0, 0, 0));
    for (const ButtonLabel& b : MENU_LABELS) {
        // Hovered cell at x 0, normal cell at x 215.
        VerticalGradient(p, 0, b.row, 215, 40, Rgba(0xFF, 0xE6, 0x8C), Rgba(0xD8, 0xA0, 0x30));
        Frame(p, 0, b.row, 215, 40, WHITE, 2);
        Text(p, 107, int(b.row) + 9, b.text, 22, Rgba(0x30, 0x20, 0x00), true);
        VerticalGradient(p, 215, b.row, 215, 40, Rgba(0x28, 0x30, 0x58), Rgba(0x10, 0x14, 0x30));
        Frame(p, 215, b.row, 215, 40, GOLD, 2);
        Text(p, 215 + 107, int(b.row) + 9, b.text, 22, WHITE, true, true);
    }
    // The name dialog's background.
    VerticalGradient(p, 0, 360, 280, 100, Rgba(0x38, 0x48, 0x88), Rgba(0x18, 0x20, 0x48));
    Frame(p, 0, 360, 280, 100, GOLD, 2);
    return p;
}

// ------------------------------------------------------------ save screen

// The save/load screen's pictures in GMB01, laid out for its list: the frame
// is drawn at (103, 51), so a list button at (x, y) lies at (x - 103, y - 51)
// in it.
constexpr int32_t FRAME_X = 103, FRAME_Y = 51;
struct ListBox {
    uint32_t top, height;
};
// The scroll bars, the five rows and the automatic-save row, in screen rows.
constexpr ListBox LIST_BOXES[8] = {{92, 26}, {123, 34}, {162, 34}, {201, 34}, {240, 34}, {279, 34}, {318, 26}, {367, 34}};
constexpr uint32_t LIST_LEFT = 131, LIST_WIDTH = 377;

void ListBar(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, bool lit) {
    VerticalGradient(p, x, y, w, h, lit ? Rgba(0xFF, 0xE6, 0x8C) : Rgba(0x2C, 0x34, 0x60),
                     lit ? Rgba(0xC8, 0x90, 0x28) : Rgba(0x14, 0x18, 0x34));
    Frame(p, x, y, w, h, lit ? WHITE : Rgba(0x80, 0x70, 0x40));
}

void Arrow(Picture& p, uint32_t cx, uint32_t y, bool up, uint32_t colour) {
    for (uint32_t row = 0; row < 9; ++row) {
        const uint32_t half = up ? row : 8 - row;
        p.Fill(cx - half, y + row, 2 * half + 1, 1, colour);
    }
}

Picture SaveFrame() {
    Picture p(434, 378, KEY);
    VerticalGradient(p, 2, 2, 430, 374, Rgba(0x22, 0x2A, 0x50), Rgba(0x0C, 0x10, 0x24));
    Frame(p, 2, 2, 430, 374, GOLD, 2);
    for (int i = 0; i < 8; ++i) {
        const ListBox& b = LIST_BOXES[i];
        ListBar(p, LIST_LEFT - FRAME_X, b.top - FRAME_Y, LIST_WIDTH, b.height, false);
    }
    Arrow(p, 217, LIST_BOXES[0].top - FRAME_Y + 8, true, GOLD);
    Arrow(p, 217, LIST_BOXES[6].top - FRAME_Y + 8, false, GOLD);
    Text(p, 30, int(LIST_BOXES[7].top - FRAME_Y) - 20, "オートセーブ", 14, Rgba(0xC0, 0xC8, 0xE0));
    return p;
}

Picture SaveRowHighlights() {
    // Each button's lit picture, stacked in button order.
    Picture p(376, 248);
    uint32_t y = 0;
    for (int i = 0; i < 8; ++i) {
        const uint32_t h = i == 0 || i == 6 ? 25 : 33;  // the scroll bars are lower
        ListBar(p, 0, y, 376, h, true);
        if (i == 0) Arrow(p, 114, y + 8, true, Rgba(0x30, 0x20, 0x00));
        if (i == 6) Arrow(p, 114, y + 8, false, Rgba(0x30, 0x20, 0x00));
        y += h;
    }
    return p;
}

Picture SaveConfirmBoxes() {
    Picture p(372, 88, KEY);
    const char* questions[2] = {"セーブしますか？", "ロードしますか？"};
    for (int half = 0; half < 2; ++half) {
        const uint32_t x = uint32_t(half) * 186;
        VerticalGradient(p, x + 1, 1, 184, 86, Rgba(0x30, 0x3C, 0x78), Rgba(0x14, 0x18, 0x3C));
        Frame(p, x + 1, 1, 184, 86, GOLD, 2);
        Text(p, int(x) + 93, 16, questions[half], 14, WHITE, true);
        // Yes at (53, 51), no at (123, 51), 51 by 17 each.
        for (uint32_t bx : {53u, 123u}) {
            p.Fill(x + bx, 51, 51, 17, Rgba(0x10, 0x14, 0x30));
            Frame(p, x + bx, 51, 51, 17, Rgba(0x80, 0x70, 0x40));
        }
        Text(p, int(x) + 78, 52, "はい", 14, WHITE, true);
        Text(p, int(x) + 148, 52, "いいえ", 14, WHITE, true);
    }
    return p;
}

Picture SaveYesNoHighlights() {
    Picture p(50, 32);
    const char* labels[2] = {"はい", "いいえ"};
    for (uint32_t i = 0; i < 2; ++i) {
        VerticalGradient(p, 0, i * 16, 50, 16, Rgba(0xFF, 0xE6, 0x8C), Rgba(0xD8, 0xA0, 0x30));
        Text(p, 25, int(i) * 16 + 1, labels[i], 14, Rgba(0x30, 0x20, 0x00), true);
    }
    return p;
}

Picture SaveTitleStrip() {
    Picture p(352, 48, KEY);
    const char* titles[2] = {"セーブ", "ロード"};
    for (int half = 0; half < 2; ++half) {
        const uint32_t x = uint32_t(half) * 176;
        VerticalGradient(p, x + 1, 1, 174, 46, Rgba(0x60, 0x40, 0x90), Rgba(0x28, 0x18, 0x48));
        Frame(p, x + 1, 1, 174, 46, GOLD, 2);
        Text(p, int(x) + 88, 9, titles[half], 26, WHITE, true, true);
    }
    return p;
}

// ------------------------------------------------------------ story pictures


Picture Face(uint32_t hair, uint32_t eyes) {
    Picture p(235, 235, KEY);
    Disc(p, 117, 130, 80, Rgba(0xF8, 0xD8, 0xC0));
    for (int y = 40; y < 110; ++y)
        for (int x = 30; x < 205; ++x)
            if ((x - 117) * (x - 117) + (y - 118) * (y - 118) <= 88 * 88 && y < 95 + (x % 23) / 2)
                p.Set(uint32_t(x), uint32_t(y), hair);
    Disc(p, 88, 135, 9, eyes);
    Disc(p, 146, 135, 9, eyes);
    p.Fill(102, 178, 30, 4, Rgba(0xC0, 0x60, 0x60));
    return p;
}

// ------------------------------------------------------------ text window

constexpr uint32_t MAGENTA = 0xFF00FFFF;  // the colour key of the buttons and the name plates

// The text window's frame, drawn whole at the window's opacity over the
// lower (or upper) part of the screen: a deep blue panel that lets the
// scene show through, a gold rim and a faint inner line.
EntrySpec WindowFrameEntry() {
    Picture p(640, 150, 0x00000000);
    RoundedBox(p, 0, 0, 640, 150, 12, Rgba(0x1C, 0x28, 0x5A, 0xE8), Rgba(0x0A, 0x10, 0x2C, 0xF4),
               Rgba(0xE8, 0xCC, 0x84), 2);
    Frame(p, 5, 5, 630, 140, Rgba(0x90, 0xA8, 0xE0, 0x70));
    EntrySpec entry = PngEntry(p, {PngColour::Rgba});
    WithRawAlpha(entry, p);
    return entry;
}

// The auto, skip and history buttons: a 93 by 12 cell each, in the rows
// normal, hovered and mode on.
EntrySpec WindowButtonsEntry() {
    Picture p(279, 36, MAGENTA);
    constexpr const char* LABELS[3] = {"AUTO", "SKIP", "LOG"};
    struct State {
        uint32_t top, bottom, edge, label;
    };
    const State states[3] = {
        {Rgba(0x30, 0x3C, 0x78), Rgba(0x14, 0x1A, 0x3C), Rgba(0xC8, 0xA8, 0x60), Rgba(0xE8, 0xE8, 0xF0)},
        {Rgba(0x58, 0x74, 0xC8), Rgba(0x2C, 0x3C, 0x84), WHITE, WHITE},
        {Rgba(0xFF, 0xE6, 0x8C), Rgba(0xD8, 0xA0, 0x30), WHITE, Rgba(0x30, 0x20, 0x00)},
    };
    for (uint32_t k = 0; k < 3; ++k)
        for (uint32_t row = 0; row < 3; ++row) {
            const State& st = states[row];
            RoundedBox(p, 93 * k + 1, 12 * row, 91, 12, 4, st.top, st.bottom, st.edge, 1);
            Text(p, int(93 * k) + 46, int(12 * row) + 1, LABELS[k], 10, st.label, true);
        }
    EntrySpec entry = PngEntry(p, {PngColour::Rgba});
    WithRawAlpha(entry, p);
    return entry;
}

// The name plates: the upper one for the hero's faces, the lower one for
// everyone else's; the program writes the name centred on it.
EntrySpec NamePlatesEntry() {
    Picture p(302, 48, MAGENTA);
    RoundedBox(p, 0, 0, 302, 24, 11, Rgba(0x4A, 0x6C, 0xC0), Rgba(0x1C, 0x2C, 0x68), Rgba(0xE8, 0xCC, 0x84), 2);
    RoundedBox(p, 0, 24, 302, 24, 11, Rgba(0xB8, 0x48, 0x68), Rgba(0x60, 0x1C, 0x34), Rgba(0xE8, 0xCC, 0x84), 2);
    EntrySpec entry = RawEntry(p);
    WithCells(entry, {{0, 0, 0, 0, 302, 24}, {0, 0, 0, 24, 302, 24}});
    return entry;
}

EntrySpec ConditionLabels();  // with the battle stage, below
EntrySpec GroundMarker();
EntrySpec EmotionBalloons();
EntrySpec RangeMarks();

ResidentImageOptions TextWindowPictures() {
    ResidentImageOptions options;
    options.pictures[ResidentRow(&DialogueSurface)] = WindowFrameEntry();
    options.pictures[ResidentRow(&DialogueSurface2)] = WindowButtonsEntry();
    options.pictures[ResidentRow(&NameBarSheet)] = NamePlatesEntry();
    options.pictures[ResidentRow(&AllConditionSheet)] = ConditionLabels();
    options.pictures[ResidentRow(&ShadowSurface)] = GroundMarker();
    options.pictures[ResidentRow(&EmotionSheet)] = EmotionBalloons();
    options.pictures[ResidentRow(&TileSheet)] = RangeMarks();
    return options;
}

// ------------------------------------------------------------ battle stage

// The demo's battle: stage 3, a meadow of 20 by 14 cells outside the harbour
// with a river, a bridge, woods and rocks, and the stage's two treasures. The terrain grid follows the picture cell by
// cell: grass costs 1, woods 2, water and rocks cannot be entered.
constexpr int BATTLE_ROWS = DEMO_BATTLE_ROWS;
constexpr const char* BATTLE_CELLS[BATTLE_ROWS] = {
    "..TT......~~...TT...",
    "..TT......~~....T...",
    "..........~~.R......",
    "....R.....~~........",
    "...........~....TT..",
    "...TT......~....TT..",
    "...TT......=........",
    "...........=......R.",
    "..........~~........",
    "..R.......~~..TT....",
    "..........~~..TT....",
    ".....TT...~~........",
    ".....TT...~~....R...",
    "..........~~........",
};


// How a figure looks: body, trim and hair colours.
struct Look {
    uint32_t body, trim, hair;
    bool wings = false;
};

// One standing figure of a 32 x 48 cell with its feet at (cx, foot), turned
// to `facing` (1 up, 2 down, 3 left, 4 right).
void Figure(Picture& p, int cx, int foot, const Look& look, int facing, int bob, int stride, int lean, uint32_t tint,
            double tintAmount) {
    auto c = [&](uint32_t colour) { return tintAmount > 0 ? Mix(colour, tint, tintAmount) : colour; };
    const int x = cx + lean;
    if (look.wings) {
        Disc(p, x - 11, foot - 26 - bob, 7, c(Mix(look.trim, Rgba(0xFF, 0xFF, 0xFF), 0.4)));
        Disc(p, x + 11, foot - 26 - bob, 7, c(Mix(look.trim, Rgba(0xFF, 0xFF, 0xFF), 0.4)));
    }
    // Legs.
    p.Fill(uint32_t(x - 5 - stride), uint32_t(foot - 10), 4, 10, c(Rgba(0x30, 0x28, 0x24)));
    p.Fill(uint32_t(x + 1 + stride), uint32_t(foot - 10), 4, 10, c(Rgba(0x30, 0x28, 0x24)));
    // Body and belt.
    p.Fill(uint32_t(x - 7), uint32_t(foot - 24 - bob), 14, 15, c(look.body));
    p.Fill(uint32_t(x - 7), uint32_t(foot - 14 - bob), 14, 2, c(look.trim));
    // Head, hair and the face by facing.
    const int hy = foot - 31 - bob;
    Disc(p, x, hy, 6.5, c(Rgba(0xF4, 0xD4, 0xB8)));
    switch (facing) {
        case 1: Disc(p, x, hy, 6.5, c(look.hair)); break;
        case 2:
            p.Fill(uint32_t(x - 6), uint32_t(hy - 7), 13, 4, c(look.hair));
            p.Set(uint32_t(x - 2), uint32_t(hy), c(Rgba(0x20, 0x20, 0x30)));
            p.Set(uint32_t(x + 2), uint32_t(hy), c(Rgba(0x20, 0x20, 0x30)));
            break;
        case 3:
            p.Fill(uint32_t(x - 2), uint32_t(hy - 7), 9, 10, c(look.hair));
            p.Set(uint32_t(x - 4), uint32_t(hy), c(Rgba(0x20, 0x20, 0x30)));
            break;
        default:
            p.Fill(uint32_t(x - 6), uint32_t(hy - 7), 9, 10, c(look.hair));
            p.Set(uint32_t(x + 4), uint32_t(hy), c(Rgba(0x20, 0x20, 0x30)));
            break;
    }
}

// A blade held out from the figure at `angle` (radians, 0 pointing right).
void Blade(Picture& p, int cx, int cy, double angle, int length, uint32_t colour) {
    for (int i = 4; i < length; ++i) {
        const int x = cx + int(std::lround(std::cos(angle) * i)), y = cy - int(std::lround(std::sin(angle) * i));
        if (x >= 0 && y >= 0 && uint32_t(x) < p.width && uint32_t(y) < p.height) p.Set(uint32_t(x), uint32_t(y), colour);
    }
}

constexpr int UNIT_CELL_W = 32, UNIT_CELL_H = 48, UNIT_POSES = 15;
// The characters' sheets are keyed black: the blinking draw of a caster
// leaves black pixels out as the keyed draws leave out the key.
constexpr uint32_t SPRITE_KEY = 0x000000FF;

// The battle sheet of a unit: four rows of fifteen poses (idle 0 to 2, walk
// 3 and 4, dodge 5, hit 6, frozen 7, attack 8 to 12, cast 13 and 14), one
// row per facing, on the colour key.
EntrySpec UnitSheet(const Look& look) {
    Picture p(UNIT_CELL_W * UNIT_POSES, UNIT_CELL_H * 4, SPRITE_KEY);
    std::vector<CellSpec> cells;
    for (int facing = 1; facing <= 4; ++facing)
        for (int pose = 0; pose < UNIT_POSES; ++pose) {
            const int ox = pose * UNIT_CELL_W, oy = (facing - 1) * UNIT_CELL_H;
            const int cx = ox + 16, foot = oy + 45;
            const int direction = facing == 3 ? -1 : 1;
            int bob = 0, stride = 0, lean = 0;
            uint32_t tint = 0;
            double amount = 0;
            if (pose <= 2) bob = pose == 1 ? 1 : 0;
            else if (pose <= 4) stride = pose == 3 ? 2 : -2;
            else if (pose == 5) lean = -3 * direction;
            else if (pose == 6) tint = Rgba(0xFF, 0x30, 0x30), amount = 0.5;
            else if (pose == 7) tint = Rgba(0x80, 0xC0, 0xFF), amount = 0.6;
            else if (pose >= 13) tint = Rgba(0xFF, 0xF0, 0x90), amount = pose == 13 ? 0.25 : 0.45;
            Figure(p, cx, foot, look, facing, bob, stride, lean, tint, amount);
            if (pose >= 8 && pose <= 12) {
                const double swing = 2.2 - (pose - 8) * 0.5;
                const double angle = facing == 3 ? 3.14159 - swing : swing;
                Blade(p, cx, foot - 20, facing == 1 ? 1.57 + (pose - 10) * 0.3 : angle, 15, Rgba(0xE8, 0xE8, 0xF0));
            }
            cells.push_back({16, 44, ox, oy, UNIT_CELL_W, UNIT_CELL_H});
        }
    p.Set(0, 0, SPRITE_KEY);
    EntrySpec entry = RawEntry(p);
    WithCells(entry, cells);
    return entry;
}

// The boss's sheet: one set of cells without facings, 80 by 96 each: idle 0
// to 5, hit 6, the sweep 7 to 21, the cast 22 to 32.
EntrySpec BossSheet() {
    constexpr int W = 80, H = 96, CELLS = 33, PER_ROW = 11;
    Picture p(W * PER_ROW, H * 3, SPRITE_KEY);
    std::vector<CellSpec> cells;
    for (int i = 0; i < CELLS; ++i) {
        const int ox = (i % PER_ROW) * W, oy = (i / PER_ROW) * H;
        const int cx = ox + 40, foot = oy + 90;
        const double breath = std::sin(i * 1.05) * 2;
        uint32_t armour = Rgba(0x48, 0x28, 0x60), cape = Rgba(0x90, 0x18, 0x20);
        if (i == 6) armour = Mix(armour, Rgba(0xFF, 0x40, 0x40), 0.5);
        if (i >= 22) armour = Mix(armour, Rgba(0xFF, 0xE0, 0x80), 0.15 + 0.04 * (i - 22));
        // Cape, legs, body, shoulders, head with horns.
        for (int y = foot - 60; y < foot - 6; ++y)
            p.Fill(uint32_t(cx - 22 + (foot - y) / 8), uint32_t(y), uint32_t(44 - (foot - y) / 4), 1, cape);
        p.Fill(uint32_t(cx - 12), uint32_t(foot - 18), 9, 18, Rgba(0x28, 0x20, 0x30));
        p.Fill(uint32_t(cx + 3), uint32_t(foot - 18), 9, 18, Rgba(0x28, 0x20, 0x30));
        p.Fill(uint32_t(cx - 16), uint32_t(foot - 56 + int(breath)), 32, 40, armour);
        Disc(p, cx - 18, foot - 52 + breath, 8, Mix(armour, Rgba(0, 0, 0), 0.3));
        Disc(p, cx + 18, foot - 52 + breath, 8, Mix(armour, Rgba(0, 0, 0), 0.3));
        Disc(p, cx, foot - 66 + breath, 10, Rgba(0x70, 0x60, 0x78));
        Blade(p, cx - 8, foot - 72 + int(breath), 2.2, 14, Rgba(0xD8, 0xD0, 0xC0));
        Blade(p, cx + 8, foot - 72 + int(breath), 0.9, 14, Rgba(0xD8, 0xD0, 0xC0));
        p.Set(uint32_t(cx - 4), uint32_t(foot - 66 + int(breath)), Rgba(0xFF, 0x40, 0x20));
        p.Set(uint32_t(cx + 4), uint32_t(foot - 66 + int(breath)), Rgba(0xFF, 0x40, 0x20));
        if (i >= 7 && i <= 21) {
            const double swing = 3.0 - (i - 7) * 0.4;
            Blade(p, cx, foot - 44, swing, 36, Rgba(0xF0, 0xF0, 0xFF));
        }
        if (i >= 22) Disc(p, cx, foot - 80, 3 + (i - 22) * 0.6, Rgba(0xFF, 0xC8, 0x40));
        cells.push_back({40, 88, ox, oy, W, H});
    }
    p.Set(0, 0, SPRITE_KEY);
    EntrySpec entry = RawEntry(p);
    WithCells(entry, cells);
    return entry;
}

// A script actor's sheet: idle up 0, down 1 and 2, left 3 and 4, right 5 and
// 6 (a gesture each), walking up 7 and 8, down 9 and 10, left 11 and 12,
// right 13 and 14, and the animation frames from 14 on (a bow, raised arms,
// a jump, a fall). Cells 9 and 10 also make the stage banner's pin.
EntrySpec ActorSheet(const Look& look) {
    constexpr int CELLS = 29;
    Picture p(UNIT_CELL_W * CELLS, UNIT_CELL_H, SPRITE_KEY);
    std::vector<CellSpec> cells;
    for (int i = 0; i < CELLS; ++i) {
        const int ox = i * UNIT_CELL_W, cx = ox + 16, foot = 45;
        int facing = 2, bob = 0, stride = 0, lean = 0;
        if (i == 0) facing = 1;
        else if (i <= 6) facing = (i + 3) / 2, bob = (i % 2 == 0) ? 1 : 0;
        else if (i <= 13) facing = (i - 5) / 2, stride = (i % 2) ? 2 : -2;
        else {
            const int frame = i - 14;
            if (frame == 0) facing = 4, stride = 2;
            else if (frame < 4) lean = frame, bob = -frame;  // the bow
            else if (frame < 8) bob = 1;                      // raised arms
            else if (frame < 12) bob = 2 + 3 * (frame % 2);   // the jump
            else lean = 3 * (frame - 11);                     // the fall
        }
        Figure(p, cx, foot, look, facing, bob, stride, lean, 0, 0);
        if (i >= 18 && i < 22) {
            Blade(p, cx - 6, foot - 24, 2.0, 10, look.body);
            Blade(p, cx + 6, foot - 24, 1.1, 10, look.body);
        }
        cells.push_back({16, 44, ox, 0, UNIT_CELL_W, UNIT_CELL_H});
    }
    EntrySpec entry = RawEntry(p);
    WithCells(entry, cells);
    return entry;
}

// The characters of the battle, by character type.
const std::map<int, Look>& BattleLooks() {
    static const std::map<int, Look> looks = {
        {0, {Rgba(0x30, 0x58, 0xC0), Rgba(0xE8, 0xC8, 0x60), Rgba(0x40, 0x30, 0x20)}},   // the hero
        {4, {Rgba(0xE8, 0xE8, 0xF0), Rgba(0xC0, 0x30, 0x40), Rgba(0xE8, 0xC8, 0x70)}},   // the knight
        {2, {Rgba(0x28, 0x28, 0x30), Rgba(0x80, 0x80, 0x90), Rgba(0x18, 0x18, 0x20)}},   // the ally
        {3, {Rgba(0x40, 0x90, 0x50), Rgba(0xD0, 0xB0, 0x60), Rgba(0x80, 0x50, 0x20)}},   // the messenger
        {26, {Rgba(0x80, 0x28, 0x28), Rgba(0x50, 0x50, 0x58), Rgba(0x30, 0x30, 0x30)}},  // a soldier
        {31, {Rgba(0x6C, 0x50, 0x30), Rgba(0x30, 0x20, 0x10), Rgba(0x50, 0x20, 0x10)}},  // a bandit
        {45, {Rgba(0xC0, 0x98, 0x48), Rgba(0xE0, 0xD0, 0xB0), Rgba(0xF0, 0xF0, 0xF0), true}},  // a griffon
    };
    return looks;
}

// The stage banner's world: sea, the land of the story with its hills and a
// village where each stage lies.
Picture WorldPicture() {
    Picture p(640, 480);
    VerticalGradient(p, 0, 0, 640, 480, Rgba(0x1C, 0x40, 0x78), Rgba(0x10, 0x28, 0x58));
    const double lands[][3] = {{300, 300, 170}, {180, 250, 120}, {450, 230, 130}, {340, 150, 110}, {230, 380, 90}};
    for (const auto& l : lands) Disc(p, l[0], l[1], l[2] + 6, Rgba(0xD8, 0xC8, 0x90));
    for (const auto& l : lands) Disc(p, l[0], l[1], l[2], Rgba(0x78, 0xA0, 0x50));
    for (int i = 0; i < 7; ++i) {
        const int x = 380 + 30 * i, y = 160 + (i % 3) * 14;
        for (int r = 0; r < 24; ++r) p.Fill(uint32_t(x - r / 2), uint32_t(y + r), uint32_t(r + 1), 1, Rgba(0x80, 0x70, 0x60));
    }
    // A village at each stage's place.
    for (const StageBannerRow& row : STAGE_BANNER_TABLE) {
        Disc(p, row.FocusX, row.FocusY, 4, Rgba(0x60, 0x40, 0x28));
        Disc(p, row.FocusX, row.FocusY, 2.5, Rgba(0xE8, 0xD0, 0xA0));
    }
    Text(p, 560, 24, "パリサン地方", 18, WHITE, true, true);
    return p;
}

// GMB01's banner pictures: the name frame (19), the stage names (20, a strip
// of 30 rows each), and the condition icons (21 to 25), each keyed by its
// bottom-right pixel.
void AddBannerPictures(std::map<int32_t, EntrySpec>& gmb) {
    // Drawn without a key: the frame fills its rectangle.
    Picture frame(350, 66, Rgba(0x78, 0xA0, 0x50));
    RoundedBox(frame, 0, 0, 350, 66, 14, Rgba(0x30, 0x24, 0x48), Rgba(0x14, 0x10, 0x24), GOLD, 2);
    gmb[BANNER_FRAME_ENTRY] = Png(frame);

    Picture strips(230, STAGE_BANNER_STAGES * 30, Rgba(0x14, 0x10, 0x24));
    for (int stage = 1; stage <= STAGE_BANNER_STAGES; ++stage) {
        const uint32_t row = STAGE_BANNER_TABLE[size_t(stage - 1)].StripRow;
        char label[96];
        std::snprintf(label, sizeof label, "第%d章　%s", stage, Quest(stage).title);
        Text(strips, 115, int(row) * 30 + 5, label, 20, WHITE, true);
    }
    gmb[BANNER_STRIP_ENTRY] = Png(strips);

    // Only the first icon is keyed (by its bottom-right pixel); the others
    // fill their rectangles.
    auto icon = [](uint32_t w, uint32_t h, uint32_t colour, const char* label, bool keyed) {
        Picture p(w, h, keyed ? KEY : Rgba(0x78, 0xA0, 0x50));
        RoundedBox(p, 2, 2, w - 4, h - 4, 10, Mix(colour, WHITE, 0.3), colour, WHITE, 2);
        Text(p, int(w / 2), int(h / 2) - 10, label, 18, WHITE, true, true);
        if (keyed) p.Set(w - 1, h - 1, KEY);
        return Png(p);
    };
    gmb[21] = icon(69, 69, Rgba(0xB0, 0x30, 0x30), "討伐", true);
    gmb[22] = icon(69, 69, Rgba(0x30, 0x60, 0xB0), "防衛", true);
    gmb[23] = icon(120, 90, Rgba(0x40, 0x80, 0x40), "宝箱あり", false);
    gmb[24] = icon(104, 112, Rgba(0x90, 0x60, 0x20), "援軍", false);
    gmb[25] = icon(104, 112, Rgba(0x60, 0x30, 0x80), "強敵", false);
}

// The condition labels of the objectives banner (AllConditionSheet): the
// frame pieces in rows 0 to 100, then a 280 by 25 label per condition icon
// from row (icon + 4) x 25, the digits of the turn limit at x 27 to 41 of the
// rows of icons 3 to 12. Each label's corner pixel is its key.
EntrySpec ConditionLabels() {
    constexpr int ICONS = 29;
    Picture p(280, (ICONS + 4) * 25, KEY);
    auto framePiece = [&](uint32_t top, uint32_t height, uint32_t colour, const char* title) {
        RoundedBox(p, 0, top, 280, height, 8, Mix(colour, WHITE, 0.25), colour, GOLD, 2);
        if (title) Text(p, 16, int(top) + 9, title, 20, WHITE, false, true);
    };
    framePiece(0, 40, Rgba(0x20, 0x48, 0x90), "勝利条件");
    framePiece(40, 10, Rgba(0x20, 0x48, 0x90), nullptr);
    framePiece(50, 40, Rgba(0x90, 0x24, 0x24), "敗北条件");
    framePiece(90, 10, Rgba(0x90, 0x24, 0x24), nullptr);
    auto label = [&](int icon, const std::string& text) {
        const uint32_t top = uint32_t(icon + 4) * 25;
        VerticalGradient(p, 0, top, 280, 25, Rgba(0x18, 0x18, 0x30), Rgba(0x0C, 0x0C, 0x18));
        if (!text.empty()) Text(p, 12, int(top) + 4, text, 16, WHITE);
        p.Set(0, top, KEY);
    };
    label(ICON_ALL_ENEMIES, "敵をすべて倒す");
    label(ICON_AREA, "指定の場所にたどり着く");
    label(ICON_TURNS, "　　　ターンの間持ちこたえる");
    for (int digit = 0; digit < 10; ++digit) {
        label(digit + 3, "");
        Text(p, 34, (digit + 7) * 25 + 3, std::to_string(digit), 18, GOLD, true);
    }
    label(ICON_ALL_DOWN, "味方が全員倒れる");
    for (int type = 0; type < CHAR_TYPE_COUNT; ++type) {
        const int icon = CONDITION_ICONS[type];
        if (icon == ICON_NONE || icon >= ICONS) continue;
        const std::string name = CHAR_TYPE_TABLE[type].name;
        label(icon, CHAR_TYPE_TABLE[type].partyIndex == NOT_A_MEMBER ? name + "を倒す" : name + "が倒れる");
    }
    return RawEntry(p);
}

// The ground marker under every unit and actor: a soft dark ellipse.
EntrySpec GroundMarker() {
    Picture p(34, 17, 0x00000000);
    for (uint32_t y = 0; y < 17; ++y)
        for (uint32_t x = 0; x < 34; ++x) {
            const double dx = (x + 0.5 - 17) / 17, dy = (y + 0.5 - 8.5) / 8.5;
            const double d = dx * dx + dy * dy;
            if (d < 1) p.Set(x, y, Rgba(0, 0, 0, uint8_t(200 * (1 - d))));
        }
    EntrySpec entry = PngEntry(p, {PngColour::Rgba});
    WithRawAlpha(entry, p);
    return entry;
}

// The balloons above the actors (cells 0 to 15: emotions 20 to 27, two frames
// each) and the status signs above the units (16 to 39: poison, confusion,
// frost and stone, six frames each), 24 by 24 cells anchored below them.
EntrySpec EmotionBalloons() {
    constexpr int CELLS = 40;
    Picture p(24 * CELLS, 24, KEY);
    std::vector<CellSpec> cells;
    const char* marks[8] = {"…", "！", "？", "♪", "怒", "汗", "zz", "♥"};
    const uint32_t signs[4] = {Rgba(0x60, 0xC0, 0x40), Rgba(0xF0, 0xD0, 0x40), Rgba(0x80, 0xC8, 0xFF),
                               Rgba(0x90, 0x90, 0x90)};
    for (int i = 0; i < CELLS; ++i) {
        const uint32_t x = uint32_t(i) * 24;
        if (i < 16) {
            const uint32_t grow = uint32_t(i % 2);
            RoundedBox(p, x + 1 - grow, 1 - grow, 22 + 2 * grow, 18 + 2 * grow, 6, WHITE, Rgba(0xE8, 0xE8, 0xF0),
                       Rgba(0x30, 0x30, 0x40), 1);
            p.Fill(x + 10, 19, 4, 3, Rgba(0x30, 0x30, 0x40));
            Text(p, int(x) + 12, 2, marks[i / 2], 14, Rgba(0x20, 0x20, 0x30), true);
        } else {
            const int status = (i - 16) / 6, frame = (i - 16) % 6;
            Disc(p, x + 12, 12 - frame % 3, 7 + frame % 2, signs[status]);
            Disc(p, x + 9, 9 - frame % 3, 2, WHITE);
        }
        cells.push_back({12, 62, int(x), 0, 24, 24});
    }
    p.Set(0, 0, KEY);
    EntrySpec entry = RawEntry(p);
    WithCells(entry, cells);
    return entry;
}

// The range marks laid on the map's cells (the resident tile sheet): ten
// frames each of the move range (10 to 19), the attack range (20 to 29),
// the overlay (30 to 39) and the area under the cursor (40 to 49), 34 by 26
// cells whose dots let the map show through.
EntrySpec RangeMarks() {
    constexpr int CELLS = 50, W = 34, H = 26;
    Picture p(W * CELLS, H, KEY);
    std::vector<CellSpec> cells;
    const uint32_t colours[5] = {Rgba(0xA0, 0xA0, 0xA0), Rgba(0x50, 0x90, 0xFF), Rgba(0xFF, 0x50, 0x40),
                                 Rgba(0x60, 0xE0, 0x80), Rgba(0xFF, 0xE0, 0x40)};
    for (int i = 0; i < CELLS; ++i) {
        const uint32_t x = uint32_t(i) * W;
        const double pulse = 0.8 + 0.2 * std::sin(i % 10 * 0.628);
        const uint32_t colour = Mix(WHITE, colours[i / 10], pulse);
        Frame(p, x + 1, 1, W - 2, H - 2, colour, 2);
        for (uint32_t yy = 4; yy < H - 4; ++yy)
            for (uint32_t xx = 4; xx < W - 4; ++xx)
                if ((xx + yy) % 2 == 0) p.Set(x + xx, yy, colour);
        cells.push_back({0, 0, int(x), 0, W, H});
    }
    p.Set(0, 0, KEY);
    EntrySpec entry = RawEntry(p);
    WithCells(entry, cells);
    return entry;
}

// The spell-name pictures (magic images 101 to 106): the element's word
// growing bright over 24 cells, anchored at their middle. Both kinds of
// spell picture are drawn additively: black adds nothing.
EntrySpec SpellNamePicture(const char* word, uint32_t colour) {
    constexpr int CELLS = 24, W = 200, H = 44;
    Picture p(W, H * CELLS, Rgba(0, 0, 0));
    std::vector<CellSpec> cells;
    for (int i = 0; i < CELLS; ++i) {
        const double t = std::min(1.0, (i + 1) / 8.0) * (i < 18 ? 1.0 : (CELLS - i) / 6.0);
        const uint32_t y = uint32_t(i) * H;
        RoundedBox(p, 4, y + 4, W - 8, H - 8, 12, Mix(Rgba(0, 0, 0), colour, 0.45 * t), Mix(Rgba(0, 0, 0), colour, 0.2 * t),
                   Mix(Rgba(0, 0, 0), colour, t), 2);
        Text(p, W / 2, int(y) + 10, word, 22, Mix(Rgba(0, 0, 0), WHITE, t), true);
        cells.push_back({W / 2, H / 2, 0, int(y), W, H});
    }
    EntrySpec entry = RawEntry(p);
    WithCells(entry, cells);
    return entry;
}

// A spell's effect frames: a burst that grows and fades, 64 by 64 cells
// anchored at their middle.
EntrySpec SpellBurst(uint32_t inner, uint32_t outer) {
    constexpr int CELLS = 16, S = 64;
    Picture p(S * CELLS, S, Rgba(0, 0, 0));
    std::vector<CellSpec> cells;
    for (int i = 0; i < CELLS; ++i) {
        const double r = 6 + i * 1.7, fade = i < 10 ? 1.0 : (CELLS - i) / 6.0;
        Disc(p, i * S + 32, 32, r, Mix(Rgba(0, 0, 0), outer, fade));
        Disc(p, i * S + 32, 32, r * 0.6, Mix(Rgba(0, 0, 0), inner, fade));
        cells.push_back({32, 32, i * S, 0, S, S});
    }
    EntrySpec entry = RawEntry(p);
    WithCells(entry, cells);
    return entry;
}

// The demo's battle: the map, its grids, the world picture, the sheets of
// the units, the actors and the boss, and scenario 11.
constexpr const char* BATTLE = R"(
    SCOM_SETQUEST 3
    SCOM_BGMSTOP
    SCOM_STAGEBANNER 1, 1, 0
    SCOM_SCENE 3
    SCOM_CAMERA 104, 107, 0
    SCOM_ACTOR 1, 6, 0, 4
    SCOM_ACTOR 1, 8, 4, 4
    SCOM_SHOW
    SCOM_BGM 2
    SCOM_ACTORWALK 1, 6, 0, 4, 6, 4
    SCOM_ACTORWALK 1, 8, 4, 3, 8, 4
    SCOM_WAITACTORS
    SCOM_ACTORPOSE 4, 6, 0, 4, 21
    SCOM_MSG 0, 2, 0, 1, "港の外れに魔物が集まっている。#ここで食い止めないと。#"
    SCOM_CAMERA 15, 7, 2
    SCOM_WAIT 400
    SCOM_MSG 0, 2, 255, 0, "魔将ヴァルガ「人間どもが来たか。#ひねりつぶしてくれる！」#"
    SCOM_CAMERA 6, 7, 3
    SCOM_ACTORPOSE 3, 8, 4, 11, 0
    SCOM_MSG 0, 2, 4, 1, "行きましょう。#あの将を倒せば、群れは散るはず。#"
    SCOM_ACTORPOSE 4, 6, 0, 4, 0
    SCOM_CONDCLEAR
    SCOM_WINDEFEAT 40
    SCOM_WINALL
    SCOM_LOSECHR 0
    SCOM_LOSEALL
    SCOM_ADDPC 4, 6, 0, 4
    SCOM_ADDPC 3, 8, 4, 4
    SCOM_ADDNPC 2, 7, 2, 4, 3, 90, 10, 5, 26, 12, 4, 4, 8, 0, 0, 0, 1, 0, 0
    SCOM_ADDENEMY 12, 6, 26, 3, 2, 70, 1, 5, 52, 12, 6, 2, 7, 30, 0, 0, 1, 0, 0
    SCOM_ADDENEMY 14, 10, 31, 3, 2, 60, 1, 5, 50, 10, 4, 2, 9, 40, 4, 0, 11, 0, 0
    SCOM_ADDENEMY 13, 3, 45, 3, 3, 55, 1, 6, 48, 10, 4, 2, 12, 50, 0, 0, 6, 0, 0
    SCOM_ADDENEMY 17, 7, 40, 3, 6, 240, 40, 0, 62, 14, 40, 12, 8, 500, 0, 0, 10, 3, 0
    SCOM_OBJECTIVES
    SCOM_BATTLE 3
    SCOM_CAMERA 104, 110, 0
    SCOM_ACTOR 0, 12, 3, 4
    SCOM_ACTORWALK 0, 12, 3, 2, 12, 1
    SCOM_WAITACTORS
    SCOM_ACTORPOSE 2, 12, 3, 1, 21
    SCOM_MSG 0, 2, 255, 0, "伝令「港の人たちは逃げ終えました！#あとは魔物を追い払うだけです！」#"
    SCOM_ACTORPOSE 2, 12, 3, 1, 0
    SCOM_MSG 0, 2, 0, 1, "わかった、このまま押し切ろう！#"
    SCOM_BATTLE 99
    SCOM_BATTLEEND
    SCOM_MSG 0, 2, 4, 1, "やったわね！#港は守られたわ。#"
    SCOM_PARTYMENU
    SCOM_MSG 0, 2, 0, 1, "魔将は洞窟のほうへ逃げていった。#ひとまず町へ戻ろう。#"
    SCOM_QUESTDONE
    SCOM_SHOW
    SCOM_FADEOUT
    SCOM_WAIT 1300
    SCOM_JUMPSCRIPT 20
)";

// ------------------------------------------------------------ sound

// ------------------------------------------------------------ extras, opening, credits

// The extra pages' parts sheet: highlights, the playing marker, the last
// track's cover and the two page labels; everything else is the key.
void ExtraButton(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, const std::string& label, bool lit,
                 int textHeight = 14) {
    VerticalGradient(p, x, y, w, h, lit ? Rgba(0xFF, 0xE6, 0x8C) : Rgba(0x28, 0x30, 0x58),
                     lit ? Rgba(0xD8, 0xA0, 0x30) : Rgba(0x10, 0x14, 0x30));
    Frame(p, x, y, w, h, lit ? WHITE : GOLD);
    Text(p, int(x + w / 2), int(y + (h - uint32_t(textHeight)) / 2), label, textHeight,
         lit ? Rgba(0x30, 0x20, 0x00) : WHITE, true);
}

Picture ExtraParts() {
    Picture p(400, 280, KEY);
    ExtraButton(p, 39, 0, 96, 24, "もどる", true);
    ExtraButton(p, 0, 24, 128, 24, "回想シーンへ", true);
    ExtraButton(p, 256, 48, 128, 24, "音楽鑑賞へ", true);
    // The playing marker: a note in gold.
    Disc(p, 6, 94, 5, GOLD);
    p.Fill(10, 76, 2, 18, GOLD);
    p.Fill(10, 76, 6, 3, GOLD);
    // Highlights are frames: the button shows through the key.
    Frame(p, 0, 104, 154, 32, WHITE, 3);
    Frame(p, 0, 136, 80, 60, WHITE, 3);
    ExtraButton(p, 0, 196, 154, 32, "？？？", false);
    ExtraButton(p, 0, 228, 128, 24, "回想シーン", false);
    ExtraButton(p, 0, 252, 128, 24, "音楽鑑賞", false);
    return p;
}

// By music number: the story, the two battles, the town, the ending, the
// night and the credits play the tracks named for them.
constexpr const char* DEMO_TRACK_NAMES[21] = {
    "はじまりの町", "港の戦い", "港町の広場", "洞窟の決戦", "夜明けの海", "谷の風",   "峠の戦い",
    "古い砦",       "祭りの夜", "雨の峡谷",   "坑道",       "巡礼の歌",   "沖の嵐",   "北の関所",
    "雪原",         "遺跡",     "白い狼",     "城下町",   "城門",     "玉座の間", "いつかの朝",
};

Picture ExtraPage(const std::string& title, uint32_t top, uint32_t bottom) {
    Picture p(640, 480);
    VerticalGradient(p, 0, 0, 640, 480, top, bottom);
    Text(p, 320, 12, title, 24, WHITE, true, true);
    return p;
}

Picture MusicRoomPage() {
    Picture p = ExtraPage("音楽鑑賞", NIGHT, Rgba(0x30, 0x20, 0x50));
    const uint32_t left[3] = {57, 243, 429};
    for (uint32_t i = 0; i < 21; ++i) {
        char label[64];
        std::snprintf(label, sizeof label, "%02u %s", i + 1, DEMO_TRACK_NAMES[i]);
        ExtraButton(p, left[i / 8], 56 + 48 * (i % 8), 155, 33, label, false);
    }
    ExtraButton(p, 271, 448, 97, 25, "もどる", false);
    ExtraButton(p, 24, 448, 129, 25, "回想シーンへ", false);
    return p;
}

Picture RecollectionPage(bool covers) {
    Picture p = ExtraPage("回想シーン", Rgba(0x20, 0x10, 0x30), NIGHT);
    for (uint32_t i = 0; i < 21; ++i) {
        const uint32_t x = 40 + 96 * (i % 6), y = 40 + 68 * (i / 6);
        if (covers) {
            VerticalGradient(p, x, y, 81, 61, Rgba(0x30, 0x30, 0x38), Rgba(0x18, 0x18, 0x20));
            Frame(p, x, y, 81, 61, Rgba(0x60, 0x60, 0x70));
            Text(p, int(x) + 40, int(y) + 20, "？", 20, Rgba(0x90, 0x90, 0xA0), true);
        } else {
            VerticalGradient(p, x, y, 81, 61, SceneTint(i), Rgba(0x10, 0x10, 0x20));
            Disc(p, x + 56, y + 18, 9, Rgba(0xFF, 0xF0, 0xC0));
            Frame(p, x, y, 81, 61, GOLD);
            char number[8];
            std::snprintf(number, sizeof number, "%u", i + 1);
            Text(p, int(x) + 6, int(y) + 40, number, 14, WHITE);
        }
    }
    if (!covers) {
        ExtraButton(p, 271, 448, 97, 25, "もどる", false);
        ExtraButton(p, 488, 448, 129, 25, "音楽鑑賞へ", false);
    }
    return p;
}

// The settings panel of the battle's settings window and the settings
// overlay: the panel at (1, 0) with its labels and slider tracks, the lit
// option cells below it and the two knobs; the key at (0, 0).
EntrySpec SettingsPanelEntry() {
    Picture p(270, 160, KEY);
    // Screen (x, y) of the panel lies at (x - 186, y - 169) in the sheet.
    auto at = [](int x, int y) { return std::pair<uint32_t, uint32_t>(uint32_t(x - 186), uint32_t(y - 169)); };
    VerticalGradient(p, 1, 0, 267, 123, Rgba(0x28, 0x34, 0x68), Rgba(0x10, 0x16, 0x34));
    Frame(p, 1, 0, 267, 123, GOLD, 2);
    Text(p, 134, 2, "環境設定", 14, WHITE, true);
    const struct {
        int y;
        const char* label;
    } rows[] = {{187, "難易度"}, {205, "音楽"}, {224, "効果音"}, {241, "スクロール"}, {260, "描画"}};
    for (const auto& row : rows) Text(p, 8, int(at(0, row.y).second), row.label, 13, WHITE);
    for (int y : {187, 205, 224}) {
        const auto [x0, y0] = at(305, y + 6);
        p.Fill(x0, y0, 128 + 6, 3, Rgba(0x90, 0x98, 0xB8));
    }
    auto button = [&](uint32_t x, uint32_t y, const char* label, bool lit) {
        VerticalGradient(p, x, y, 63, 17, lit ? Rgba(0xFF, 0xE6, 0x8C) : Rgba(0x30, 0x38, 0x60),
                         lit ? Rgba(0xD8, 0xA0, 0x30) : Rgba(0x18, 0x1C, 0x38));
        Frame(p, x, y, 63, 17, lit ? WHITE : Rgba(0x70, 0x78, 0xA0));
        Text(p, int(x) + 31, int(y) + 2, label, 12, lit ? Rgba(0x30, 0x20, 0x00) : Rgba(0xC0, 0xC8, 0xE0), true);
    };
    const char* labels[4] = {"速い", "普通", "ビデオ", "システム"};
    const int spots[4][2] = {{289, 241}, {373, 241}, {289, 260}, {373, 260}};
    for (int i = 0; i < 4; ++i) button(at(spots[i][0], 0).first, at(0, spots[i][1]).second, labels[i], false);
    // The lit cells: fast and normal scrolling, video and system memory.
    button(85, 123, labels[0], true);
    button(85, 140, labels[1], true);
    button(148, 123, labels[2], true);
    button(148, 140, labels[3], true);
    // The knobs: gold for the difficulty and the music, silver for effects.
    VerticalGradient(p, 211, 123, 13, 15, Rgba(0xFF, 0xE6, 0x8C), Rgba(0xB0, 0x80, 0x20));
    VerticalGradient(p, 224, 123, 13, 15, Rgba(0xF0, 0xF0, 0xF8), Rgba(0x90, 0x98, 0xA8));
    return Png(p);
}

// ------------------------------------------------------------ after the battle
// The game-over menu (Menu00), the hub's pictures and the menu sheets
// (GMB00), and the member menus' pages, tabs and the notice frame (GMB01).

constexpr int AFTER_MEMBERS = 11;

}  // namespace

void KeyedText(Picture& p, int x, int y, const std::string& utf8, int height, uint32_t colour, bool centred) {
    Picture matte(p.width, p.height, Rgba(0, 0, 0));
    Text(matte, x, y, utf8, height, colour, centred);
    for (uint32_t row = 0; row < p.height; ++row)
        for (uint32_t col = 0; col < p.width; ++col) {
            const uint8_t* m = matte.At(col, row);
            if (m[0] | m[1] | m[2]) p.Set(col, row, Rgba(m[0], m[1], m[2]));
        }
}

EntrySpec KeyedPng(Picture p) {
    p.Set(0, 0, KEY);
    return Png(p);
}

void Panel(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, bool lit) {
    VerticalGradient(p, x, y, w, h, lit ? LIT_TOP : PANEL_TOP, lit ? LIT_BOTTOM : PANEL_BOTTOM);
    Frame(p, x, y, w, h, lit ? WHITE : GOLD);
}

void LabelledPanel(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, const char* label, bool lit, int size) {
    Panel(p, x, y, w, h, lit);
    Text(p, int(x + w / 2), int(y + (h - uint32_t(size)) / 2), label, size, lit ? INK : WHITE, true);
}

namespace {

constexpr const char* GAME_OVER_LABELS[4] = {"はじめから", "ロード", "リトライ", "タイトルへ"};
constexpr uint32_t GAME_OVER_AT[4][2] = {{11, 39}, {57, 84}, {103, 131}, {148, 178}};

Picture GameOverPicture() {
    Picture p(640, 480);
    VerticalGradient(p, 0, 0, 640, 480, Rgba(0x30, 0x04, 0x08), Rgba(0x08, 0x00, 0x00));
    Text(p, 440, 320, "GAME OVER", 56, Rgba(0xE0, 0x40, 0x40), true, true);
    for (int i = 0; i < 4; ++i)
        LabelledPanel(p, GAME_OVER_AT[i][0], GAME_OVER_AT[i][1], 171, 42, GAME_OVER_LABELS[i], false, 20);
    return p;
}

// The load bar on top (the resident sheet's cell), the lit buttons below.
EntrySpec GameOverHighlights() {
    Picture p(342, 138, Rgba(0, 0, 0));
    Panel(p, 0, 0, 288, 40);
    for (int i = 0; i < 4; ++i)
        LabelledPanel(p, uint32_t(171 * (i % 2)), uint32_t(54 + 42 * (i / 2)), 171, 42, GAME_OVER_LABELS[i], true, 20);
    EntrySpec entry = Png(p);
    WithCells(entry, {{0, 0, 0, 0, 288, 40}});
    return entry;
}

std::string MemberName(int partyIndex) { return SjisToUtf8(CharTypeName(MemberCharType(partyIndex))); }

uint32_t MemberColour(int partyIndex) {
    const uint8_t r = uint8_t(0x50 + 37 * partyIndex % 0xA0), g = uint8_t(0x60 + 53 * partyIndex % 0x90);
    return Rgba(r, g, uint8_t(0xC0 - 11 * partyIndex));
}

// A face in a box: the member's colour and the first letter of the name.
void MemberFace(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, int partyIndex, bool grey = false) {
    const uint32_t colour = grey ? Rgba(0x60, 0x60, 0x60) : MemberColour(partyIndex);
    VerticalGradient(p, x, y, w, h, Mix(colour, WHITE, 0.3), Mix(colour, Rgba(0, 0, 0), 0.4));
    Disc(p, x + w / 2.0, y + h * 0.42, std::min(w, h) * 0.28, Mix(colour, Rgba(0xF8, 0xD8, 0xB8), 0.7));
    Frame(p, x, y, w, h, grey ? Rgba(0x90, 0x90, 0x90) : GOLD);
    Text(p, int(x + w / 2), int(y + h - 18), std::to_string(partyIndex + 1), 14, WHITE, true, true);
}

// Ten digits side by side in one colour, each cell w by h.
void DigitRow(Picture& p, uint32_t y, uint32_t w, uint32_t h, uint32_t colour) {
    for (int d = 0; d < 10; ++d) KeyedText(p, int(w * d + w / 2), int(y), std::to_string(d), int(h) - 2, colour, true);
}

EntrySpec DigitStrip(uint32_t w, uint32_t h, uint32_t colour) {
    Picture p(w * 10, h, KEY);
    DigitRow(p, 0, w, h, colour);
    EntrySpec entry = KeyedPng(p);
    WithCells(entry, {{0, 0, 0, 0, int32_t(w * 10), int32_t(h)}});
    return entry;
}

// The small digits: plain, hovered, lower, (unused), none left, higher.
Picture SmallDigits() {
    Picture p(100, 96, KEY);
    const uint32_t rows[6] = {WHITE, Rgba(0xFF, 0xFF, 0x00), Rgba(0xFF, 0x50, 0x50), Rgba(0x80, 0x80, 0x80),
                              Rgba(0x80, 0x80, 0x80), Rgba(0x60, 0xE0, 0xFF)};
    for (int r = 0; r < 6; ++r) DigitRow(p, uint32_t(16 * r), 10, 16, rows[r]);
    return p;
}

// Member icons and frames, 55 by 61 by party index; rows of three blink
// columns: in the party, available, the shown member's frame, the others'.
Picture MemberFrames() {
    Picture p(55 * AFTER_MEMBERS, 61 * 12, KEY);
    for (int k = 0; k < AFTER_MEMBERS; ++k) {
        const uint32_t x = 55 * uint32_t(k);
        for (int s = 0; s < 3; ++s) {
            const double light = 0.25 * s;
            // In the party: a badge along the bottom; available: a corner mark.
            p.Fill(x + 4, uint32_t(61 * s + 45), 47, 12, Mix(Rgba(0x30, 0xA0, 0x40), WHITE, light));
            p.Fill(x + 40, uint32_t(61 * (3 + s) + 4), 11, 11, Mix(Rgba(0x40, 0x70, 0xE0), WHITE, light));
            MemberFace(p, x + 4, uint32_t(61 * (6 + s) + 3), 47, 55, k);
            Frame(p, x + 1, uint32_t(61 * (6 + s) + 1), 53, 59, Mix(Rgba(0xFF, 0xD0, 0x40), WHITE, light), 2);
            MemberFace(p, x + 4, uint32_t(61 * (9 + s) + 3), 47, 55, k);
            if (s == 0) p.Fill(x + 4, 61 * 9 + 3, 47, 4, Rgba(0x50, 0x50, 0x50));
        }
    }
    return p;
}

Picture Portraits() {
    Picture p(65 * AFTER_MEMBERS, 75);
    for (int k = 0; k < AFTER_MEMBERS; ++k) MemberFace(p, uint32_t(65 * k), 0, 65, 75, k);
    return p;
}

Picture CharacterPictures() {
    Picture p(216 * AFTER_MEMBERS, 246);
    for (int k = 0; k < AFTER_MEMBERS; ++k) {
        const uint32_t x = 216 * uint32_t(k);
        MemberFace(p, x, 0, 216, 246, k);
        Text(p, int(x + 108), 200, MemberName(k), 22, WHITE, true, true);
    }
    return p;
}

// Name plates by party index: highlighted at x 0, plain at x 100.
Picture NamePlates() {
    Picture p(200, 24 * AFTER_MEMBERS, KEY);
    for (int k = 0; k < AFTER_MEMBERS; ++k) {
        LabelledPanel(p, 0, uint32_t(24 * k), 100, 24, MemberName(k).c_str(), true, 16);
        LabelledPanel(p, 100, uint32_t(24 * k), 100, 24, MemberName(k).c_str(), false, 16);
    }
    return p;
}

Picture StatLabels() {
    Picture p(30, 90, KEY);
    const char* labels[5] = {"LV", "HP", "MP", "AP", "DP"};
    for (int i = 0; i < 5; ++i) KeyedText(p, 15, 18 * i + 1, labels[i], 15, GOLD, true);
    return p;
}

// A bar of buttons 45 wide every 46 pixels: the bar, hovered, pressed.
Picture ButtonBar(const std::vector<const char*>& labels) {
    Picture p(uint32_t(46 * labels.size()), 90, KEY);
    for (size_t i = 0; i < labels.size(); ++i)
        for (int row = 0; row < 3; ++row) {
            const uint32_t x = uint32_t(46 * i), y = uint32_t(30 * row);
            LabelledPanel(p, x, y, 45, 30, labels[i], row > 0, 13);
            if (row == 2) Frame(p, x + 2, y + 2, 41, 26, INK, 2);
        }
    return p;
}

Picture ModeLabels() {
    Picture p(64, 66, KEY);
    LabelledPanel(p, 0, 0, 64, 32, "準備", false, 16);
    LabelledPanel(p, 0, 34, 64, 32, "町", false, 16);
    return p;
}

Picture HubView(bool stats) {
    Picture p(640, 480);
    VerticalGradient(p, 0, 0, 640, 480, Rgba(0x28, 0x30, 0x58), Rgba(0x10, 0x10, 0x20));
    if (!stats) {
        for (int c = 0; c < 11; ++c) {
            const uint32_t x = c == 0 ? 0 : 320 * uint32_t((c - 1) / 5), y = c == 0 ? 0 : 80 + 80 * uint32_t((c - 1) % 5);
            Panel(p, x + 1, y + 1, 318, 78);
        }
        Text(p, 560, 14, "出撃", 16, WHITE, true);
    } else {
        Panel(p, 280, 20, 350, 130);
        Panel(p, 10, 150, 620, 250);
        const char* rows[10] = {"Lv", "素Lv", "HP", "MP", "AP", "DP", "KP", "AMP", "QP", "SP"};
        for (int i = 0; i < 10; ++i) Text(p, 20, 165 + 21 * i, rows[i], 15, GOLD);
        Text(p, 540, 32, "出撃", 16, WHITE, true);
        // The members' faces under their state icons.
        for (int k = 0; k < AFTER_MEMBERS; ++k) MemberFace(p, uint32_t(18 + 55 * k + 4), 414, 47, 55, k);
    }
    return p;
}

Picture StockIcon() {
    Picture p(18, 72, KEY);
    const uint32_t colours[4] = {GOLD, Rgba(0xFF, 0xFF, 0x80), GOLD, Rgba(0x70, 0x70, 0x70)};
    for (int r = 0; r < 4; ++r) Disc(p, 9, 18 * r + 9, 6, colours[r]);
    return p;
}

// Equip, take off, give, throw away; state columns plain, hovered, pressed,
// unavailable.
Picture CommandButtons() {
    Picture p(248, 128, Rgba(0, 0, 0));
    const char* labels[4] = {"装備", "外す", "渡す", "捨てる"};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const uint32_t x = 62 * uint32_t(c), y = 32 * uint32_t(r);
            if (c == 3) {
                VerticalGradient(p, x, y, 62, 30, Rgba(0x40, 0x40, 0x40), Rgba(0x20, 0x20, 0x20));
                Text(p, int(x) + 31, int(y) + 7, labels[r], 16, Rgba(0x80, 0x80, 0x80), true);
            } else {
                LabelledPanel(p, x, y, 62, 30, labels[r], c != 0, 16);
            }
        }
    return p;
}

Picture ListArrows() {
    Picture p(62, 120, KEY);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) {
            const uint32_t x = 31 * uint32_t(c), y = 30 * uint32_t(r);
            const bool grey = r == 3;
            if (grey) {
                p.Fill(x + 2, y + 2, 27, 26, Rgba(0x40, 0x40, 0x40));
            } else {
                Panel(p, x + 1, y + 1, 29, 28, r == 1);
            }
            KeyedText(p, int(x) + 15, int(y) + 6, c == 0 ? "＜" : "＞", 16, grey ? Rgba(0x80, 0x80, 0x80) : WHITE, true);
        }
    return p;
}

void PageBase(Picture& p, const char* title) {
    VerticalGradient(p, 0, 0, 640, 480, Rgba(0x30, 0x28, 0x48), Rgba(0x10, 0x0C, 0x18));
    Panel(p, 10, 50, 230, 260);
    Panel(p, 260, 8, 370, 390);
    Panel(p, 10, 360, 230, 34);
    Text(p, 20, 366, "所持金", 16, GOLD);
    Text(p, 20, 14, title, 24, WHITE, false, true);
}

Picture StatusPage() {
    Picture p(640, 480);
    PageBase(p, "ステータス");
    const char* rows[7] = {"HP", "MP", "AP", "DP", "KP", "AMP", "QP"};
    for (int i = 0; i < 7; ++i) Text(p, 300, 91 + 30 * i, rows[i], 18, GOLD);
    Text(p, 300, 301, "SP", 18, GOLD);
    Text(p, 480, 17, "Lv", 18, GOLD);
    return p;
}

Picture EquipPage() {
    Picture p(640, 480);
    PageBase(p, "装備");
    const char* rows[5] = {"AP", "DP", "KP", "AMP", "QP"};
    for (int i = 0; i < 5; ++i) Text(p, 380, 68 + 21 * i, rows[i], 16, GOLD);
    const char* worn[4] = {"武器", "防具", "指輪", "指輪"};
    for (int i = 0; i < 4; ++i) {
        Text(p, 280, 254 + 40 * i, worn[i], 14, GOLD);
        Frame(p, 322, uint32_t(250 + 40 * i), 130, 25, Rgba(0x60, 0x60, 0x90));
    }
    for (int i = 0; i < 6; ++i) Frame(p, 482, uint32_t(270 + 21 * i), 112, 21, Rgba(0x60, 0x60, 0x90));
    return p;
}

Picture ItemsPage() {
    Picture p(640, 480);
    PageBase(p, "道具と魔法");
    Text(p, 300, 40, "道具", 18, GOLD);
    Text(p, 300, 258, "魔法", 18, GOLD);
    return p;
}

Picture UnitsPage(bool stats) {
    Picture p(640, 480);
    PageBase(p, "出撃中");
    if (stats) {
        const char* rows[10] = {"HP", "最大HP", "MP", "最大MP", "AP", "DP", "KP", "AMP", "QP", "SP"};
        for (int i = 0; i < 10; ++i) Text(p, 270, 164 + 21 * i, rows[i], 14, GOLD);
        Text(p, 270, 122, "Lv", 14, GOLD);
        Text(p, 270, 143, "素Lv", 14, GOLD);
    } else {
        for (int n = 0; n < 5; ++n) Frame(p, 320, uint32_t(2 + 80 * n), 306, 76, Rgba(0x60, 0x60, 0x90));
    }
    return p;
}

// Status, equipment, items, units, leave; rows plain, hovered, the page's own.
Picture PageTabs() {
    Picture p(230, 90, KEY);
    const char* labels[5] = {"状態", "装備", "道具", "部隊", "戻る"};
    for (int k = 0; k < 5; ++k)
        for (int row = 0; row < 3; ++row) {
            LabelledPanel(p, uint32_t(46 * k), uint32_t(30 * row), 46, 30, labels[k], row > 0, 14);
            if (row == 2) Frame(p, uint32_t(46 * k + 2), uint32_t(30 * row + 2), 42, 26, INK, 2);
        }
    return p;
}

Picture BackTab() {
    Picture p(45, 90);
    for (int row = 0; row < 3; ++row) LabelledPanel(p, 0, uint32_t(30 * row), 45, 30, "戻る", row > 0, 14);
    return p;
}

Picture ViewButton() {
    Picture p(45, 60);
    for (int row = 0; row < 2; ++row) LabelledPanel(p, 0, uint32_t(30 * row), 45, 30, "表示", row > 0, 14);
    return p;
}

Picture UpDownArrows() {
    Picture p(16, 34, KEY);
    KeyedText(p, 8, 0, "▲", 14, Rgba(0x60, 0xE0, 0xFF), true);
    KeyedText(p, 8, 17, "▼", 14, Rgba(0xFF, 0x50, 0x50), true);
    return p;
}

Picture Slash() {
    Picture p(14, 16, KEY);
    KeyedText(p, 7, 0, "/", 14, WHITE, true);
    return p;
}

// The resident warning sheet: the frame, then the title of each notice kind.
EntrySpec NoticeFrames() {
    Picture p(300, 210, Rgba(0, 0, 0));
    Panel(p, 0, 0, 300, 85);
    const char* titles[5] = {"相手の持ち物がいっぱいです", "そこには装備できません", "持ち物がいっぱいです",
                             "渡す相手を選んでください", "準備ができていません"};
    for (int k = 1; k <= 5; ++k) {
        VerticalGradient(p, 0, uint32_t(60 + 25 * k), 300, 25, PANEL_TOP, PANEL_BOTTOM);
        Text(p, 150, 60 + 25 * k + 3, titles[k - 1], 17, WHITE, true, true);
    }
    EntrySpec entry = Png(p);
    WithCells(entry, {{0, 0, 0, 0, 300, 85}});
    return entry;
}

// The resident cursor sheet shares the archive with the hub's pictures.
EntrySpec CursorEntry() {
    Picture p(288, 40, KEY);
    Frame(p, 0, 0, 40, 40, GOLD, 3);
    EntrySpec entry = Png(p);
    WithCells(entry, {{0, 0, 0, 0, 288, 40}, {72, 20, 0, 0, 144, 40}});
    return entry;
}

// The resident sheets the victory screen draws from: the banner, and the
// reward boxes with their digits (which the battle's reward notices share).
EntrySpec VictoryBanner() {
    Picture p(580, 80, KEY);
    VerticalGradient(p, 4, 4, 572, 72, Rgba(0xFF, 0xF0, 0xB0), Rgba(0xC0, 0x80, 0x20));
    Frame(p, 4, 4, 572, 72, WHITE, 3);
    Text(p, 290, 14, "VICTORY", 52, Rgba(0x60, 0x10, 0x10), true);
    EntrySpec entry = Png(p);
    WithCells(entry, {{0, 0, 0, 0, 580, 80}});
    return entry;
}

EntrySpec RewardBoxes() {
    Picture p(224, 199, KEY);
    Panel(p, 0, 71, 224, 70);
    Text(p, 112, 78, "戦利品", 16, GOLD, true);
    Panel(p, 0, 141, 224, 46);
    Text(p, 12, 155, "賞金", 16, GOLD);
    Text(p, 100, 155, "G", 16, GOLD);
    for (int d = 0; d < 10; ++d) KeyedText(p, 124 + 10 * d, 187, std::to_string(d), 12, WHITE, true);
    EntrySpec entry = Png(p);
    WithCells(entry, {{0, 0, 0, 71, 224, 116}});
    return entry;
}

void AddVictoryPictures(ResidentImageOptions& options) {
    options.pictures[ResidentRow(&AllSignalSheet)] = VictoryBanner();
    options.pictures[ResidentRow(&MsgBoxSheet)] = RewardBoxes();
}

std::map<int32_t, EntrySpec> AfterBattleGmb00() {
    std::map<int32_t, EntrySpec> e;
    e[5] = CursorEntry();
    e[11] = Png(HubView(false));
    e[12] = Png(HubView(true));
    e[13] = KeyedPng(ButtonBar({"状態", "装備", "道具", "表示", "戻る"}));
    e[14] = KeyedPng(ButtonBar({"表示", "戻る"}));
    e[15] = KeyedPng(ModeLabels());
    e[18] = NightWalkLabels();
    e[50] = KeyedPng(MemberFrames());
    e[51] = Png(Portraits());
    e[53] = KeyedPng(StockIcon());
    e[54] = KeyedPng(StatLabels());
    e[55] = KeyedPng(NamePlates());
    e[56] = KeyedPng(SmallDigits());
    e[57] = DigitStrip(12, 18, GOLD);
    e[58] = DigitStrip(10, 16, Rgba(0xC0, 0xD0, 0xFF));
    e[59] = DigitStrip(14, 21, WHITE);  // the money: the paid choice takes its cells as 14 by 21
    e[60] = DigitStrip(10, 16, WHITE);  // the hub's numbers and the resident sell numbers
    e[61] = Png(CommandButtons());
    e[63] = KeyedPng(ListArrows());
    e.merge(ShopGmb00Entries());
    e.merge(DemoTownGmb00());
    return e;
}

std::map<int32_t, EntrySpec> AfterBattleGmb01() {
    std::map<int32_t, EntrySpec> e;
    e[0] = KeyedPng(Slash());
    e[2] = KeyedPng(UpDownArrows());
    e[3] = NoticeFrames();
    e[9] = Png(StatusPage());
    e[10] = Png(ItemsPage());
    e[11] = Png(EquipPage());
    e[12] = Png(UnitsPage(true));
    e[13] = Png(UnitsPage(false));
    e[14] = Png(ViewButton());
    e[15] = KeyedPng(PageTabs());
    e[16] = DigitStrip(12, 18, WHITE);
    e[17] = Png(CharacterPictures());
    e[18] = Png(BackTab());
    e.merge(ShopGmb01Entries());
    return e;
}

// Voice, style 2 (bottom), face set and number; 255 shows no face. The
// choice is the hero's own and shows no face: a name plate would sit on its
// first row.
constexpr const char* STORY = R"(
    SCOM_BGM 1
    SCOM_SCENE 1000
    SCOM_SHOW
    SCOM_CAPTION "はじまりの町"
    SCOM_IFNE v95, 0, top
    SCOM_AUTOSAVE
top:
    SCOM_MSG 10020001, 2, 0, 1, "……ここは、どこだろう。#見覚えのない町並みが広がっている。#"
    SCOM_MSG 10020002, 2, 14, 1, "やっと目を覚ましたのね。#ここはパリサンの町。#あなた、広場で倒れていたのよ。#"
    SCOM_CHOICE 255, 0, 0, "町を見て回る#もう少し休む#"
    SCOM_IFEQ v0, 1, walk
    SCOM_MSG 0, 2, 14, 1, "そう、無理はしないでね。#"
    SCOM_GOTO done
walk:
    SCOM_BGTRANS3 0, 1001
    SCOM_MSG 0, 2, 0, 1, "日が傾いてきた。#にぎやかな町だ。#"
done:
    SCOM_UNLOCK 2
    SCOM_IFNE v95, 0, replayed
    SCOM_MSG 0, 2, 255, 0, "そのとき、港のほうから叫び声が聞こえた。#"
    SCOM_SHOW
    SCOM_FADEOUT
    SCOM_WAIT 1300
    SCOM_JUMPSCRIPT 11
replayed:
    SCOM_MSG 0, 2, 255, 0, "回想はここまでです。#"
    SCOM_ENDREPLAY
    SCOM_GOTO top
)";

}  // namespace

DemoFiles DemoMenuImages() {
    std::map<int32_t, EntrySpec> entries;
    entries[0] = Png(GameOverPicture());
    entries[1] = GameOverHighlights();  // holds the resident load bar too
    entries[2] = Png(TitlePicture());
    entries[3] = Png(ButtonSheet());
    entries[4] = Png(Logo());
    entries[5] = Png(LinkPage());
    entries[7] = Png(LinkHighlights());
    return {{MenuArchive(), ArchiveAt(std::move(entries))}};
}

DemoFiles DemoSaveScreen() {
    std::map<int32_t, EntrySpec> entries;
    entries[3] = Filler();  // the resident warning sheet shares the archive
    entries[4] = Png(SaveRowHighlights());
    entries[5] = Png(SaveConfirmBoxes());
    entries[6] = Png(SaveFrame());
    entries[7] = Png(SaveTitleStrip());
    entries[8] = Png(SaveYesNoHighlights());
    AddBannerPictures(entries);
    for (auto& [position, entry] : AfterBattleGmb01()) entries[position] = std::move(entry);
    return {{".\\HD\\GMB01.aif", ArchiveAt(std::move(entries))}};
}

DemoFiles DemoAfterBattleScreens() { return {{".\\HD\\GMB00.aif", ArchiveAt(AfterBattleGmb00())}}; }

DemoFiles DemoSoundEffects() {
    // Entries in location order: every set in use, each its own short tone;
    // the menus' three are told apart by ear.
    std::map<uint16_t, std::vector<uint8_t>> byLocation;
    for (const BattleSeRow& row : BATTLE_SE_TABLE) {
        if (!row.InUse || row.Location == SE_NO_LOCATION) continue;
        std::vector<double> notes;
        if (row.Number == 37)
            notes = {Note(3), Note(10)};  // decide: up a fifth
        else if (row.Number == 38)
            notes = {Note(15)};  // cursor: a short high tick
        else if (row.Number == 62)
            notes = {Note(-14), Note(-15)};  // refusal: low
        else
            notes = {Note((row.Number % 24) - 12)};
        byLocation[row.Location] = Melody(notes, row.Number == 38 ? 1'800 : 3'300, 1);
    }
    DemoFiles files;
    std::map<int, std::vector<SoundPackItem>> packs;
    for (auto& [location, stream] : byLocation) {
        auto& items = packs[location / SOUND_ENTRIES_PER_PACK];
        if (items.size() != location % SOUND_ENTRIES_PER_PACK) throw std::runtime_error("sound-effect gap");
        items.push_back({std::move(stream)});
    }
    for (auto& [pack, items] : packs) {
        char path[64];
        std::snprintf(path, sizeof path, ".\\HD\\SEBtl%02d.dat", pack);
        files[path] = BuildSoundPack(items);
    }
    return files;
}

DemoFiles DemoMusic() {
    // A tune for every number the game plays: the title's major-key walk, a
    // calm one for the story, marches for the battles, a light one for the
    // town, a slow one for the night, the ending's and the credits', a
    // falling one for the game over; every other number a short chord tone,
    // so that each can be played.
    const std::map<int32_t, std::pair<std::vector<int>, uint32_t>> tunes = {
        {23, {{3, 7, 10, 15, 14, 10, 7, 10, 8, 12, 15, 20, 19, 15, 12, 3}, 11'025}},
        {DEMO_STORY_BGM, {{0, 4, 7, 4, 5, 9, 12, 9, 7, 4, 2, -1, 0, 4, 0, -5}, 13'230}},
        {2, {{-9, -9, -2, -9, -5, -4, -2, 0, -9, -9, -2, 3, 2, 0, -2, -4}, 7'350}},
        {3, {{7, 11, 14, 11, 12, 16, 19, 16, 14, 12, 11, 9, 7, 11, 7, 2}, 9'800}},
        {4, {{-7, -4, 0, -4, 1, 0, -4, -7, -6, -3, 1, -3, 2, 1, -3, -6}, 6'300}},
        {5, {{0, 4, 7, 12, 11, 7, 9, 5, 7, 4, 5, 2, 4, 0, 2, -1, 0, 7, 12, 16}, 12'600}},
        {9, {{-3, 0, 4, 0, 2, 5, 9, 5, 4, 0, -1, -5, -3, 0, -3, -8}, 17'640}},
        {21, {{0, 4, 7, 11, 12, 11, 7, 4, 5, 9, 12, 16, 17, 16, 12, 9, 7, 11, 14, 17, 19, 17, 14, 11, 12}, 15'435}},
        {50, {{5, 4, 2, 0, -1, -3, -5, -7}, 13'230}},
    };
    std::vector<SoundPackItem> items;
    for (int32_t number : BGM_NUMBERS) {
        const auto tune = tunes.find(number);
        if (tune != tunes.end()) {
            std::vector<double> notes;
            for (int n : tune->second.first) notes.push_back(Note(n));
            // Mono but for the two the front end opens with: the set builds
            // in every test that starts the program.
            const uint32_t channels = number == 23 || number == DEMO_STORY_BGM ? 2 : 1;
            items.push_back({Melody(notes, tune->second.second, channels), 0});
        } else {
            items.push_back({Melody({Note(number % 12)}, 22'050, 2), 0});
        }
    }
    if (items.size() > size_t(BGM_ENTRIES_PER_PACK)) throw std::runtime_error("more music than one pack holds");
    return {{".\\HD\\BGM.dat", BuildSoundPack(items)}};
}

DemoFiles DemoStory() {
    DemoFiles files;
    // Faces: set 0 (the hero) and set 2, picture 1 of each.
    std::map<int32_t, EntrySpec> faces;
    faces[Position(FACE_KEYS, 0 * 100 + 1, "face")] = Png(Face(Rgba(0x30, 0x40, 0x90), Rgba(0x20, 0x30, 0x60)));
    faces[Position(FACE_KEYS, 2 * 100 + 1, "face")] = Png(Face(Rgba(0xB0, 0x30, 0x30), Rgba(0x40, 0x80, 0x30)));
    // The knight of the battle, set 4, and the priestess who found the
    // hero, set 14.
    faces[Position(FACE_KEYS, 4 * 100 + 1, "face")] = Png(Face(Rgba(0xE8, 0xC8, 0x70), Rgba(0x30, 0x50, 0xA0)));
    faces[Position(FACE_KEYS, 14 * 100 + 1, "face")] = Png(Face(Rgba(0x70, 0x50, 0x30), Rgba(0x50, 0x30, 0x70)));
    files[".\\HD\\Face00.aif"] = ArchiveAt(std::move(faces));

    // Voices: murmurs in place of speech, the hero's rising, the others
    // falling, each a little higher or lower than the one before.
    std::vector<SoundPackItem> voices;
    for (int32_t id : DEMO_VOICES) {
        if (Position(VOICE_KEYS, id, "voice") != int32_t(voices.size()))
            throw std::runtime_error("the demo voices are not the first ones");
        const bool first = voices.empty();
        const double start = 320.0 + 24.0 * double((voices.size() + 2) % 3) - 24.0;
        std::vector<ToneStep> steps;
        for (int i = 0; i < 10; ++i) steps.push_back({first ? 180.0 + i * 12 : start - i * 10, 3'000});
        voices.push_back({EncodeVorbis(ToneSequence(steps, 1, 44'100, 0.3), 0.2f)});
    }
    files["CD/BV0000"] = BuildSoundPack(voices);

    script_asm::Script script = script_asm::AssembleOrThrow(STORY);
    char path[64];
    std::snprintf(path, sizeof path, ".\\HD\\Script\\%05d.bin", DEMO_SCENARIO);
    files[path] = script_asm::FileImage(script);
    return files;
}

DemoFiles DemoBattle() {
    DemoFiles files;
    AddStageGrids(files, DEMO_STAGE, BATTLE_CELLS);

    // The banner's world picture shares its background archive with the
    // opening's pictures: DemoBackgrounds lays it in.
    char path[64];

    // The units' battle sheets and the actors' sheets, by character type.
    std::map<int32_t, EntrySpec> characters, actors;
    for (const auto& [type, look] : BattleLooks())
        if (type != 3) characters[Position(CHAR_KEYS, type, "character")] = UnitSheet(look);
    characters[Position(CHAR_KEYS, 40, "character")] = BossSheet();
    for (int type : {0, 3, 4}) actors[Position(SCRIPT_IMAGE_KEYS, type, "script image")] = ActorSheet(BattleLooks().at(type));
    for (const auto* set : {&characters, &actors})
        if (!set->empty() && set->rbegin()->first >= 64) throw std::runtime_error("a sheet outside the first archive");
    files[".\\HD\\Char00.aif"] = ArchiveAt(std::move(characters));
    files[".\\HD\\Script00.aif"] = ArchiveAt(std::move(actors));

    // The spells' pictures: the name pictures of every element and the
    // bursts of the spells the battle's casters know.
    std::map<int32_t, EntrySpec> magic;
    const char* words[6] = {"炎の魔法", "氷の魔法", "雷の魔法", "風の魔法", "癒しの魔法", "闇の魔法"};
    const uint32_t tones[6] = {Rgba(0xF0, 0x60, 0x20), Rgba(0x60, 0xB0, 0xF0), Rgba(0xF0, 0xE0, 0x40),
                               Rgba(0x60, 0xE0, 0x90), Rgba(0xF0, 0xF0, 0xC0), Rgba(0x90, 0x40, 0xC0)};
    for (int i = 0; i < 6; ++i) magic[Position(MAGIC_KEYS, 101 + i, "magic image")] = SpellNamePicture(words[i], tones[i]);
    for (int picture : {2, 3, 11, 20}) {
        const int element = picture == 11 ? 3 : picture == 20 ? 4 : 0;
        magic[Position(MAGIC_KEYS, picture, "magic image")] = SpellBurst(WHITE, tones[element]);
    }
    if (magic.rbegin()->first >= 64) throw std::runtime_error("a magic image outside the first archive");
    files[".\\HD\\MAGIC00.aif"] = ArchiveAt(std::move(magic));

    script_asm::Script script = script_asm::AssembleOrThrow(BATTLE);
    std::snprintf(path, sizeof path, ".\\HD\\Script\\%05d.bin", DEMO_BATTLE_SCENARIO);
    files[path] = script_asm::FileImage(script);
    return files;
}

DemoFiles DemoExtras() {
    std::map<int32_t, EntrySpec> entries;
    entries[0] = Png(ExtraParts());
    entries[1] = Png(MusicRoomPage());
    entries[6] = Png(RecollectionPage(false));
    entries[7] = Png(RecollectionPage(true));
    return {{".\\HD\\Extra00.aif", ArchiveAt(std::move(entries))}};
}

DemoFiles DemoBackgrounds() {
    std::map<int32_t, std::map<int32_t, EntrySpec>> archives;
    // The story's, the stage maps and the chapters' pictures take places
    // of their own, none the opening's or the credits'.
    auto put = [&](int32_t number, const Picture& picture) {
        const int32_t position = Position(BACKGRD_KEYS, number, "background");
        if (archives[position / 64].count(position % 64))
            throw std::runtime_error("two pictures for background " + std::to_string(number));
        PutBackground(archives, position, picture);
    };
    // The opening's pictures at the sizes their rows scroll across; the
    // town between the scenes is the story's first background.
    const int32_t town = Position(BACKGRD_KEYS, static_cast<int32_t>(DEMO_TOWN_SCENE), "background");
    for (const EventCommand& row : OPENING_EVENTS) {
        if (row.Type != ECOM_CHANGEBG || row.Argument == town) continue;
        const uint32_t w = row.XScroll ? 960 : 640, h = row.YScroll ? 720 : 480;
        PutBackground(archives, row.Argument, Landscape(uint32_t(row.Argument), w, h));
    }
    PutBackground(archives, town, Town(false));
    for (const StaffRollPicture& step : STAFF_ROLL_PICTURES) {
        const int32_t position = Position(BACKGRD_KEYS, step.Background, "background");
        PutBackground(archives, position, Landscape(uint32_t(step.Background), 640, 480));
    }
    put(DEMO_BACKGROUNDS[0], Town(false));
    put(DEMO_BACKGROUNDS[1], Town(true));
    put(DEMO_STAGE, StageMapPicture(BATTLE_CELLS));
    for (const auto& [number, picture] : ChapterBackgrounds()) put(number, picture);
    if (archives[BANNER_WORLD_ARCHIVE].count(BANNER_WORLD_ENTRY))
        throw std::runtime_error("the opening or the credits take the battle banner's world picture");
    archives[BANNER_WORLD_ARCHIVE][BANNER_WORLD_ENTRY] = Png(WorldPicture());
    return BackgroundArchives(std::move(archives));
}

const DemoFiles& DemoDataFiles() {
    static const DemoFiles all = [] {
        DemoFiles files;
        for (DemoFiles part : {DemoMenuImages(), DemoSaveScreen(), DemoAfterBattleScreens(), DemoSoundEffects(),
                               DemoMusic(), DemoStory(), DemoBattle(), DemoChapters(), DemoExtras(), DemoBackgrounds(),
                               DemoShopVoices()}) {
            files.merge(part);
            // A file two parts both write would keep only the first part's.
            if (!part.empty()) throw std::runtime_error("two parts of the demo write " + part.begin()->first);
        }
        return files;
    }();
    return all;
}

bool WriteDemoData(const std::string& root, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    try {
        // The resident images with a finished text window in place of its
        // placeholders.
        ResidentImageOptions resident = TextWindowPictures();
        resident.pictures[ResidentRow(&EnviSheet)] = SettingsPanelEntry();
        AddVictoryPictures(resident);
        if (!WriteResidentImages(root, resident)) return fail("the resident images cannot be written");
        // The set's Menu00 takes the place of the resident one: it holds the
        // resident entry too.
        for (const auto& [path, bytes] : DemoDataFiles()) {
            const std::string file = root + path;
            if (!WriteGameFile(file.c_str(), bytes)) return fail("cannot write " + file);
        }
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return true;
}

}  // namespace builders
