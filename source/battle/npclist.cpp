// The computer-controlled allies on the battle map: placing them from a
// script's parameters, rebuilding them from a save, removing them, and the
// player's views of them under the cursor.
//
// Random draws: AddNpc takes one (modulo 4) for the idle speed; nothing
// else here draws.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/battle_random.h"
#include "battle/drawlist.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/state.h"
#include "battle/unitsprites.h"
#include "game/tables.h"
#include "shell/input.h"
#include "shell/nodepool.h"
#include "shell/systemdata.h"

// AddNpc builds the CUnit by placement new inside a pool block, so a record that outgrew the block
// would overwrite its neighbour.
static_assert(sizeof(CUnit) <= CStockPN::BLOCK_SIZE, "a unit record must fit a block of the node pool");

namespace {

// Added to the cell's terrain byte. Being a multiple of ten, it keeps the step cost in the last
// digit: a cell of cost 2 becomes 32, which FollowRoute reads as occupied (10 or more) with cost
// 32 % 10 = 2.
constexpr uint8_t ALLY_MARK = 30;
// A placement leaves room on its cell for one more unit passing over it (a
// flyer, at most an ally's mark), so that no mark ever wraps the byte.
constexpr int MAX_PLACED_TERRAIN = 255 - ALLY_MARK;
constexpr int DIFFICULTY_SCALED = 60;
constexpr int DIFFICULTY_MAX = 100;
constexpr uint8_t DEFAULT_TACTIC = 4;
constexpr int NEAR_CURSOR_X = 15;
constexpr double NEAR_CURSOR_ABOVE = -3.0;
constexpr int NEAR_CURSOR_START = 10000;
constexpr uint8_t ALLY_RANGE_PATTERN = 2;

// The cell can take an ally: on the map, and its mark stays within the byte.
bool CellTakesAlly(int column, int row) {
    if (BattleMap == nullptr || !BattleMap->TerrainTable.Contains(column, row)) return false;
    // The highest value accepted is 195, since 195 + 30 = 225 and a further mark of 30 still gives
    // 255.
    return BattleMap->TerrainTable.Get(column, row) + ALLY_MARK <= MAX_PLACED_TERRAIN;
}

// Call only after CellTakesAlly has agreed: the sum is cast back to a byte and would wrap on a
// higher value.
void Occupy(int column, int row) {
    CellGrid<uint8_t>& terrain = BattleMap->TerrainTable;
    terrain.Set(column, row, static_cast<uint8_t>(terrain.Get(column, row) + ALLY_MARK));
}

// Uses the same foot point as CellFootX and CellFootY; WalkStep subtracts the same 28 and 29 to
// tell when a unit has crossed into the next cell.
void StandOnCell(CUnit& ally) {
    ally.X = ally.Column * CELL_WIDTH + 28;
    ally.Y = ally.Row * CELL_HEIGHT + 29;
}

// Takes a reference on the type's sprite, which RemoveNpc gives back with ReleaseUnitSprite.
void LinkSprite(CUnit& ally) { ally.Sheet = AcquireUnitSprite(ally.Type); }

int CellZeroHeight(const CSpriteSheet* sheet) {
    return sheet != nullptr && sheet->CellCount() > 0 ? sheet->Cells[0].Height : 0;
}

// DP grows with the difficulty from 60 on; the stored difficulty is kept at
// 100 at most.
int32_t ScaledDp(int32_t dp) {
    if (SystemData.Difficulty < DIFFICULTY_SCALED) return dp;
    SystemData.Difficulty = std::min(SystemData.Difficulty, DIFFICULTY_MAX);
    // The difficulty counts in whole tens: at 75 a DP of 60 becomes 7 * 60 / 6 = 70, at 60 it
    // stays 60, and at 100 it becomes 100. The product is taken in 64 bits and the result held to
    // 1 or more, a floor that does not apply below difficulty 60.
    const int64_t scaled = int64_t(SystemData.Difficulty / 10) * dp / 6;
    return static_cast<int32_t>(std::clamp<int64_t>(scaled, 1, INT32_MAX));
}

// A state the update could not finish after a load: the speeds and the
// spell are gone, and allies never enter the others.
bool ResumableState(uint8_t state) {
    switch (state) {
        case UNIT_IDLE:
        case UNIT_ATTACKING:
        case UNIT_HIT:
        case UNIT_DODGING:
        case UNIT_PAUSED:
        case UNIT_DOWN:
        case UNIT_HIT_THEN_COUNTER:
        case UNIT_COUNTER:
        case UNIT_COMPUTER_ATTACK: return true;
        default: return false;
    }
}

}  // namespace

