// The field command menu with its system column, the unit command menu with
// its spell and item lists, the row hit test they share and the opening
// animation.
#include "battle/menus.h"

#include <algorithm>
#include <cmath>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/lists.h"
#include "battle/pc_commands.h"
#include "battle/state.h"
#include "battle/uiinput.h"
#include "battle/unit.h"
#include "game/stagestate.h"
#include "graphics/resident.h"
#include "shell/input.h"
#include "shell/tasks.h"

namespace {

constexpr int FIELD_ROWS = 6;
constexpr int UNIT_ROWS = 4;
constexpr int FIELD_LIST_HEIGHT = FIELD_ROWS * MENU_ROW_HEIGHT;  // 126
constexpr int UNIT_LIST_HEIGHT = UNIT_ROWS * MENU_ROW_HEIGHT;    // 84
constexpr int SPELL_ROW_WIDTH = 142;
constexpr int ITEM_ROW_WIDTH = 114;
// Rows of the list sheets that hold the bottom edge, drawn below the last entry.
constexpr int SPELL_CLOSING_ROW = 61;
constexpr int ITEM_CLOSING_ROW = 21;
constexpr int FIELD_MENU_HEIGHT = 149;
constexpr int UNIT_MENU_HEIGHT = 105;
constexpr double UNROLL_RATE = 0.6;  // pixels of width per ms
constexpr int CHARGED_SPELL = 57;     // type 91 casts it only with its own weapon
constexpr int CHARGED_SPELL_CASTER = 91;
constexpr int CHARGED_SPELL_WEAPON = 58;
// Added to a cell's terrain value when a player character stands there and taken off when it
// leaves, so the ground value survives: 3 becomes 23, then 3 again.
constexpr uint8_t OCCUPIED_BY_PC = 20;

// While Unrolling is set the draw methods highlight no row; DrawMenuUnroll clears it at full size.
void StartUnroll(int x, int y) {
    PanelStatics.UnrollX = x;
    PanelStatics.UnrollY = y;
    PanelStatics.UnrollPhase = 0.0;
    PanelStatics.Unrolling = true;
}

double CameraX() { return BattleMap != nullptr ? BattleMap->CameraX : 0.0; }
double CameraY() { return BattleMap != nullptr ? BattleMap->CameraY : 0.0; }

const SpriteCell* FirstCell(const CUnit& unit) {
    if (unit.Sheet == nullptr || unit.Sheet->Cells.empty()) return nullptr;
    return &unit.Sheet->Cells[0];
}

// Callers pair a positive and a negative amount. The clamp keeps the sum within a byte instead of
// letting it wrap.
void Occupy(int column, int row, int amount) {
    if (BattleMap == nullptr) return;
    const int value = BattleMap->TerrainTable.Get(column, row) + amount;
    BattleMap->TerrainTable.Set(column, row, static_cast<uint8_t>(std::clamp(value, 0, 255)));
}

}  // namespace

// Callers index Spells with this count, so a SpellCount larger than the array must not get
// through.
int ListedSpellCount(const CUnit& unit) { return std::clamp(unit.SpellCount, 0, UNIT_SPELL_SLOTS); }

// Counts kinds, not pieces: counts of 3, 0 and 1 give 2.
int HeldItemKinds() {
    if (PcList == nullptr) return 0;
    return static_cast<int>(std::count_if(std::begin(PcList->ItemCounts), std::end(PcList->ItemCounts),
                                          [](int32_t count) { return count > 0; }));
}

// k starts at 1 and counts only held kinds, in id order, as DrawItemList draws them. With counts
// 3, 0 and 1, k = 2 gives id 2 and k = 3 gives -1.
int HeldItemAt(int k) {
    if (PcList == nullptr || k < 1) return -1;
    for (int id = 0; id < CONSUMABLE_COUNT; ++id) {
        if (PcList->ItemCounts[id] > 0 && --k == 0) return id;
    }
    return -1;
}

// Asked both when the row is highlighted and when it is clicked, so the two agree.
bool SkipBattleAllowed() {
    const int stage = StageState.CurrentStage;
    return stage <= LAST_SKIPPABLE_STAGE && (StageState.StageFlag(stage) & STAGE_SEEN) != 0;
}

