// The enemy list: placing an enemy from a script, rebuilding one read from a
// save, removing one, the enemy under the cursor and the player's view of an
// enemy's movement range.
//
// Random draws (each through BattleRand): placing an enemy takes one, its
// idle animation speed (modulo 4). Rebuilding a loaded enemy takes none.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/battle_random.h"
#include "battle/drawlist.h"
#include "battle/enemy.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/state.h"
#include "game/tables.h"
#include "battle/unitsprites.h"
#include "graphics/resident.h"
#include "shell/diagnostics.h"
#include "shell/input.h"
#include "shell/sjis.h"
#include "shell/systemdata.h"

namespace {

// Indices into the script's parameter array, so their order is its layout: a new entry belongs at
// the end, and the array needs at least 15 values.
enum : int {
    PARAM_LEVEL,
    PARAM_BASE_HP,
    PARAM_MP,
    PARAM_SP,
    PARAM_AP,
    PARAM_DP,
    PARAM_KP,
    PARAM_AMP,
    PARAM_QP,
    PARAM_REWARD,
    PARAM_TACTIC_A,
    PARAM_TACTIC_B,
    PARAM_TACTIC_TYPE,
    PARAM_FIRST_SPELL,
    PARAM_SECOND_SPELL,
};

constexpr int MAX_DIFFICULTY = 100;
// Added to the terrain value of the cell an enemy stands on. Free cells hold 1 to 9, so 10 or more
// means taken, and the terrain value survives underneath: 3 becomes 13.
constexpr uint8_t ENEMY_OCCUPANCY = 10;
constexpr int CURSOR_REACH_X = 15;
constexpr double CURSOR_BELOW_FOOT = -3.0;
constexpr uint32_t RANGE_PATTERN_ENEMY = 3;

// The overlay of the boss sweep: entry 8 (type 40) or 9 (type 41) of the
// first sprite archive.
void LoadBossEffectSheet(CEnemyList& list, int type) {
    // Any other type leaves the current sheet alone, so placing a common enemy after a boss does
    // not take the boss's overlay away.
    if (type != 40 && type != 41) return;
    // A second boss of these types replaces the first one's sheet.
    DropDrawItemsOf(list.BossEffectSheet.get());
    // The assignment frees the old sheet, which is why the queued draw items using it have to go
    // first. If the load below fails, an empty sheet stays in place.
    list.BossEffectSheet = std::make_unique<CSpriteSheet>();
    char path[32];
    std::snprintf(path, sizeof path, ".\\HD\\Spr%02d.aif", 0);
    if (LoadSpriteImage(path, type == 40 ? 8 : 9, *list.BossEffectSheet, 1, 1))
        list.BossEffectSheet->SetColorKeyFromPixel(0, 0);
}

// Adds the mark instead of setting it, so calling this twice for one enemy would leave 20 on the
// cell. Column and Row must be set before the call.
void Occupy(const CEnemy& enemy) {
    if (BattleMap == nullptr) return;
    CellGrid<uint8_t>& terrain = BattleMap->TerrainTable;
    terrain.Set(enemy.Column, enemy.Row, static_cast<uint8_t>(terrain.Get(enemy.Column, enemy.Row) + ENEMY_OCCUPANCY));
}

// What placing and rebuilding share: on its cell's foot point, at rest, with
// its sheet, linked first.
void StandOnMap(CEnemyList& list, CEnemy& enemy) {
    // Paired with the ReleaseUnitSprite in RemoveEnemy; every enemy put on the map holds one use
    // of its type's sheet.
    AcquireUnitSprite(enemy.Type);
    enemy.X = enemy.Column * CELL_WIDTH + 28;
    enemy.Y = enemy.Row * CELL_HEIGHT + 29;
    Occupy(enemy);
    enemy.Acted = 0;
    enemy.StepIndex = 0;
    enemy.ShakeDirection = 1;
    enemy.Timer = 0;
    // The newest enemy comes first, which fixes the order in which enemies are stepped and take
    // their turns.
    list.Enemies.PushFront(&enemy);
}

int32_t ClampToI32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

bool ButtonOrSpaceDown() { return MouseLeft != 0 || KeyDown(DIK_SPACE); }

}  // namespace