// In this pool Push hands out a block, or null when it has none, and Pull takes it back.
CNpcList::CNpcList() : sentinelBlock_(UnitNodePool.Push()) {}

CNpcList::~CNpcList() {
    if (sentinelBlock_ != nullptr) UnitNodePool.Pull(sentinelBlock_);
    FreeUnitSprites();
}

// Every refusal comes before the record is built, the random draw and the terrain mark, so a null
// result leaves the map, the list and the random sequence as they were.
CUnit* CNpcList::AddNpc(int column, int row, int type, int facing, const int32_t (&p)[NPC_PARAMETERS]) {
    if (!ValidCharType(type) || !CellTakesAlly(column, row)) return nullptr;
    void* block = UnitNodePool.Push();
    if (block == nullptr) return nullptr;
    CUnit* ally = new (block) CUnit;
    CUnit& a = *ally;
    a.Side = SIDE_ALLY;
    a.Type = static_cast<uint8_t>(type);
    a.Facing = static_cast<uint8_t>(facing);
    // The draw of 0 to 3 gives a speed from 0.004 to 0.007.
    a.IdleSpeed = (BattleRand() % 4 + 4) * 0.001;
    a.State = UNIT_IDLE;
    a.Column = column;
    a.Row = row;
    a.TacticA = p[10];
    a.TacticB = p[11];
    a.Level = p[0];
    // The maximum is held to at least 1, so a script's 0 still yields a living unit and a usable
    // divisor for gauges and percentages.
    a.Hp = a.MaxHp = std::max(p[1], 1);
    a.Mp = a.MaxMp = std::max(p[2], 1);
    a.Sp = p[3];
    a.Ap = p[4];
    a.Dp = ScaledDp(p[5]);
    a.Kp = p[6];
    a.Amp = p[7];
    a.Qp = p[8];
    Occupy(column, row);
    a.NpcActed = 0;
    StandOnCell(a);
    a.TacticType = static_cast<uint8_t>(p[12] != 0 ? p[12] : DEFAULT_TACTIC);
    if (p[13] != 0) {
        // SPELL_END closes the list. A second spell overwrites that mark and sets a new one behind
        // it; p[14] is read only when p[13] names a first spell.
        a.Spells[0] = static_cast<int8_t>(p[13]);
        a.Spells[1] = SPELL_END;
        a.SpellCount = 1;
        if (p[14] != 0) {
            a.Spells[1] = p[14];
            a.Spells[2] = SPELL_END;
            a.SpellCount = 2;
        }
    }
    LinkSprite(a);
    a.ShakeIndex = 0;
    a.ShakeDirection = 1;
    a.ActionTimer = 0;
    Allies.PushFront(ally);
    return ally;
}

// Takes a record already filled from a save and links that same record, without allocating. On
// false nothing has been changed or linked, so the record stays with the caller.
bool CNpcList::RestoreNpc(CUnit* ally) {
    if (ally == nullptr || !ValidCharType(ally->Type) || !CellTakesAlly(ally->Column, ally->Row)) return false;
    CUnit& a = *ally;
    a.Frame = 0;
    a.Height = 0;
    a.StatusPhase = 0;
    a.Vx = a.Vy = 0;
    a.DestColumn = a.DestRow = 0;
    a.Acted = 0;
    std::fill(std::begin(a.Bonus), std::end(a.Bonus), 0);
    a.MovePointsUsed = 0;
    if (!ResumableState(a.State)) a.State = UNIT_IDLE;
    Occupy(a.Column, a.Row);
    a.NpcActed = 0;
    // The position is recomputed from the cell, so a unit saved in mid-walk stands on its foot
    // point again, matching the speeds cleared above.
    StandOnCell(a);
    // Pointers from an earlier run mean nothing after a load, so they are cleared here, and the
    // sheet is acquired afresh below.
    a.Name = a.ClassText = a.RaceText = a.SecondName = nullptr;
    LinkSprite(a);
    a.ShakeIndex = 0;
    a.ShakeDirection = 1;
    a.ActionTimer = 0;
    Allies.PushFront(ally);
    return true;
}

