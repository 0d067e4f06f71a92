// The map panels: the unit panels that follow the cursor, the whole-map
// overview with its camera frame, the party roster, the objectives panel,
// and the digits they share.
#include "battle/panels.h"

#include <algorithm>
#include <cmath>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/enemy.h"
#include "battle/lists.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "battle/uiinput.h"
#include "battle/unit.h"
#include "game/stagestate.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/pixelroutines.h"
#include "graphics/resident.h"
#include "shell/tasks.h"

namespace {

constexpr int PORTRAIT_SIZE = 56;
constexpr int PORTRAITS_PER_ROW = 10;
// Digit cells are 9 pixels wide but set 7 apart, so neighbours overlap by two.
constexpr int DIGIT_STEP = 7;
constexpr int BAR_LENGTH = 100;
constexpr plat::Rect CAP_CELL{348, 79, 370, 89};
// Status icons of EmotionSheet by status 1 to 4, each a run of phases.
constexpr int STATUS_ICON_FIRST[5] = {0, 16, 22, 28, 34};
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;

constexpr int ROSTER_LEFT = 77, ROSTER_TOP = 79;
constexpr int ROSTER_COLUMN_STEP = 248, ROSTER_ROW_STEP = 89;
constexpr int ROSTER_PANEL_WIDTH = 238, ROSTER_PANEL_HEIGHT = 79;
constexpr int ROSTER_ROWS = 3;

double CameraX() { return BattleMap != nullptr ? BattleMap->CameraX : 0.0; }
double CameraY() { return BattleMap != nullptr ? BattleMap->CameraY : 0.0; }

int DigitCount(int value) {
    int n = 1;
    for (int v = value; v >= 10; v /= 10) ++n;
    return n;
}

// Gives the highest place of an n-digit number, the divisor DrawDigits starts from: 3 gives 100,
// and 1 gives 1.
int PowerOfTen(int n) {
    int p = 1;
    while (--n > 0) p *= 10;
    return p;
}

// A bar's length for value of maximum; a maximum of 0 or less draws none, and
// a value above its maximum stops at the bar's end (the digits follow it in
// the sheet).
int BarLength(int value, int maximum) {
    // Multiplied in 64 bits so that large values cannot overflow. 45 of 60 gives 75 pixels; 1 of
    // 200 rounds down to 0 and draws no bar.
    if (maximum <= 0 || value <= 0) return 0;
    return static_cast<int>(std::min<int64_t>(int64_t(value) * BAR_LENGTH / maximum, BAR_LENGTH));
}

void DrawStatusIcon(int status, double phase, int x, int y) {
    if (status < 1 || status > 4) return;
    EmotionSheet.DrawCell(BLIT_PLAIN, x, y, STATUS_ICON_FIRST[status] + static_cast<int>(phase));
}

void DrawMaskText(const CAlphaMask& mask, int x, int y, uint32_t colour, MaskBlitRoutine blit) {
    if (blit == nullptr || mask.Bits == nullptr) return;
    blit(&mask, 0, 0, static_cast<int>(mask.Width), static_cast<int>(mask.Height), &ScreenSurface, x, y, colour, 255);
}

// Clips rect to clip before filling and skips what comes out empty. DrawMapOverview depends on
// this, since its lines run past the edges of the picture.
void Fill(const plat::Rect& rect, const plat::Rect& clip, uint32_t value) {
    MemSurface* screen = ScreenSurface.Surface;
    if (screen == nullptr) return;
    const plat::Rect r{std::max(rect.left, clip.left), std::max(rect.top, clip.top), std::min(rect.right, clip.right),
                       std::min(rect.bottom, clip.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return;
    screen->Blt(&r, nullptr, nullptr, BLIT_COLOUR_FILL | BLIT_WAIT, value);
}

// The stats the large panel shows, from an enemy or an ally.
struct PanelStats {
    double x, y;
    int type, level, hp, maxHp, mp, maxMp, ap, kp, sp, dp, amp, qp, status;
    double statusPhase;
};

template <class T>
PanelStats StatsOf(const T& u) {
    // Filled by position: the order here has to match the declaration order of PanelStats, and
    // with so many int fields in a row a swap would still compile.
    return {u.X, u.Y, u.Type, u.Level, u.Hp, u.MaxHp, u.Mp, u.MaxMp, u.Ap, u.Kp, u.Sp, u.Dp, u.Amp, u.Qp, u.Status,
            u.StatusPhase};
}

// Counts from 1, as RosterPanelAt does; a number past the last character gives null.
CUnit* NthCharacter(int n) {
    if (PcList == nullptr) return nullptr;
    CUnit* unit = PcList->Units.First();
    while (unit != nullptr && --n > 0) unit = PcList->Units.After(unit);
    return unit;
}

int CellHeight(const CUnit& unit) {
    return unit.Sheet != nullptr && !unit.Sheet->Cells.empty() ? unit.Sheet->Cells[0].Height : 0;
}

}  // namespace

void CMouse::BltAt(CSpriteSheet& sheet, const plat::Rect& source, int x, int y, bool keyed) {
    MemSurface* screen = ScreenSurface.Surface;
    if (screen == nullptr || sheet.Surface == nullptr) return;
    // The target takes the size of the source, so nothing is scaled. The colour key applies only
    // when both the caller and the sheet ask for it.
    const plat::Rect at{x, y, x + (source.right - source.left), y + (source.bottom - source.top)};
    screen->Blt(&at, sheet.Surface, &source, keyed && sheet.Keyed ? BLIT_WAIT | BLIT_KEY_SOURCE : uint32_t{BLIT_WAIT});
}

// Unlike in BltAt the caller gives the whole target rectangle, so a small source is stretched to
// fill it; the overview's borders use this.
void CMouse::BltSprite(CSpriteSheet& sheet, const plat::Rect& source, const plat::Rect& dest) {
    MemSurface* screen = ScreenSurface.Surface;
    if (screen == nullptr || sheet.Surface == nullptr) return;
    screen->Blt(&dest, sheet.Surface, &source, sheet.Keyed ? BLIT_WAIT | BLIT_KEY_SOURCE : uint32_t{BLIT_WAIT});
}

void CMouse::DrawDigits(int x, int y, int value, int divisor) {
    // Walks from the divisor's place down to the units: 305 with divisor 100 draws 3, then 0, then
    // 5. Digit d starts at 100 + 9 * d in the sheet.
    for (int place = divisor; place > 0; place /= 10) {
        const int d = value / place % 10;
        BltAt(CInfoBoxSheet, {100 + 9 * d, 79, 109 + 9 * d, 89}, x, y);
        x += DIGIT_STEP;
    }
}

// Negative values show as 0, and values from NUMBER4_CAP on as one fixed cell. With align 1 the
// number ends at the right of a four-digit field: 25 has two digits and starts 2 * 7 = 14 pixels
// further in.
void CMouse::DrawNumber4(int x, int y, int value, int align) {
    value = std::max(value, 0);
    if (value >= NUMBER4_CAP) {
        BltAt(CInfoBoxSheet, CAP_CELL, x, y);
        return;
    }
    const int n = DigitCount(value);
    if (align == 1) x += (4 - n) * DIGIT_STEP;
    DrawDigits(x, y, value, PowerOfTen(n));
}

void CMouse::DrawNumber3(int x, int y, int value, int align) {
    value = std::max(value, 0);
    if (value >= NUMBER3_CAP) {
        BltAt(CInfoBoxSheet, CAP_CELL, x, y);
        return;
    }
    const int n = DigitCount(value);
    if (align == 1) x += (3 - n) * DIGIT_STEP;
    DrawDigits(x, y, value, PowerOfTen(n));
}

void CMouse::DrawPortrait(int type, int x, int y) {
    if (!Portraits || type < 0 || type >= CHAR_TYPE_COUNT) return;
    // Ten portraits to a row: type 23 is column 3, row 2, so its corner is at 168, 112.
    const int sx = type % PORTRAITS_PER_ROW * PORTRAIT_SIZE, sy = type / PORTRAITS_PER_ROW * PORTRAIT_SIZE;
    BltAt(*Portraits, {sx, sy, sx + PORTRAIT_SIZE, sy + PORTRAIT_SIZE}, x, y);
}

void CMouse::DrawUnitInfo(int kind, int x, int y, int type, int level, int maxHp, int hp, int maxMp, int mp,
                          int status, double statusPhase, double actedPhase, int acted, int background) {
    // The sheet holds two backgrounds side by side, 238 pixels apart; the roster asks for the
    // second for the panel under the cursor.
    const int b = background != 0 ? 238 : 0;
    BltAt(CInfoBoxSheet, {b, 1, b + 238, 79}, x, y);
    DrawPortrait(type, x + 12, y + 7);
    const int strip = kind == INFO_MEMBER ? 112 : kind == INFO_ALLY ? 0 : 56;
    BltAt(CInfoBoxSheet, {strip, 89, strip + 56, 96}, x + 13, y + 64);
    if (kind == INFO_MEMBER && acted > 0) EtcSheet.DrawCell(BLIT_PLAIN, x + 31, y + 66, 30 + static_cast<int>(actedPhase));
    // The bar is as long as the strip cut from the sheet, so nothing is stretched, and a length of
    // 0 is skipped rather than blitted with an empty rectangle.
    if (const int w = BarLength(hp, maxHp); w > 0) BltAt(CInfoBoxSheet, {0, 79, w, 89}, x + 106, y + 34, false);
    if (const int w = BarLength(mp, maxMp); w > 0) BltAt(CInfoBoxSheet, {190, 79, 190 + w, 89}, x + 106, y + 54, false);
    if (type >= 0 && type < NAME_PLATE_COUNT) {
        // The edge goes on after the fill so that the outline stays on top.
        DrawMaskText(NamePlateMasks[type], x + 71, y + 12, WHITE, MaskFillBlit);
        DrawMaskText(NamePlateMasks[type], x + 71, y + 12, BLACK, MaskEdgeBlit);
    }
    DrawStatusIcon(status, statusPhase, x + 40, y + 68);
    DrawNumber4(x + 109, y + 32, hp, 0);
    DrawNumber4(x + 109, y + 52, mp, 0);
    DrawNumber3(x + 200, y + 16, level, 1);
}

void CMouse::DrawInfoPanel() {
    // The panel takes the side away from the cursor, so that it does not cover the hovered unit.
    const int x = CursorX < VIEW_WIDTH / 2 ? 382 : 20;
    const int y = 380;
    if (HoveredUnit != nullptr) {
        const CUnit& u = *HoveredUnit;
        const int partyIndex = CharType(u.Type).partyIndex;
        const int kind = partyIndex >= 0 && partyIndex < PARTY_MEMBERS ? INFO_MEMBER : INFO_ALLY;
        DrawUnitInfo(kind, x, y, u.Type, u.Level, u.MaxHp, u.Hp, u.MaxMp, u.Mp, u.Status, u.StatusPhase, u.ActedPhase,
                     u.Acted, 0);
    } else if (HoveredEnemy != nullptr) {
        const CEnemy& e = *HoveredEnemy;
        // The two -1 stand for the acted phase and flag, which DrawUnitInfo reads only for party
        // members.
        DrawUnitInfo(INFO_ENEMY, x, y, e.Type, e.Level, e.MaxHp, e.Hp, e.MaxMp, e.Mp, e.Status, e.StatusPhase, -1, -1,
                     0);
    }
}

void CMouse::DrawRangePanel() {
    PanelStats s{};
    if (RangeEnemy != nullptr) s = StatsOf(*RangeEnemy);
    else if (RangeAlly != nullptr) s = StatsOf(*RangeAlly);
    else return;
    // Picks the half of the view opposite the unit, across and down, so that the panel leaves the
    // unit in sight.
    const int x = s.x - CameraX() < VIEW_WIDTH / 2 ? 350 : 20;
    const int y = s.y - CameraY() < VIEW_HEIGHT / 2 ? 200 : 20;
    BltAt(CeInfoBoxSheet, {0, 0, 268, 253}, x, y);
    DrawPortrait(s.type, x + 23, y + 45);
    DrawStatusIcon(s.status, s.statusPhase, x + 51, y + 101);
    DrawTextGDI(x + 20, y + 16, CharTypeName(s.type), 0);
    DrawNumber4(x + 156, y + 61, s.hp, 1);
    DrawNumber4(x + 196, y + 61, s.maxHp, 1);
    DrawNumber4(x + 154, y + 96, s.mp, 1);
    DrawNumber4(x + 194, y + 96, s.maxMp, 1);
    DrawNumber4(x + 92, y + 147, s.ap, 1);
    DrawNumber4(x + 92, y + 183, s.kp, 1);
    DrawNumber4(x + 92, y + 217, s.sp, 1);
    DrawNumber4(x + 206, y + 147, s.dp, 1);
    DrawNumber4(x + 206, y + 183, s.amp, 1);
    DrawNumber4(x + 206, y + 217, s.qp, 1);
    DrawNumber3(x + 219, y + 25, s.level, 1);
}

void CMouse::OpenMapOverview() {
    // A map without its picture has nothing to show (and no size to divide by).
    if (BattleMap == nullptr || BattleMap->Width <= 0 || BattleMap->Height <= 0) return;
    const int64_t w = BattleMap->Width, h = BattleMap->Height;
    // 1.3636 is about 600 / 440, the shape of the largest picture allowed. A squarer map is fitted
    // by height: 1280 x 1280 becomes 440 x 440. A wider one is fitted by width: 2000 x 1000
    // becomes 600 x 300 with a scale of 0.3.
    if (double(w) / double(h) <= 1.3636) {
        ViewHeight = 440;
        ViewWidth = static_cast<int32_t>(w * 440 / h);
        ViewX = VIEW_WIDTH / 2 - ViewWidth / 2;
        ViewY = 20;
    } else {
        ViewWidth = 600;
        ViewHeight = static_cast<int32_t>(h * 600 / w);
        ViewX = 20;
        ViewY = VIEW_HEIGHT / 2 - ViewHeight / 2;
    }
    ViewScale = double(ViewWidth) / double(w);
    State = UI_OVERVIEW;
}

void CMouse::DrawMapOverview() {
    // The scale is a divisor when a click is turned back into a map position, so zero must not get
    // through.
    if (BattleMap == nullptr || ViewScale <= 0.0) return;
    CommandPanelStatics& s = PanelStatics;
    const plat::Rect view{ViewX, ViewY, ViewX + ViewWidth, ViewY + ViewHeight};
    if (BattleMap->MiniMap && ScreenSurface.Surface != nullptr)
        ScreenSurface.Surface->Blt(&view, BattleMap->MiniMap.get(), nullptr, BLIT_WAIT);
    // Four small border cells are stretched along the sides, each 4 pixels thick and just outside
    // the picture.
    BltSprite(CInfoBoxSheet, {338, 79, 348, 83}, {view.left, view.top - 4, view.right, view.top});
    BltSprite(CInfoBoxSheet, {338, 83, 348, 87}, {view.left, view.bottom, view.right, view.bottom + 4});
    BltSprite(CInfoBoxSheet, {330, 79, 334, 89}, {view.left - 4, view.top, view.left, view.bottom});
    BltSprite(CInfoBoxSheet, {334, 79, 338, 89}, {view.right, view.top, view.right + 4, view.bottom});

    s.OverviewBlink += LastFrameMs * 0.007;
    // One turn through the eight blink cells takes 8 / 0.007, about 1140 ms.
    if (s.OverviewBlink >= 8.0) s.OverviewBlink -= 8.0;
    const int blink = static_cast<int>(s.OverviewBlink);
    auto dot = [&](double x, double y, int cell) {
        EtcSheet.DrawCell(BLIT_PLAIN, static_cast<int>(ViewX + std::trunc(x) * ViewScale),
                          static_cast<int>(ViewY + std::trunc(y) * ViewScale), cell);
    };
    if (PcList != nullptr)
        for (const CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u))
            dot(u->X, u->Y, u->Acted ? 45 : 45 + blink);
    if (NpcList != nullptr)
        for (const CUnit* u = NpcList->Allies.First(); u != nullptr; u = NpcList->Allies.After(u)) dot(u->X, u->Y, 53 + blink);
    if (EnemyList != nullptr)
        for (const CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e))
            dot(e->X, e->Y, 37 + blink);