// Returns base + 1 for the first row. With height 126 and 6 rows a row is 21 high, so dy = 45
// gives row 2 and base + 3. The call also reads and changes StickyItem, the entry whose side list
// is open, so it is more than a query.
int CMouse::HitTestMenu(int x, int y, int height, int rows, int base) {
    const int dx = CursorX - x;
    const int dy = CursorY - y;
    // The spell and item widths are the row widths less 12: callers pass an x that lies 6 pixels
    // inside the frame, which leaves 6 on the other side.
    const int width = base == BASE_SPELLS ? 130 : base == BASE_ITEMS ? 102 : 54;
    int id = MENU_NONE;
    // The bottom edge is the first pixel below the last row; an empty list
    // has no rows to hit.
    if (rows > 0 && height >= rows && dx >= 0 && dy >= 0 && dx <= width && dy < height)
        id = std::min(dy / (height / rows), rows - 1) + base + 1;
    if (base == BASE_FIELD) {
        // The system column stays open while the cursor moves into it.
        if (StickyItem == MENU_SYSTEM && (id == MENU_NONE || id == MENU_SYSTEM)) return MENU_SYSTEM;
        if (id != MENU_NONE) StickyItem = 0;
    } else if (base == BASE_UNIT) {
        // The spell entry's hold is used up by one test. DrawUnitMenu sets it again when it draws
        // the list, and PickSpell does so for a refused spell.
        if (StickyItem == MENU_SPELL && (id == MENU_NONE || id == MENU_SPELL)) {
            StickyItem = 0;
            return MENU_SPELL;
        }
        // The item entry keeps its hold until the cursor reaches another row of the menu.
        if (StickyItem == MENU_ITEM && (id == MENU_NONE || id == MENU_ITEM)) return MENU_ITEM;
        if (id != MENU_NONE) StickyItem = 0;
    }
    return id;
}

// The menu opens right and down from the cursor and flips to the left or upward where room runs
// out.
void CMouse::OpenFieldMenu() {
    const int cx = CursorX, cy = CursorY;
    const bool left = cx > MENU_RIGHT_LIMIT;
    MenuX = left ? cx - MENU_WIDTH : cx;
    // The system column goes on the far side of the menu, or to its left when the right has no
    // room.
    if (left) SystemX = cx - 2 * MENU_WIDTH;
    else SystemX = cx + MENU_WIDTH >= MENU_RIGHT_LIMIT ? cx - MENU_WIDTH : cx + MENU_WIDTH;
    // Flipped upward, the 149 pixel high menu ends on the cursor's line: cursor 400 gives a top of
    // 252.
    MenuY = cy < 332 ? cy : cy - 148;
    SystemY = MenuY + 100;
    // The column is 147 high, so a top of 333 puts its bottom at 480.
    if (SystemY + 147 > VIEW_HEIGHT) SystemY = 333;
    // Gets the cursor, not the menu's corner: DrawMenuUnroll does the flipping itself from this
    // point.
    StartUnroll(cx, cy);
    StickyItem = 0;
    State = UI_FIELD_MENU;
    Services().PlaySe(SE_MENU_OPEN);
}

