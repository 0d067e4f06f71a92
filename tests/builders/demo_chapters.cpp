// The demo's chapters after the first battle: back in the town a quest is
// chosen and the party gets ready in the town menu, the second battle is
// fought in the harbour cave, a festival night is walked three times, a
// training is paid for in the morning, and the ending rolls the credits and
// offers the start-over save.
#include "builders/demo_data.h"
#include "builders/demo_paint.h"
#include "builders/script_asm.h"
#include "game/quests.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace builders {

namespace {

// ------------------------------------------------------------ pictures

// A house front: wall, roof, door, windows lit or dark.
void House(Picture& p, uint32_t x, uint32_t top, uint32_t w, uint32_t ground, uint32_t wall, uint32_t roof, bool lit) {
    p.Fill(x, top, w, ground - top, wall);
    p.Fill(x - 6, top - 14, w + 12, 14, roof);
    p.Fill(x + w / 2 - 10, ground - 34, 20, 34, Rgba(0x50, 0x34, 0x20));
    for (uint32_t wy = top + 14; wy + 22 < ground - 36; wy += 32)
        for (uint32_t wx = x + 10; wx + 16 < x + w - 6; wx += 30)
            p.Fill(wx, wy, 16, 20, lit ? Rgba(0xFF, 0xD8, 0x70) : Rgba(0x50, 0x68, 0x90));
}

// A hanging sign over a shop door with its word on it.
void Sign(Picture& p, int cx, int y, const char* word, uint32_t colour) {
    const uint32_t w = 104, h = 34;
    const uint32_t x = uint32_t(cx) - w / 2;
    p.Fill(uint32_t(cx) - 30, uint32_t(y) - 10, 2, 10, Rgba(0x30, 0x20, 0x10));
    p.Fill(uint32_t(cx) + 28, uint32_t(y) - 10, 2, 10, Rgba(0x30, 0x20, 0x10));
    RoundedBox(p, x, uint32_t(y), w, h, 6, Mix(colour, WHITE, 0.2), colour, GOLD, 2);
    Text(p, cx, y + 7, word, 18, WHITE, true, true);
}

// The town menu's picture: the harbour square by day, the weapon smith,
// the magic shop and the inn around it, the sea behind. The lower left,
// where the menu's buttons lie, is the square's paving.
Picture TownSquare() {
    Picture p(640, 480);
    VerticalGradient(p, 0, 0, 640, 200, Rgba(0x58, 0x98, 0xE0), Rgba(0xC8, 0xE4, 0xF8));
    VerticalGradient(p, 0, 150, 640, 60, Rgba(0x30, 0x70, 0xB0), Rgba(0x50, 0x90, 0xC8));
    for (int i = 0; i < 9; ++i) Disc(p, 60 + 70 * i, 60 + 14 * (i % 3), 16 + 4 * (i % 2), Rgba(0xF4, 0xF8, 0xFF));
    // The harbour wall with the masts of the boats behind it.
    VerticalGradient(p, 0, 206, 640, 94, Rgba(0x98, 0x8C, 0x80), Rgba(0x70, 0x64, 0x5C));
    for (uint32_t x = 0; x < 640; x += 32) p.Fill(x, 206, 2, 94, Rgba(0x60, 0x58, 0x50));
    for (uint32_t k = 0; k < 5; ++k) p.Fill(200 + 120 * k, 100, 4, 106, Rgba(0x50, 0x38, 0x24));
    VerticalGradient(p, 0, 300, 640, 180, Rgba(0xC0, 0xB0, 0x94), Rgba(0x88, 0x78, 0x60));
    for (uint32_t y = 310; y < 480; y += 22)
        for (uint32_t x = (y / 22) % 2 * 20; x < 640; x += 40) Frame(p, x, y, 40, 22, Rgba(0x9C, 0x8C, 0x70));
    House(p, 20, 170, 170, 300, Rgba(0xC8, 0xA8, 0x88), Rgba(0x80, 0x38, 0x28), false);
    House(p, 230, 140, 180, 300, Rgba(0xB8, 0xB0, 0xD0), Rgba(0x48, 0x38, 0x80), false);
    House(p, 450, 160, 170, 300, Rgba(0xD8, 0xC8, 0xA0), Rgba(0x38, 0x68, 0x40), false);
    Sign(p, 105, 196, "武器・防具", Rgba(0x90, 0x30, 0x20));
    Sign(p, 320, 166, "魔法の店", Rgba(0x40, 0x30, 0x90));
    Sign(p, 535, 186, "宿屋", Rgba(0x30, 0x70, 0x40));
    // A fountain in the square and a lamp post.
    Disc(p, 470, 392, 46, Rgba(0x90, 0x90, 0x98));
    Disc(p, 470, 392, 38, Rgba(0x50, 0x88, 0xC8));
    p.Fill(466, 340, 8, 52, Rgba(0x90, 0x90, 0x98));
    Disc(p, 470, 338, 9, Rgba(0xB8, 0xD8, 0xF8));
    p.Fill(600, 300, 6, 120, Rgba(0x30, 0x30, 0x38));
    Disc(p, 603, 296, 9, Rgba(0xFF, 0xF0, 0xB0));
    RoundedBox(p, 390, 8, 240, 40, 10, Rgba(0x28, 0x30, 0x58, 0xFF), Rgba(0x10, 0x14, 0x30), GOLD, 2);
    Text(p, 510, 16, "港町パリサン", 22, WHITE, true, true);
    return p;
}

// The night walk's map: the town from above at night, a building under or
// above each of the walk's four spots (the tavern, the harbour's lighthouse,
// the church, the square's market),
// streets between them, the sea along the right.
Picture NightMap() {
    Picture p(640, 480);
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x) {
            const uint32_t n = Hash(x / 4, y / 4) % 10;
            p.Set(x, y, Rgba(uint8_t(0x18 + n), uint8_t(0x20 + n), uint8_t(0x30 + n)));
        }
    // The sea and the quay.
    for (uint32_t y = 0; y < 480; ++y) {
        const uint32_t shore = 600 - uint32_t(20 * std::sin(y / 60.0) + 20) - (y > 300 ? (y - 300) / 2 : 0);
        p.Fill(shore, y, 640 - shore, 1, Rgba(0x0C, 0x1C, 0x40));
        p.Fill(shore - 4, y, 4, 1, Rgba(0x70, 0x68, 0x58));
    }
    // Streets: two long ones and the crossings.
    const uint32_t street = Rgba(0x40, 0x40, 0x48);
    p.Fill(0, 250, 640, 26, street);
    p.Fill(200, 0, 24, 480, street);
    p.Fill(420, 130, 22, 350, street);
    p.Fill(60, 150, 380, 18, street);
    // Roofs with lit windows all over the town.
    for (int i = 0; i < 26; ++i) {
        const uint32_t x = 20 + uint32_t(i * 97 % 560), y = 20 + uint32_t(i * 61 % 420);
        if ((x > 180 && x < 240) || (y > 230 && y < 290) || x > 470) continue;
        p.Fill(x, y, 38, 26, Rgba(0x38, 0x2C, 0x30));
        Frame(p, x, y, 38, 26, Rgba(0x20, 0x18, 0x1C));
        p.Fill(x + 8, y + 9, 6, 6, Rgba(0xF0, 0xC0, 0x60));
        p.Fill(x + 24, y + 9, 6, 6, Rgba(0xF0, 0xC0, 0x60));
    }
    // The tavern below spot 0, warm light in its door.
    p.Fill(470, 352, 124, 70, Rgba(0x60, 0x34, 0x24));
    Frame(p, 470, 352, 124, 70, Rgba(0x30, 0x18, 0x10), 2);
    for (uint32_t k = 0; k < 4; ++k) p.Fill(482 + 28 * k, 372, 14, 14, Rgba(0xFF, 0xC8, 0x58));
    p.Fill(524, 400, 20, 22, Rgba(0xFF, 0xE0, 0x90));
    // The lighthouse above spot 1, its beam over the sea.
    Disc(p, 575, 52, 22, Rgba(0xE8, 0xE4, 0xD8));
    Disc(p, 575, 52, 10, Rgba(0xFF, 0xF0, 0x90));
    for (int k = 0; k < 60; ++k) p.Fill(uint32_t(575 + k), uint32_t(52 - k / 4), 1, uint32_t(1 + k / 6), Rgba(0xFF, 0xF4, 0xB8, 0xFF));
    // The church above spot 2: a hall with a bright round window.
    p.Fill(62, 96, 104, 76, Rgba(0xD8, 0xD4, 0xE4));
    p.Fill(56, 84, 116, 12, Rgba(0x70, 0x68, 0x90));
    Disc(p, 114, 128, 16, Rgba(0xA0, 0xD0, 0xFF));
    // The square above spot 3: the night market's stalls with lanterns.
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t x = 478 + 32 * k;
        p.Fill(x, 186, 26, 26, k % 2 ? Rgba(0xC0, 0x40, 0x40) : Rgba(0xE0, 0xD0, 0xB0));
        Disc(p, x + 13, 180, 5, Rgba(0xFF, 0x90, 0x40));
    }
    RoundedBox(p, 12, 424, 200, 44, 10, Rgba(0x28, 0x24, 0x48), Rgba(0x10, 0x0C, 0x24), GOLD, 2);
    Text(p, 112, 434, "夜の港町", 22, WHITE, true, true);
    return p;
}