void CNpcList::RemoveNpc(CUnit* ally) {
    // A record without a Next is taken as not linked and left alone.
    if (ally == nullptr || ally->Next == nullptr) return;
    Allies.Unlink(ally);
    // Nothing may point at the record once its block is zeroed and reused.
    if (Current == ally) Current = nullptr;
    if (SameSideTarget == ally) SameSideTarget = nullptr;
    if (BattleUi != nullptr) {
        if (BattleUi->HoveredUnit == ally) BattleUi->HoveredUnit = nullptr;
        if (BattleUi->RangeAlly == ally) BattleUi->RangeAlly = nullptr;
    }
    if (PcList != nullptr && PcList->TargetUnit == ally) PcList->TargetUnit = nullptr;
    if (EnemyList != nullptr) EnemyList->ForgetUnit(ally);
    if (SpellEffect != nullptr) SpellEffect->ForgetUnit(ally);
    const int type = ally->Type;
    // With one reference left, the release below gives up the last one, so queued draw items that
    // use this sprite must go first.
    if (ValidCharType(type) && UnitSpriteCache[type].References == 1) DropDrawItemsOf(UnitSprite(type));
    ReleaseUnitSprite(type);
    // The block goes back last, because the steps above still compare against the record or read
    // from it.
    UnitNodePool.Pull(ally);
}

CUnit* CNpcList::FindNearCursor() const {
    if (BattleUi == nullptr || BattleMap == nullptr) return nullptr;
    // The cursor is in screen coordinates and the units in map coordinates, so the camera offset
    // is added before comparing.
    const int px = static_cast<int>(BattleUi->CursorX + BattleMap->CameraX);
    const int py = static_cast<int>(BattleUi->CursorY + BattleMap->CameraY);
    CUnit* found = nullptr;
    int64_t best = NEAR_CURSOR_START;
    for (CUnit* a = Allies.First(); a != nullptr; a = Allies.After(a)) {
        const int dx = static_cast<int>(a->X) - px;
        const double dy = a->Y - py;
        // dy is positive when the cursor is above the unit's foot point. A hit needs dx from -14
        // to 14 and a cursor less than 3 pixels below the foot and less than the height of the
        // sheet's first cell above it; without a sheet that height is 0.
        if (std::abs(dx) >= NEAR_CURSOR_X || !(dy > NEAR_CURSOR_ABOVE) || !(dy < CellZeroHeight(a->Sheet))) continue;
        const int64_t d = int64_t(dx) * dx + static_cast<int64_t>(dy * dy);
        // Distances are squared: dx 6 and dy 8 give 100. The starting value of 10000 rules out
        // anything 100 pixels away or more, and on a tie the unit met first in the list stays.
        if (d < best) {
            best = d;
            found = a;
        }
    }
    return found;
}

// Returns an ally only on a call that selects one with the left button or Space held. On other
// calls it returns null, though Current keeps the earlier selection until the right button or
// Escape drops it.
CUnit* CNpcList::UpdateHover() {
    if (BattleMap == nullptr) return nullptr;
    CBack& map = *BattleMap;
    if (MouseLeft == 0 && !KeyDown(DIK_SPACE)) {
        if ((MouseRight != 0 || KeyDown(DIK_ESCAPE)) && Current != nullptr) {
            Current = nullptr;
            map.RangePattern = 0;
        }
        return nullptr;
    }
    Current = FindNearCursor();
    if (Current == nullptr) {
        map.RangePattern = 0;
        return nullptr;
    }
    const uint8_t status = Current->Status;
    if (status == STATUS_CONFUSION || status == STATUS_FROZEN || status == STATUS_PETRIFIED) {
        Current = nullptr;
        return nullptr;
    }
    // The old route is wiped before the new range is worked out from the ally's cell and SP;
    // flyers use the step range, walkers the move range.
    map.RouteTable.Clear();
    map.RangePattern = ALLY_RANGE_PATTERN;
    if (CharType(Current->Type).flies) map.ShowStepRange(Current->Column, Current->Row, Current->Sp);
    else map.ShowMoveRange(Current->Column, Current->Row, Current->Sp);
    // When a unit's range is already on display, the display moves to this ally, and the enemy
    // pointer is cleared so that only one of the two is set.
    if (BattleUi != nullptr && (BattleUi->RangeAlly != nullptr || BattleUi->RangeEnemy != nullptr)) {
        BattleUi->RangeEnemy = nullptr;
        BattleUi->RangeAlly = Current;
    }
    return Current;
}
