/*
 * Draws the fixed-layout pieces of the menu screens in two ways. Pictures go through Cell, which
 * copies one rectangle of a sheet; the other helpers turn column, row and state numbers into its
 * source and destination. Texts take two steps: a Build function binds a font, renders the strings
 * into masks the caller owns and releases the font, and the mask routines later paint those masks
 * without needing a font. The statistics panels join DrawNumber with records, and the comparison
 * computes a record for each way of wearing the candidate item.
 */
#include "screens/menudraw.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/members.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/pixelroutines.h"
#include "graphics/resident.h"
#include "script/message.h"
#include "shell/sjis.h"

namespace {

constexpr uint32_t MAIN_WINDOW_DC = 1;

// The rectangle holds corners, not sizes, so width and height are added to the source origin here
// and callers pass plain cell sizes.
void Cell(CDDS7& dest, CDDS7& sheet, int sx, int sy, int w, int h, int x, int y) {
    const plat::Rect source{sx, sy, sx + w, sy + h};
    sheet.Draw(dest, x, y, &source);
}

// Statistics AP to QP of a record, top to bottom.
int32_t StatRow(const CPartyRecord& r, int i) {
    // The callers count i from 0 to 4; anything outside 0 to 3 reads Qp.
    switch (i) {
        case 0: return r.Ap;
        case 1: return r.Dp;
        case 2: return r.Kp;
        case 3: return r.Amp;
        default: return r.Qp;
    }
}

constexpr int STATS_X = 429;
constexpr int STATS_Y = 68;
constexpr int STATS_STEP = 21;
constexpr int STATS_PLACES = 4;
constexpr int DIFFERENCE_PLACES = 3;
constexpr int ARROW_WIDTH = 16, ARROW_HEIGHT = 17;

struct CompareColumn {
    int Value, Arrow, Difference;
};
// The second set lies 105 pixels right of the first. Four digits of 10 pixels from 429 end at 469,
// which leaves room for the arrow at 471 and the difference at 489.
constexpr CompareColumn COMPARE_COLUMNS[2] = {{429, 471, 489}, {534, 576, 594}};

}  // namespace

// The column moves source and destination alike, so x is the left edge of the whole row: column 2
// reads from 62 and lands at x + 62.
void DrawCellSmallButton(CDDS7& dest, CDDS7& sheet, int x, int y, int c, int r) {
    Cell(dest, sheet, c * 31, r * 30, 31, 30, x + c * 31, y);
}

void DrawCellTwoButtons(CDDS7& dest, CDDS7& sheet, int c, int r) {
    Cell(dest, sheet, c * 62, r * 30, 62, 30, c * 62 + 18, 318);
}

void DrawCellThreeButtons(CDDS7& dest, CDDS7& sheet, int c, int r) {
    Cell(dest, sheet, c * 46, r * 30, 46, 30, c * 46 + 144, 318);
}

void DrawPageTitle(CDDS7& dest, CDDS7& sheet, int k) { Cell(dest, sheet, 0, k * 24, 100, 24, 268, 12); }

// Here the row moves both source and destination while the column only picks another picture for
// the same place. Rows are 32 pixels apart but 30 are copied; row 1 lands at y 76.
void DrawListButton(CDDS7& dest, CDDS7& sheet, int r, int c) {
    Cell(dest, sheet, c * 62, r * 32, 62, 30, 281, r * 32 + 44);
}

void DrawCharacterPicture(CDDS7& dest, CDDS7& sheet, int k) { Cell(dest, sheet, k * 216, 0, 216, 246, 18, 57); }

// Cells are 65 wide but stand 55 apart, so neighbours overlap by 10 pixels and the one drawn later
// covers the edge of the other.
void DrawPortraitCell(CDDS7& sheet, int k) { Cell(ScreenSurface, sheet, k * 65, 0, 65, 75, k * 55 + 13, 405); }