// The town on the festival night: the street under a dark sky, stars, the
// moon, every window and a string of lanterns alight.
Picture NightTown() {
    Picture p(640, 480);
    VerticalGradient(p, 0, 0, 640, 320, Rgba(0x08, 0x0C, 0x28), Rgba(0x30, 0x28, 0x58));
    for (uint32_t i = 0; i < 70; ++i) p.Fill((i * 89) % 640, (i * 53) % 220, 2, 2, Rgba(0xE8, 0xE8, 0xFF));
    Disc(p, 520, 70, 30, Rgba(0xFF, 0xF4, 0xD0));
    Disc(p, 532, 62, 26, Rgba(0x10, 0x14, 0x34));
    VerticalGradient(p, 0, 320, 640, 160, Rgba(0x50, 0x44, 0x40), Rgba(0x20, 0x1C, 0x1C));
    const uint32_t walls[] = {Rgba(0x68, 0x58, 0x50), Rgba(0x58, 0x4C, 0x48), Rgba(0x70, 0x64, 0x58)};
    for (int i = 0; i < 6; ++i) {
        const uint32_t x = 10 + uint32_t(i) * 105, h = 120 + uint32_t((i * 37) % 90), top = 320 - h;
        House(p, x + 6, top, 84, 320, walls[i % 3], Rgba(0x40, 0x20, 0x20), true);
    }
    for (int x = 0; x < 640; x += 4) {
        const int y = 150 + int(18 * std::sin(x / 102.0 * 3.14159));
        p.Fill(uint32_t(x), uint32_t(y), 4, 1, Rgba(0x30, 0x28, 0x20));
    }
    for (int i = 0; i < 12; ++i) {
        const int x = 25 + 52 * i, y = 152 + int(18 * std::sin(x / 102.0 * 3.14159));
        Disc(p, x, y + 8, 7, i % 2 ? Rgba(0xFF, 0x70, 0x40) : Rgba(0xFF, 0xC0, 0x50));
    }
    return p;
}

