// The enemy phase: the enemies' animation states frame by frame, the turns
// of the enemy phase one enemy after another, and the enemies' sprites.
//
// Random draws: none of its own. In each frame the enemies are stepped in
// list order (newest first); the blows that land in a step draw as the hit
// resolution documents (combat.h), and a turn that starts draws as the
// tactics document (enemyai.cpp, boss.cpp).
#include "battle/enemyphase.h"

#include <algorithm>
#include <cstdlib>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/boss.h"
#include "battle/combat.h"
#include "battle/drawlist.h"
#include "battle/enemy.h"
#include "battle/enemyai.h"
#include "game/fixed_tables.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/number.h"
#include "battle/outcome.h"
#include "battle/scene.h"
#include "battle/services.h"
#include "battle/state.h"
#include "game/tables.h"
#include "battle/unitsprites.h"
#include "graphics/numbered.h"
#include "graphics/resident.h"
#include "shell/input.h"
#include "shell/tasks.h"

namespace {

constexpr double ACTION_FRAME_RATE = 0.008;  // frames per ms of blows and super moves
constexpr uint32_t LONG_FRAME_MS = 100;
constexpr double LONG_FRAME_STEP = 0.8;
constexpr double FLIGHT_HEIGHT = 40.0;
constexpr double CLIMB_RATE = 0.1;
constexpr double FAST_CLIMB_RATE = 0.3;
constexpr double STATUS_PHASE_RATE = 0.007;
constexpr int PAUSE_MS = 2000;
constexpr int SE_SPELL_HIT = 18;
constexpr int SE_CAST = 44;
constexpr int SE_SUPER_MOVE_HIT = 8;
constexpr uint8_t OCCUPIED = 10;
constexpr int CELLS_PER_FACING = 15;
constexpr int CLOSE_UP_RING_WIDTH = 142;
constexpr int CLOSE_UP_RING_HEIGHT = 85;

bool CtrlHeld() { return KeyDown(DIK_LCONTROL) || KeyDown(DIK_RCONTROL); }
int32_t Ms() { return static_cast<int32_t>(std::min<uint32_t>(LastFrameMs, INT32_MAX)); }

bool PlaysAction(uint8_t state) {
    return state == ENEMY_ATTACKING || state == ENEMY_COUNTER || state == ENEMY_SUPER_MOVE ||
           state == ENEMY_CONFUSED_ATTACK || state == ENEMY_SUPER_MOVE_SPELL;
}

// Blows and super moves play at a fixed rate, and by a fixed 0.8 frame when
// a frame took long, so that a slow frame never skips the moment a blow
// lands; everything else at the enemy's idle speed.
void AdvanceFrame(CEnemy& e) {
    if (PlaysAction(e.State)) e.Frame += LastFrameMs > LONG_FRAME_MS ? LONG_FRAME_STEP : LastFrameMs * ACTION_FRAME_RATE;
    else e.Frame += LastFrameMs * e.IdleSpeed;
}

double CellX(int column) { return column * CELL_WIDTH + 28; }
double CellY(int row) { return row * CELL_HEIGHT + 29; }

void Vacate(int column, int row) {
    CellGrid<uint8_t>& terrain = BattleMap->TerrainTable;
    const uint8_t value = terrain.Get(column, row);
    if (value >= OCCUPIED) terrain.Set(column, row, static_cast<uint8_t>(value - OCCUPIED));
}

void Occupy(int column, int row) {
    CellGrid<uint8_t>& terrain = BattleMap->TerrainTable;
    terrain.Set(column, row, static_cast<uint8_t>(terrain.Get(column, row) + OCCUPIED));
}

struct Crossing {
    bool crossed = false;
    int column = 0, row = 0;  // the cell left
};

// Moves a walking enemy; it enters the next cell once past the next cell's
// centre line (one cell at most per frame).
Crossing Walk(CEnemy& e) {
    Crossing crossing;
    if (e.Vx == 0.0 && e.Vy == 0.0) return crossing;
    const double factor = CtrlHeld() ? 5.0 : 3.0;
    e.X += LastFrameMs * e.Vx * factor;
    e.Y += LastFrameMs * e.Vy * factor;
    crossing.column = e.Column;
    crossing.row = e.Row;
    if (e.Vx < 0 && (e.X - 28) / CELL_WIDTH <= e.Column - 1) {
        e.X = CellX(--e.Column);
    } else if (e.Vx > 0 && (e.X - 28) / CELL_WIDTH >= e.Column + 1) {
        e.X = CellX(++e.Column);
    } else if (e.Vy < 0 && (e.Y - 29) / CELL_HEIGHT <= e.Row - 1) {
        e.Y = CellY(--e.Row);
    } else if (e.Vy > 0 && (e.Y - 29) / CELL_HEIGHT >= e.Row + 1) {
        e.Y = CellY(++e.Row);
    } else {
        return crossing;
    }
    crossing.crossed = true;
    return crossing;
}

int TakeRouteCode() {
    CBack& map = *BattleMap;
    if (map.RouteLength == 0 || map.RouteLength > ROUTE_BUFFER_SIZE) return 0;
    return map.RouteBuffer[--map.RouteLength];
}

void ClearCurrentIf(CEnemyList& list, const CEnemy& e) {
    if (list.Current == &e) list.Current = nullptr;
}

// A walk or a landing is over: a confused enemy strikes what it can, any
// other thinks again (and is poisoned once its turn is over).
void AfterStop(CEnemyList& list, CEnemy& e) {
    if (e.Status == STATUS_CONFUSION) {
        if (!ConfusedAttack(e)) ClearCurrentIf(list, e);
        return;
    }
    if (list.Current == &e) list.Think(0);
    if (list.Current == nullptr) PoisonTickEnemy(&e);
}

void EndWalk(CEnemyList& list, CEnemy& e) {
    e.Vx = e.Vy = 0.0;
    e.State = ENEMY_IDLE;
    e.MovePointsUsed = 0;
    if (CharType(e.Type).flies) {
        e.State = ENEMY_LANDING;
        return;
    }
    AfterStop(list, e);
}

void AfterCrossing(CEnemyList& list, CEnemy& e, const Crossing& from) {
    e.X = CellX(e.Column);
    e.Y = CellY(e.Row);
    Occupy(e.Column, e.Row);
    Vacate(from.column, from.row);
    const bool flies = CharType(e.Type).flies != 0;
    const bool arrived = e.Column == e.DestColumn && e.Row == e.DestRow;
    if (e.MovePointsUsed >= e.Sp || arrived) {
        EndWalk(list, e);
        return;
    }
    const int facing = TakeRouteCode();
    // A route used up before the destination ends the walk where it is: a
    // walker with no way on would otherwise stand in its walking state
    // forever and hold up the phase.
    if (facing < FACE_UP || facing > FACE_RIGHT) {
        EndWalk(list, e);
        return;
    }
    e.State = ENEMY_WALKING;
    e.Facing = static_cast<int8_t>(facing);
    SetSpeedsFromFacing(e, facing);
    int c = e.Column, r = e.Row;
    switch (facing) {
        case FACE_UP: --r; break;
        case FACE_DOWN: ++r; break;
        case FACE_LEFT: --c; break;
        default: ++c; break;
    }
    const uint8_t next = BattleMap->TerrainTable.Get(c, r);
    if (!flies && next >= OCCUPIED) {
        e.Vx = e.Vy = 0.0;
        e.State = ENEMY_IDLE;
        if (e.Status == STATUS_CONFUSION) {
            if (!ConfusedAttack(e)) ClearCurrentIf(list, e);
        } else if (list.Current == &e) {
            list.Think(0);
        }
        e.MovePointsUsed = 0;
        return;
    }
    e.MovePointsUsed += flies ? 1 : next;
    const CBack& map = *BattleMap;
    if (e.X < map.CameraX || e.X > map.CameraX + VIEW_WIDTH || e.Y < map.CameraY || e.Y > map.CameraY + VIEW_HEIGHT)
        GlideToEnemy(e);
}

void StrikePopupAndSound(const CEnemy& e, double targetX, double targetY) {
    const CharTypeRow& type = CharType(e.Type);
    if (type.rangeClass == 1) Services().Popup(targetX, targetY, e.Facing, type.hitEffect);
    else Services().Popup(e.X, e.Y, e.Facing, type.hitEffect);
    if (type.attackSe != 0) Services().PlaySe(type.attackSe);
}

// The blow of an attack or a counter-attack. A thrust (range class 2) at an
// adjacent unit passes on to a unit standing behind it, struck next frame.
void LandBlow(CEnemyList& list, CEnemy& e) {
    CUnit* target = list.TargetUnit;
    StrikePopupAndSound(e, target->X, target->Y);
    AttackPcByEnemy(&e, target, e.State);
    list.TargetUnit = nullptr;
    if (CharType(e.Type).rangeClass != 2) return;
    const int dc = target->Column - e.Column, dr = target->Row - e.Row;
    if (std::abs(dc) != 1 && std::abs(dr) != 1) return;
    const int c = target->Column + dc, r = target->Row + dr;
    if (!BattleMap->TerrainTable.Contains(c, r) || BattleMap->TerrainTable.Get(c, r) <= 20) return;
    if (PcList != nullptr)
        for (CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u))
            if (u->Column == c && u->Row == r) list.TargetUnit = u;
    if (NpcList != nullptr)
        for (CUnit* u = NpcList->Allies.First(); u != nullptr; u = NpcList->Allies.After(u))
            if (u->Column == c && u->Row == r) list.TargetUnit = u;
}