// Each r owns three consecutive sheet rows and s picks one of them: r 1 with s 2 is row 5, at y
// 305 of the sheet.
void DrawMemberStateCell(CDDS7& sheet, int k, int r, int s) {
    Cell(ScreenSurface, sheet, k * 55, (r * 3 + s) * 61, 55, 61, k * 55 + 18, 411);
}

void DrawSurfaceAt(CDDS7& dest, CDDS7& sheet, const plat::Rect& source, int x, int y) { sheet.Draw(dest, x, y, &source); }

void DrawMaskRecord(CDDS7& dest, const CAlphaMask& mask, int x, int y, uint32_t colour, uint32_t opacity) {
    // A mask without bits draws nothing, so list entries with no text can be passed without a
    // test.
    if (mask.Bits == nullptr || MaskFillBlit == nullptr) return;
    MaskFillBlit(&mask, 0, 0, static_cast<int>(mask.Width), static_cast<int>(mask.Height), &dest, x, y, colour,
                 opacity);
}

void DrawNumber(CDDS7& dest, int x, int y, int32_t value, CDDS7& strip, int width, int height, int places,
                int sourceX, int sourceY) {
    constexpr int DIGITS = 8;
    int digits[DIGITS] = {};
    uint32_t rest = value > 0 ? static_cast<uint32_t>(value) : 0;
    // Digits are stored lowest first: 57 becomes 7, 5, 0 and so on, and the index equals the
    // decimal place.
    for (int& d : digits) {
        d = static_cast<int>(rest % 10);
        rest /= 10;
    }
    int position = places - 1;
    int pen = x;
    // Skips leading zeros but still moves the pen, which keeps the number right-aligned. It stops
    // at place 0 so that zero shows a digit, and the test against DIGITS comes first to keep the
    // read inside the array. With 4 places of width 10, 57 draws its 5 at x + 20 and its 7 at x +
    // 30. A value with more digits than places loses its highest ones.
    while (position >= 1 && (position >= DIGITS || digits[position] == 0)) {
        --position;
        pen += width;
    }
    for (; position >= 0; --position) {
        Cell(dest, strip, sourceX + digits[position] * width, sourceY, width, height, pen, y);
        pen += width;
    }
}

void DrawNumberAuto(CDDS7& dest, int x, int y, int32_t value, CDDS7& strip, int places) {
    DrawNumber(dest, x, y, value, strip, static_cast<int>(strip.Width / 10), static_cast<int>(strip.Height), places, 0,
               0);
}

void DrawShadowedTextColour(CDDS7& dest, const CAlphaMask& mask, int x, int y, uint32_t colour) {
    DrawMaskRecord(dest, mask, x + 1, y + 1, LIST_TEXT_COLOURS[0].Shadow, 255);
    DrawMaskRecord(dest, mask, x, y, colour, 255);
}

void DrawShadowedText(CDDS7& dest, const CAlphaMask& mask, int x, int y, int state) {
    // The state is clamped, then mapped to a colour row, since the two numberings differ: state 3
    // takes row 4, the grey.
    const ListTextColour& pair = LIST_TEXT_COLOURS[LIST_STATE_COLOURS[std::clamp(state, 0, 3)]];
    // The shadow goes first so that the text covers it where they overlap.
    DrawMaskRecord(dest, mask, x + 1, y + 1, pair.Shadow, 255);
    DrawMaskRecord(dest, mask, x, y, pair.Text, 255);
}