// The ending: dawn over the sea, a ship setting out.
Picture EndingPicture() {
    Picture p = Landscape(4, 640, 480);
    VerticalGradient(p, 0, 0, 640, 200, Rgba(0x30, 0x40, 0x80), Rgba(0xF8, 0xB8, 0x80));
    Disc(p, 320, 288, 44, Rgba(0xFF, 0xE0, 0x90));
    VerticalGradient(p, 0, 288, 640, 192, Rgba(0xE0, 0x98, 0x70), Rgba(0x20, 0x30, 0x60));
    for (uint32_t y = 296; y < 470; y += 9) p.Fill(300 - (y - 288) / 3, y, 40 + (y - 288) / 1, 2, Rgba(0xFF, 0xE8, 0xB0));
    // The ship: hull, mast, sails.
    p.Fill(130, 330, 150, 22, Rgba(0x40, 0x28, 0x18));
    for (uint32_t k = 0; k < 16; ++k) p.Fill(130 + k, 330 + k, 1, 22 - k, Rgba(0xE0, 0x98, 0x70));
    p.Fill(200, 230, 5, 100, Rgba(0x30, 0x20, 0x10));
    for (uint32_t row = 0; row < 70; ++row) p.Fill(206, 240 + row, 10 + row, 1, Rgba(0xF4, 0xEC, 0xDC));
    for (uint32_t row = 0; row < 60; ++row) p.Fill(194 - row, 250 + row, row, 1, Rgba(0xE8, 0xE0, 0xD0));
    Text(p, 320, 40, "港町パリサン", 40, WHITE, true, true);
    return p;
}