    // The camera frame follows the cursor inside the picture.
    const int frameWidth = static_cast<int>(VIEW_WIDTH * ViewScale);
    const int frameHeight = static_cast<int>(VIEW_HEIGHT * ViewScale);
    // The outer max wins, so a frame larger than the picture is pinned to its left or top edge.
    int left = std::max(ViewX, std::min(CursorX - frameWidth / 2, view.right - frameWidth));
    int top = std::max(ViewY, std::min(CursorY - frameHeight / 2, view.bottom - frameHeight));
    // Even corners put the lines at left - 2 * i and top - 2 * i on even pixels wherever the
    // cursor is. An odd ViewX can leave left one pixel outside the picture; the camera clamp below
    // turns that into 0.
    if (left & 1) --left;
    if (top & 1) --top;
    const int right = left + frameWidth, bottom = top + frameHeight;

    // The pulse swings between 5 and 30 at 0.05 per millisecond, so about 500 ms each way. It is
    // set back to the limit before it turns, so an overshoot is not carried into the way back.
    s.FramePulse += LastFrameMs * 0.05 * s.FramePulseStep;
    if (s.FramePulse >= 30.0) {
        s.FramePulse = 30.0;
        s.FramePulseStep = -1.0;
    } else if (s.FramePulse <= 5.0) {
        s.FramePulse = 5.0;
        s.FramePulseStep = 1.0;
    }
    const uint32_t fill = static_cast<uint32_t>(s.FramePulse);
    // Every second row and column outside the frame, each line two pixels
    // longer at both ends than the one nearer the frame.
    for (int i = 1; top - 2 * i >= view.top; ++i)
        Fill({left - 2 * i, top - 2 * i, right + 2 * i, top - 2 * i + 1}, view, fill);
    for (int i = 1; bottom - 1 + 2 * i < view.bottom; ++i)
        Fill({left - 2 * i, bottom - 1 + 2 * i, right + 2 * i, bottom + 2 * i}, view, fill);
    for (int i = 1; left - 2 * i >= view.left; ++i)
        Fill({left - 2 * i, top - 2 * i, left - 2 * i + 1, bottom + 2 * i}, view, fill);
    for (int i = 1; right - 1 + 2 * i < view.right; ++i)
        Fill({right - 1 + 2 * i, top - 2 * i, right + 2 * i, bottom + 2 * i}, view, fill);
    // The frame itself is two pixels thick and lies within left to right and top to bottom,
    // leaving its inside clear.
    Fill({left, top, right, top + 2}, view, fill);
    Fill({left, bottom - 2, right, bottom}, view, fill);
    Fill({left, top, left + 2, bottom}, view, fill);
    Fill({right - 2, top, right, bottom}, view, fill);