void StepAttack(CEnemyList& list, CEnemy& e) {
    if (list.TargetUnit != nullptr && e.Frame > 4) LandBlow(list, e);
    if (e.Frame >= 8) {
        e.Frame = 0;
        e.State = ENEMY_IDLE;
        SetCameraWait(500);
        ClearCurrentIf(list, e);
        PoisonTickEnemy(&e);
    }
}

void StepShake(CEnemy& e) {
    if (HasBossStates(e.Type)) {
        e.State = ENEMY_BOSS_HIT;
        return;
    }
    e.Frame = 0;
    e.Timer += Ms();
    const int i = e.StepIndex;
    if (i < 0 || i + 1 >= HIT_SHAKE_VALUES || HIT_SHAKE_TABLE[i] == 0) {
        e.Timer = 0;
        e.StepIndex = 0;
        e.State = e.State == ENEMY_HIT_THEN_COUNTER ? ENEMY_COUNTER : ENEMY_IDLE;
        return;
    }
    if (e.Timer <= HIT_SHAKE_TABLE[i]) return;
    if (i == 4) {
        const int se = e.State == ENEMY_DODGING ? SE_SPELL_HIT : CharType(e.Type).hitSe;
        if (se != 0) Services().PlaySe(se);
    }
    const int offset = HIT_SHAKE_TABLE[i + 1];
    switch (e.ShakeDirection) {
        case FACE_UP: e.Y += offset; break;
        case FACE_DOWN: e.Y -= offset; break;
        case FACE_LEFT: e.X += offset; break;
        case FACE_RIGHT: e.X -= offset; break;
        default: break;
    }
    e.StepIndex += 2;
}