// A MenuUnit already set wins over the argument, as does an existing Current. CancelUnitMenu
// clears both, so that the next call can take a new unit.
void CMouse::OpenUnitMenu(CUnit* unit) {
    if (MenuUnit == nullptr) MenuUnit = unit;
    if (PcList != nullptr && PcList->Current == nullptr) PcList->Current = unit;
    if (MenuUnit == nullptr) return;
    const CUnit& u = *MenuUnit;
    const SpriteCell* cell = FirstCell(u);
    const int cellWidth = cell != nullptr ? cell->Width : 0;
    const int cellHeight = cell != nullptr ? cell->Height : 0;
    // The anchor lies 5 pixels right of the unit's picture and 10 above it, turned from map into
    // view coordinates.
    const double ax = cellWidth / 2 + u.X + 5.0 - CameraX();
    const double ay = u.Y - (cellHeight + 10) - CameraY();
    // Clamped so that a unit outside the view still gets a menu inside it.
    const int sx = static_cast<int>(std::clamp(std::trunc(ax), 0.0, double(VIEW_WIDTH - 1)));
    int sy = static_cast<int>(std::clamp(std::trunc(ay), 0.0, double(VIEW_HEIGHT - 1)));
    if (sx <= MENU_RIGHT_LIMIT) {
        MenuX = sx;
        SpellX = ItemX = sx + MENU_WIDTH;
        // The lists open to the right unless they would pass x = 640: 526 + 114 for items, 498 +
        // 142 for spells.
        if (sx + MENU_WIDTH >= 526) ItemX = sx - ITEM_ROW_WIDTH;
        if (sx + MENU_WIDTH >= 498) SpellX = sx - SPELL_ROW_WIDTH;
    } else {
        MenuX = sx - MENU_WIDTH;
        SpellX = sx - 208;
        ItemX = sx - 180;
    }
    // Lifts the 105 pixel high menu just above the anchor: 400 becomes 294.
    if (sy > 363) sy -= 106;
    MenuY = sy;
    const int spells = ListedSpellCount(u);
    SpellY = std::max(MenuY + 32, 0);
    // The 2 extra rows are the heading and the closing edge. With 10 spells the list is 252 high;
    // from 300 it would end at 552, so it moves to 437 - 210 = 227 and ends at 479.
    if ((spells + 2) * MENU_ROW_HEIGHT + SpellY >= 479) SpellY = 437 - MENU_ROW_HEIGHT * spells;
    const int kinds = HeldItemKinds();
    if (PcList != nullptr) PcList->KindsHeld = kinds;
    ItemY = MenuY + 53;
    if ((kinds + 2) * MENU_ROW_HEIGHT + ItemY >= 479) ItemY = 437 - MENU_ROW_HEIGHT * kinds;
    // More than 20 kinds would put the top above the view.
    ItemY = std::max(ItemY, 0);
    // MenuX and MenuY already hold the flipped corner, unlike the cursor given for the field menu.
    StartUnroll(MenuX, MenuY);
    StickyItem = 0;
    State = UI_UNIT_MENU;
    Services().PlaySe(SE_MENU_OPEN);
}

// Returns a request for the caller to carry out, or REQUEST_NONE when the choice was handled here
// or nothing was chosen. A choice that leaves State alone keeps the menu open.
uint8_t CMouse::UpdateFieldMenu() {
    if (BackOut()) {
        State = UI_MAP;
        return REQUEST_NONE;
    }
    if (!LeftClicked()) return REQUEST_NONE;
    int id = HitTestMenu(MenuX + 6, MenuY + 11, FIELD_LIST_HEIGHT, FIELD_ROWS, BASE_FIELD);
    // The first test answers MENU_SYSTEM also while the cursor is in the open column, so the
    // second test finds the row there.
    if (id == MENU_SYSTEM) id = HitTestMenu(SystemX + 6, SystemY + 11, FIELD_LIST_HEIGHT, FIELD_ROWS, BASE_SYSTEM);
    // Done before the switch, so a click that hits no row is used up too.
    SwallowLeftClick();
    uint8_t result = REQUEST_NONE;
    switch (id) {
        case MENU_END_TURN: EndPlayerTurn(); break;
        case MENU_OBJECTIVES: State = UI_OBJECTIVES; break;
        case MENU_MEMBER_MENU:
            BattleRequest = REQUEST_FIELD_MENU;
            State = UI_MAP;
            result = REQUEST_FIELD_MENU;
            break;
        case MENU_OVERVIEW: OpenMapOverview(); break;
        case MENU_ROSTER: State = UI_ROSTER; break;
        case MENU_SAVE: result = REQUEST_SAVE; break;  // the menu waits behind the save screen
        case MENU_LOAD: result = REQUEST_LOAD; break;
        case MENU_SETTINGS:
            SeDragging = 0;
            State = UI_SETTINGS;
            break;
        case MENU_RETRY: State = UI_RETRY; break;
        case MENU_SKIP:
            // Leaves before the decision sound, and the menu stays open.
            if (!SkipBattleAllowed()) return REQUEST_NONE;
            State = UI_SKIP;
            break;
        case MENU_QUIT: State = UI_QUIT; break;
        default: return REQUEST_NONE;
    }
    Services().PlaySe(SE_DECIDE);
    return result;
}

