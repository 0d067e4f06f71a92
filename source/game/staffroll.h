// The ending credits: the 62 lines that scroll up the screen and the
// pictures behind them, and how the route the story took orders them.
#pragma once

#include <cstdint>

struct StaffRollFont {
    int32_t Height;
    int32_t Weight;
    uint32_t Text, Shadow, Outline;  // 0x00BBGGRR
};
constexpr int STAFF_ROLL_FONT_COUNT = 4;
extern const StaffRollFont STAFF_ROLL_FONTS[STAFF_ROLL_FONT_COUNT];
constexpr const char* STAFF_ROLL_FACE = "ＭＳ ゴシック";

// Alignment: 0 left edge at x 360, 1 right edge at x 600, 2 centred on
// x 460 (any other value as 0).
enum : int32_t { ROLL_LEFT = 0, ROLL_RIGHT = 1, ROLL_CENTRE = 2 };
struct StaffRollLine {
    const char* Text;  // UTF-8; empty for a spacer
    int32_t Alignment;
    int32_t Font;    // 0 to 3
    int32_t Factor;  // the next line starts Factor x this line's height + Gap below it
    int32_t Gap;
};
constexpr int STAFF_ROLL_LINE_COUNT = 62;
extern const StaffRollLine STAFF_ROLL_LINES[STAFF_ROLL_LINE_COUNT];

struct StaffRollPicture {
    int32_t WaitMs;
    int32_t FadeMs;
    int32_t Background;
};
constexpr int STAFF_ROLL_PICTURE_COUNT = 9;
extern const StaffRollPicture STAFF_ROLL_PICTURES[STAFF_ROLL_PICTURE_COUNT];

// Row route - 2 gives the pictures' order; a route outside 2 to 11 takes
// the plain order of the last row.
constexpr int STAFF_ROLL_ROUTES = 10;
constexpr int STAFF_ROLL_PLAIN_ORDER = 9;
extern const uint8_t STAFF_ROLL_ORDER[STAFF_ROLL_ROUTES][STAFF_ROLL_PICTURE_COUNT];
int StaffRollOrderRow(int route);
