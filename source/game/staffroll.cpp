// The staff roll: this project's own credits, by team and naming no one,
// and the fixed tables of its fonts, pictures and their order by route.
#include "game/staffroll.h"

// Lines pick a font by its index here. Colours hold blue first: 0xFFF7F0 is blue 255, green 247,
// red 240. The header's extern declaration gives these constexpr tables external linkage, which
// constexpr alone would not.
constexpr StaffRollFont STAFF_ROLL_FONTS[STAFF_ROLL_FONT_COUNT] = {
    {22, 500, 0xFFFFFF, 0, 0},
    {20, 500, 0xFFFFFF, 0, 0},
    {18, 700, 0xF7FFF7, 0, 0},
    {16, 700, 0xFFF7F0, 0, 0},
};

// Each row is text, alignment, font, factor, gap. Headings sit left and names right; a team's last
// name carries factor 4 and gap 12 to set off the next heading. At a line height of 16 that is 4 x
// 16 + 12 = 76, against 2 x 16 = 32 between names of one team.
constexpr StaffRollLine STAFF_ROLL_LINES[STAFF_ROLL_LINE_COUNT] = {
    {"Palisan", 2, 0, 4, 0},
    {"スタッフ", 2, 1, 8, 0},
    {"企画・原案", 0, 2, 2, 8},
    {"パリサン制作班", 1, 3, 4, 12},
    {"シナリオ", 0, 2, 2, 8},
    {"物語班", 1, 3, 2, 0},
    {"島の語り部の会", 1, 3, 4, 12},
    {"絵コンテ", 0, 2, 2, 8},
    {"演出班", 1, 3, 4, 12},
    {"キャラクターデザイン", 0, 2, 2, 8},
    {"人物画班", 1, 3, 2, 0},
    {"衣装の会", 1, 3, 4, 12},
    {"背景美術", 0, 2, 2, 8},
    {"背景班", 1, 3, 2, 0},
    {"港町の写生会", 1, 3, 4, 12},
    {"戦闘デザイン", 0, 2, 2, 8},
    {"戦闘設計班", 1, 3, 2, 0},
    {"地図作りの会", 1, 3, 4, 12},
    {"画面デザイン", 0, 2, 2, 8},
    {"画面設計班", 1, 3, 2, 0},
    {"文字組みの会", 1, 3, 4, 12},
    {"効果・演出", 0, 2, 2, 8},
    {"効果班", 1, 3, 2, 0},
    {"光と影の研究会", 1, 3, 4, 12},
    {"音楽", 0, 2, 2, 8},
    {"音楽班", 1, 3, 2, 0},
    {"笛と太鼓の会", 1, 3, 4, 12},
    {"効果音", 0, 2, 2, 8},
    {"録音班", 1, 3, 4, 12},
    {"プログラム", 0, 2, 2, 8},
    {"プログラム班", 1, 3, 2, 0},
    {"描画の会", 1, 3, 2, 0},
    {"音響の会", 1, 3, 2, 0},
    {"台本の会", 1, 3, 2, 0},
    {"道具の会", 1, 3, 4, 12},
    {"テストプレイ", 0, 2, 2, 8},
    {"試験班", 1, 3, 2, 0},
    {"夜更かしの会", 1, 3, 4, 12},
    {"品質管理", 0, 2, 2, 8},
    {"点検班", 1, 3, 4, 12},
    {"監修", 0, 2, 2, 8},
    {"古文書の会", 1, 3, 4, 12},
    {"字幕・翻訳", 0, 2, 2, 8},
    {"言葉の会", 1, 3, 4, 12},
    {"宣伝", 0, 2, 2, 8},
    {"広報班", 1, 3, 4, 12},
    {"協力", 0, 2, 2, 8},
    {"島の図書館", 1, 3, 2, 0},
    {"灯台守の皆さん", 1, 3, 2, 0},
    {"港町の皆さん", 1, 3, 4, 12},
    {"スペシャルサンクス", 0, 2, 2, 8},
    {"すべてのテストプレイヤー", 1, 3, 2, 0},
    {"島の猫たち", 1, 3, 2, 0},
    {"朝の灯台", 1, 3, 4, 12},
    {"制作", 0, 2, 2, 8},
    {"パリサン制作班", 1, 3, 4, 12},
    {"", 2, 3, 8, 0},
    {"そして", 2, 2, 2, 0},
    {"ここまで遊んでくださった", 2, 1, 2, 0},
    {"あなたへ", 2, 1, 8, 0},
    {"", 2, 3, 8, 0},
    {"THANK YOU FOR PLAYING", 2, 0, 16, 40},
};

// STAFF_ROLL_ORDER refers to these rows by index, so moving a row changes which picture a route
// ends on.
constexpr StaffRollPicture STAFF_ROLL_PICTURES[STAFF_ROLL_PICTURE_COUNT] = {
    {23133, 2500, 1100}, {23133, 2500, 1103}, {23133, 2500, 1105}, {23133, 2500, 1107}, {23133, 2500, 1109},
    {23133, 2500, 1112}, {23133, 2500, 1116}, {23133, 2500, 1118}, {23133, 2500, 1122},
};

// Route r + 2 shows picture r last; routes 10 and 11 end on picture 3 and in
// the plain order.
constexpr uint8_t STAFF_ROLL_ORDER[STAFF_ROLL_ROUTES][STAFF_ROLL_PICTURE_COUNT] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 0}, {0, 2, 3, 4, 5, 6, 7, 8, 1}, {0, 1, 3, 4, 5, 6, 7, 8, 2},
    {0, 1, 2, 4, 5, 6, 7, 8, 3}, {0, 1, 2, 3, 5, 6, 7, 8, 4}, {0, 1, 2, 3, 4, 6, 7, 8, 5},
    {0, 1, 2, 3, 4, 5, 7, 8, 6}, {0, 1, 2, 3, 4, 5, 6, 8, 7}, {0, 1, 2, 4, 5, 6, 7, 8, 3},
    {0, 1, 2, 3, 4, 5, 6, 7, 8},
};

int StaffRollOrderRow(int route) {
    // Route 2 gives row 0 and route 11 row 9; route 1 gives -1 and route 12 gives 10, which both
    // fall back to the plain order.
    const int row = route - 2;
    return row >= 0 && row < STAFF_ROLL_ROUTES ? row : STAFF_ROLL_PLAIN_ORDER;
}

namespace {

constexpr bool LinesKeepTheirRules() {
    for (const StaffRollLine& line : STAFF_ROLL_LINES) {
        if (line.Font < 0 || line.Font >= STAFF_ROLL_FONT_COUNT || line.Gap < 0 || line.Gap > 40) return false;
        if (line.Factor != 1 && line.Factor != 2 && line.Factor != 4 && line.Factor != 8 && line.Factor != 16)
            return false;
    }
    return true;
}
// A row left out of the table would be zero-filled, and its factor 0 fails here, so a short table
// stops the build just as a bad value does.
static_assert(LinesKeepTheirRules());

}  // namespace