void CMouse::UpdateUnitMenu() {
    if (BackOut()) {
        CancelUnitMenu();
        return;
    }
    if (!LeftClicked() || MenuUnit == nullptr) return;
    CUnit& unit = *MenuUnit;
    switch (HitTestMenu(MenuX + 6, MenuY + 11, UNIT_LIST_HEIGHT, UNIT_ROWS, BASE_UNIT)) {
        case MENU_STAND:
            if (PcList != nullptr) PcList->MapSelection = 0;
            unit.StartFacing = unit.Facing;
            unit.State = UNIT_CHOOSING_FACING;
            break;
        case MENU_ATTACK:
            if (PcList != nullptr) PcList->MapSelection = 0;
            if (BattleMap != nullptr) BattleMap->ShowAttackRange(unit.Column, unit.Row, unit.Type, 1);
            unit.State = UNIT_CHOOSING_ATTACK_TARGET;
            break;
        // PickSpell does its own sound, click handling and state change, so the shared ending
        // below is skipped.
        case MENU_SPELL: PickSpell(); return;
        case MENU_ITEM: {
            const int kinds = HeldItemKinds();
            const int k = HitTestMenu(ItemX + 6, ItemY + 21, kinds * MENU_ROW_HEIGHT, kinds, BASE_ITEMS) - BASE_ITEMS;
            const int item = HeldItemAt(k);
            // A k that names no held kind gives -1; the menu then stays as it is, with no sound.
            if (item < 0) return;
            if (PcList != nullptr) PcList->MapSelection = 0;
            if (BattleMap != nullptr) BattleMap->ShowAdjacentRange(unit.Column, unit.Row, 1);
            unit.State = UNIT_CHOOSING_ITEM_TARGET;
            // Kept on the unit because the item is used only after a target has been chosen.
            unit.ChosenItem = item;
            break;
        }
        default: return;
    }
    Services().PlaySe(SE_DECIDE);
    SwallowLeftClick();
    State = UI_COMMAND;
}

// The menu goes and the move with it: the unit stands where it started.
void CMouse::CancelUnitMenu() {
    if (MenuUnit != nullptr) {
        CUnit& unit = *MenuUnit;
        // The cell is released before Column and Row change, since afterwards the old position is
        // gone. If the unit had not moved, the same cell is lowered and raised again.
        Occupy(unit.Column, unit.Row, -OCCUPIED_BY_PC);
        unit.Column = unit.MoveStartColumn;
        unit.Row = unit.MoveStartRow;
        Occupy(unit.Column, unit.Row, OCCUPIED_BY_PC);
        // The map position must follow the cell: centred across it and 29 pixels below its top
        // edge.
        unit.X = unit.Column * CELL_WIDTH + CELL_WIDTH / 2;
        unit.Y = unit.Row * CELL_HEIGHT + 29;
        unit.Facing = unit.StartFacing;
    }
    // Must be cleared, or OpenUnitMenu would keep this unit for the next one.
    MenuUnit = nullptr;
    if (PcList != nullptr) PcList->Current = nullptr;
    State = UI_MAP;
}

// Runs on a click while the spell entry is active. Clicks outside the listed rows and invalid ids
// are ignored without a sound.
void CMouse::PickSpell() {
    if (MenuUnit == nullptr) return;
    CUnit& unit = *MenuUnit;
    const int count = ListedSpellCount(unit);
    const int k = HitTestMenu(SpellX + 6, SpellY + 21, count * MENU_ROW_HEIGHT, count, BASE_SPELLS) - BASE_SPELLS;
    if (k < 1 || k > count) return;
    const int spell = unit.Spells[k - 1];
    if (!ValidSpell(spell)) return;
    // Refused when Mp is short, or when the type 91 caster picks spell 57 without weapon 58 in its
    // first item slot.
    const bool refused = unit.Mp < Spell(spell).mpCost ||
                         (unit.Type == CHARGED_SPELL_CASTER && spell == CHARGED_SPELL && unit.Items[0] != CHARGED_SPELL_WEAPON);
    if (refused) {
        StickyItem = MENU_SPELL;  // the list stays open
        Services().PlaySe(SE_REFUSE);
        return;
    }
    SwallowLeftClick();
    Services().PlaySe(SE_DECIDE);
    // Spells from this id on are aimed like a plain attack, with the attack range and target
    // state; the id waits in SuperMoveSpell. The others mark their own range through
    // SelectSpellAt.
    if (spell >= SUPER_MOVE_FIRST_SPELL) {
        if (PcList != nullptr) PcList->SuperMoveSpell = static_cast<int8_t>(spell);
        if (BattleMap != nullptr) BattleMap->ShowAttackRange(unit.Column, unit.Row, unit.Type, 1);
        unit.State = UNIT_CHOOSING_ATTACK_TARGET;
    } else {
        if (PcList != nullptr) PcList->MapSelection = 0;
        SelectSpellAt(spell, unit.Column, unit.Row);
        unit.State = UNIT_CHOOSING_SPELL_TARGET;
    }
    State = UI_COMMAND;
}