CEnemyList::CEnemyList() = default;

CEnemyList::~CEnemyList() {
    BossEffectSheet.reset();
    FreeUnitSprites();
}

// Tries the 3 by 3 block around the cell row by row, the cell itself included, and takes the first
// free one: for (5, 5) it tries (4, 4), (5, 4), (6, 4), then (4, 5). The arguments change only on
// success, when 1 is returned.
int FindFreeCellNear(int& column, int& row) {
    if (BattleMap == nullptr) return 0;
    const CellGrid<uint8_t>& terrain = BattleMap->TerrainTable;
    for (int r = row - 1; r <= row + 1; ++r) {
        for (int c = column - 1; c <= column + 1; ++c) {
            if (!terrain.Contains(c, r)) continue;
            const uint8_t value = terrain.Get(c, r);
            if (value >= 1 && value <= 9) {
                column = c;
                row = r;
                return 1;
            }
        }
    }
    return 0;
}

// Returns the linked enemy, or null when the type is invalid, no cell is free or memory runs out.
// Those tests come before the list or the terrain is touched, so a failure leaves nothing to undo.
CEnemy* AddEnemy(int column, int row, int type, int facing, const int32_t (&parameters)[ENEMY_PARAMETERS]) {
    // The sheet table and the character table have no row for another type.
    if (EnemyList == nullptr || BattleMap == nullptr || !ValidCharType(type)) return nullptr;
    const uint8_t terrain = BattleMap->TerrainTable.Get(column, row);
    if (terrain == 0 || terrain >= ENEMY_OCCUPANCY) {
        // Changes column and row by reference; the message and the new enemy below use the
        // replacement cell.
        if (!FindFreeCellNear(column, row)) {
            DebugPrintf(SJ("AddEnemy( 配置できるセルが見つかりません。キャラクタ[%d] 座標(%u, %u) )\n"), type,
                        static_cast<unsigned>(column), static_cast<unsigned>(row));
            return nullptr;
        }
        DebugPrintf(SJ("AddEnemy( 配置セルを変更しました。キャラクタ[%d] 座標(%u, %u) )\n"), type,
                    static_cast<unsigned>(column), static_cast<unsigned>(row));
    }
    // Cleared: the bytes the rules never set are saved as zeros.
    CEnemy* enemy = new (std::nothrow) CEnemy{};
    if (enemy == nullptr) return nullptr;
    CEnemyList& list = *EnemyList;
    enemy->Placed = 1;
    enemy->Type = static_cast<uint8_t>(type);
    enemy->Facing = static_cast<int8_t>(facing);
    // Frames per millisecond, from 0.004 to 0.007. A remainder of 2 gives 0.006, about 167 ms a
    // frame.
    enemy->IdleSpeed = (BattleRand() % 4 + 4) * 0.001;
    enemy->State = ENEMY_IDLE;
    LoadBossEffectSheet(list, type);
    enemy->RewardMoney = parameters[PARAM_REWARD];
    enemy->Column = column;
    enemy->Row = row;
    enemy->TacticA = parameters[PARAM_TACTIC_A];
    enemy->TacticB = parameters[PARAM_TACTIC_B];
    enemy->Level = parameters[PARAM_LEVEL];

    // Lowers the stored setting itself, not a local copy.
    if (SystemData.Difficulty > MAX_DIFFICULTY) SystemData.Difficulty = MAX_DIFFICULTY;
    // The division by 10 drops the last digit, so 60 to 69 all give the base HP unchanged. At 100,
    // a base of 200 gives 10 * 200 / 6 = 333. The product is taken in 64 bits so that a large base
    // cannot overflow.
    const int64_t scaled = (static_cast<int64_t>(SystemData.Difficulty / 10) * parameters[PARAM_BASE_HP]) / 6;
    // A difficulty below 10 scales to 0, which the lower bound turns into 1 HP.
    enemy->Hp = enemy->MaxHp = ClampToI32(std::max<int64_t>(1, scaled));
    enemy->Mp = enemy->MaxMp = std::max(parameters[PARAM_MP], 1);
    enemy->Sp = parameters[PARAM_SP];
    enemy->Ap = parameters[PARAM_AP];
    enemy->Dp = parameters[PARAM_DP];
    enemy->Kp = parameters[PARAM_KP];
    enemy->Amp = parameters[PARAM_AMP];
    enemy->Qp = parameters[PARAM_QP];
    enemy->TacticType = static_cast<uint8_t>(parameters[PARAM_TACTIC_TYPE] != 0 ? parameters[PARAM_TACTIC_TYPE] : 1);

    // SPELL_END closes the list after the last spell. The second spell counts only when there is a
    // first one.
    if (parameters[PARAM_FIRST_SPELL] != 0) {
        enemy->Spells[0] = static_cast<int8_t>(parameters[PARAM_FIRST_SPELL]);
        enemy->Spells[1] = SPELL_END;
        enemy->SpellCount = 1;
        if (parameters[PARAM_SECOND_SPELL] != 0) {
            enemy->Spells[1] = static_cast<int8_t>(parameters[PARAM_SECOND_SPELL]);
            enemy->Spells[2] = SPELL_END;
            enemy->SpellCount = 2;
        }
    }
    StandOnMap(list, *enemy);
    return enemy;
}