double ClimbRate() { return CtrlHeld() || MouseRight != 0 ? FAST_CLIMB_RATE : CLIMB_RATE; }

void StepTakeOff(CEnemy& e) {
    e.Height += LastFrameMs * ClimbRate();
    if (e.Frame >= 2.0) e.Frame = 0;
    if (e.Height > FLIGHT_HEIGHT) {
        e.Height = FLIGHT_HEIGHT;
        e.State = ENEMY_WALKING;
    }
}

void StepLanding(CEnemyList& list, CEnemy& e) {
    e.Height -= LastFrameMs * ClimbRate();
    if (e.Frame >= 2.0) e.Frame = 0;
    if (e.Height < 0) {
        e.Height = 0;
        e.State = ENEMY_IDLE;
        AfterStop(list, e);
    }
}

void StepCasting(CEnemyList& list, CEnemy& e) {
    e.Frame = BattleEffects != nullptr && BattleEffects->SpellPictureState == SPELL_PICTURE_EFFECT ? 1 : 0;
    if (BattleRequest == REQUEST_GLIDE) return;
    if (!StepSpellCast(e, e.X, e.Y, 0, 0)) return;
    e.Frame = 0;
    e.State = ENEMY_IDLE;
    ClearCurrentIf(list, e);
    PoisonTickEnemy(&e);
}

void StepPause(CEnemy& e) {
    e.Frame = 0;
    e.Timer += Ms();
    if (e.Timer > PAUSE_MS) {
        e.Timer = 0;
        e.State = ENEMY_IDLE;
    }
}

