#include "builders/demo_data.h"

#include "builders/archive_builder.h"
#include "builders/resident_images.h"
#include "builders/script_asm.h"
#include "builders/soundpack_builder.h"
#include "game/opening.h"
#include "game/staffroll.h"
#include "graphics/glyphfont.h"
#include "graphics/resident.h"
#include "graphics/resourcekeys.h"
#include "platform/platform.h"
#include "shell/sjis.h"
#include "sound/soundtables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace builders {

namespace {

// ------------------------------------------------------------ drawing

uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0xFF) {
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

void Frame(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t colour, uint32_t thickness = 1) {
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

// Text in the program's own glyph fonts, blended in by its coverage. `x` is
// the left edge, or the centre with `centred`.
void Text(Picture& p, int x, int y, const std::string& utf8, int height, uint32_t colour, bool centred = false,
          bool shadow = false) {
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

std::string MenuArchive() { return ".\\HD\\Menu00.aif"; }

// ------------------------------------------------------------ menu pictures

constexpr uint32_t NIGHT = 0x141C3CFF;
constexpr uint32_t DUSK = 0x4A3A6EFF;
constexpr uint32_t GOLD = 0xF0C85AFF;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t KEY = 0xFF00FFFF;  // magenta: the colour key of faces and keyed frames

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

// The resident table's Menu00 row (the load-bar sheet), drawn as a bar.
EntrySpec LoadBarEntry() {
    Picture p(288, 40, Rgba(0x20, 0x20, 0x40));
    Frame(p, 0, 0, 288, 40, GOLD);
    EntrySpec entry = RawEntry(p);
    WithCells(entry, {{0, 0, 0, 0, 288, 40}});
    return entry;
}

EntrySpec Filler() {
    EntrySpec entry = RawEntry(Picture(8, 8, 0x808080FF));
    WithCells(entry, {{0, 0, 0, 0, 8, 8}});
    return entry;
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

Picture Town(bool dusk) {
    Picture p(640, 480);
    VerticalGradient(p, 0, 0, 640, 320, dusk ? Rgba(0x50, 0x30, 0x70) : Rgba(0x70, 0xA8, 0xE8),
                     dusk ? Rgba(0xF0, 0x90, 0x50) : Rgba(0xD0, 0xE8, 0xF8));
    VerticalGradient(p, 0, 320, 640, 160, Rgba(0xA0, 0x90, 0x78), Rgba(0x60, 0x50, 0x40));
    const uint32_t walls[] = {Rgba(0xC8, 0xB0, 0x90), Rgba(0xB0, 0x98, 0x80), Rgba(0xD8, 0xC8, 0xA8)};
    for (int i = 0; i < 6; ++i) {
        const uint32_t x = 10 + uint32_t(i) * 105, h = 120 + uint32_t((i * 37) % 90), top = 320 - h;
        p.Fill(x, top, 90, h, walls[i % 3]);
        p.Fill(x - 5, top - 12, 100, 12, Rgba(0x90, 0x40, 0x30));
        for (uint32_t wy = top + 16; wy + 20 < 320; wy += 34)
            for (uint32_t wx = x + 12; wx + 16 < x + 90; wx += 28)
                p.Fill(wx, wy, 16, 20, dusk ? Rgba(0xFF, 0xD8, 0x70) : Rgba(0x50, 0x68, 0x90));
    }
    return p;
}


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

// A box with rounded corners: `fill` from top to bottom inside, `edge` on
// its outer `edgeWidth` pixels, the corners outside the arcs left as they
// are. Hard edges: the keyed pictures must not blend into their key.
void RoundedBox(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, double radius, uint32_t top,
                uint32_t bottom, uint32_t edge, double edgeWidth) {
    for (uint32_t row = 0; row < h; ++row) {
        const uint32_t fill = Mix(top, bottom, h > 1 ? double(row) / (h - 1) : 0);
        for (uint32_t col = 0; col < w; ++col) {
            // How far inside the rounded outline, up to the radius.
            const double px = col + 0.5, py = row + 0.5;
            const double cx = std::clamp(px, radius, w - radius), cy = std::clamp(py, radius, h - radius);
            const double inside = radius - std::hypot(px - cx, py - cy);
            if (inside <= 0) continue;
            p.Set(x + col, y + row, inside <= edgeWidth ? edge : fill);
        }
    }
}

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

ResidentImageOptions TextWindowPictures() {
    ResidentImageOptions options;
    options.pictures[ResidentRow(&DialogueSurface)] = WindowFrameEntry();
    options.pictures[ResidentRow(&DialogueSurface2)] = WindowButtonsEntry();
    options.pictures[ResidentRow(&NameBarSheet)] = NamePlatesEntry();
    return options;
}

// ------------------------------------------------------------ sound

std::vector<uint8_t> Melody(const std::vector<double>& notes, uint32_t framesPerNote, uint32_t channels) {
    std::vector<ToneStep> steps;
    for (double n : notes) steps.push_back({n, framesPerNote});
    return EncodeVorbis(ToneSequence(steps, channels, 44'100, 0.25), 0.2f);
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

int32_t Position(std::span<const int32_t> keys, int32_t key, const char* what) {
    const int32_t position = BinarySearchKey(keys, key);
    if (position < 0) throw std::runtime_error(std::string("no ") + what + " number " + std::to_string(key));
    return position;
}

// An archive whose entries sit at the given positions; the others are filler.
std::vector<uint8_t> ArchiveAt(std::map<int32_t, EntrySpec> entries) {
    ArchiveBuilder builder;
    const int32_t count = entries.empty() ? 0 : entries.rbegin()->first + 1;
    for (int32_t i = 0; i < count; ++i) {
        auto found = entries.find(i);
        builder.Add(found != entries.end() ? std::move(found->second) : Filler());
    }
    return builder.Build();
}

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

constexpr const char* DEMO_TRACK_NAMES[21] = {
    "はじまりの町", "港の朝",   "森の街道",   "灯台の影", "荷馬車",   "谷の風",   "峠の戦い",
    "古い砦",       "川辺の村", "雨の峡谷",   "坑道",     "巡礼の歌", "沖の嵐",   "北の関所",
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

uint32_t SceneTint(uint32_t i) {
    return Rgba(uint8_t(0x40 + (i * 53) % 160), uint8_t(0x50 + (i * 97) % 140), uint8_t(0x60 + (i * 31) % 150));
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

// A landscape of the island at any size: sky, sea, a coast with hills, a
// sun or moon, in the palette of scene `n`.
Picture Landscape(uint32_t n, uint32_t w, uint32_t h) {
    Picture p(w, h);
    const uint32_t sky = SceneTint(n), deep = Rgba(0x10, 0x18, 0x38);
    const uint32_t horizon = h * 3 / 5;
    VerticalGradient(p, 0, 0, w, horizon, deep, sky);
    VerticalGradient(p, 0, horizon, w, h - horizon, Rgba(0x20, 0x50, 0x80), Rgba(0x08, 0x18, 0x30));
    for (uint32_t x = 0; x < w; ++x) {
        const double phase = double(x) / (60.0 + n * 7) + n;
        const uint32_t rise = uint32_t(40 + 30 * std::sin(phase) + 15 * std::sin(phase * 2.7));
        p.Fill(x, horizon - rise, 1, rise + 12, Rgba(0x18, 0x30, 0x20));
    }
    Disc(p, w * (0.2 + 0.6 * ((n * 37) % 10) / 10.0), horizon * 0.35, 26, Rgba(0xFF, 0xF4, 0xD0));
    for (uint32_t i = 0; i < 40; ++i) p.Fill((i * 97 + n * 13) % w, (i * 61) % (horizon / 2), 2, 2, WHITE);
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

// A background position's archive entry goes where the loaders look.
void PutBackground(std::map<int32_t, std::map<int32_t, EntrySpec>>& archives, int32_t position, const Picture& p) {
    archives[position / 64][position % 64] = Png(p);
}

DemoFiles BackgroundArchives(std::map<int32_t, std::map<int32_t, EntrySpec>> archives) {
    DemoFiles files;
    for (auto& [number, entries] : archives) {
        char path[64];
        std::snprintf(path, sizeof path, ".\\HD\\Backgrd%02d.aif", number);
        files[path] = ArchiveAt(std::move(entries));
    }
    return files;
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
    SCOM_MSG 10020002, 2, 2, 1, "やっと目を覚ましたのね。#ここはパリサンの町。#あなた、広場で倒れていたのよ。#"
    SCOM_CHOICE 255, 0, 0, "町を見て回る#もう少し休む#"
    SCOM_IFEQ v0, 1, walk
    SCOM_MSG 0, 2, 2, 1, "そう、無理はしないでね。#"
    SCOM_GOTO done
walk:
    SCOM_BGTRANS3 0, 1001
    SCOM_MSG 0, 2, 0, 1, "日が傾いてきた。#にぎやかな町だ。#"
done:
    SCOM_UNLOCK 2
    SCOM_IFNE v95, 0, replayed
    SCOM_MSG 0, 2, 255, 0, "デモはここまでです。#エンディングをどうぞ。#"
    SCOM_SET v15, 5
    SCOM_STAFFROLL
    SCOM_MSG 0, 2, 255, 0, "最初の場面に戻ります。#"
    SCOM_BG 1000
    SCOM_GOTO top
replayed:
    SCOM_MSG 0, 2, 255, 0, "回想はここまでです。#"
    SCOM_ENDREPLAY
    SCOM_GOTO top
)";

}  // namespace

DemoFiles DemoMenuImages() {
    std::map<int32_t, EntrySpec> entries;
    entries[1] = LoadBarEntry();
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
    return {{".\\HD\\GMB01.aif", ArchiveAt(std::move(entries))}};
}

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
    // A major-key walk for the title, a calmer one for the story; every other
    // number a short chord tone, so that each can be played.
    const std::vector<double> title = {Note(3),  Note(7),  Note(10), Note(15), Note(14), Note(10), Note(7), Note(10),
                                       Note(8),  Note(12), Note(15), Note(20), Note(19), Note(15), Note(12), Note(3)};
    const std::vector<double> story = {Note(0), Note(4), Note(7), Note(4), Note(5), Note(9), Note(12), Note(9),
                                       Note(7), Note(4), Note(2), Note(-1), Note(0), Note(4), Note(0), Note(-5)};
    std::vector<SoundPackItem> items;
    for (int32_t number : BGM_NUMBERS) {
        if (number == 23)
            items.push_back({Melody(title, 11'025, 2), 0});
        else if (number == DEMO_STORY_BGM)
            items.push_back({Melody(story, 13'230, 2), 0});
        else
            items.push_back({Melody({Note(number % 12)}, 22'050, 2), 0});
    }
    if (items.size() > size_t(BGM_ENTRIES_PER_PACK)) throw std::runtime_error("more music than one pack holds");
    return {{".\\HD\\BGM.dat", BuildSoundPack(items)}};
}

DemoFiles DemoStory() {
    DemoFiles files;
    std::map<int32_t, EntrySpec> backgrounds;
    backgrounds[Position(BACKGRD_KEYS, DEMO_BACKGROUNDS[0], "background")] = Png(Town(false));
    backgrounds[Position(BACKGRD_KEYS, DEMO_BACKGROUNDS[1], "background")] = Png(Town(true));
    for (const auto& [position, entry] : backgrounds)
        if (position >= 64) throw std::runtime_error("a background outside the first archive");
    files[".\\HD\\Backgrd00.aif"] = ArchiveAt(std::move(backgrounds));

    // Faces: set 0 (the hero) and set 2, picture 1 of each.
    std::map<int32_t, EntrySpec> faces;
    faces[Position(FACE_KEYS, 0 * 100 + 1, "face")] = Png(Face(Rgba(0x30, 0x40, 0x90), Rgba(0x20, 0x30, 0x60)));
    faces[Position(FACE_KEYS, 2 * 100 + 1, "face")] = Png(Face(Rgba(0xB0, 0x30, 0x30), Rgba(0x40, 0x80, 0x30)));
    files[".\\HD\\Face00.aif"] = ArchiveAt(std::move(faces));

    // Voices: a rising and a falling murmur in place of speech.
    std::vector<SoundPackItem> voices;
    for (int32_t id : DEMO_VOICES) {
        if (Position(VOICE_KEYS, id, "voice") != int32_t(voices.size()))
            throw std::runtime_error("the demo voices are not the first ones");
        const bool first = voices.empty();
        std::vector<ToneStep> steps;
        for (int i = 0; i < 10; ++i) steps.push_back({first ? 180.0 + i * 12 : 320.0 - i * 10, 3'000});
        voices.push_back({EncodeVorbis(ToneSequence(steps, 1, 44'100, 0.3), 0.2f)});
    }
    files["CD/BV0000"] = BuildSoundPack(voices);

    script_asm::Script script = script_asm::AssembleOrThrow(STORY);
    char path[64];
    std::snprintf(path, sizeof path, ".\\HD\\Script\\%05d.bin", DEMO_SCENARIO);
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

DemoFiles DemoOpeningAndCredits() {
    std::map<int32_t, std::map<int32_t, EntrySpec>> archives;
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
    for (const auto& [number, entries] : archives)
        if (number == 0) throw std::runtime_error("the opening or the credits share the story's archive");
    return BackgroundArchives(std::move(archives));
}

const DemoFiles& DemoDataFiles() {
    static const DemoFiles all = [] {
        DemoFiles files;
        for (DemoFiles part : {DemoMenuImages(), DemoSaveScreen(), DemoSoundEffects(), DemoMusic(), DemoStory(),
                                DemoExtras(), DemoOpeningAndCredits()})
            files.merge(part);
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