// ------------------------------------------------------------ the second battle

// The harbour cave: cliffs along the top and the right, the cave's mouth
// ('C') by the general's place, a beach and the sea on the lower left.
constexpr const char* CAVE_CELLS[DEMO_BATTLE_ROWS] = {
    "HHHHHHHHHHHHHHHHHHHH",
    "HHH....TT.....HHHHHH",
    "H.......T..R....HHHH",
    "H..ss.........R..HHH",
    "H.sss....TT.......HH",
    "..sss....TT........H",
    "..ss...R...........C",
    "..ss.........HH.....",
    "..sss........HH.....",
    ".sss....R..........H",
    "sss~~~......TT....HH",
    "ss~~~~~~.....T...HHH",
    "~~~~~~~~~~......HHHH",
    "~~~~~~~~~~~~~~~~~~~~",
};

// ------------------------------------------------------------ scripts

// Faces: set 0 the hero, 14 the priestess who found him, 4 the knight; 255
// none. Every page is a place to come back to: a game saved on it loads
// onto it. The text window closes (SCOM_SHOW) before a scene fades out.
constexpr const char* TOWN = R"(
    SCOM_BGM 3
    SCOM_SCENE 1000
    SCOM_SHOW
    SCOM_CAPTION "港町パリサン"
    SCOM_AUTOSAVE
    SCOM_MSGEX 10020003, 2, 14, 1, 0, 0, "おかえりなさい！#町のみんなが、あなたたちに#お礼を言いたいって。#"
    SCOM_MSGEX 0, 2, 4, 1, 0, 0, "ギルドに依頼が二つ届いているわ。#どちらを引き受ける？#"
    SCOM_SET v0, 1
    SCOM_QUESTSELECT 1, 21, 22, 0
    SCOM_IFEQ v0, 2, temple
    SCOM_SETQUEST 21
    SCOM_SET v50, 21
    SCOM_MSGEX 0, 2, 0, 1, 0, 0, "密輸船の一味を捕まえよう。#洞窟に隠れているらしい。#"
    SCOM_GOTO ready
temple:
    SCOM_SETQUEST 22
    SCOM_SET v50, 22
    SCOM_MSGEX 0, 2, 0, 1, 0, 0, "洞窟の封印を確かめに行こう。#"
ready:
    SCOM_MSGEX 0, 2, 4, 1, 0, 0, "出発の前に、町で支度を整えましょう。#"
    SCOM_TOWNMENU 400502, 1, 0
    SCOM_MSGEX 0, 2, 0, 1, 0, 0, "準備はできた。#港の洞窟へ向かおう！#"
    SCOM_SHOW
    SCOM_FADEOUT
    SCOM_WAIT 1300
    SCOM_JUMPSCRIPT 21
)";

