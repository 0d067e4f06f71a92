// Choosing a spell and its target: the player's cursor, and the computer's
// choices for allies and enemies.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/enemy.h"
#include "battle/enemyai.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/npcsteps.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "battle/unit.h"
#include "game/fixed_tables.h"
#include "shell/input.h"

// SelectSpell sets both of these for the spell being aimed. At most one is nonzero; with both at 0
// the spell hits a single cell.
int32_t SpellAreaCount = 0;
int32_t SpellWholeMap = 0;

namespace {

// While null, SpellRowOf reads the built-in rows through Spell.
SpellRowSource RowSource = nullptr;

// Compared with a truncated percentage, strictly: 65 of 200 Hp counts as 32 and is low, 66 of 200
// counts as 33 and is not.
constexpr int LOW_HP_PERCENT = 33;
constexpr uint32_t NO_CHOICE_DISTANCE = 20000;

// Reads the route table, so SelectSpell must have marked the caster's range first; otherwise the
// answer belongs to an earlier range.
bool InSpellRange(int column, int row) {
    return BattleMap != nullptr && BattleMap->RouteTable.Get(column, row) != ROUTE_NONE;
}

template <class T>
bool FrozenOrPetrified(const T& t) {
    return t.Status == STATUS_FROZEN || t.Status == STATUS_PETRIFIED;
}

// The MaxHp test guards the division, and the 64-bit product keeps a large Hp from overflowing.
template <class T>
bool BadlyHurt(const T& t) {
    return t.MaxHp > 0 && int64_t(t.Hp) * 100 / t.MaxHp < LOW_HP_PERCENT;
}

int Cells(int c0, int r0, int c1, int r1) { return std::abs(c0 - c1) + std::abs(r0 - r1); }

// |dx| + |dy| of two map positions, truncated.
template <class A, class B>
uint32_t Pixels(const A& a, const B& b) {
    const double d = std::fabs(a.X - b.X) + std::fabs(a.Y - b.Y);
    // Capped before the cast, as converting a double outside the range of uint32_t is undefined.
    return d < double(std::numeric_limits<uint32_t>::max()) ? static_cast<uint32_t>(d) : std::numeric_limits<uint32_t>::max();
}


// A missing or empty sheet counts as height 0, so the view then centres on the unit's own
// position.
int CellZeroHeight(const CSpriteSheet* sheet) {
    return sheet != nullptr && sheet->CellCount() > 0 ? sheet->Cells[0].Height : 0;
}

// The spell in a caster's slot when it is one that can be cast: script
// bytes and saves may hold anything.
template <class T>
int SpellInSlot(const T& caster, int slot, int slots) {
    // SpellCount may exceed the array, so the smaller of it and the array's size is the limit.
    if (slot < 0 || slot >= std::min(caster.SpellCount, slots)) return -1;
    const int id = caster.Spells[slot];
    return CastableSpell(id) ? id : -1;
}

// The player character or ally in range nearest in map pixels. A pass takes
// a candidate when its distance minus k, as an unsigned number, is below the
// choice's distance: k = 1 first (so a later one at an equal distance wins);
// a frozen or petrified choice makes another pass with k = its distance + 1,
// which passes over everything that near.
CUnit* NearestUnitForEnemy(const CEnemy& enemy) {
    CUnit* choice = nullptr;
    uint32_t best = NO_CHOICE_DISTANCE;
    uint32_t k = 1;
    for (;;) {
        CUnit* found = nullptr;
        ForEachPcThenAlly([&](CUnit& unit) {
            if (!InSpellRange(unit.Column, unit.Row)) return;
            const uint32_t d = Pixels(unit, enemy);
            // A distance below k wraps to a huge number and loses. After a frozen unit at 100, k
            // is 101: 100 - 101 wraps, while a unit at 150 gives 49 and is taken. On the first
            // pass a unit at distance 0 wraps as well.
            if (d - k < best) {
                best = d;
                found = &unit;
            }
        });
        // Nothing new was found, so the last frozen or petrified choice stands, or null if there
        // was none.
        if (found == nullptr) return choice;
        choice = found;
        if (!FrozenOrPetrified(*choice)) return choice;
        k = best + 1;
    }
}

// The enemy in range nearest in map pixels, strictly farther than the last
// frozen or petrified choice; that one is kept as the fallback.
const CEnemy* NearestEnemyForNpc(const CUnit& unit) {
    // Differs from NearestUnitForEnemy in two ways: best starts afresh on each pass, and at equal
    // distances the enemy listed first wins. With enemies at 64 (frozen) and 96, the first pass
    // finds 64, sets lower to 64, and the second returns the one at 96.
    if (EnemyList == nullptr) return nullptr;
    const CEnemy* fallback = nullptr;
    uint32_t lower = 0;
    for (;;) {
        const CEnemy* choice = nullptr;
        uint32_t best = std::numeric_limits<uint32_t>::max();
        for (const CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e)) {
            if (!InSpellRange(e->Column, e->Row)) continue;
            const uint32_t d = Pixels(*e, unit);
            // As lower starts at 0, an enemy at distance 0 is not considered.
            if (d > lower && d < best) {
                best = d;
                choice = e;
            }
        }
        if (choice == nullptr) return fallback;
        if (!FrozenOrPetrified(*choice)) return choice;
        fallback = choice;
        lower = best;
    }
}