// The knocked-out enemy leaves the map; the outcome is tested unless a
// spell of the player's is still playing, whose end tests it.
void GoDown(CEnemyList& list, CEnemy& e) {
    Vacate(e.Column, e.Row);
    RemoveEnemy(&e);
    SetCameraWait(1000);
    const bool spellRunning = SpellEffect != nullptr && SpellEffect->Idle == 0;
    if (!(BattlePhase == PHASE_PLAYER && spellRunning)) CheckBattleOutcome(0);
    if (spellRunning) list.OutcomeCheckPending = 1;
}

void EndSuperMove(CEnemyList& list, CEnemy& e) {
    e.Frame = 0;
    e.State = ENEMY_IDLE;
    e.Timer = 0;
    e.StepIndex = 0;
    list.SuperMoveSpell = 0;
    if (PcList != nullptr) {
        DropDrawItemsOf(PcList->SuperMoveSheet.get());
        PcList->SuperMoveSheet.reset();
    }
    ClearCurrentIf(list, e);
    SetCameraWait(1000);
    PoisonTickEnemy(&e);
}

void StepSuperMoveHits(CEnemyList& list, CEnemy& e) {
    const int number = list.SuperMoveNumber;
    CUnit* target = list.TargetUnit;
    if (number >= 0 && number < SUPER_MOVE_COUNT) {
        const int32_t* row = SUPER_MOVE_HITS[number];
        const int i = e.StepIndex;
        if (i >= 0 && 3 + i < SUPER_MOVE_VALUES && e.Frame > row[2 + i]) {
            Services().Popup(e.X, e.Y, e.Facing, row[3 + i]);
            if (target != nullptr) {
                Services().Popup(target->X, DamageY(*target), list.SuperMoveDamage / std::max(row[0], 1),
                                 POPUP_NUMBER);
                target->Facing = static_cast<uint8_t>(e.Facing == FACE_UP || e.Facing == FACE_LEFT ? e.Facing + 1
                                                                                                  : e.Facing - 1);
                target->State = UNIT_HIT;
                target->ShakeDirection = e.Facing;
            }
            Services().PlaySe(SE_SUPER_MOVE_HIT);
            e.StepIndex = i + 2;
        }
    }
    if (e.Frame >= 18) {
        CloseUpState = CLOSE_UP_ZOOM_OUT;
        AttackPcByEnemy(&e, target, ATTACK_SUPER_MOVE);
        list.TargetUnit = nullptr;
        EndSuperMove(list, e);
    }
}

void StepSuperMoveWait(CEnemyList& list, CEnemy& e) {
    e.Frame = 0;
    if (CloseUpState != CLOSE_UP_ZOOM_IN) return;
    const int number = list.SuperMoveNumber;
    list.StartSuperMove(&e, number);
    // The damage is worked out now for the hit numbers and dealt at the end.
    if (number < 12 && number != 8) list.SuperMoveDamage = AttackPcByEnemy(&e, list.TargetUnit, ATTACK_FORECAST);
}

void StepConfusedAttack(CEnemyList& list, CEnemy& e) {
    if (e.Frame > 4 && list.TargetEnemy != nullptr) {
        CEnemy* target = list.TargetEnemy;
        StrikePopupAndSound(e, target->X, target->Y);
        AttackEnemyByEnemy(&e, target, ATTACK_BY_COMPUTER);
        list.TargetEnemy = nullptr;
    } else if (e.Frame > 4 && list.TargetUnit != nullptr) {
        CUnit* target = list.TargetUnit;
        StrikePopupAndSound(e, target->X, target->Y);
        AttackPcByEnemy(&e, target, ATTACK_BY_COMPUTER);
        list.TargetUnit = nullptr;
    }
    if (e.Frame >= 8) {
        e.Frame = 0;
        e.State = ENEMY_IDLE;
        SetCameraWait(500);
        CheckBattleOutcome(0);
        ClearCurrentIf(list, e);
    }
}

void StepSuperMoveSpell(CEnemyList& list, CEnemy& e) {
    // The timer says that the effect has been started.
    if (e.Timer == 0 && e.Frame > 17) {
        e.Timer = 1;
        if (SpellEffect != nullptr) SpellEffect->StartEffect(0, 0);
        CloseUpState = CLOSE_UP_ZOOM_OUT;
    }
    if (e.Frame >= 18) e.Frame -= 2;
    if (e.Timer != 0 && (SpellEffect == nullptr || SpellEffect->Idle != 0)) EndSuperMove(list, e);
}