    // The corners come last so that they cover the ends of the border strips.
    BltAt(CInfoBoxSheet, {290, 79, 300, 89}, view.left - 6, view.top - 6);
    BltAt(CInfoBoxSheet, {300, 79, 310, 89}, view.right - 4, view.top - 6);
    BltAt(CInfoBoxSheet, {310, 79, 320, 89}, view.left - 6, view.bottom - 4);
    BltAt(CInfoBoxSheet, {320, 79, 330, 89}, view.right - 4, view.bottom - 4);

    if (LeftClicked() || SpacePressed()) {
        // Dividing by the scale undoes what dot does: 90 pixels into the picture at scale 0.3 is
        // map pixel 300.
        const double x = (left - ViewX) / ViewScale, y = (top - ViewY) / ViewScale;
        // On a map smaller than the view the upper limit is negative; the outer max then gives 0.
        BattleMap->CameraX = std::max(0.0, std::min(x, double(BattleMap->Width - VIEW_WIDTH)));
        BattleMap->CameraY = std::max(0.0, std::min(y, double(BattleMap->Height - VIEW_HEIGHT)));
        State = UI_MAP;
    }
}

// Numbers the panels from 1, down the first column and then the second, and gives 0 in the gaps
// and outside. For the point 330, 170, dx is 253 and dy 91, so column 1 and row 1, which is 3 * 1
// + 1 + 1 = 5.
int RosterPanelAt(int x, int y) {
    const int dx = x - ROSTER_LEFT, dy = y - ROSTER_TOP;
    if (dy < 0 || dy > (ROSTER_ROWS - 1) * ROSTER_ROW_STEP + ROSTER_PANEL_HEIGHT - 1 || dy % ROSTER_ROW_STEP >= ROSTER_PANEL_HEIGHT)
        return 0;
    if (dx < 0 || dx > ROSTER_COLUMN_STEP + ROSTER_PANEL_WIDTH - 1 || dx % ROSTER_COLUMN_STEP >= ROSTER_PANEL_WIDTH) return 0;
    return ROSTER_ROWS * (dx / ROSTER_COLUMN_STEP) + dy / ROSTER_ROW_STEP + 1;
}