// Both quests are fought in the harbour cave; the party is the one the
// town's hub sent out. A retry starts here again.
constexpr const char* SECOND_BATTLE = R"(
    SCOM_BGMSTOP
    SCOM_STAGEBANNER 1, 1, 0
    SCOM_SCENE 21
    SCOM_CAMERA 102, 106, 0
    SCOM_ACTOR 0, 6, 0, 4
    SCOM_ACTOR 0, 7, 4, 4
    SCOM_SHOW
    SCOM_BGM 4
    SCOM_ACTORWALK 0, 6, 0, 3, 6, 4
    SCOM_ACTORWALK 0, 7, 4, 2, 7, 4
    SCOM_WAITACTORS
    SCOM_MSGEX 0, 2, 4, 1, 0, 0, "ここが港の洞窟……。#潮のにおいに混じって、#魔物の気配がするわ。#"
    SCOM_CAMERA 16, 7, 2
    SCOM_WAIT 400
    SCOM_MSGEX 0, 2, 255, 0, 0, 0, "魔将ヴァルガ「しつこい人間どもめ。#今度こそ海の藻屑にしてくれる！」#"
    SCOM_CAMERA 5, 7, 3
    SCOM_MSGEX 0, 2, 0, 1, 0, 0, "今度は逃がさないぞ、ヴァルガ！#"
    SCOM_CONDCLEAR
    SCOM_WINDEFEAT 40
    SCOM_WINALL
    SCOM_LOSECHR 0
    SCOM_LOSEALL
    SCOM_ADDPCVAR 3, 6, v10, 4, 0
    SCOM_ADDPCVAR 2, 7, v11, 4, 0
    SCOM_ADDPCVAR 3, 8, v12, 4, 0
    SCOM_ADDENEMY 9, 4, 31, 3, 3, 70, 1, 5, 52, 10, 4, 2, 9, 40, 0, 0, 1, 0, 0
    SCOM_ADDENEMY 10, 9, 31, 3, 3, 70, 1, 5, 52, 10, 4, 2, 9, 40, 0, 0, 1, 0, 0
    SCOM_ADDENEMY 13, 6, 26, 3, 3, 80, 1, 5, 54, 12, 6, 2, 7, 50, 0, 0, 1, 0, 0
    SCOM_ADDENEMY 14, 11, 45, 3, 3, 60, 1, 6, 50, 10, 4, 2, 12, 60, 0, 0, 6, 0, 0
    SCOM_ADDENEMY 17, 7, 40, 3, 7, 260, 40, 0, 64, 14, 40, 12, 8, 600, 0, 0, 10, 3, 0
    SCOM_OBJECTIVES
    SCOM_BATTLE 99
    SCOM_BATTLEEND
    SCOM_MSGEX 0, 2, 4, 1, 0, 0, "ヴァルガは海の向こうへ逃げていったわ。#これでもう、港は大丈夫ね。#"
    SCOM_QUESTDONE
    SCOM_SHOW
    SCOM_FADEOUT
    SCOM_WAIT 1300
    SCOM_JUMPSCRIPT 22
)";

constexpr const char* FESTIVAL_NIGHT = R"(
    SCOM_BGM 9
    SCOM_SCENE 1003
    SCOM_SHOW
    SCOM_CAPTION "祭りの夜"
    SCOM_AUTOSAVE
    SCOM_MSGEX 10020004, 2, 14, 1, 0, 0, "今夜は港のお祭りよ。#せっかくだから、町を歩いてみたら？#"
    SCOM_MSGEX 0, 2, 255, 0, 0, 0, "祭りは三晩続きます。#毎晩ひとつ、行き先を選んでください。#"
    SCOM_SHOW
    SCOM_FADEOUT
    SCOM_WAIT 1300
    SCOM_NIGHTWALK 1002, 2, 23
    SCOM_JUMPSCRIPT 23
)";