int BuildItemListTexts(int32_t (&counts)[8], CAlphaMask (&names)[8], CAlphaMask (&descriptions)[8],
                       CAlphaMask (&shortTexts)[8], int page, const int32_t (&source)[CONSUMABLE_COUNT]) {
    if (!GlyphFont18Bold.BindDC(MAIN_WINDOW_DC)) return 0;
    // All eight entries are emptied before filling, so a short page keeps nothing of the page
    // shown before. On page 2 the ids end after 19, and entries 4 to 7 stay empty with count 0.
    for (int i = 0; i < CONSUMABLES_PER_PAGE; ++i) {
        names[i].Free();
        descriptions[i].Free();
        shortTexts[i].Free();
        counts[i] = 0;
    }
    const int32_t(&ids)[CONSUMABLES_PER_PAGE] = CONSUMABLE_PAGES[std::clamp(page, 0, CONSUMABLE_PAGE_COUNT - 1)];
    for (int i = 0; i < CONSUMABLES_PER_PAGE; ++i) {
        const int32_t id = ids[i];
        // Must come before the lookups, as -1 would index outside the counts.
        if (id < 0) break;
        RenderTextMask(GlyphFont18Bold, ItemName(id), names[i]);
        RenderTextMask(GlyphFont18Bold, ItemDescription(id), descriptions[i]);
        RenderTextMask(GlyphFont18Bold, ItemEffectText(id), shortTexts[i]);
        counts[i] = source[id];
    }
    GlyphFont18Bold.ReleaseDC();
    return 1;
}

int BuildMagicListTexts(CAlphaMask (&names)[10], CAlphaMask (&descriptions)[10], CAlphaMask (&costs)[10],
                        int partyIndex) {
    if (!GlyphFont18Bold.BindDC(MAIN_WINDOW_DC)) return 0;
    for (int i = 0; i < LEARNED_SPELL_SLOTS; ++i) {
        names[i].Free();
        descriptions[i].Free();
        costs[i].Free();
    }
    // A party index out of range leaves the lists emptied and still returns 1.
    if (partyIndex >= 0 && partyIndex < PARTY_ROWS) {
        for (int i = 0; i < LEARNED_SPELL_SLOTS; ++i) {
            const int id = LearnedSpells[partyIndex][i];
            if (id == 0) break;
            RenderTextMask(GlyphFont18Bold, SpellName(id), names[i]);
            RenderTextMask(GlyphFont18Bold, SpellDescription(id), descriptions[i]);
            char cost[128] = {};
            std::snprintf(cost, sizeof cost, SJ("消費ＭＰ %3d"), Spell(id).mpCost);
            RenderTextMask(GlyphFont18Bold, cost, costs[i]);
        }
    }
    GlyphFont18Bold.ReleaseDC();
    return 1;
}

int BuildEquipmentTexts(int32_t (&ids)[10], CAlphaMask (&names)[10], CAlphaMask (&descriptions)[10],
                        CAlphaMask (&shortTexts)[10], int partyIndex) {
    // Ten zeros stand in for a party index out of range, which then reads as a member with every
    // slot empty.
    static const int32_t NONE[EQUIPMENT_SLOTS] = {};
    const int32_t* slots = partyIndex >= 0 && partyIndex < PARTY_ROWS ? EquipmentSlots[partyIndex] : NONE;
    int result = 1;
    if (GlyphFont20Bold.BindDC(MAIN_WINDOW_DC)) {
        for (int i = 0; i < EQUIPMENT_SLOTS; ++i) {
            // The party array marks an empty slot with 0, while the ids handed to the caller use
            // -1.
            if (slots[i] == 0) {
                names[i].Free();
                ids[i] = -1;
            } else {
                ids[i] = slots[i];
                RenderTextMask(GlyphFont20Bold, ItemName(slots[i]), names[i]);
            }
        }
        GlyphFont20Bold.ReleaseDC();
    } else {
        result = 0;
    }
    // Bound separately after the first font is released, so a failure of one font does not keep
    // the other's texts from being rendered.
    if (GlyphFont18Bold.BindDC(MAIN_WINDOW_DC)) {
        for (int i = 0; i < EQUIPMENT_SLOTS; ++i) {
            descriptions[i].Free();
            shortTexts[i].Free();
            if (slots[i] == 0) continue;
            RenderTextMask(GlyphFont18Bold, ItemDescription(slots[i]), descriptions[i]);
            RenderTextMask(GlyphFont18Bold, ItemEffectText(slots[i]), shortTexts[i]);
        }
        GlyphFont18Bold.ReleaseDC();
    } else {
        result = 0;
    }
    return result;
}

