// The demo's pictures of the screens between chapters, all in GMB00: the
// quest board with its icons, card and boxes; the town's buttons; the paid
// choice's three panels, its confirmation box and its bottom strips.
#include "builders/demo_data.h"

#include "builders/archive_builder.h"
#include "builders/demo_paint.h"

#include <cmath>
#include <string>

namespace builders {

namespace {

// 0xRRGGBBAA.
constexpr uint32_t NAVY_TOP = 0x242E5CFF, NAVY_BOTTOM = 0x0E122AFF;
constexpr uint32_t DARK_GOLD = 0x8C7030FF;
constexpr uint32_t PALE = 0xC8D0E8FF;
constexpr uint32_t ROW = 0x1A2244FF;  // the board's rows, under the icons too

// A framed box: a gradient, a gold rim and a faint inner line.
void Box(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t top, uint32_t bottom, uint32_t rim) {
    VerticalGradient(p, x, y, w, h, top, bottom);
    Frame(p, x, y, w, h, rim, 2);
    Frame(p, x + 3, y + 3, w - 6, h - 6, Mix(rim, bottom, 0.6));
}

void NavyBox(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    Box(p, x, y, w, h, NAVY_TOP, NAVY_BOTTOM, GOLD);
}

// A button, plain or lit, with its label centred.
void Button(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, const char* label, bool lit, int size) {
    if (lit)
        Box(p, x, y, w, h, LIT_TOP, LIT_BOTTOM, WHITE);
    else
        Box(p, x, y, w, h, Rgba(0x34, 0x40, 0x78), Rgba(0x18, 0x1E, 0x3C), DARK_GOLD);
    Text(p, int(x + w / 2), int(y + (h - uint32_t(size)) / 2) - 1, label, size, lit ? INK : WHITE, true, !lit);
}

// ------------------------------------------------------------ quest board

Picture QuestBoard() {
    Picture p(320, 203);
    NavyBox(p, 0, 0, 320, 203);
    Text(p, 16, 20, "依頼の掲示板", 20, GOLD, false, true);
    Text(p, 206 - 3 * 20, 22, "ランク", 20, PALE);  // the rank's digit follows at x 210
    p.Fill(12, 50, 296, 1, DARK_GOLD);
    for (uint32_t k = 0; k < 3; ++k) {
        p.Fill(14, 56 + 40 * k, 292, 38, ROW);
        Frame(p, 14, 56 + 40 * k, 292, 38, Rgba(0x3A, 0x46, 0x7C));
    }
    Text(p, 160, 180, "依頼を選んでください", 14, PALE, true);
    return p;
}

// By group, one column each: the story's own stages, the rival quests of
// fighting, those of escort and search; below, the same done.
Picture QuestIcons() {
    Picture p(180, 72, ROW);
    const char* labels[3] = {"本編", "討伐", "探索"};
    const uint32_t colours[3] = {Rgba(0xB0, 0x30, 0x30), Rgba(0x30, 0x58, 0xB0), Rgba(0x30, 0x88, 0x48)};
    for (uint32_t column = 0; column < 3; ++column)
        for (uint32_t row = 0; row < 2; ++row) {
            const uint32_t x = 60 * column, y = 36 * row;
            const uint32_t colour = row == 0 ? colours[column] : Rgba(0x58, 0x58, 0x60);
            Box(p, x + 4, y + 4, 52, 28, Mix(colour, WHITE, 0.3), colour, row == 0 ? GOLD : Rgba(0x80, 0x80, 0x88));
            if (row == 0) {
                Text(p, int(x + 30), int(y + 9), labels[column], 16, WHITE, true);
            } else {
                // Done or closed: the label dimmed beside a red stamp.
                Text(p, int(x + 24), int(y + 9), labels[column], 16, Rgba(0xA0, 0xA0, 0xA8), true);
                Text(p, int(x + 47), int(y + 11), "済", 12, Rgba(0xF0, 0x60, 0x50), true);
            }
        }
    return p;
}

// Parchment: the description's three lines from the top, the client's
// name at the bottom right.
Picture QuestCard() {
    Picture p(400, 136);
    const uint32_t brown = Rgba(0x80, 0x40, 0x24);
    Box(p, 0, 0, 400, 136, Rgba(0xF6, 0xEA, 0xCE), Rgba(0xE0, 0xC8, 0x9C), brown);
    p.Fill(20, 92, 360, 1, Mix(brown, WHITE, 0.4));
    Text(p, 24, 98, "依頼主", 16, Mix(brown, WHITE, 0.2));
    return p;
}

Picture RewardBox() {
    Picture p(191, 43);
    NavyBox(p, 0, 0, 191, 43);
    Text(p, 12, 12, "報酬", 18, GOLD);
    Text(p, 152, 12, "G", 18, GOLD);
    return p;
}

Picture SortieSizeBox() {
    Picture p(130, 43);
    NavyBox(p, 0, 0, 130, 43);
    Text(p, 12, 12, "出撃", 18, GOLD);
    Text(p, 96, 12, "人", 18, GOLD);
    return p;
}

// ------------------------------------------------------------ town

constexpr const char* TOWN_LABELS[4] = {"武器・防具", "魔法・道具", "部隊編成", "出発"};
// Where the buttons lie in the panel (the panel is drawn at (12, 344)).
constexpr uint32_t TOWN_BUTTON_AT[4][2] = {{33, 21}, {33, 65}, {153, 21}, {153, 65}};

Picture TownPanel() {
    Picture p(299, 127);
    NavyBox(p, 0, 0, 299, 127);
    Text(p, 150, 4, "町の広場", 13, GOLD, true);
    for (int i = 0; i < 4; ++i) Button(p, TOWN_BUTTON_AT[i][0], TOWN_BUTTON_AT[i][1], 112, 42, TOWN_LABELS[i], false, 17);
    return p;
}

Picture TownHighlights() {
    Picture p(112, 168);
    for (uint32_t i = 0; i < 4; ++i) Button(p, 0, 42 * i, 112, 42, TOWN_LABELS[i], true, 17);
    return p;
}

// ------------------------------------------------------------ paid choice

struct Training {
    const char* Title;
    const char* Lines[3];
    uint32_t Colour;
};
constexpr Training TRAININGS[3] = {
    {"剣術の修行", {"剣の達人に", "稽古をつけてもらう。", "攻めの腕が上がる。"}, 0xC04030FF},
    {"魔術の修行", {"老魔導士のもとで", "魔法の理を学ぶ。", "魔力が高まる。"}, 0x6040C0FF},
    {"守りの修行", {"城の騎士団と", "守りの型を磨く。", "守りが固くなる。"}, 0x308050FF},
};

// The panel's emblem: a sword, a star, a shield.
void Emblem(Picture& p, int kind, double cx, double cy, uint32_t colour) {
    const uint32_t light = Mix(colour, WHITE, 0.55);
    if (kind == 0) {
        p.Fill(uint32_t(cx - 4), uint32_t(cy - 36), 9, 56, light);
        p.Fill(uint32_t(cx - 18), uint32_t(cy + 18), 37, 7, GOLD);
        p.Fill(uint32_t(cx - 3), uint32_t(cy + 25), 7, 16, Rgba(0x70, 0x48, 0x28));
        Disc(p, cx, cy + 44, 5, GOLD);
    } else if (kind == 1) {
        Disc(p, cx, cy, 30, Mix(colour, WHITE, 0.2));
        Disc(p, cx, cy, 22, light);
        for (int i = 0; i < 8; ++i) {
            const double a = i * std::acos(-1.0) / 4;
            Disc(p, cx + 36 * std::cos(a), cy + 36 * std::sin(a), 4, GOLD);
        }
    } else {
        for (int row = 0; row < 70; ++row) {
            const int half = row < 40 ? 30 : 30 - (row - 40);
            p.Fill(uint32_t(cx - half), uint32_t(cy - 35 + row), uint32_t(2 * half + 1), 1,
                   row < 4 || half < 4 ? GOLD : light);
        }
        p.Fill(uint32_t(cx - 3), uint32_t(cy - 28), 7, 56, colour);
        p.Fill(uint32_t(cx - 22), uint32_t(cy - 6), 45, 7, colour);
    }
}

void TrainingPanel(Picture& p, int kind, bool lit) {
    const Training& t = TRAININGS[kind];
    const uint32_t x = 168 * uint32_t(kind), y = lit ? 279 : 0;
    if (lit)
        Box(p, x, y, 168, 279, Rgba(0x40, 0x4C, 0x88), Rgba(0x1C, 0x22, 0x48), WHITE);
    else
        Box(p, x, y, 168, 279, NAVY_TOP, NAVY_BOTTOM, GOLD);
    Text(p, int(x + 84), int(y + 14), t.Title, 20, lit ? LIT_TOP : WHITE, true, true);
    p.Fill(x + 14, y + 42, 140, 1, DARK_GOLD);
    Box(p, x + 24, y + 50, 120, 100, Mix(t.Colour, NAVY_BOTTOM, 0.5), Mix(t.Colour, NAVY_BOTTOM, 0.8),
        lit ? LIT_TOP : DARK_GOLD);
    Emblem(p, kind, x + 84.0, y + 98.0, t.Colour);
    for (uint32_t i = 0; i < 3; ++i) Text(p, int(x + 84), int(y + 162 + 20 * i), t.Lines[i], 14, PALE, true);
    Box(p, x + 24, y + 232, 120, 30, lit ? LIT_TOP : Rgba(0x30, 0x38, 0x60), lit ? LIT_BOTTOM : Rgba(0x18, 0x1C, 0x34),
        lit ? WHITE : DARK_GOLD);
    Text(p, int(x + 84), int(y + 238), "10000 G", 16, lit ? INK : GOLD, true);
}

Picture TrainingPanels() {
    Picture p(504, 558);
    for (int kind = 0; kind < 3; ++kind)
        for (bool lit : {false, true}) TrainingPanel(p, kind, lit);
    return p;
}

// The yes and no buttons lie at (46, 86) and (146, 86) in the box.
Picture ConfirmBox() {
    Picture p(301, 148);
    NavyBox(p, 0, 0, 301, 148);
    Text(p, 150, 18, "この修行を受けますか？", 20, WHITE, true, true);
    Text(p, 150, 52, "費用　10000 G", 16, GOLD, true);
    Button(p, 46, 86, 100, 40, "はい", false, 18);
    Button(p, 146, 86, 100, 40, "いいえ", false, 18);
    return p;
}

Picture YesNoHighlights() {
    Picture p(200, 40);
    Button(p, 0, 0, 100, 40, "はい", true, 18);
    Button(p, 100, 0, 100, 40, "いいえ", true, 18);
    return p;
}

// The hint on the left strip; the money (digits at (78, 12) of the right
// strip) on the other.
Picture BottomStrips() {
    Picture p(216, 86);
    NavyBox(p, 0, 0, 216, 43);
    Text(p, 108, 6, "修行をひとつ選んでください", 14, WHITE, true);
    Text(p, 108, 23, "右クリックでやめる", 12, PALE, true);
    NavyBox(p, 0, 43, 216, 43);
    Text(p, 10, 56, "所持金", 16, GOLD);
    Text(p, 196, 56, "G", 16, GOLD);
    return p;
}

}  // namespace

std::map<int32_t, EntrySpec> DemoTownGmb00() {
    std::map<int32_t, EntrySpec> e;
    e[6] = Png(QuestBoard());
    e[7] = Png(QuestIcons());
    e[8] = Png(QuestCard());
    e[9] = Png(RewardBox());
    e[10] = Png(SortieSizeBox());
    e[16] = Png(TownHighlights());
    e[17] = Png(TownPanel());
    e[45] = Png(ConfirmBox());
    e[46] = Png(TrainingPanels());
    e[47] = Png(BottomStrips());
    e[48] = Png(YesNoHighlights());
    return e;
}

}  // namespace builders