// The state's own step; true when the enemy has left the map.
bool StepState(CEnemyList& list, CEnemy& e) {
    switch (e.State) {
        case ENEMY_IDLE:
            if (BossRow(e.Type) < 0 && e.Frame >= 4.0) e.Frame = 0;
            break;
        case ENEMY_WALKING: {
            const int se = CharType(e.Type).stepSe;
            if (se != 0) Services().PlaySe(se);
            if (e.Frame >= 2.0) e.Frame = 0;
            break;
        }
        case ENEMY_ATTACKING:
        case ENEMY_COUNTER: StepAttack(list, e); break;
        case ENEMY_HIT:
        case ENEMY_DODGING:
        case ENEMY_HIT_THEN_COUNTER: StepShake(e); break;
        case ENEMY_TAKING_OFF: StepTakeOff(e); break;
        case ENEMY_LANDING: StepLanding(list, e); break;
        case ENEMY_CASTING: StepCasting(list, e); break;
        case ENEMY_PAUSED: StepPause(e); break;
        case ENEMY_DOWN:
            if (HasBossStates(e.Type)) {
                e.State = ENEMY_BOSS_DOWN;
                break;
            }
            [[fallthrough]];
        case ENEMY_BOSS_DOWN:
            // A boss goes down through its own state and leaves the same way,
            // three frames later: nothing else would ever remove it.
            if (e.Frame >= 3) {
                GoDown(list, e);
                return true;
            }
            break;
        case ENEMY_SUPER_MOVE: StepSuperMoveHits(list, e); break;
        case ENEMY_SUPER_MOVE_WAIT: StepSuperMoveWait(list, e); break;
        case ENEMY_CONFUSED_ATTACK: StepConfusedAttack(list, e); break;
        case ENEMY_SUPER_MOVE_SPELL: StepSuperMoveSpell(list, e); break;
        default: break;  // 13, and the bosses' states, which step as they are drawn
    }
    return false;
}

void StepStatusPhase(CEnemy& e) {
    e.StatusPhase += LastFrameMs * STATUS_PHASE_RATE;
    const bool wraps = (e.Status == STATUS_POISON || e.Status == STATUS_FROZEN || e.Status == STATUS_PETRIFIED)
                           ? e.StatusPhase >= 6.0
                           : e.Status == STATUS_CONFUSION && e.StatusPhase >= 4.0;
    if (wraps) e.StatusPhase = 0;
}

void StartTurn(CEnemyList& list, CEnemy& e) {
    list.Current = &e;
    e.Acted = 1;
    if (e.Status == STATUS_FROZEN || e.Status == STATUS_PETRIFIED) {
        list.Current = nullptr;
    } else if (e.Status == STATUS_CONFUSION) {
        if (!ConfusedMove(e) && !ConfusedAttack(e)) list.Current = nullptr;
    } else {
        list.Think(1);
    }
}

// --- drawing -------------------------------------------------------------------

const SpriteCell* CellOf(const CSpriteSheet* sheet, int cell) {
    if (sheet == nullptr || cell < 0 || static_cast<uint32_t>(cell) >= sheet->CellCount()) return nullptr;
    return &sheet->Cells[static_cast<size_t>(cell)];
}

// The cell of the body within its facing's 15, or -1 for nothing.
int BodyCell(const CEnemy& e) {
    const int frame = static_cast<int>(e.Frame);
    switch (e.State) {
        case ENEMY_IDLE:
            if (e.Status == STATUS_FROZEN) return 7;
            if (e.Status == STATUS_PETRIFIED) return 0;
            return e.Frame < 3 ? frame : 1;
        case ENEMY_WALKING:
        case ENEMY_TAKING_OFF:
        case ENEMY_LANDING:
        case ENEMY_SUPER_MOVE_WAIT: return 3 + frame >= 5 ? 3 : 3 + frame;
        case ENEMY_ATTACKING:
        case ENEMY_COUNTER:
        case ENEMY_CONFUSED_ATTACK: return std::min(8 + frame, 12);
        case ENEMY_HIT:
        case ENEMY_PAUSED:
        case ENEMY_DOWN:
        case ENEMY_HIT_THEN_COUNTER: return 6;
        case ENEMY_DODGING: return 5;
        case ENEMY_CASTING: return FreezeViewRequest == 1 ? -1 : 13 + frame;
        default: return 0;
    }
}