// Callers compare Mp with the cost before paying.
template <class T>
void Pay(T& caster, int cost) {
    caster.Mp = static_cast<int32_t>(std::max<int64_t>(int64_t(caster.Mp) - cost, INT32_MIN));
}

}  // namespace

void SetSpellRowSource(SpellRowSource source) { RowSource = source; }
// Callers hold the returned reference while they choose a target, so a source must hand out rows
// that outlive the call.
const SpellRow& SpellRowOf(int id) { return RowSource != nullptr ? RowSource(id) : Spell(id); }
// Id 0 is refused whatever ValidSpell says of it.
bool CastableSpell(int id) { return id > 0 && ValidSpell(id); }

// The common first step for a spell: it sets the area, marks the range around the caster's cell,
// and derives the side. The target searches depend on that range, so they come after it. Its
// changes remain even if no cast follows.
void CMagic::SelectSpell(int spell, int column, int row) {
    Spell = static_cast<int8_t>(spell);
    const SpellRow& r = SpellRowOf(spell);
    switch (r.areaType) {
        case 1: SpellAreaCount = 8; SpellWholeMap = 0; break;
        case 2: SpellAreaCount = 24; SpellWholeMap = 0; break;
        case 3: SpellAreaCount = 48; SpellWholeMap = 0; break;
        case 4: SpellAreaCount = 0; SpellWholeMap = WHOLE_MAP_OTHER_SIDE; break;
        case 5: SpellAreaCount = 0; SpellWholeMap = WHOLE_MAP_OWN_SIDE; break;
        default: SpellAreaCount = 0; SpellWholeMap = 0; break;
    }
    // Only the area types 1 to 3 are passed on as a shape; whole-map and single-cell spells pass
    // 0.
    const int shape = r.areaType >= 1 && r.areaType <= 3 ? r.areaType : 0;
    if (BattleMap != nullptr) BattleMap->ShowSpellRange(column, row, r.range, shape);
    Step = 0;
    FreezeView = r.frozenView;
    FilterMode = r.filterMode;
    QuakeRow = r.quakeRow;
    const bool support = r.spellClass != SPELL_ATTACK;
    // A value of 20 or more on the caster's cell marks a player character or ally. The side is
    // taken from that cell, so column and row must be the caster's own; without a map the caster
    // counts as an enemy.
    const bool playerSide = BattleMap != nullptr && BattleMap->TerrainTable.Get(column, row) >= 20;
    if (playerSide) Side = support ? SPELL_SIDE_PLAYER_SUPPORT : SPELL_SIDE_PLAYER_ATTACK;
    else Side = support ? SPELL_SIDE_ENEMY_SUPPORT : SPELL_SIDE_ENEMY_ATTACK;
}