// Resets what belongs to a running animation or walk and keeps the rest of the record. Type,
// Column and Row must already be filled in, and the terrain must not yet carry this enemy's mark,
// since StandOnMap adds it.
void CEnemyList::ReloadSprites(CEnemy* enemy) {
    if (enemy == nullptr) return;
    LoadBossEffectSheet(*this, enemy->Type);
    enemy->Frame = 0;
    enemy->Height = 0;
    enemy->Vx = enemy->Vy = 0;
    enemy->StatusPhase = 0;
    enemy->DestColumn = enemy->DestRow = 0;
    std::fill(std::begin(enemy->Changes), std::end(enemy->Changes), 0);
    enemy->MovePointsUsed = 0;
    // A save made while it acted left a state that nothing resumes after a
    // load (no current enemy, no target, no running effect).
    enemy->State = ENEMY_IDLE;
    StandOnMap(*this, *enemy);
}

// Unlinks and frees the enemy. A null Next is taken to mean that it is not in the list. The
// terrain mark is not removed here: the caller takes it off first, as GoDown does.
void RemoveEnemy(CEnemy* enemy) {
    if (enemy == nullptr || enemy->Next == nullptr || EnemyList == nullptr) return;
    EnemyList->Enemies.Unlink(enemy);
    // Nothing may keep pointing at the freed record.
    if (EnemyList->Current == enemy) {
        // Its turn is over: its target was its own.
        EnemyList->Current = nullptr;
        EnemyList->TargetUnit = nullptr;
    }
    if (EnemyList->TargetEnemy == enemy) EnemyList->TargetEnemy = nullptr;
    if (PcList != nullptr && PcList->TargetEnemy == enemy) PcList->TargetEnemy = nullptr;
    if (NpcList != nullptr && NpcList->TargetEnemy == enemy) NpcList->TargetEnemy = nullptr;
    if (BattleUi != nullptr) {
        if (BattleUi->HoveredEnemy == enemy) BattleUi->HoveredEnemy = nullptr;
        if (BattleUi->RangeEnemy == enemy) BattleUi->RangeEnemy = nullptr;
    }
    if (SpellEffect != nullptr) SpellEffect->ForgetEnemy(enemy);
    // Read before the delete, because the sheet is released afterwards.
    const int type = enemy->Type;
    delete enemy;
    ReleaseUnitSprite(type);
}