// The walk's spots: the tavern, the harbour with its lighthouse, the church
// and the square with its night market; a spot visited again plays its
// second scene.
struct Spot {
    int16_t first, again;
    const char* scene;
};
constexpr Spot SPOTS[4] = {
    {12001, 500, R"(
    SCOM_MSGEX 0, 2, 4, 1, 0, 0, "酒場はにぎやかね。#船乗りたちが、北の大陸の話をしているわ。#"
    SCOM_MSGEX 0, 2, 0, 1, 0, 0, "北の大陸か……。#いつか行ってみたいな。#"
)"},
    {12002, 501, R"(
    SCOM_MSGEX 0, 2, 0, 1, 0, 0, "灯台の灯が、海を照らしている。#"
    SCOM_MSGEX 0, 2, 4, 1, 0, 0, "この灯が戻ったのも、#あなたのおかげよ。#"
)"},
    {12003, 502, R"(
    SCOM_MSGEX 10020005, 2, 14, 1, 0, 0, "教会では祭りの祈りが捧げられているわ。#旅の無事をお祈りしましょう。#"
)"},
    {12004, 503, R"(
    SCOM_MSGEX 0, 2, 255, 0, 0, 0, "夜市の商人「お祭りだからね、#これはおまけだよ！」#"
    SCOM_GETITEM 0, 0
    SCOM_MSGEX 0, 2, 255, 0, 0, 0, "傷薬をもらった。#"
)"},
};
constexpr const char* SPOT_AGAIN = R"(
    SCOM_MSGEX 0, 2, 0, 1, 0, 0, "昨日と同じ場所だ。#今夜は静かだな。#"
)";

std::string SpotScript(const char* scene) {
    return std::string("    SCOM_SCENE 1003\n    SCOM_SHOW\n") + scene +
           "    SCOM_SHOW\n    SCOM_FADEOUT\n    SCOM_WAIT 1300\n    SCOM_NIGHTWALKNEXT 1\n";
}

// The morning: a training at the town's school, sword, magic or defence,
// paid for in the paid choice when the party has the money; it raises the
// hero's, the knight's or both their levels.
constexpr const char* MORNING = R"(
    SCOM_BGM 3
    SCOM_SCENE 1000
    SCOM_SHOW
    SCOM_CAPTION "修行の朝"
    SCOM_MSGEX 0, 2, 4, 1, 0, 0, "朝になったわ。#町の道場で、腕利きの師範たちが#稽古をつけてくれるそうよ。#"
    SCOM_MSGEX 10020006, 2, 14, 1, 0, 0, "修行料は一万ゴールド。#剣、魔術、守りの三つから選べるわ。#"
    SCOM_HAVEGOLD 10000
    SCOM_IFEQ v0, 0, poor
    SCOM_PAIDCHOICE
    SCOM_SETV v51, v0
    SCOM_IFEQ v0, 0, later
    SCOM_IFEQ v0, 2, magic
    SCOM_IFEQ v0, 3, guard
    SCOM_LEVELUP 0, 1
    SCOM_MSGEX 0, 2, 0, 1, 0, 0, "剣の達人に稽古をつけてもらった。#腕が上がった気がする！#"
    SCOM_GOTO trained
magic:
    SCOM_LEVELUP 4, 1
    SCOM_MSGEX 0, 2, 4, 1, 0, 0, "老魔導士のもとで、魔法の理を学んだわ。#前よりずっと力が湧いてくる。#"
    SCOM_GOTO trained
guard:
    SCOM_LEVELUP 0, 1
    SCOM_LEVELUP 4, 1
    SCOM_MSGEX 0, 2, 4, 1, 0, 0, "騎士団の守りの型、#二人でしっかり身につけたわね。#"
