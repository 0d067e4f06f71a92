// The opening's own content: the island's story told in twenty-one pages of
// narration over its pictures.
#include "game/opening.h"

namespace {

// One page of narration, a row per line. The event row carries only the array's address and no
// line count, so the row with the null text has to stay last to mark the end.
constexpr EventString TEXT_00[] = {
    {1, 125, 364, "遠い昔、大地は七つの国に"},
    {1, 215, 393, "分かれていた。"},
    {0, 0, 0, nullptr},
};

// Rows that begin with 1 are spaced for 29 units a character and centred on 320: twelve characters
// start at 320 - 12 * 14.5 = 146, eleven at 160. The second line sits 29 lower, 364 to 393.
// Changing a text means working out its start again.
constexpr EventString TEXT_01[] = {
    {1, 146, 364, "海に囲まれた小さな島に、"},
    {1, 160, 393, "ひとつの王国があった。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_02[] = {
    {1, 131, 364, "王国は長く平和の中にあり、"},
    {1, 146, 393, "人々は争いを忘れていた。"},
    {0, 0, 0, nullptr},
};

// Rows that begin with 0 use a tighter layout of 20 units a character, still centred on 320: ten
// characters start at 320 - 10 * 10 = 220, twelve at 200. The lines are 26 apart, 372 to 398.
constexpr EventString TEXT_03[] = {
    {0, 220, 372, "ある年の冬、北の空が"},
    {0, 200, 398, "赤く燃えるように光った。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_04[] = {
    {0, 200, 372, "その夜から、森の獣たちは"},
    {0, 200, 398, "人の村を恐れなくなった。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_05[] = {
    {1, 160, 364, "街道には魔物があふれ、"},
    {1, 146, 393, "旅人の姿は消えていった。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_06[] = {
    {1, 146, 364, "王は騎士たちを集めたが、"},
    {1, 160, 393, "戻る者はわずかだった。"},
    {0, 0, 0, nullptr},
};

// Brackets and full stops count as whole characters: the second line has fourteen, so 320 - 14 *
// 14.5 = 117.
constexpr EventString TEXT_07[] = {
    {1, 160, 364, "古い書物は告げていた。"},
    {1, 117, 393, "「封印が解ける時が来る」と。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_08[] = {
    {1, 204, 364, "封印を守る一族は"},
    {1, 146, 393, "遠い昔に姿を消していた。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_09[] = {
    {1, 218, 364, "残されたのは、"},
    {1, 131, 393, "一振りの剣と古い地図だけ。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_10[] = {
    {1, 218, 364, "港町の片隅で、"},
    {1, 146, 393, "一人の若者が目を覚ます。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_11[] = {
    {1, 117, 364, "若者は何も覚えていなかった。"},
    {1, 189, 393, "自分の名前さえも。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_12[] = {
    {1, 218, 364, "ただ、胸の奥に"},
    {1, 146, 393, "消えない炎が灯っていた。"},
    {0, 0, 0, nullptr},
};

// Back to the 20-unit layout: six characters start at 320 - 60 = 260.
constexpr EventString TEXT_13[] = {
    {0, 260, 372, "やがて若者は"},
    {0, 200, 398, "仲間と出会うことになる。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_14[] = {
    {0, 250, 372, "剣を振るう者、"},
    {0, 210, 398, "魔法を紡ぐ者、祈る者。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_15[] = {
    {1, 218, 364, "彼らの歩む道は"},
    {1, 175, 393, "決して平らではない。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_16[] = {
    {1, 131, 364, "裏切りがあり、別れがあり、"},
    {1, 146, 393, "涙を流す夜もあるだろう。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_17[] = {
    {1, 175, 364, "それでも、朝は来る。"},
    {1, 160, 393, "歩き続ける者のもとに。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_18[] = {
    {1, 175, 364, "これは、失われた名を"},
    {1, 189, 393, "取り戻す旅の物語。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_19[] = {
    {1, 175, 364, "そして、ひとつの島が"},
    {1, 189, 393, "光を取り戻す物語。"},
    {0, 0, 0, nullptr},
};

constexpr EventString TEXT_20[] = {
    {1, 204, 364, "物語は、港町から"},
    {1, 262, 393, "始まる。"},
    {0, 0, 0, nullptr},
};

}  // namespace

// After the first picture, the music and TEXT_00 come ten scenes of four rows: picture 247, the
// scene's own picture, then two pages, such as 247, 223, TEXT_01, TEXT_02. A last 247 and the end
// row close the table. That makes 1 + 10 * 2 = 21 pages and 2 + 10 * 2 + 1 = 23 picture changes. A
// row too many for OPENING_EVENT_COUNT does not compile; a row too few leaves a zeroed row at the
// end, which the assertions below catch.
constexpr EventCommand OPENING_EVENTS[OPENING_EVENT_COUNT] = {
    {1200, ECOM_CHANGEBG, 222, 0, nullptr, 0, 0, 0},  // the picture shown first
    {0, ECOM_CHANGEBG, 226, 2400, nullptr, 0, 0, 0},
    {2400, ECOM_BGM, 22, 0, nullptr, 0, 0, 0},
    {7800, ECOM_DRAWSTR, 0, 500, TEXT_00, 6800, 0, 0},
    {500, ECOM_CHANGEBG, 247, 1200, nullptr, 0, 0, 0},  // between the scenes
    {300, ECOM_CHANGEBG, 223, 1500, nullptr, 0, 9000, 0},
    {4200, ECOM_DRAWSTR, 0, 500, TEXT_01, 3400, 0, 0},
    {4500, ECOM_DRAWSTR, 0, 500, TEXT_02, 3600, 0, 0},
    {500, ECOM_CHANGEBG, 247, 1200, nullptr, 0, 0, 0},  // between the scenes
    {300, ECOM_CHANGEBG, 224, 1500, nullptr, 0, -10000, 0},
    {4200, ECOM_DRAWSTR, 0, 500, TEXT_03, 3400, 0, 0},
    {4500, ECOM_DRAWSTR, 0, 500, TEXT_04, 3600, 0, 0},
    {500, ECOM_CHANGEBG, 247, 1200, nullptr, 0, 0, 0},  // between the scenes
    {300, ECOM_CHANGEBG, 225, 1500, nullptr, 0, 0, 9500},
    {4200, ECOM_DRAWSTR, 0, 500, TEXT_05, 3400, 0, 0},
    {4500, ECOM_DRAWSTR, 0, 500, TEXT_06, 3600, 0, 0},
    {500, ECOM_CHANGEBG, 247, 1200, nullptr, 0, 0, 0},  // between the scenes
    {300, ECOM_CHANGEBG, 227, 1500, nullptr, 0, 11000, 0},
    {4200, ECOM_DRAWSTR, 0, 500, TEXT_07, 3400, 1, 0},
    {4500, ECOM_DRAWSTR, 0, 500, TEXT_08, 3600, 0, 0},
    {500, ECOM_CHANGEBG, 247, 1200, nullptr, 0, 0, 0},  // between the scenes
    {300, ECOM_CHANGEBG, 228, 1500, nullptr, 0, 0, -10500},
    {4200, ECOM_DRAWSTR, 0, 500, TEXT_09, 3400, 0, 0},
    {4500, ECOM_DRAWSTR, 0, 500, TEXT_10, 3600, 0, 0},
    {500, ECOM_CHANGEBG, 247, 1200, nullptr, 0, 0, 0},  // between the scenes
    {300, ECOM_CHANGEBG, 229, 1500, nullptr, 0, -9500, 0},
    {4200, ECOM_DRAWSTR, 0, 500, TEXT_11, 3400, 0, 0},
    {4500, ECOM_DRAWSTR, 0, 500, TEXT_12, 3600, 1, 0},
    {500, ECOM_CHANGEBG, 247, 1200, nullptr, 0, 0, 0},  // between the scenes
    {300, ECOM_CHANGEBG, 230, 1500, nullptr, 0, 12000, 0},
    {4200, ECOM_DRAWSTR, 0, 500, TEXT_13, 3400, 0, 0},
    {4500, ECOM_DRAWSTR, 0, 500, TEXT_14, 3600, 0, 0},
    {500, ECOM_CHANGEBG, 247, 1200, nullptr, 0, 0, 0},  // between the scenes
    {300, ECOM_CHANGEBG, 231, 1500, nullptr, 0, 0, 10000},
    {4200, ECOM_DRAWSTR, 0, 500, TEXT_15, 3400, 0, 0},
    {4500, ECOM_DRAWSTR, 0, 500, TEXT_16, 3600, 0, 0},
    {500, ECOM_CHANGEBG, 247, 1200, nullptr, 0, 0, 0},  // between the scenes
    {300, ECOM_CHANGEBG, 232, 1500, nullptr, 0, -11500, 0},
    {4200, ECOM_DRAWSTR, 0, 500, TEXT_17, 3400, 0, 0},
    {4500, ECOM_DRAWSTR, 0, 500, TEXT_18, 3600, 1, 0},
    {500, ECOM_CHANGEBG, 247, 1200, nullptr, 0, 0, 0},  // between the scenes
    {300, ECOM_CHANGEBG, 233, 1500, nullptr, 0, 10500, 0},
    {4200, ECOM_DRAWSTR, 0, 500, TEXT_19, 3400, 0, 0},
    {4500, ECOM_DRAWSTR, 0, 500, TEXT_20, 3600, 1, 0},
    {2000, ECOM_CHANGEBG, 247, 2000, nullptr, 0, 0, 0},  // the town the story starts in
    {0, ECOM_END, 0, 0, nullptr, 0, 0, 0},
};

namespace {

// Runs at compile time for the assertions, over the whole array including rows left zeroed.
constexpr int Count(int type) {
    int n = 0;
    for (const EventCommand& row : OPENING_EVENTS)
        if (row.Type == type) ++n;
    return n;
}
// A scene added or removed changes these totals, by two pictures and two pages each, and
// OPENING_EVENT_COUNT by four. Only the numbers are checked, not the order of rows or which text a
// row points to.
static_assert(Count(ECOM_CHANGEBG) == 23 && Count(ECOM_DRAWSTR) == 21 && Count(ECOM_BGM) == 1 && Count(ECOM_END) == 1);
// With the single end row counted above, this proves that no end row stands earlier and cuts the
// opening short.
static_assert(OPENING_EVENTS[OPENING_EVENT_COUNT - 1].Type == ECOM_END);

}  // namespace
