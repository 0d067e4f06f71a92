/*
 * Turns picture numbers into archive paths and entries, then loads the picture. Each kind is a
 * constant record of its key table, path format and error text, and the public loaders differ in
 * the record they pass and in how they build the key. Control runs from a public loader to
 * LoadSheet or LoadAlpha, which call Locate and, when it succeeds, hand the path and entry to the
 * image loader.
 */
#include "graphics/numbered.h"

#include "graphics/resident.h"
#include "graphics/resourcekeys.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"

#include <cstdio>

namespace {

// pathFormat receives the archive number and badNumber the key that was not found, so each needs
// exactly one integer conversion.
struct NumberedKind {
    std::span<const int32_t> keys;
    const char* pathFormat;
    const char* badNumber;  // UTF-8; shown in Shift-JIS
};

const NumberedKind BUSTUP{BUSTUP_KEYS, ".\\HD\\BUstup%02d.aif", "Bustup(WU) の番号が不正です。\nindex : %d"};
const NumberedKind FACE{FACE_KEYS, ".\\HD\\Face%02d.aif", "Face(BU) の番号が不正です。\nindex : %d"};
const NumberedKind CHAR{CHAR_KEYS, ".\\HD\\Char%02d.aif", "Char(ch) の番号が不正です。\nindex : %d"};
const NumberedKind SCRIPT_IMAGE{SCRIPT_IMAGE_KEYS, ".\\HD\\Script%02d.aif", "Script(VS) の番号が不正です。\nindex : %d"};
const NumberedKind MAGIC{MAGIC_KEYS, ".\\HD\\MAGIC%02d.aif", "Magic の番号が不正です。\nindex : %d"};
const NumberedKind MAGICSIM{MAGICSIM_KEYS, ".\\HD\\MagicSim%02d.aif", "MagicSim の番号が不正です。\nindex : %d"};
const NumberedKind BACKGRD{BACKGRD_KEYS, ".\\HD\\Backgrd%02d.aif", "BackGrd の番号が不正です。\nindex : %d"};
const NumberedKind BGANI{BGANI_KEYS, ".\\HD\\BGAni%02d.aif", "Bgani の番号が不正です。\nindex : %d"};

// The archive path and entry of a number; false after the box for a number
// the kind does not have.
bool Locate(const NumberedKind& kind, int32_t key, char (&path)[260], int32_t& entry) {
    // A binary search relies on the key table being in ascending order. The result is a position
    // in that table, not the key itself.
    const int32_t position = BinarySearchKey(kind.keys, key);
    if (position < 0) {
        // The box shows the finished key, so a pair appears as its combined number.
        MessageBoxf(true, MB_NONE, WINDOW_TITLE, SJ(kind.badNumber), key);
        return false;
    }
    // With 64 entries per archive, position 130 gives archive 2 and entry 2; the %02d writes that
    // archive as 02.
    std::snprintf(path, sizeof path, kind.pathFormat, position / ENTRIES_PER_ARCHIVE);
    entry = position % ENTRIES_PER_ARCHIVE;
    return true;
}

int LoadSheet(const NumberedKind& kind, CSpriteSheet& sheet, int32_t key, int systemMemory) {
    char path[260];
    int32_t entry = 0;
    // An unknown number returns 0 before the sheet is touched.
    if (!Locate(kind, key, path, entry)) return 0;
    return LoadSpriteImage(path, entry, sheet, 1, systemMemory);
}

int LoadAlpha(const NumberedKind& kind, CAlphaDDS7& surface, int32_t key, int systemMemory) {
    char path[260];
    int32_t entry = 0;
    if (!Locate(kind, key, path, entry)) return 0;
    return LoadAlphaImage(path, entry, surface, 1, systemMemory);
}

// a x 100 + b in the program's 32-bit arithmetic, wrapping as it does.
int32_t Pair(int32_t a, int32_t b) {
    // Pair(12, 5) is 1205. Pairs are unique only while b stays within 0 to 99: (1, 105) and (2, 5)
    // both give 205.
    return static_cast<int32_t>(static_cast<uint32_t>(a) * 100u + static_cast<uint32_t>(b));
}

}  // namespace

int LoadBustup(CAlphaDDS7& surface, int32_t a, int32_t b, int systemMemory) {
    return LoadAlpha(BUSTUP, surface, Pair(a, b), systemMemory);
}

int LoadFace(CAlphaDDS7& surface, int32_t a, int32_t b, int systemMemory) {
    return LoadAlpha(FACE, surface, Pair(a, b), systemMemory);
}

int LoadChar(CSpriteSheet& sheet, int32_t number, int systemMemory) {
    return LoadSheet(CHAR, sheet, number, systemMemory);
}

int LoadScriptImage(CSpriteSheet& sheet, int32_t number, int systemMemory) {
    return LoadSheet(SCRIPT_IMAGE, sheet, number, systemMemory);
}

int LoadMagic(CSpriteSheet& sheet, int32_t number, int alternate, int systemMemory) {
    // Added as unsigned, so a number near the top of the range wraps instead of overflowing a
    // signed value.
    const int32_t key = alternate ? static_cast<int32_t>(static_cast<uint32_t>(number) + 100u) : number;
    return LoadSheet(MAGIC, sheet, key, systemMemory);
}

int LoadMagicSim(CSpriteSheet& sheet, int32_t a, int32_t b, int systemMemory) {
    return LoadSheet(MAGICSIM, sheet, Pair(a, b), systemMemory);
}

int LoadBackgrd(CSpriteSheet& sheet, int32_t number, int systemMemory) {
    return LoadSheet(BACKGRD, sheet, number, systemMemory);
}

int LoadBGAni(CSpriteSheet& sheet, int32_t a, int32_t b, int systemMemory) {
    return LoadSheet(BGANI, sheet, Pair(a, b), systemMemory);
}