// Meant to be called repeatedly while the player aims. It returns 0 after a cancel, when Mp is
// short or when there is no unit or map. It returns 1 both while aiming goes on and when the cast
// starts; the unit's State, UNIT_CASTING, tells those apart.
int CMagic::ChooseTargetByCursor(CUnit* unit) {
    if (unit == nullptr || BattleMap == nullptr) return 0;
    CBack& map = *BattleMap;
    const int cursorX = BattleUi != nullptr ? BattleUi->CursorX : 0;
    const int cursorY = BattleUi != nullptr ? BattleUi->CursorY : 0;
    const int column = static_cast<int>((map.CameraX + cursorX) / CELL_WIDTH);
    const int row = static_cast<int>((map.CameraY + cursorY) / CELL_HEIGHT);
    // Stored on each call, even without a click, so the target follows the cursor.
    TargetColumn = column;
    TargetRow = row;
    const uint8_t t = map.TerrainTable.Get(column, row);

    // Terrain value 0 and cells outside the marked range ignore the click.
    if ((MouseLeft != 0 || KeyDown(DIK_SPACE)) && t != 0 && map.RouteTable.Get(column, row) != ROUTE_NONE) {
        if (SpellWholeMap == 0) {
            // A free cell is no target by itself, whatever the spell's area;
            // nor a cell without a friend for a support spell, nor a
            // friend's cell for an attack spell.
            const bool free = t < 10;
            // Terrain values fall in bands: below 10 nobody stands there, 10 to 19 is an enemy, 20
            // and up a player character or ally.
            const bool pcOrAlly = t >= 20;
            const bool unfit = free || (Side == SPELL_SIDE_PLAYER_SUPPORT && !pcOrAlly) ||
                               (Side == SPELL_SIDE_PLAYER_ATTACK && pcOrAlly);
            if (unfit) {
                // Beside a fit unit an area spell may still be aimed there;
                // a single-cell spell has no area and never is.
                bool near = false;
                // Half the area count is the number of ring entries to search: 8 gives 4, 24 gives
                // 12, 48 gives 24. A single-cell spell gives 0, so the loop is skipped and near
                // stays false.
                const int pairs = std::clamp(SpellAreaCount / 2, 0, static_cast<int>(std::size(AREA_RINGS)));
                for (int i = pairs - 1; i >= 0 && !near; --i) {
                    const int c = column + AREA_RINGS[i].dx, r = row + AREA_RINGS[i].dy;
                    // Near the map's edge part of the ring lies outside the table and must not be
                    // read.
                    if (!map.TerrainTable.Contains(c, r)) continue;
                    const uint8_t v = map.TerrainTable.Get(c, r);
                    near = Side == SPELL_SIDE_PLAYER_ATTACK ? (v >= 10 && v < 20)
                                                            : (Side == SPELL_SIDE_PLAYER_SUPPORT && v >= 20);
                }
                // The click is ignored and aiming goes on; nothing has been paid.
                if (!near) return 1;
            }
        }
        if (column != unit->Column || row != unit->Row) unit->Facing = static_cast<uint8_t>(FacingTowardCell(unit->Column, unit->Row, column, row));
        const int cost = SpellRowOf(Spell).mpCost;
        // Checked before anything is paid or the state changes, though the unit has already turned
        // toward the cell.
        if (unit->Mp < cost) return 0;
        Pay(*unit, cost);
        unit->Frame = 0;
        unit->State = UNIT_CASTING;
        unit->Acted = 1;
        // Makes the new facing the one to return to, since cancelling restores StartFacing.
        unit->StartFacing = unit->Facing;
        map.RangeOverlay = 0;
        if (PcList != nullptr) PcList->MapSelection = 1;
        return 1;
    }
    // Reached only when no valid click was handled above, so choosing a target wins over
    // cancelling in the same frame.
    if (MouseRight != 0 || KeyDown(DIK_ESCAPE)) {
        unit->State = UNIT_IDLE;
        unit->Acted = 0;
        map.RangeOverlay = 0;
        if (PcList != nullptr) PcList->MapSelection = 1;
        unit->Facing = unit->StartFacing;
        // Used: nothing later in the frame sees the right click or Esc fresh.
        MouseRightPrev = 1;
        KeyStatePrev[DIK_ESCAPE] = 0x80;
        return 0;
    }
    return 1;
}