void CEnemyList::ForgetUnit(const CUnit* unit) {
    if (unit != nullptr && TargetUnit == unit) TargetUnit = nullptr;
}

CUnit* FindUnitAt(int column, int row) {
    if (PcList != nullptr)
        for (CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u))
            if (u->Column == column && u->Row == row) return u;
    if (NpcList != nullptr)
        for (CUnit* u = NpcList->Allies.First(); u != nullptr; u = NpcList->Allies.After(u))
            if (u->Column == column && u->Row == row) return u;
    return nullptr;
}

// Compares in map pixels, hence the camera offset. The nearest foot point among the enemies whose
// body is under the cursor wins.
CEnemy* CEnemyList::FindNearCursor() const {
    if (BattleUi == nullptr || BattleMap == nullptr) return nullptr;
    const int px = BattleUi->CursorX + static_cast<int>(BattleMap->CameraX);
    const int py = BattleUi->CursorY + static_cast<int>(BattleMap->CameraY);
    CEnemy* nearest = nullptr;
    // A squared distance, so a foot point 100 pixels or more away is never chosen, however tall
    // the sprite.
    double best = 10000.0;
    for (CEnemy* e = Enemies.First(); e != nullptr; e = Enemies.After(e)) {
        const int dx = static_cast<int>(e->X) - px;
        const double dy = e->Y - py;
        // The body reaches 14 pixels to either side and from just under the foot up to the
        // sprite's height. With the foot at 300, a cursor at 302 gives -2 and counts; one at 303
        // gives -3 and does not.
        if (std::abs(dx) >= CURSOR_REACH_X || !(dy > CURSOR_BELOW_FOOT) || !(dy < UnitSpriteCellHeight(e->Type))) continue;
        const double d = static_cast<double>(dx) * dx + dy * dy;
        // On a tie the enemy earlier in the list, the newer one, is kept.
        if (d < best) {
            best = d;
            nearest = e;
        }
    }
    return nearest;
}

CEnemy* CEnemyList::SelectAtCursor() {
    if (BattleMap == nullptr) return nullptr;
    if (!ButtonOrSpaceDown()) {
        // Escape clears the range even with nothing selected; the right button acts only when
        // there is a selection.
        if ((MouseRight != 0 && Current != nullptr) || KeyDown(DIK_ESCAPE)) {
            Current = nullptr;
            BattleMap->RangePattern = 0;
        }
        return nullptr;
    }
    // Current also names the enemy whose turn is running, and Update starts no turn while it is
    // set.
    Current = FindNearCursor();
    if (Current == nullptr) {
        BattleMap->RangePattern = 0;
        return nullptr;
    }
    if (Current->Status == STATUS_CONFUSION || Current->Status == STATUS_FROZEN || Current->Status == STATUS_PETRIFIED) {
        Current = nullptr;
        return nullptr;
    }
    BattleMap->RouteTable.Clear();
    BattleMap->RangePattern = RANGE_PATTERN_ENEMY;
    // Sp is the reach in both cases: flyers pay one point a cell, walkers the cell's terrain
    // value.
    if (CharType(Current->Type).flies) BattleMap->ShowStepRange(Current->Column, Current->Row, Current->Sp);
    else BattleMap->ShowMoveRange(Current->Column, Current->Row, Current->Sp);
    // Replaces a range owner that is already recorded but never sets the first one; at most one of
    // the two stays set.
    if (BattleUi != nullptr && (BattleUi->RangeAlly != nullptr || BattleUi->RangeEnemy != nullptr)) {
        BattleUi->RangeEnemy = Current;
        BattleUi->RangeAlly = nullptr;
    }
    return Current;
}
