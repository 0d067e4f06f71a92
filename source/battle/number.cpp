// The effect and damage-number popups.
#include "battle/number.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "battle/Back.h"
#include "battle/battle_random.h"
#include "battle/drawlist.h"
#include "game/fixed_tables.h"
#include "battle/services.h"
#include "battle/state.h"
#include "graphics/drawsurfaces.h"
#include "graphics/numbered.h"
#include "graphics/resident.h"
#include "game/saveheader.h"
#include "shell/diagnostics.h"
#include "shell/tasks.h"

namespace {

// Speeds are clock units per millisecond and one clock unit is one animation frame, so a hit
// spark's 5 units at 0.03 last about 167 ms.
constexpr double HIT_SPEED = 0.03;
constexpr double BURST_SPEED = 0.02;
constexpr double CHAINED_SPEED = 0.011;
constexpr double PIL_SPEED = 0.007;
constexpr uint32_t MAX_CLOCK_MS = 30;
constexpr int KNOCK_OUT_SE = 7;
constexpr int STATUS_UP_SE = 60;
constexpr int FOLLOW_UP_NUMBER = 1000;  // a chained value from here on is a number
constexpr double SPARKLE_RESPAWN = 4.0;
constexpr int SPARKLE_SIZE = 5;
constexpr int DIGIT_SPACING = 11;
constexpr int NUMBER_LAST_FRAME = 11;
constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;

// The hit sparks by type and the first cell of their facings.
int HitBase(int type) {
    // Each facing owns five consecutive cells, and DrawEffect adds facing * 5 and the frame to
    // this base: type 2 with facing 1 on frame 3 is cell 75 + 5 + 3 = 83. The -1000 is the marker
    // IsHitSpark tests for, so no real base may take that value.
    switch (type) {
        case 0: return 15;
        case 2: return 75;
        case 3: return 55;
        case 4: return 35;
        case 5: return 95;
        case 12: return 135;
        case 37: return 115;
        case EFFECT_HIT_PLAIN: return -5;
        default: return -1000;
    }
}
bool IsHitSpark(int type) { return HitBase(type) != -1000; }

// Types nothing draws and nothing ends; a chained popup may still name them.
bool IsSilentType(int type) {
    return type == 1 || (type >= 7 && type <= 11) || (type >= 13 && type <= 18) || type == 36 || type == 38;
}
bool IsKnownType(int type) {
    return IsHitSpark(type) || IsSilentType(type) || (type >= EFFECT_NUMBER && type <= EFFECT_SPELL_PICTURE) ||
           type == EFFECT_PIL;
}

int ClockFrame(double clock) { return static_cast<int>(clock); }

double CameraX() { return SaveHeader.CameraX; }
double CameraY() { return SaveHeader.CameraY; }

// The index is 64 bits wide so that a large popup value cannot wrap into the valid range before
// the bounds test. Null means there is nothing to draw.
const SpriteCell* CellOf(const CSpriteSheet* sheet, int64_t cell) {
    if (sheet == nullptr || cell < 0 || cell >= int64_t(sheet->CellCount())) return nullptr;
    return &sheet->Cells[size_t(cell)];
}

bool OnScreen(int64_t left, int64_t top, int64_t width, int64_t height) {
    return left < SCREEN_W && left + width > 0 && top < SCREEN_H && top + height > 0;
}

// Where a cell of a popup goes: its anchor on the popup's screen position,
// or nothing when the cell lies wholly off the screen.
struct Placement {
    bool visible = false;
    int32_t x = 0, y = 0;  // the anchor's screen position
};

Placement Place(const NumberEffect& e, const SpriteCell& c) {
    // The cell's top left corner is truncated to whole pixels, and the anchor is added back
    // afterwards. With X 100.7, anchor 20 and camera 0 the corner is 80 and the anchor lands on
    // 100.
    const double left = std::trunc(e.X - c.AnchorX - CameraX());
    const double top = std::trunc(e.Y - c.AnchorY - CameraY());
    Placement p;
    // A position far off the map (a script's or a save's) is simply not shown.
    if (!(std::fabs(left) < 1e9 && std::fabs(top) < 1e9)) return p;
    const int64_t l = static_cast<int64_t>(left), t = static_cast<int64_t>(top);
    if (!OnScreen(l, t, c.Width, c.Height)) return p;
    p.visible = true;
    p.x = static_cast<int32_t>(l + c.AnchorX);
    p.y = static_cast<int32_t>(t + c.AnchorY);
    return p;
}

// Hands the cell to the draw list with the anchor's y plus sortOffset as its sort key. The queued
// item refers to the sheet until it is drawn, so a sheet must not be freed while items of it wait.
void Queue(CSpriteSheet* sheet, const NumberEffect& e, int64_t cell, int mode, int sortOffset) {
    const SpriteCell* c = CellOf(sheet, cell);
    if (c == nullptr) return;
    const Placement p = Place(e, *c);
    if (p.visible) PushDrawItem(mode, p.y + sortOffset, p.x, p.y, static_cast<int>(cell), sheet);
}

void DrawNow(CSpriteSheet* sheet, const NumberEffect& e, int64_t cell, int mode) {
    const SpriteCell* c = CellOf(sheet, cell);
    if (c == nullptr) return;
    const Placement p = Place(e, *c);
    if (p.visible) sheet->DrawCell(mode, p.x, p.y, static_cast<int>(cell));
}

// The style and digits of a number popup; a shifted number is raised.
void FormatNumber(NumberEffect& e) {
    // Splits the packed value once, when the popup is added. 520037 is above NUMBER_SHIFTED:
    // 500037 / 100000 raises it 5 pixels and the remainder 37 is shown; 10050 is a healing 50.
    // Value is overwritten with the bare number, so a second pass would read that healing 50 as
    // damage.
    int64_t value = e.Value;
    if (value > NUMBER_SHIFTED) {
        e.Style = 1;
        e.Y -= static_cast<double>((value - NUMBER_SHIFTED) / 100000);
        value = (value - NUMBER_SHIFTED) % 100000;
    } else if (value > NUMBER_HEALING) {
        e.Style = 2;
        value -= NUMBER_HEALING;
    } else {
        e.Style = 0;
    }
    e.Value = static_cast<int32_t>(value);
    // A negative number has no digits the sheet holds: it shows nothing.
    if (value < 0) return;
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    const size_t length = std::strlen(text);
    const size_t keep = std::min<size_t>(length, NUMBER_DIGITS);
    std::memcpy(e.Digits, text + (length - keep), keep);
    e.Digits[keep] = '\0';
}

}  // namespace