// Also draws the menu's panel once it is fully open, so it runs on each draw. The phase grows with
// elapsed time, which keeps the speed independent of the frame rate.
void CMouse::DrawMenuUnroll(int base) {
    CommandPanelStatics& s = PanelStatics;
    s.UnrollPhase += LastFrameMs * UNROLL_RATE;
    const bool field = base == BASE_FIELD;
    const int full = field ? FIELD_MENU_HEIGHT : UNIT_MENU_HEIGHT;
    const plat::Rect source = field ? plat::Rect{0, 0, MENU_WIDTH, FIELD_MENU_HEIGHT}
                                    : plat::Rect{0, FIELD_MENU_HEIGHT, MENU_WIDTH, FIELD_MENU_HEIGHT + UNIT_MENU_HEIGHT};
    const int width = static_cast<int>(std::min(s.UnrollPhase, double(MENU_WIDTH)));
    // Height grows in proportion to width, so both finish together: at half the width the field
    // menu is 74 of 149 high.
    const int height = static_cast<int>(std::min(full * s.UnrollPhase / MENU_WIDTH, double(full)));
    // Right of the limit the right edge stays put and the panel grows leftward.
    const int left = s.UnrollX > MENU_RIGHT_LIMIT ? s.UnrollX - width : s.UnrollX;
    // 331 + 149 and 375 + 105 both make 480. From lower starts the bottom edge stays put: start
    // 400 ends with top 252, the same as OpenFieldMenu's MenuY.
    const int top = s.UnrollY <= (field ? 331 : 375) ? s.UnrollY : s.UnrollY + 1 - height;
    if (width > 0 && height > 0) BltSprite(PopupSheet, source, {left, top, left + width, top + height});
    if (width >= MENU_WIDTH && height >= full) s.Unrolling = false;
}

void CMouse::DrawFieldMenu() {
    DrawMenuUnroll(BASE_FIELD);
    // No row reacts until the panel is fully open.
    const int id = PanelStatics.Unrolling ? MENU_NONE
                                          : HitTestMenu(MenuX + 6, MenuY + 11, FIELD_LIST_HEIGHT, FIELD_ROWS, BASE_FIELD);
    if (id >= MENU_END_TURN && id <= MENU_SYSTEM) {
        const int r = id - MENU_END_TURN;
        BltAt(PopupSheet, {72, 11 + MENU_ROW_HEIGHT * r, 126, 32 + MENU_ROW_HEIGHT * r}, MenuX + 6,
              MenuY + 11 + MENU_ROW_HEIGHT * r);
    }
    HoverSound(PanelStatics.FieldHover, id);
    if (id == MENU_SYSTEM) {
        // Set while drawing, so that the next hit test keeps the column open as the cursor crosses
        // into it.
        StickyItem = MENU_SYSTEM;
        DrawFieldMenuRows();
    }
}

void CMouse::DrawFieldMenuRows() {
    BltAt(PopupSheet, {0, 254, MENU_WIDTH, 401}, SystemX, SystemY);
    int id = HitTestMenu(SystemX + 6, SystemY + 11, FIELD_LIST_HEIGHT, FIELD_ROWS, BASE_SYSTEM);
    // A skip that isn't allowed gets no highlight, matching the click, which is ignored.
    if (id == MENU_SKIP && !SkipBattleAllowed()) id = MENU_NONE;
    if (id >= MENU_SAVE && id <= MENU_QUIT) {
        const int r = id - MENU_SAVE;
        BltAt(PopupSheet, {66, 264 + MENU_ROW_HEIGHT * r, 132, 285 + MENU_ROW_HEIGHT * r}, SystemX,
              SystemY + 10 + MENU_ROW_HEIGHT * r);
    }
    HoverSound(PanelStatics.SystemHover, id);
}