int BodyMode(const CEnemy& e) {
    if (e.State == ENEMY_CASTING) return BLIT_BLINK;
    const uint8_t translucency = BattleMap->TranslucencyTable.Get(e.Column, e.Row);
    if (translucency >= 3 || (translucency >= 2 && e.State == ENEMY_WALKING)) return BLIT_TRANSLUCENT;
    return BLIT_PLAIN;
}

int GaugeGrowth(int32_t value, int32_t maximum) {
    if (maximum <= 0) return -24;
    const int64_t v = std::clamp<int64_t>(value, 0, maximum);
    return static_cast<int>(v * 24 / maximum - 24);
}

void DrawEnemy(CEnemy& e) {
    int cell = BodyCell(e);
    if (cell < 0) return;
    if (BossRow(e.Type) < 0) cell += CELLS_PER_FACING * (e.Facing - 1);
    CSpriteSheet* sheet = UnitSprite(e.Type);
    const SpriteCell* c = CellOf(sheet, cell);
    if (c == nullptr) return;
    const CBack& map = *BattleMap;
    const int left = static_cast<int>(e.X - c->AnchorX - map.CameraX);
    const int top = static_cast<int>(e.Y - c->AnchorY - e.Height - map.CameraY);
    const int right = left + c->Width, bottom = top + c->Height;
    if (left >= VIEW_WIDTH || top >= VIEW_HEIGHT || right <= 0 || bottom <= 0) return;
    const int ax = left + c->AnchorX, ay = top + c->AnchorY;
    PushDrawItem(BodyMode(e), ay, ax, ay, cell, sheet);
    if (CloseUpState == CLOSE_UP_CENTRING && e.State == ENEMY_SUPER_MOVE_WAIT) {
        const int rx = std::max(ax, 0), ry = std::max(ay, 0);
        if (rx < VIEW_WIDTH && ry < VIEW_HEIGHT && rx + CLOSE_UP_RING_WIDTH > 0 && ry + CLOSE_UP_RING_HEIGHT > 0)
            PushDrawItem(BLIT_ADDITIVE, 0, rx, ry, static_cast<int>(CloseUp.Timer), &CircleSheet);
    }
    QueueEnemyGauges(e, ax, ay, true);
    DrawMapMarker(e.Type, static_cast<int>(e.Y), plat::Rect{ax, ay, right, bottom}, 13);
    static constexpr int STATUS_CELLS[5] = {0, 16, 22, 28, 34};
    if (e.Status >= STATUS_POISON && e.Status <= STATUS_PETRIFIED) {
        const int icon = static_cast<int>(e.StatusPhase) + STATUS_CELLS[e.Status];
        if (icon >= 16 && icon <= 39) {
            const int sx = static_cast<int>(e.X - map.CameraX), sy = static_cast<int>(e.Y - e.Height - map.CameraY);
            PushDrawItem(BLIT_PLAIN, sy + 50, sx, sy, icon, &EmotionSheet);
        }
    }
}

}  // namespace

bool StepSpellCast(CEnemy& caster, double pictureX, double pictureY, int column, int row) {
    if (SpellEffect == nullptr) return true;
    if (BattleEffects == nullptr) {
        // No popups to show the spell's picture: the effect follows at once,
        // once (the timer says it has started), and the cast ends when it
        // has played.
        if (caster.Timer == 0) {
            caster.Timer = 1;
            SpellEffect->StartEffect(column, row);
            return false;
        }
        if (SpellEffect->Idle == 0) return false;
        caster.Timer = 0;
        return true;
    }
    uint8_t& picture = BattleEffects->SpellPictureState;
    if (picture == SPELL_PICTURE_NONE) {
        if (SpellEffect->FreezeView != 0) FreezeViewRequest = 1;
        Services().PlaySe(SE_CAST);
        BattleEffects->StartMagicSpell(pictureX, pictureY, Spell(SpellEffect->Spell).picture);
    } else if (picture == SPELL_PICTURE_FINISHED) {
        picture = SPELL_PICTURE_EFFECT;
        SpellEffect->StartEffect(column, row);
    }
    if (picture == SPELL_PICTURE_EFFECT && SpellEffect->Idle != 0) {
        picture = SPELL_PICTURE_NONE;
        return true;
    }
    return false;
}