void DrawStatsPanel(CDDS7& dest, CDDS7& strip, const CPartyRecord* stats) {
    for (int i = 0; i < 5; ++i) {
        DrawNumber(dest, STATS_X, STATS_Y + STATS_STEP * i, stats ? StatRow(*stats, i) : 0, strip, SMALL_DIGIT_WIDTH,
                   SMALL_DIGIT_HEIGHT, STATS_PLACES, 0, 0);
    }
}

void DrawStatsCompare(CDDS7& dest, CDDS7& strip, CDDS7& arrows, const CPartyRecord& current,
                      const int32_t (&equipped)[EQUIPMENT_SLOTS], int partyIndex, int item) {
    const ItemRow& row = Item(item);
    if (!row.Equippable(partyIndex)) {
        DrawStatsPanel(dest, strip, &current);
        return;
    }
    int32_t slots[2][4];
    int columns = 1;
    // Only the first four slots, the worn ones, enter the statistics. Each candidate starts as a
    // copy of them and then has one slot replaced.
    for (auto& candidate : slots) std::copy(equipped, equipped + 4, candidate);
    switch (row.Category()) {
        case ITEM_WEAPON: slots[0][0] = item; break;
        case ITEM_ARMOUR: slots[0][1] = item; break;
        // A ring can go in either of two slots, so each column shows the result of replacing one
        // of them.
        case ITEM_RING:
            slots[0][2] = item;
            slots[1][3] = item;
            columns = 2;
            break;
        default: break;
    }
    for (int c = 0; c < columns; ++c) {
        CPartyRecord candidate;
        // Computed anew from the whole set of worn items, so the loss of the replaced item counts
        // as well as the gain.
        ComputeCharacterStats(candidate, MemberIdOf(partyIndex), slots[c][0], slots[c][1], slots[c][2], slots[c][3]);
        const CompareColumn& at = COMPARE_COLUMNS[c];
        for (int i = 0; i < 5; ++i) {
            const int y = STATS_Y + STATS_STEP * i;
            const int32_t now = StatRow(current, i), then = StatRow(candidate, i);
            // The colour is a row of the digit strip, used for both the current value and the
            // difference. Going from 120 to 95 prints 120 and 25 from row 2, at y 32 of the strip,
            // with the second arrow between them.
            const int colour = then == now ? DIGITS_PLAIN : then > now ? DIGITS_HIGHER : DIGITS_LOWER;
            DrawNumber(dest, at.Value, y, now, strip, SMALL_DIGIT_WIDTH, SMALL_DIGIT_HEIGHT, STATS_PLACES, 0,
                       colour * SMALL_DIGIT_HEIGHT);
            if (then == now) continue;
            Cell(dest, arrows, 0, then > now ? 0 : ARROW_HEIGHT, ARROW_WIDTH, ARROW_HEIGHT, at.Arrow, y);
            DrawNumber(dest, at.Difference, y, std::abs(then - now), strip, SMALL_DIGIT_WIDTH, SMALL_DIGIT_HEIGHT,
                       DIFFERENCE_PLACES, 0, colour * SMALL_DIGIT_HEIGHT);
        }
    }
}

ClassTextLines SplitClassText(const char* text) {
    ClassTextLines lines;
    if (text == nullptr) return lines;
    constexpr int LINE_BYTES = 32;
    // A double-byte character on the cut goes whole to the second line.
    const int first = SjisCutLength(text, LINE_BYTES);
    // The buffers start zeroed and hold 33 bytes, so a line of 32 bytes still ends in a zero. Text
    // beyond the second line is dropped.
    std::memcpy(lines.First, text, static_cast<size_t>(first));
    const char* rest = text + first;
    std::memcpy(lines.Second, rest, static_cast<size_t>(SjisCutLength(rest, LINE_BYTES)));
    return lines;
}