// Draws one panel per player character and handles the click in the same pass. The drawing order
// must match the numbering of RosterPanelAt, since the highlight and NthCharacter both rely on it.
void CMouse::UpdateRoster() {
    const int hovered = RosterPanelAt(CursorX, CursorY);
    int n = 0;
    if (PcList != nullptr) {
        for (const CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u), ++n) {
            // The first column holds three panels; the rest go down the second.
            const int x = n < ROSTER_ROWS ? ROSTER_LEFT : ROSTER_LEFT + ROSTER_COLUMN_STEP;
            const int y = ROSTER_TOP + ROSTER_ROW_STEP * (n < ROSTER_ROWS ? n : n - ROSTER_ROWS);
            DrawUnitInfo(INFO_MEMBER, x, y, u->Type, u->Level, u->MaxHp, u->Hp, u->MaxMp, u->Mp, u->Status,
                         u->StatusPhase, u->ActedPhase, u->Acted, n + 1 == hovered ? 1 : 0);
        }
    }
    if (hovered == 0 || !LeftClicked()) return;
    Services().PlaySe(SE_DECIDE);
    if (const CUnit* u = NthCharacter(hovered)) {
        // Aims half a cell height above the unit's Y, then takes off half the view so that this
        // point ends up in the centre.
        SetScrollTarget(static_cast<int>(std::trunc(u->X)) - VIEW_WIDTH / 2,
                        static_cast<int>(std::trunc(u->Y)) - CellHeight(*u) / 2 - VIEW_HEIGHT / 2);
        State = UI_MAP;
    }
}

void CMouse::DrawObjectives() {
    BltAt(ConditionSheet, {1, 0, 264, 189}, 188, 145);
    if (ScreenSurface.Surface != nullptr)
        SellNumberSheet.DrawNumber(static_cast<uint32_t>(std::max(Turn, 0)), 3, static_cast<int>(SellNumberSheet.Width / 10),
                                   static_cast<int>(SellNumberSheet.Height), 0, 0, ScreenSurface.Surface, 365, 160);
    // The second victory and defeat conditions only when the stage has them.
    static constexpr int ROWS[CONDITION_SLOT_COUNT] = {192, 210, 261, 281};
    for (int slot = 0; slot < CONDITION_SLOT_COUNT; ++slot) {
        // Only slots 1 and 3 are tested; the first victory and first defeat rows are drawn
        // whatever their type.
        if ((slot == 1 || slot == 3) && StageState.Conditions[slot].Type == 0) continue;
        // A black copy one pixel right and down goes first, and the white text over it leaves that
        // as a shadow.
        DrawMaskText(ConditionTextMasks[slot], 233, ROWS[slot] + 1, BLACK, MaskFillBlit);
        DrawMaskText(ConditionTextMasks[slot], 232, ROWS[slot], WHITE, MaskFillBlit);
    }
}
