// The drawing helpers the member menus, the field menu, the shops and the
// hub share: fixed-layout cell blits from menu sheets, a right-aligned
// number from a strip of digit pictures, the texts of the consumable list,
// of a member's spells and of a member's equipment rendered into masks,
// shadowed list texts, the statistics panel with its comparison against a
// candidate item, and the notice frame. They keep no state; every place is a
// fixed place of the 640 by 480 screen.
#pragma once

#include <cstdint>

#include "battle/party.h"
#include "game/tables.h"
#include "graphics/mask.h"
#include "graphics/surface.h"

// Shadow and text colour (0x00BBGGRR) of a list text.
struct ListTextColour {
    uint32_t Shadow;
    uint32_t Text;
};
inline constexpr ListTextColour LIST_TEXT_COLOURS[5] = {
    {0x000000, 0xFFFFFF}, {0x000000, 0x00FFFF}, {0x000000, 0x0000FF}, {0x000000, 0x00FFC0}, {0x000000, 0x808080},
};
// A list entry's state: plain, hovered, pressed, not allowed.
enum : int { LIST_PLAIN = 0, LIST_HOVERED = 1, LIST_PRESSED = 2, LIST_GREY = 3 };
inline constexpr int LIST_STATE_COLOURS[4] = {0, 1, 2, 4};
constexpr uint32_t SHORT_TEXT_COLOUR = 0x00FFC0;  // the effect line under a description
constexpr uint32_t WHITE_TEXT = 0xFFFFFF;

// The consumable list's three pages of eight ids; -1 ends a page.
constexpr int CONSUMABLE_PAGE_COUNT = 3;
constexpr int CONSUMABLES_PER_PAGE = 8;
inline constexpr int32_t CONSUMABLE_PAGES[CONSUMABLE_PAGE_COUNT][CONSUMABLES_PER_PAGE] = {
    {0, 1, 2, 3, 4, 5, 6, 7},
    {8, 9, 10, 11, 12, 13, 14, 15},
    {16, 17, 18, 19, -1, -1, -1, -1},
};

// Rows of the small digit strips (10 by 16 cells).
enum : int { DIGITS_PLAIN = 0, DIGITS_HOVERED = 1, DIGITS_LOWER = 2, DIGITS_NONE_LEFT = 4, DIGITS_HIGHER = 5 };
constexpr int SMALL_DIGIT_WIDTH = 10;
constexpr int SMALL_DIGIT_HEIGHT = 16;

// Cell blits. c a column, r a row, k a party index.
void DrawCellSmallButton(CDDS7& dest, CDDS7& sheet, int x, int y, int c, int r);
void DrawCellTwoButtons(CDDS7& dest, CDDS7& sheet, int c, int r);
void DrawCellThreeButtons(CDDS7& dest, CDDS7& sheet, int c, int r);
void DrawPageTitle(CDDS7& dest, CDDS7& sheet, int k);
void DrawListButton(CDDS7& dest, CDDS7& sheet, int r, int c);
void DrawCharacterPicture(CDDS7& dest, CDDS7& sheet, int k);
// These two draw on ScreenSurface.
void DrawPortraitCell(CDDS7& sheet, int k);
void DrawMemberStateCell(CDDS7& sheet, int k, int r, int s);
// `source` of the sheet at (x, y) of the destination.
void DrawSurfaceAt(CDDS7& dest, CDDS7& sheet, const plat::Rect& source, int x, int y);
// The whole mask at (x, y) in a colour (0x00BBGGRR) and an opacity.
void DrawMaskRecord(CDDS7& dest, const CAlphaMask& mask, int x, int y, uint32_t colour, uint32_t opacity);

// A value of 0 or more right-aligned in `places` digit widths from x: only
// its eight lowest decimal digits exist, leading zeros keep their room, at
// least one digit shows; places 0 draws nothing. A negative value (the paid
// choice may leave the purse in debt) shows as 0: the strips hold no minus
// sign, and a purse in debt buys what an empty one buys.
void DrawNumber(CDDS7& dest, int x, int y, int32_t value, CDDS7& strip, int width, int height, int places,
                int sourceX, int sourceY);
// The cell size from the strip's picture: a tenth of its width, its height.
void DrawNumberAuto(CDDS7& dest, int x, int y, int32_t value, CDDS7& strip, int places);

// The mask black one pixel right and down, then in the state's colour.
void DrawShadowedText(CDDS7& dest, const CAlphaMask& mask, int x, int y, int state);
void DrawShadowedTextColour(CDDS7& dest, const CAlphaMask& mask, int x, int y, uint32_t colour);

// One page (0 to 2) of the consumable list: names, descriptions, effect
// lines and the counts taken from `counts` (the party's, or the battle's
// live ones). 0 when the font cannot be bound; the lists are then untouched.
int BuildItemListTexts(int32_t (&counts)[8], CAlphaMask (&names)[8], CAlphaMask (&descriptions)[8],
                       CAlphaMask (&shortTexts)[8], int page, const int32_t (&source)[CONSUMABLE_COUNT]);
// The member's learned spells up to the first empty entry. 0 when the font
// cannot be bound.
int BuildMagicListTexts(CAlphaMask (&names)[10], CAlphaMask (&descriptions)[10], CAlphaMask (&costs)[10],
                        int partyIndex);
// The member's ten equipment slots: ids (-1 empty) and names, then the
// descriptions and effect lines. 0 when a font cannot be bound (what that
// font renders is then left as it was).
int BuildEquipmentTexts(int32_t (&ids)[10], CAlphaMask (&names)[10], CAlphaMask (&descriptions)[10],
                        CAlphaMask (&shortTexts)[10], int partyIndex);

// AP, DP, KP, AMP and QP at x 429 from y 68, a row each; zero without values.
void DrawStatsPanel(CDDS7& dest, CDDS7& strip, const CPartyRecord* stats);
// The same values against what the member would have with the item on (one
// column, two for a ring); an item the member may not equip draws the panel.
void DrawStatsCompare(CDDS7& dest, CDDS7& strip, CDDS7& arrows, const CPartyRecord& current,
                      const int32_t (&equipped)[EQUIPMENT_SLOTS], int partyIndex, int item);

// Kinds of the notice frame (DrawLabelFrame, script/banners.h).
enum : int {
    NOTICE_RECEIVER_FULL = 1,
    NOTICE_CANNOT_EQUIP = 2,
    NOTICE_BAG_FULL = 3,
    NOTICE_CHOOSE_RECEIVER = 4,
    NOTICE_TOWN = 5,
};

// The class text of a party index in its two lines of at most 32 bytes
// each (a double-byte character may be cut, as the text is cut by bytes).
struct ClassTextLines {
    char First[33] = {};
    char Second[33] = {};
};
ClassTextLines SplitClassText(const char* text);
