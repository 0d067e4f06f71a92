// The bosses' choice, their idle animation and their special states (17
// sweep, 18 cast, 19 hit pause, 20 down), which step as they are drawn.
//
// Random draws (each through BattleRand), in this order: the choice of a
// later turn (modulo 3); for type 105 a sweep drawn again (modulo 3). The
// first turn draws nothing. The sweep's blows draw as the hit resolution
// does, in pattern order.
#include "battle/boss.h"

#include <algorithm>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/battle_random.h"
#include "battle/combat.h"
#include "battle/drawlist.h"
#include "battle/enemy.h"
#include "battle/enemyai.h"
#include "battle/enemyphase.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/scene.h"
#include "battle/services.h"
#include "battle/state.h"
#include "game/tables.h"
#include "battle/unitsprites.h"
#include "shell/tasks.h"

double BossSweepClock = 0.0;

namespace {

enum BossColumn {
    HIT_FIRST_CELL,
    HIT_CELLS,
    SWEEP_FIRST_CELL,
    SWEEP_CELLS,
    CAST_FIRST_CELL,
    CAST_CELLS,
    SWEEP_WIND_UP_FRAME,
    SWEEP_STRIKE_FRAME,
    PATTERN_CELLS,
    CAST_PICTURE_X,
    CAST_PICTURE_Y,
    BOSS_COLUMNS,
};
constexpr int BOSS_ROWS = 3;
constexpr int32_t BOSS_TABLE[BOSS_ROWS][BOSS_COLUMNS] = {
    {6, 1, 7, 15, 22, 11, 12, 14, 3, 0, 106},
    {6, 3, 9, 6, 15, 4, 3, 4, 7, 67, 123},
    {8, 1, 8, 5, 8, 5, 4, 5, 100, 0, 50},
};

struct PatternCell {
    int32_t dc, dr, facing;
};
constexpr int PATTERN_SIZE = 7;
// A row holds seven cells; only those are read, whatever the table's count
// says. The third boss's cells lie far off or on itself: it is never
// threatened.
constexpr PatternCell BOSS_PATTERNS[BOSS_ROWS][PATTERN_SIZE] = {
    {{1, 0, FACE_RIGHT}, {0, 1, FACE_DOWN}, {-1, 0, FACE_LEFT}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {{2, 0, FACE_RIGHT},
     {2, 1, FACE_RIGHT},
     {1, 1, FACE_DOWN},
     {0, 1, FACE_DOWN},
     {1, -1, FACE_DOWN},
     {-2, 1, FACE_LEFT},
     {-2, 0, FACE_LEFT}},
    {{100, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
};
// How many of a row's seven cells are pattern cells.
constexpr int PATTERN_COUNT[BOSS_ROWS] = {3, 7, 7};

enum SweepPhase : int8_t { SWEEP_WIND_UP = 1, SWEEP_STRIKE_PENDING = 2, SWEEP_STRUCK = 3, SWEEP_OVERLAY_DONE = 4 };

enum Choice { CHOOSE_NOTHING = 0, CHOOSE_CAST = 1, CHOOSE_IDLE = 2, CHOOSE_SWEEP = 3 };

constexpr int LOW_HP_PERCENT = 33;
constexpr int SWEEP_MP = 200;
constexpr double SWEEP_CLOCK_RATE = 0.005;
constexpr double SWEEP_CLOCK_END = 8.0;
constexpr int HIT_PAUSE_MS = 1000;

// A boss's facing byte holds a facing only while the pattern gives one: a
// facing of 0 would make a saved boss unreadable.
void FacePatternCell(CEnemy& boss, const PatternCell& cell) {
    if (cell.facing >= FACE_UP && cell.facing <= FACE_RIGHT) boss.Facing = static_cast<int8_t>(cell.facing);
}

int Cell(int row, int column) { return BOSS_TABLE[row][column]; }

void SweepStrike(CEnemy& boss, int row) {
    const int se = CharType(boss.Type).attackSe;
    if (se != 0) Services().PlaySe(se);
    for (int i = 0; i < PATTERN_COUNT[row]; ++i) {
        const PatternCell& cell = BOSS_PATTERNS[row][i];
        FacePatternCell(boss, cell);
        CUnit* unit = FindUnitAt(boss.Column + cell.dc, boss.Row + cell.dr);
        if (unit == nullptr) continue;
        EnemyList->TargetUnit = unit;
        AttackPcByEnemy(&boss, unit, ATTACK_NORMAL);
        EnemyList->TargetUnit = nullptr;
    }
}

// State 17; the cell to draw.
int StepSweep(CEnemy& boss, int row) {
    if (boss.Facing == SWEEP_WIND_UP) {
        if (boss.Frame > Cell(row, SWEEP_WIND_UP_FRAME)) boss.Facing = SWEEP_STRIKE_PENDING;
    } else if (boss.Facing == SWEEP_STRIKE_PENDING && boss.Frame > Cell(row, SWEEP_STRIKE_FRAME)) {
        SweepStrike(boss, row);
        boss.Facing = SWEEP_STRUCK;
    }
    const int cells = Cell(row, SWEEP_CELLS);
    const int cell = boss.Frame > cells ? Cell(row, SWEEP_FIRST_CELL) + cells - 1
                                        : Cell(row, SWEEP_FIRST_CELL) + static_cast<int>(boss.Frame);
    if (boss.Frame >= cells + 2) {
        boss.Frame = 0;
        boss.Facing = SWEEP_WIND_UP;
        boss.State = ENEMY_IDLE;
        SetCameraWait(500);
        EnemyList->Current = nullptr;
    }
    return cell;
}

// State 18; the cell to draw.
int StepCast(CEnemy& boss, int row) {
    if (BattleRequest == REQUEST_GLIDE) {
        boss.Frame = 0;
    } else if (StepSpellCast(boss, boss.X - Cell(row, CAST_PICTURE_X), boss.Y - Cell(row, CAST_PICTURE_Y),
                             boss.Column, boss.Row + 2)) {
        boss.Frame = 0;
        boss.State = ENEMY_IDLE;
        EnemyList->Current = nullptr;
    }
    const int cells = Cell(row, CAST_CELLS);
    return boss.Frame > cells ? Cell(row, CAST_FIRST_CELL) + cells - 1
                              : Cell(row, CAST_FIRST_CELL) + static_cast<int>(boss.Frame);
}

// State 19; the cell to draw.
int StepHitPause(CEnemy& boss, int row) {
    boss.Timer += static_cast<int32_t>(std::min<uint32_t>(LastFrameMs, INT32_MAX));
    const int cells = Cell(row, HIT_CELLS);
    if (boss.Frame >= cells) boss.Frame = cells - 1;
    if (boss.Timer > HIT_PAUSE_MS) {
        boss.Frame = 0;
        boss.Timer = 0;
        boss.State = ENEMY_IDLE;
        SetCameraWait(500);
        // Whoever was acting: the pause may have cut a sweep or a blow short.
        EnemyList->Current = nullptr;
    }
    return Cell(row, HIT_FIRST_CELL) + static_cast<int>(boss.Frame);
}

void DrawSweepOverlay(CEnemy& boss, double cameraX, double cameraY) {
    CSpriteSheet* sheet = EnemyList->BossEffectSheet.get();
    BossSweepClock += LastFrameMs * SWEEP_CLOCK_RATE;
    if (boss.Type == 40) {
        if (BossSweepClock >= SWEEP_CLOCK_END) {
            BossSweepClock = 7.0;
            boss.Facing = SWEEP_OVERLAY_DONE;
        }
        static constexpr int OFFSETS[3][2] = {{CELL_WIDTH, 0}, {-CELL_WIDTH, 0}, {0, CELL_HEIGHT}};
        for (const auto& o : OFFSETS) {
            const int x = static_cast<int>(boss.X + o[0] - cameraX), y = static_cast<int>(boss.Y + o[1] - cameraY);
            PushDrawItem(BLIT_ADDITIVE, y + 200, x, y, static_cast<int>(BossSweepClock), sheet);
        }
    } else {
        if (BossSweepClock >= SWEEP_CLOCK_END) boss.Facing = SWEEP_OVERLAY_DONE;
        const int x = static_cast<int>(boss.X - 56 - cameraX), y = static_cast<int>(boss.Y + 19 - cameraY);
        const int cell = BossSweepClock <= 2.0 ? static_cast<int>(BossSweepClock) : 2;
        PushDrawItem(BLIT_ADDITIVE, y + 200, x, y, cell, sheet);
    }
}

}  // namespace

int BossRow(int type) {
    switch (type) {
        case 40: return 0;
        case 41: return 1;
        case 105: return 2;
        default: return -1;
    }
}

bool HasBossStates(int type) { return type == 40 || type == 41; }

int ChooseBossAction(CEnemy& boss) {
    const int row = BossRow(boss.Type);
    if (row < 0) return 0;
    bool threatened = false;
    for (int i = 0; i < PATTERN_COUNT[row]; ++i) {
        const PatternCell& cell = BOSS_PATTERNS[row][i];
        FacePatternCell(boss, cell);
        if (FindUnitAt(boss.Column + cell.dc, boss.Row + cell.dr) != nullptr) threatened = true;
    }
    int choice;
    if (boss.Height == 0.0) {
        // The first choice of a battle is always the cast, whatever HP and
        // MP say.
        boss.Height = 1.0;
        choice = CHOOSE_CAST;
    } else {
        choice = threatened ? BattleRand() % 3 + 1 : BattleRand() % 3;
        if (boss.MaxHp > 0 && int64_t(boss.Hp) * 100 / boss.MaxHp < LOW_HP_PERCENT) choice = CHOOSE_CAST;
        if (boss.Mp < SWEEP_MP) choice = CHOOSE_SWEEP;
    }
    if (boss.Type == 40 && choice == CHOOSE_IDLE) choice = CHOOSE_CAST;
    if (boss.Type == 105 && choice == CHOOSE_SWEEP) choice = BattleRand() % 3;

    if (choice == CHOOSE_CAST) {
        // Only a real spell is cast; a boss without one does nothing.
        const int spell = boss.SpellCount > 0 ? boss.Spells[0] : 0;
        if (!ValidSpell(spell) || spell == 0 || SpellEffect == nullptr) return 0;
        SpellEffect->SelectSpell(spell, boss.Column, boss.Row);
        GlideToEnemy(boss);
        boss.State = ENEMY_BOSS_CAST;
        return 1;
    }
    if (choice == CHOOSE_SWEEP) {
        GlideToEnemy(boss);
        boss.Frame = 0;
        boss.State = ENEMY_BOSS_SWEEP;
        boss.Facing = SWEEP_WIND_UP;
        BossSweepClock = 0.0;
        if (SpellEffect != nullptr) SpellEffect->FilterMode = SpellEffect->QuakeRow = 1;
        return 1;
    }
    return 0;
}

void CEnemyList::AnimateBoss(CEnemy& boss) {
    const int row = BossRow(boss.Type);
    if (row < 0) {
        // Only a boss has these states; anything else stands idle.
        boss.State = ENEMY_IDLE;
        return;
    }
    int cell = 0;
    switch (boss.State) {
        case ENEMY_IDLE:
            if (boss.Frame >= (row == 2 ? 8.0 : 6.0)) boss.Frame = 0;
            cell = static_cast<int>(boss.Frame);
            break;
        case ENEMY_BOSS_SWEEP: cell = StepSweep(boss, row); break;
        case ENEMY_BOSS_CAST: cell = StepCast(boss, row); break;
        case ENEMY_BOSS_HIT: cell = StepHitPause(boss, row); break;
        default: cell = 0; break;
    }
    if (BattleMap == nullptr) return;
    const double cameraX = BattleMap->CameraX, cameraY = BattleMap->CameraY;
    if (boss.State == ENEMY_BOSS_SWEEP && (boss.Facing == SWEEP_STRIKE_PENDING || boss.Facing == SWEEP_STRUCK))
        DrawSweepOverlay(boss, cameraX, cameraY);

    CSpriteSheet* sheet = UnitSprite(boss.Type);
    if (sheet == nullptr || cell < 0 || static_cast<uint32_t>(cell) >= sheet->CellCount()) return;
    if (boss.State == ENEMY_BOSS_CAST && FreezeViewRequest == 1) return;
    const SpriteCell& c = sheet->Cells[static_cast<size_t>(cell)];
    const int ax = static_cast<int>(boss.X - cameraX), ay = static_cast<int>(boss.Y - cameraY);
    const int left = ax - c.AnchorX, top = ay - c.AnchorY;
    if (left >= VIEW_WIDTH || top >= VIEW_HEIGHT || left + c.Width <= 0 || top + c.Height <= 0) return;
    PushDrawItem(boss.State == ENEMY_BOSS_CAST ? BLIT_BLINK : BLIT_PLAIN, ay, ax, ay, cell, sheet);
    QueueEnemyGauges(boss, ax, ay, false);
}