trained:
    SCOM_MSGEX 0, 2, 0, 1, 0, 0, "いい修行になった。#さあ、港へ戻ろう。#"
    SCOM_GOTO ending
poor:
    SCOM_MSGEX 0, 2, 0, 1, 0, 0, "お金が足りない……。#修行はまたの機会にしよう。#"
    SCOM_GOTO ending
later:
    SCOM_MSGEX 0, 2, 0, 1, 0, 0, "今日はやめておこう。#また今度だ。#"
ending:
    SCOM_SHOW
    SCOM_FADEOUT
    SCOM_WAIT 1300
    SCOM_JUMPSCRIPT 40
)";

// The ending; replayed from its tile it stops before the credits.
constexpr const char* ENDING = R"(
    SCOM_BGM 5
    SCOM_SCENE 1004
    SCOM_SHOW
    SCOM_CAPTION "エンディング"
    SCOM_MSGEX 0, 2, 0, 1, 0, 0, "港町パリサンでの日々は、#ひとまずここまで。#"
    SCOM_MSGEX 0, 2, 4, 1, 0, 0, "また会いましょう。#次の冒険で。#"
    SCOM_UNLOCK 7
    SCOM_IFNE v95, 0, replayed
    SCOM_MSGEX 0, 2, 255, 0, 0, 0, "デモはこれで終わりです。#遊んでくれてありがとう！#"
    SCOM_SET v15, 5
    SCOM_STAFFROLL
    SCOM_OPENING
replayed:
    SCOM_MSGEX 0, 2, 255, 0, 0, 0, "回想はここまでです。#"
    SCOM_ENDREPLAY
)";

void PutScript(DemoFiles& files, int32_t number, const std::string& source) {
    char path[64];
    std::snprintf(path, sizeof path, ".\\HD\\Script\\%05d.bin", number);
    files[path] = script_asm::FileImage(script_asm::AssembleOrThrow(source));
}

}  // namespace

std::map<int32_t, Picture> ChapterBackgrounds() {
    std::map<int32_t, Picture> pictures;
    pictures.emplace(int32_t(DEMO_TOWN_PICTURE), TownSquare());
    pictures.emplace(int32_t(DEMO_NIGHT_MAP), NightMap());
    pictures.emplace(1003, NightTown());
    pictures.emplace(1004, EndingPicture());
    pictures.emplace(DEMO_SECOND_STAGE_MAP, StageMapPicture(CAVE_CELLS));
    return pictures;
}

DemoFiles DemoChapters() {
    DemoFiles files;
    AddStageGrids(files, DEMO_SECOND_STAGE_MAP, CAVE_CELLS);
    PutScript(files, DEMO_TOWN_SCENARIO, TOWN);
    PutScript(files, DEMO_SECOND_BATTLE_SCENARIO, SECOND_BATTLE);
    PutScript(files, DEMO_NIGHT_SCENARIO, FESTIVAL_NIGHT);
    // A spot plays its scenario from the game's table on a first visit, its
    // id + 500 on a later night.
    const NightWalkSpots& walk = NIGHT_WALK_SPOTS[DEMO_WALK_SET - 1];
    if (walk.count != std::size(SPOTS)) throw std::runtime_error("the night walk offers other spots");
    for (size_t k = 0; k < std::size(SPOTS); ++k)
        if (SPOTS[k].first != NIGHT_WALK_SCENARIOS[DEMO_WALK_SET - 1][k] || SPOTS[k].again != 500 + walk.spots[k])
            throw std::runtime_error("a night-walk spot plays another scenario");
    for (const Spot& spot : SPOTS) {
        PutScript(files, spot.first, SpotScript(spot.scene));
        PutScript(files, spot.again, SpotScript(SPOT_AGAIN));
    }
    PutScript(files, DEMO_MORNING_SCENARIO, MORNING);
    PutScript(files, DEMO_ENDING_SCENARIO, ENDING);
    return files;
}

}  // namespace builders