// Measured against Clock, so the time on screen also depends on Speed: a number's 16 units at the
// default 0.015 take about 1070 ms, or longer when frames exceed the clock's 30 ms cap.
double EffectLifetime(const NumberEffect& e) {
    if (IsHitSpark(e.Type)) return 5;
    switch (e.Type) {
        case EFFECT_NUMBER: return 16;
        case EFFECT_KNOCK_OUT: return 13;
        case EFFECT_BURST: return 10;
        case EFFECT_CHAINED: return 37;
        case EFFECT_MISS: return 16;
        case EFFECT_STATUS_TEXT: return 19;
        case EFFECT_SPELL_PICTURE:
            // A picture number past the table plays no frames: it ends at
            // once, so a caster waiting for it goes on.
            return e.Value >= 0 && e.Value < int32_t(std::size(SPELL_PICTURE_LENGTHS)) ? SPELL_PICTURE_LENGTHS[e.Value]
                                                                                      : 0;
        case EFFECT_PIL: return 18;
        default: break;
    }
    if (e.Type >= EFFECT_STATUS_FIRST && e.Type <= EFFECT_STATUS_LAST) return 35;
    return 0;
}

CNumber::CNumber() {
    Sheets[POPUP_SHEET_ETC] = &EtcSheet;
    Sheets[POPUP_SHEET_EMOTION] = &EmotionSheet;
    Sheets[POPUP_SHEET_STATUS_UP] = &StatusUpSheet;
    Sheets[POPUP_SHEET_NUMBER] = &NumberSheet;
    Sheets[POPUP_SHEET_SNOW] = &SnowSheet;
    Sheets[POPUP_SHEET_DIE] = &DieSheet;
    Sheets[POPUP_SHEET_STAR] = &StarSheet;
    Sheets[POPUP_SHEET_SPELL] = nullptr;
    Sheets[POPUP_SHEET_HIT] = &HitSheet;
    Sheets[POPUP_SHEET_OK_MISS] = &OkMissSheet;
    Sheets[POPUP_SHEET_PIL] = &PilSheet;
}