// Works as DrawFieldMenu does, with the spell or item list in place of the system column. The
// panel comes first so that the highlight and lists lie over it.
void CMouse::DrawUnitMenu() {
    DrawMenuUnroll(BASE_UNIT);
    const int id = PanelStatics.Unrolling ? MENU_NONE
                                          : HitTestMenu(MenuX + 6, MenuY + 11, UNIT_LIST_HEIGHT, UNIT_ROWS, BASE_UNIT);
    if (id >= MENU_STAND && id <= MENU_ITEM) {
        const int r = id - MENU_STAND;
        BltAt(PopupSheet, {66, 159 + MENU_ROW_HEIGHT * r, 132, 180 + MENU_ROW_HEIGHT * r}, MenuX,
              MenuY + 10 + MENU_ROW_HEIGHT * r);
    }
    HoverSound(PanelStatics.UnitHover, id);
    if (id == MENU_SPELL) {
        StickyItem = MENU_SPELL;
        DrawSpellList();
    } else if (id == MENU_ITEM) {
        StickyItem = MENU_ITEM;
        DrawItemList();
    }
}

void CMouse::DrawSpellList() {
    if (MenuUnit == nullptr) return;
    const CUnit& unit = *MenuUnit;
    const int count = ListedSpellCount(unit);
    if (count == 0) return;
    const int id = HitTestMenu(SpellX + 6, SpellY + 21, count * MENU_ROW_HEIGHT, count, BASE_SPELLS);
    const int hovered = id != MENU_NONE ? id - BASE_SPELLS : -1;
    // Row 0 is the heading and count + 1 the closing edge, the two extra rows OpenUnitMenu allows
    // for. Hit testing starts 21 pixels down, past the heading, so k matches the row PickSpell
    // computes.
    for (int k = 0; k <= count + 1; ++k) {
        int row = 0;
        if (k > count) row = SPELL_CLOSING_ROW;
        else if (k > 0) row = unit.Spells[k - 1];
        // An invalid id leaves a gap instead of moving later rows up, which would put them out of
        // step with the click test.
        if (!ValidSpell(row) && row != SPELL_CLOSING_ROW) continue;
        const int sx = k == hovered ? SPELL_ROW_WIDTH : 0;
        const int y = SpellY + MENU_ROW_HEIGHT * k;
        // The spell id is the row in the sheet: spell 12 is cut from y 252 to 273. The hovered
        // picture lies one row width to the right.
        BltAt(MMenuSheet, {sx, MENU_ROW_HEIGHT * row, sx + SPELL_ROW_WIDTH, MENU_ROW_HEIGHT * (row + 1)}, SpellX, y);
        if (k >= 1 && k <= count) DrawNumber3(SpellX + 109, y + 5, Spell(row).mpCost, 1);
    }
    HoverSound(PanelStatics.SpellHover, id);
}

void CMouse::DrawItemList() {
    const int kinds = HeldItemKinds();
    if (kinds == 0) return;
    const int id = HitTestMenu(ItemX + 6, ItemY + 21, kinds * MENU_ROW_HEIGHT, kinds, BASE_ITEMS);
    const int hovered = id != MENU_NONE ? id - BASE_ITEMS : -1;
    // drawn is the place in the list and picture the row in the sheet; they differ as soon as a
    // kind is not held.
    auto row = [&](int drawn, int picture, int sx) {
        BltAt(TMenuSheet, {sx, MENU_ROW_HEIGHT * picture, sx + ITEM_ROW_WIDTH, MENU_ROW_HEIGHT * (picture + 1)}, ItemX,
              ItemY + MENU_ROW_HEIGHT * drawn);
    };
    row(0, 0, 0);
    int drawn = 1;
    for (int item = 0; item < CONSUMABLE_COUNT; ++item) {
        // PcList can't be null here, because HeldItemKinds would have returned 0.
        const int32_t count = PcList->ItemCounts[item];
        if (count <= 0) continue;
        // Sheet row 0 is the heading, so item 0 has its picture in row 1.
        row(drawn, item + 1, drawn == hovered ? ITEM_ROW_WIDTH : 0);
        DrawNumber3(ItemX + 81, ItemY + MENU_ROW_HEIGHT * drawn + 5, count, 1);
        // Advances only for held kinds, so drawn equals the k that HeldItemAt turns back into an
        // id.
        ++drawn;
    }
    row(drawn, ITEM_CLOSING_ROW, 0);
    HoverSound(PanelStatics.ItemHover, id);
}