// Returns 1 only when the cast has started and been paid for. A 0 can still leave the spell
// selected, the range marked and the enemy turned toward a target.
int CMagic::ChooseTargetForEnemy(CEnemy* enemy, int slot) {
    if (enemy == nullptr) return 0;
    const int spell = SpellInSlot(*enemy, slot, ENEMY_SPELL_SLOTS);
    if (spell < 0) return 0;
    SelectSpell(spell, enemy->Column, enemy->Row);
    const SpellRow& row = SpellRowOf(spell);
    int column = 0, targetRow = 0;
    if (row.spellClass == SPELL_ATTACK) {
        if (const CUnit* unit = NearestUnitForEnemy(*enemy)) {
            column = unit->Column;
            targetRow = unit->Row;
        } else if (SpellWholeMap != 0) {
            // A whole-map spell needs nobody in range; it is aimed at the cell below the caster.
            column = enemy->Column;
            targetRow = enemy->Row + 1;
        } else {
            return 0;
        }
    } else {
        // The low Hp test is on the caster alone. The target is then the nearest listed enemy in
        // range by cell count, whatever its own Hp; the caster itself qualifies at distance 0 if
        // its cell is in range.
        if (!BadlyHurt(*enemy) || EnemyList == nullptr) return 0;
        const CEnemy* target = nullptr;
        int best = 0;
        for (const CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e)) {
            if (!InSpellRange(e->Column, e->Row)) continue;
            const int d = Cells(e->Column, e->Row, enemy->Column, enemy->Row);
            if (target == nullptr || d < best) {
                target = e;
                best = d;
            }
        }
        if (target == nullptr) return 0;
        column = target->Column;
        targetRow = target->Row;
    }
    if (column != enemy->Column || targetRow != enemy->Row)
        enemy->Facing = static_cast<int8_t>(FacingTowardCell(enemy->Column, enemy->Row, column, targetRow));
    TargetColumn = column;
    TargetRow = targetRow;
    // Comes after the turn and the stored target, so an enemy short of Mp may turn without
    // casting.
    if (enemy->Mp < row.mpCost) return 0;
    enemy->State = ENEMY_CASTING;
    Pay(*enemy, row.mpCost);
    enemy->Frame = 0;
    GlideToEnemy(*enemy);
    return 1;
}

// Like ChooseTargetForEnemy, but a support spell looks for a badly hurt unit rather than testing
// the caster, and a whole-map attack still needs an enemy in range.
int CMagic::ChooseTargetForNpc(CUnit* unit, int slot) {
    if (unit == nullptr) return 0;
    const int spell = SpellInSlot(*unit, slot, UNIT_SPELL_SLOTS);
    if (spell < 0) return 0;
    SelectSpell(spell, unit->Column, unit->Row);
    const SpellRow& row = SpellRowOf(spell);
    // Cleared first, because a search that finds nothing leaves these as they are and the test
    // below relies on zeros.
    TargetColumn = TargetRow = 0;
    if (row.spellClass == SPELL_ATTACK) {
        if (const CEnemy* target = NearestEnemyForNpc(*unit)) {
            TargetColumn = target->Column;
            TargetRow = target->Row;
        }
    } else {
        const CUnit* target = nullptr;
        int best = 0;
        ForEachPcThenAlly([&](const CUnit& u) {
            if (!BadlyHurt(u) || !InSpellRange(u.Column, u.Row)) return;
            const int d = Cells(u.Column, u.Row, unit->Column, unit->Row);
            // At equal distances the first unit visited is kept.
            if (target == nullptr || d < best) {
                target = &u;
                best = d;
            }
        });
        if (target != nullptr) {
            TargetColumn = target->Column;
            TargetRow = target->Row;
        }
    }
    // Cell (0, 0) stands for no target: nothing is cast at it.
    if (TargetColumn == 0 && TargetRow == 0) return 0;
    if (TargetColumn != unit->Column || TargetRow != unit->Row)
        unit->Facing = static_cast<uint8_t>(FacingTowardCell(unit->Column, unit->Row, TargetColumn, TargetRow));
    if (unit->Mp < row.mpCost) return 0;
    unit->State = UNIT_CASTING;
    Pay(*unit, row.mpCost);
    unit->Frame = 0;
    const int h = CellZeroHeight(unit->Sheet);
    // Brings the middle of the unit's picture to view point (320, 240): X 800, Y 700 and height
    // 100 give a scroll target of (480, 410).
    SetScrollTarget(static_cast<int>(unit->X - 320), static_cast<int>(unit->Y - h / 2 - 240));
    return 1;
}