CNumber::~CNumber() {
    // Queued draw items may still point at the picture, so they go before the member's destructor
    // frees it.
    DropDrawItemsOf(SpellPicture.get());
    Clear();
}

// The meaning of value depends on the type: a hit spark's facing, a packed number, a chained
// popup's follow-up or a spell picture's table index. The list owns the new node from PushFront
// on, and RemoveNode deletes it.
void CNumber::Add(double x, double y, int value, int type) {
    // Types are bytes; anything else is nothing the popups know.
    if (type < 0 || type > 255 || !IsKnownType(type)) return;
    NumberEffect* e = new (std::nothrow) NumberEffect;
    if (e == nullptr) return;
    e->Type = static_cast<uint8_t>(type);
    e->X = x;
    e->Y = y;
    e->Value = value;
    Effects.PushFront(e);
    if (IsHitSpark(type)) {
        e->Speed = HIT_SPEED;
        return;
    }
    switch (type) {
        case EFFECT_KNOCK_OUT:
            Services().PlaySe(KNOCK_OUT_SE);
            e->Speed = BURST_SPEED;
            break;
        case EFFECT_BURST:
        case EFFECT_SPELL_PICTURE: e->Speed = BURST_SPEED; break;
        case EFFECT_CHAINED: e->Speed = CHAINED_SPEED; break;
        case EFFECT_PIL: e->Speed = PIL_SPEED; break;
        case EFFECT_SPARKLE: {
            e->Clock = BattleRand() % 2;
            e->Vx = (BattleRand() % 4 + 1) * 0.01;
            e->Vy = (BattleRand() % 4 + 1) * 0.01;
            break;
        }
        case EFFECT_NUMBER: FormatNumber(*e); break;
        default: break;
    }
}

// One picture and one sheet entry serve all spell popups, so a new one replaces the picture of any
// still in the list. Queued items go first, then the picture they point at; the sheet entry stays
// null until the new picture is loaded and keyed.
void CNumber::StartMagicSpell(double x, double y, int picture) {
    // The old picture's last frame may still wait in the draw list.
    DropDrawItemsOf(SpellPicture.get());
    SpellPicture.reset();
    Sheets[POPUP_SHEET_SPELL] = nullptr;
    SpellPicture = std::make_unique<CSpriteSheet>();
    LoadMagic(*SpellPicture, picture, 1, 1);
    if (!SpellPicture->Surface) AssertFail("magicSpellSurface create failed", "number", 581);
    SpellPicture->SetColorKeyFromPixel(0, 0);
    Sheets[POPUP_SHEET_SPELL] = SpellPicture.get();
    Add(x, y, picture, EFFECT_SPELL_PICTURE);
    SpellPictureState = SPELL_PICTURE_PLAYING;
}

void CNumber::RemoveNode(NumberEffect* node) {
    // A null Next marks a node that is in no list; it is left alone, neither unlinked nor deleted.
    if (node == nullptr || node->Next == nullptr) return;
    Effects.Unlink(node);
    delete node;
}

void CNumber::Clear() {
    while (NumberEffect* e = Effects.First()) RemoveNode(e);
}

