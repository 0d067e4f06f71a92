// The text window's picture tables. They are content: which face and
// bust-up pictures a set holds and which archive picture each window
// picture is. Sets are character types and a set's pictures are numbered
// from 1, so a set s picture n is the numbered picture s x 100 + n.
#include "script/message.h"

#include "game/tables.h"

namespace {

constexpr int PICTURES_PER_SET = 10;
constexpr int WINDOW_PICTURE_COUNT = 256;  // GMB pictures 0 to 255

bool SetEntry(uint8_t set, uint8_t number, uint16_t& a, uint16_t& b) {
    if (set >= CHAR_TYPE_COUNT || number < 1 || number > PICTURES_PER_SET) return false;
    a = set;
    b = number;
    return true;
}

}  // namespace

bool FaceSetEntry(uint8_t set, uint8_t number, uint16_t& a, uint16_t& b) { return SetEntry(set, number, a, b); }

bool BustupSetEntry(uint8_t set, uint8_t number, uint16_t& a, uint16_t& b) { return SetEntry(set, number, a, b); }

bool WindowPictureEntry(int32_t n, int32_t& gmbNumber) {
    if (n < 0 || n >= WINDOW_PICTURE_COUNT) return false;
    gmbNumber = n;
    return true;
}
