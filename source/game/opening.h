// The opening sequence's command list: pictures that cross-fade into each
// other and may scroll across their width or height, narration lines that
// fade in, stay, echo and fade out, and the music, each row starting when
// the one before it has run its time.
#pragma once

#include <cstdint>

enum : int32_t { ECOM_CHANGEBG = 0, ECOM_DRAWSTR = 1, ECOM_BGM = 2, ECOM_END = 3 };

struct EventString {
    int32_t Font;  // 0 the 20-pixel semi-bold gothic, 1 the 29-pixel mincho
    int32_t X, Y;
    const char* Text;  // UTF-8; null ends a row's list
};

struct EventCommand {
    int32_t Time;      // ms until the next row; for a picture, after its cross-fade
    int32_t Type;
    int32_t Argument;  // the picture's background position, or the music number
    int32_t Fade;      // ms of the picture's cross-fade, or of the text's fade in and out
    const EventString* Texts;
    int32_t Hold;      // ms from a text's start until its fade-out begins
    int32_t XScroll;   // picture: ms to cross its extra width (negative: right to left); text: echo when not 0
    int32_t YScroll;   // picture: ms to cross its extra height (negative: bottom to top)
};

constexpr int OPENING_EVENT_COUNT = 46;
constexpr int OPENING_MAX_TEXTS = 8;
extern const EventCommand OPENING_EVENTS[OPENING_EVENT_COUNT];