void CNumber::Update() {
    const uint32_t ms = LastFrameMs;
    // The animation clock is capped but movement is not: after a 100 ms frame a number advances 30
    // * 0.015 = 0.45 units, while a sparkle travels for the full 100 ms.
    const double clockMs = std::min(ms, MAX_CLOCK_MS);
    // Follow-ups are linked at the front, behind the walk: they start moving
    // in the next update, and every node here moves exactly once.
    for (NumberEffect* e = Effects.First(); e != nullptr;) {
        // Fetched before anything else because RemoveNode may delete e.
        NumberEffect* next = Effects.After(e);
        e->Clock += clockMs * e->Speed;
        e->X += ms * e->Vx;
        e->Y += ms * e->Vy;
        if (e->Type == EFFECT_SPARKLE) {
            if (e->Clock >= SPARKLE_RESPAWN) {
                e->Clock = BattleRand() % 2;
                e->X = CameraX() + BattleRand() % 630;
                e->Y = CameraY() + BattleRand() % 470;
            }
            e = next;
            continue;
        }
        const double end = EffectLifetime(*e);
        // Tells the two meanings of lifetime 0 apart: a silent type stays in the list, a spell
        // picture ends on this very pass.
        const bool ends = end > 0 || e->Type == EFFECT_SPELL_PICTURE;
        if (e->Type == EFFECT_SPELL_PICTURE) SpellPictureState = SPELL_PICTURE_PLAYING;
        if (!ends || e->Clock < end) {
            e = next;
            continue;
        }
        // The follow-up appears where the chained popup ended and goes through Add, so a value of
        // 10025 becomes a healing 25. Known types below FOLLOW_UP_NUMBER start with value 0; other
        // values add nothing.
        if (e->Type == EFFECT_CHAINED) {
            ChainedPopupPending = 0;
            const int followUp = e->Value;
            if (followUp == EFFECT_STATUS_TEXT) {
                Add(e->X, e->Y, 0, EFFECT_STATUS_TEXT);
            } else if (followUp >= FOLLOW_UP_NUMBER) {
                Add(e->X, e->Y, followUp, EFFECT_NUMBER);
            } else if (followUp >= 0 && IsKnownType(followUp)) {
                if (followUp == EFFECT_STATUS_FIRST) Services().PlaySe(STATUS_UP_SE);
                Add(e->X, e->Y, 0, followUp);
            }
        } else if (e->Type == EFFECT_SPELL_PICTURE) {
            SpellPictureState = SPELL_PICTURE_FINISHED;
        }
        // Comes after Add, which still takes the position from e.
        RemoveNode(e);
        e = next;
    }
}

void CNumber::Draw() {
    if (BattleRequest == REQUEST_FROZEN_2) return;
    for (NumberEffect* e = Effects.First(); e != nullptr; e = Effects.After(e)) DrawEffect(*e);
}