void QueueEnemyGauges(const CEnemy& e, int x, int y, bool marker) {
    if (BattleUi == nullptr || BattleUi->HoldTimer <= GAUGE_HOLD_MS) return;
    if (marker) PushDrawItem(BLIT_PLAIN, 830, x, y - 57, 37 + static_cast<int>(AnimPhase), &EtcSheet);
    PushDrawItem(BLIT_PLAIN, 800, x, y, 62, &EtcSheet);
    PushDrawItemRect(BLIT_PLAIN, 810, x, y, plat::Rect{0, 0, GaugeGrowth(e.Hp, e.MaxHp), 0}, 63, &EtcSheet);
    PushDrawItemRect(BLIT_PLAIN, 820, x, y, plat::Rect{0, 0, GaugeGrowth(e.Mp, e.MaxMp), 0}, 64, &EtcSheet);
}

void CEnemyList::Update() {
    if (BattleMap == nullptr) return;
    int waiting = 0;
    for (CEnemy* e = Enemies.First(); e != nullptr;) {
        CEnemy* next = Enemies.After(e);
        AdvanceFrame(*e);
        const Crossing crossing = Walk(*e);
        if (StepState(*this, *e)) {
            e = next;
            continue;
        }
        StepStatusPhase(*e);
        if (BattlePhase == PHASE_ENEMY && e->Acted == 0 && Current == nullptr && BattleRequest != REQUEST_WAIT &&
            UnitAnimating == 0)
            StartTurn(*this, *e);
        if (crossing.crossed) AfterCrossing(*this, *e, crossing);
        if (e->Acted == 0) ++waiting;
        e = next;
    }
    if (waiting == 0 && Current == nullptr && BattlePhase == PHASE_ENEMY && UnitAnimating == 0) EndPhaseIfIdle();
}

void CEnemyList::EndPhaseIfIdle() {
    for (const CEnemy* e = Enemies.First(); e != nullptr; e = Enemies.After(e))
        if (e->State != ENEMY_IDLE) return;
    if (BattleUi != nullptr) BattleUi->NextPhase();
}

void CEnemyList::StartSuperMove(CEnemy* enemy, int number) {
    if (enemy == nullptr) return;
    if (PcList != nullptr) {
        DropDrawItemsOf(PcList->SuperMoveSheet.get());
        PcList->SuperMoveSheet = std::make_unique<CSpriteSheet>();
        if (LoadMagicSim(*PcList->SuperMoveSheet, SuperMoveNumber, enemy->Facing, 1))
            PcList->SuperMoveSheet->SetColorKeyFromPixel(0, 0);
    }
    enemy->State = number == 8 ? ENEMY_SUPER_MOVE_SPELL : ENEMY_SUPER_MOVE;
    SuperMoveNumber = number;
}

void CEnemyList::DrawSuperMoveFrame(const CEnemy& enemy) {
    if (PcList == nullptr || BattleMap == nullptr) return;
    CSpriteSheet* sheet = PcList->SuperMoveSheet.get();
    const int cell = static_cast<int>(enemy.Frame);
    const SpriteCell* c = CellOf(sheet, cell);
    if (c == nullptr) return;
    const int x = static_cast<int>(enemy.X - BattleMap->CameraX), y = static_cast<int>(enemy.Y - BattleMap->CameraY);
    const int left = x - c->AnchorX, top = y - c->AnchorY;
    if (left >= VIEW_WIDTH || top >= VIEW_HEIGHT || left + c->Width <= 0 || top + c->Height <= 0) return;
    PushDrawItem(BLIT_PLAIN, y + 20, x, y, cell, sheet);
}

void CEnemyList::Draw() {
    if (BattleMap == nullptr) return;
    for (CEnemy* e = Enemies.First(); e != nullptr; e = Enemies.After(e)) {
        if (e->State != ENEMY_IDLE) UnitAnimating = 1;
        const bool bossIdle = BossRow(e->Type) >= 0 && e->State == ENEMY_IDLE;
        if (bossIdle || (e->State >= ENEMY_BOSS_SWEEP && e->State <= ENEMY_BOSS_DOWN)) {
            AnimateBoss(*e);
        } else if (e->State == ENEMY_SUPER_MOVE || e->State == ENEMY_SUPER_MOVE_SPELL) {
            if (FreezeViewRequest != 1) DrawSuperMoveFrame(*e);
        } else {
            DrawEnemy(*e);
        }
    }
}