void CNumber::DrawEffect(const NumberEffect& e) {
    const int f = ClockFrame(e.Clock);
    if (IsHitSpark(e.Type)) {
        CSpriteSheet* sheet = Sheets[POPUP_SHEET_HIT];
        const int64_t cell = int64_t(e.Value) * 5 + HitBase(e.Type) + f;
        // Up and down sort just behind or in front of the unit's row; a
        // sideways spark is drawn over every unit.
        if (e.Value == 1) Queue(sheet, e, cell, BLIT_ADDITIVE, -10);
        else if (e.Value == 2) Queue(sheet, e, cell, BLIT_ADDITIVE, 10);
        else DrawNow(sheet, e, cell, BLIT_ADDITIVE);
        return;
    }
    switch (e.Type) {
        case EFFECT_NUMBER: {
            CSpriteSheet* sheet = Sheets[POPUP_SHEET_NUMBER];
            const SpriteCell* c0 = CellOf(sheet, 0);
            const int n = static_cast<int>(std::strlen(e.Digits));
            if (c0 == nullptr || n == 0) return;
            const double sx = std::trunc(e.X - CameraX()), top = std::trunc(e.Y - c0->AnchorY - CameraY());
            if (!(std::fabs(sx) < 1e9 && std::fabs(top) < 1e9)) return;
            // Moves the first digit left by one anchor width for each further digit, which roughly
            // centres the number on X. With an anchor of 5, three digits stand at sx - 10, sx + 1
            // and sx + 12.
            const int64_t first = int64_t(sx) - int64_t(n - 1) * c0->AnchorX;
            if (!OnScreen(first - c0->AnchorX, int64_t(top), int64_t(n) * c0->Width, c0->Height)) return;
            // The popup lives 16 units but has 12 frames; the last is held for the rest.
            const int frame = std::min(f, NUMBER_LAST_FRAME);
            const int y = static_cast<int>(int64_t(top) + c0->AnchorY);
            for (int i = 0; i < n; ++i) {
                const int d = e.Digits[i] - '0';
                // The sheet runs by digit, then style, then 12 frames: digit 7 in healing style on
                // frame 4 is (7 * 3 + 2) * 12 + 4 = 280.
                const int cell = (d * 3 + e.Style) * 12 + frame;
                sheet->DrawCell(BLIT_PLAIN, static_cast<int>(first + int64_t(i) * DIGIT_SPACING), y, cell);
            }
            return;
        }
        case EFFECT_SPARKLE: {
            CSpriteSheet* sheet = Sheets[POPUP_SHEET_SNOW];
            MemSurface* screen = ScreenSurface.Surface;
            if (sheet == nullptr || sheet->Surface == nullptr || screen == nullptr) return;
            const double fx = std::trunc(e.X - CameraX()), fy = std::trunc(e.Y - CameraY());
            if (!(std::fabs(fx) < 1e9 && std::fabs(fy) < 1e9)) return;
            const int x = static_cast<int>(fx), y = static_cast<int>(fy);
            if (!OnScreen(x, y, SPARKLE_SIZE, SPARKLE_SIZE)) return;
            // Blitted straight from the surface, so the clipping is done here: what is cut from
            // dest is cut from src on the same side. At x = -2 on frame 1, src runs from 7 to 10
            // and dest from 0 to 3.
            plat::Rect src{f * SPARKLE_SIZE, 0, f * SPARKLE_SIZE + SPARKLE_SIZE, SPARKLE_SIZE};
            plat::Rect dest{x, y, x + SPARKLE_SIZE, y + SPARKLE_SIZE};
            if (dest.left < 0) src.left -= dest.left, dest.left = 0;
            if (dest.top < 0) src.top -= dest.top, dest.top = 0;
            if (dest.right > SCREEN_W) src.right -= dest.right - SCREEN_W, dest.right = SCREEN_W;
            if (dest.bottom > SCREEN_H) src.bottom -= dest.bottom - SCREEN_H, dest.bottom = SCREEN_H;
            if (src.right > sheet->Surface->Width() || src.bottom > sheet->Surface->Height()) return;
            screen->Blt(&dest, sheet->Surface, &src, BLIT_WAIT | (sheet->Keyed ? BLIT_KEY_SOURCE : 0u));
            return;
        }
        // Both kinds share one sheet: the knock-out plays cells 5 to 17 once, the burst below
        // plays cells 0 to 4 twice.
        case EFFECT_KNOCK_OUT: Queue(Sheets[POPUP_SHEET_DIE], e, f + 5, BLIT_ADDITIVE, 300); return;
        case EFFECT_BURST: Queue(Sheets[POPUP_SHEET_DIE], e, f >= 5 ? f - 5 : f, BLIT_KEYED, 300); return;
        case EFFECT_CHAINED: {
            // Climbs to cell 17, holds it through frames 18 and 19, then runs back: frame 20 is 37
            // - 20 = 17 and frame 36, the last, is 1.
            const int cell = f <= 17 ? f : f < 20 ? 17 : 37 - f;
            Queue(Sheets[POPUP_SHEET_STAR], e, cell, BLIT_ADDITIVE, 10);
            return;
        }
        case EFFECT_MISS:
        case EFFECT_STATUS_TEXT: {
            CSpriteSheet* sheet = Sheets[POPUP_SHEET_OK_MISS];
            const SpriteCell* c0 = CellOf(sheet, 0);
            if (c0 == nullptr) return;
            const Placement p = Place(e, *c0);
            const int cell = (e.Type == EFFECT_MISS ? 0 : 12) + std::min(f, 11);
            if (p.visible) sheet->DrawCell(BLIT_PLAIN, p.x, p.y, cell);
            return;
        }
        case EFFECT_SPELL_PICTURE: Queue(Sheets[POPUP_SHEET_SPELL], e, f, BLIT_ADDITIVE, 300); return;
        case EFFECT_PIL: Queue(Sheets[POPUP_SHEET_PIL], e, f, BLIT_ADDITIVE, 50); return;
        default: break;
    }
    if (e.Type >= EFFECT_STATUS_FIRST && e.Type <= EFFECT_STATUS_LAST) {
        // Twenty cells per status: type 26 uses cells 40 to 59 and stays on 59 from frame 19 to
        // its end at 35.
        Queue(Sheets[POPUP_SHEET_STATUS_UP], e, (e.Type - EFFECT_STATUS_FIRST) * 20 + std::min(f, 19), BLIT_PLAIN, 10);
    }
}
