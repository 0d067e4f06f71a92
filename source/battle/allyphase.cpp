// The ally phase: the allies' animation states frame by frame, their turns
// one after another while the allies have the turn, the allies that leave
// at their exit, and their sprites.
#include "battle/allyphase.h"

#include <algorithm>
#include <cstdlib>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/allyai.h"
#include "battle/combat.h"
#include "battle/drawlist.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/npcsteps.h"
#include "battle/number.h"
#include "battle/outcome.h"
#include "battle/scene.h"
#include "battle/services.h"
#include "battle/state.h"
#include "game/fixed_tables.h"
#include "game/tables.h"
#include "graphics/resident.h"
#include "shell/tasks.h"

namespace {

// Blows land once Frame passes 4 and end at 8, so at this rate the hit comes after about 400 ms
// and the whole swing takes about 800 ms.
constexpr double ACTION_FRAME_RATE = 0.01;  // frames per ms of blows
constexpr int PAUSE_MS = 2000;
constexpr int SE_CAST = 44;
// Added to a cell's terrain value while an ally stands on it and subtracted when it leaves, so the
// terrain underneath is kept: 3 becomes 33 and goes back to 3.
constexpr uint8_t ALLY_MARK = 30;
// Terrain values from here up stop a walker on foot. A cell with an ally's mark is at least 30 and
// so counts as taken.
constexpr uint8_t OCCUPIED = 10;
constexpr int CELLS_PER_FACING = 15;
constexpr int MARKER_CELL = 53;
constexpr int TIMED_ICON_CELL = 69;

bool Flies(const CUnit& a) { return CharType(a.Type).flies != 0; }

bool PlaysAction(uint8_t state) {
    return state == UNIT_ATTACKING || state == UNIT_COUNTER || state == UNIT_COMPUTER_ATTACK;
}

// Blows play at a fixed rate, everything else at the ally's idle speed.
void AdvanceFrame(CUnit& a) {
    a.Frame += LastFrameMs * (PlaysAction(a.State) ? ACTION_FRAME_RATE : a.IdleSpeed);
}

// Takes an ally's mark off a cell. A value below 30 carries no mark and is left alone, so the byte
// cannot wrap below zero.
void Vacate(int column, int row) {
    CellGrid<uint8_t>& terrain = BattleMap->TerrainTable;
    const uint8_t value = terrain.Get(column, row);
    if (value >= ALLY_MARK) terrain.Set(column, row, static_cast<uint8_t>(value - ALLY_MARK));
}

// Puts an ally's mark on a cell. A value above 225 is left as it is, because adding 30 would
// overflow the byte.
void Occupy(int column, int row) {
    CellGrid<uint8_t>& terrain = BattleMap->TerrainTable;
    const uint8_t value = terrain.Get(column, row);
    if (value <= 255 - ALLY_MARK) terrain.Set(column, row, static_cast<uint8_t>(value + ALLY_MARK));
}

// Ends the turn only if this ally holds it. A counter, for one, also finishes through here, and it
// must not cut off the turn of another ally.
void ClearCurrentIf(CNpcList& list, const CUnit& a) {
    if (list.Current == &a) list.Current = nullptr;
}

// When no blow was started, no later animation would end the turn, so it has to be given up here.
void ConfusedStrikeOrEnd(CNpcList& list, CUnit& a) {
    if (!ConfusedAllyAttack(a)) ClearCurrentIf(list, a);
}

// A walk or a landing is over: a confused ally strikes what it can, any
// other thinks again (and is poisoned once its turn is over).
void AfterStop(CNpcList& list, CUnit& a) {
    if (a.Status == STATUS_CONFUSION) {
        ConfusedStrikeOrEnd(list, a);
        return;
    }
    // Think may start something and keep the turn, or end it by clearing Current. The poison test
    // has to come afterwards to see which it was.
    if (list.Current == &a) list.Think(0);
    if (list.Current == nullptr) PoisonTickPc(&a);
}

// Stops the ally and clears the points it has spent, so that its next walk is not cut short. A
// flier has to come down first, and StepLanding then takes the decision that AfterStop takes for
// the others.
void EndWalk(CNpcList& list, CUnit& a) {
    a.Vx = a.Vy = 0.0;
    a.State = UNIT_IDLE;
    a.MovePointsUsed = 0;
    if (Flies(a)) {
        a.State = UNIT_LANDING;
        return;
    }
    AfterStop(list, a);
}

// Runs once per cell entered: Column and Row already name the new cell, from still names the old
// one. It settles the ally on the new cell, then ends the walk, begins the next step, or stops
// before a taken cell.
void AfterCrossing(CNpcList& list, CUnit& a, const Crossing& from) {
    // Snapping to the cell's foot point keeps the overshoot of single frames from adding up along
    // the route.
    a.X = CellFootX(a.Column);
    a.Y = CellFootY(a.Row);
    Occupy(a.Column, a.Row);
    Vacate(from.column, from.row);
    const bool arrived = a.Column == a.DestColumn && a.Row == a.DestRow;
    // Points are charged when a step begins, so a step may cost more than is left. With Sp 5 and 4
    // used, a step costing 3 is still begun, and the crossing that completes it finds 7 and ends
    // the walk.
    if (a.MovePointsUsed >= a.Sp || arrived) {
        EndWalk(list, a);
        return;
    }
    const int facing = TakeRouteCode();
    // A route used up before the destination ends the walk where it is: a
    // walker with no way on would otherwise stand in its walking state
    // forever and hold up the phase.
    if (facing < FACE_UP || facing > FACE_RIGHT) {
        EndWalk(list, a);
        return;
    }
    a.State = UNIT_WALKING;
    a.Facing = static_cast<uint8_t>(facing);
    SetAllySpeeds(a, facing);
    int c = a.Column, r = a.Row;
    StepCell(facing, c, r);
    // The next cell is tested just before it is entered, since another unit may have moved there
    // after the route was made. Fliers pass over taken cells.
    const uint8_t next = BattleMap->TerrainTable.Get(c, r);
    if (!Flies(a) && next >= OCCUPIED) {
        a.Vx = a.Vy = 0.0;
        a.State = UNIT_IDLE;
        if (a.Status == STATUS_CONFUSION) {
            // It swings even at nothing.
            ConfusedStrikeOrEnd(list, a);
            a.State = UNIT_COMPUTER_ATTACK;
        } else if (list.Current == &a) {
            list.Think(0);
        }
        a.MovePointsUsed = 0;
        return;
    }
    // On foot a cell costs its terrain value, in the air 1. Values of 10 and more were turned away
    // above, so an ally's mark is never charged as a cost.
    a.MovePointsUsed += Flies(a) ? 1 : next;
    if (OutsideView(a.X, a.Y)) GlideToAlly(a);
}

// TacticA and TacticB are read as the exit's column and row only for types 65 and 66; no other
// type matches.
bool LeavesAt(const CUnit& a, int column, int row) {
    return a.Type >= FIRST_LEAVING_TYPE && a.Type <= LAST_LEAVING_TYPE && a.TacticA == column && a.TacticB == row;
}

void StepAttack(CNpcList& list, CUnit& a) {
    // Without a target the swing still plays to frame 8 and ends the turn there.
    if (list.TargetEnemy != nullptr && a.Frame > 4) PlayUnitActionEffect(&a, list.TargetEnemy);
    if (a.Frame >= 8) {
        a.Frame = 0;
        a.State = UNIT_IDLE;
        SetCameraWait(500);
        ClearCurrentIf(list, a);
        PoisonTickPc(&a);
    }
}

// ShakeStep keeps its progress in ActionTimer and ShakeIndex and returns true when the shake is
// over. An ally with a counter due then goes on to the state that StepAttack plays.
void StepShake(CUnit& a) {
    if (ShakeStep(a, a.ActionTimer, a.ShakeIndex, a.State == UNIT_DODGING))
        a.State = a.State == UNIT_HIT_THEN_COUNTER ? UNIT_COUNTER : UNIT_IDLE;
}

void StepTakeOff(CUnit& a) {
    if (ClimbStep(a)) a.State = UNIT_WALKING;
}

// EndWalk leaves a flier's next decision to this step. The idle state must be set before Think or
// the confused blow, since either may put the ally into a new state.
void StepLanding(CNpcList& list, CUnit& a) {
    if (DescentStep(a)) {
        a.State = UNIT_IDLE;
        if (a.Status == STATUS_CONFUSION) ConfusedStrikeOrEnd(list, a);
        else if (list.Current == &a) list.Think(0);
        if (list.Current == nullptr) PoisonTickPc(&a);
    }
}

// The spell's picture, then its effect; the cast ends once the effect has
// played.
void StepCasting(CNpcList& list, CUnit& a) {
    // The picture state drives the cast: NONE starts the picture, FINISHED starts the effect, and
    // EFFECT waits until SpellEffect is idle again, then puts NONE back for the next cast.
    uint8_t* picture = BattleEffects != nullptr ? &BattleEffects->SpellPictureState : nullptr;
    // Overrides what AdvanceFrame added: 0 while the picture shows, 1 during the effect, which
    // BodyCell turns into cells 13 and 14.
    a.Frame = picture != nullptr && *picture == SPELL_PICTURE_EFFECT ? 1 : 0;
    if (BattleRequest == REQUEST_GLIDE || SpellEffect == nullptr) return;
    bool done = false;
    if (picture == nullptr) {
        // No popups to show the spell's picture: the effect follows at once.
        if (SpellEffect->Idle != 0 && a.ActionTimer == 0) {
            // ActionTimer serves here as a flag that the effect has been started, so that an idle
            // effect can be told from a finished one. It is zeroed at the end because other states
            // use it as a clock.
            a.ActionTimer = 1;
            SpellEffect->StartEffect(0, 0);
        }
        done = a.ActionTimer != 0 && SpellEffect->Idle != 0;
        if (done) a.ActionTimer = 0;
    } else if (*picture == SPELL_PICTURE_NONE) {
        // While the request is 1, BodyCell returns no cell for a casting ally, so its sprite is
        // not queued.
        if (SpellEffect->FreezeView != 0) FreezeViewRequest = 1;
        Services().PlaySe(SE_CAST);
        BattleEffects->StartMagicSpell(a.X, a.Y, SpellRowOf(SpellEffect->Spell).picture);
    } else if (*picture == SPELL_PICTURE_FINISHED) {
        *picture = SPELL_PICTURE_EFFECT;
        SpellEffect->StartEffect(0, 0);
    } else if (*picture == SPELL_PICTURE_EFFECT && SpellEffect->Idle != 0) {
        *picture = SPELL_PICTURE_NONE;
        done = true;
    }
    if (!done) return;
    a.Frame = 0;
    a.State = UNIT_IDLE;
    ClearCurrentIf(list, a);
    PoisonTickPc(&a);
    CheckBattleOutcome(0);
    // The outcome has just been checked, so a check still pending with the enemies is dropped
    // rather than made a second time.
    if (EnemyList != nullptr) EnemyList->OutcomeCheckPending = 0;
}

void StepPause(CUnit& a) {
    a.Frame = 0;
    a.ActionTimer += FrameMs();
    if (a.ActionTimer > PAUSE_MS) {
        a.ActionTimer = 0;
        a.State = UNIT_IDLE;
    }
}

// Clears the mark and the interface's pointers to the ally before it leaves the list, or they
// would name a unit that is gone. The caller must not use the ally afterwards.
void GoDown(CNpcList& list, CUnit& a) {
    Vacate(a.Column, a.Row);
    if (BattleUi != nullptr) {
        if (BattleUi->HoveredUnit == &a) BattleUi->HoveredUnit = nullptr;
        if (BattleUi->RangeAlly == &a) BattleUi->RangeAlly = nullptr;
    }
    list.RemoveNpc(&a);
    CheckBattleOutcome(0);
}

void StepConfusedAttack(CNpcList& list, CUnit& a) {
    if (a.Frame > 4 && list.TargetEnemy != nullptr) {
        CEnemy* target = list.TargetEnemy;
        StrikePopupAndSound(a, target->X, target->Y);
        AttackEnemyByPc(&a, target, ATTACK_BY_COMPUTER);
        // Clearing the target makes the blow land once, although Frame stays above 4 for many
        // updates. The same-side target below follows the same rule.
        list.TargetEnemy = nullptr;
    } else if (a.Frame > 4 && list.SameSideTarget != nullptr) {
        CUnit* target = list.SameSideTarget;
        StrikePopupAndSound(a, target->X, target->Y);
        AttackPcByPc(&a, target, ATTACK_BY_COMPUTER);
        list.SameSideTarget = nullptr;
    }
    if (a.Frame >= 8) {
        a.Frame = 0;
        a.State = UNIT_IDLE;
        CheckBattleOutcome(0);
        SetCameraWait(500);
        ClearCurrentIf(list, a);
    }
}

// The state's own step; true when the ally has left the map.
bool StepState(CNpcList& list, CUnit& a) {
    switch (a.State) {
        case UNIT_IDLE:
            // Frames 0 to 3 repeat, and BodyCell shows frame 3 as cell 1, so a standing ally runs
            // through cells 0, 1, 2, 1.
            if (a.Frame >= 4.0) a.Frame = 0;
            break;
        case UNIT_WALKING: {
            const int se = CharType(a.Type).stepSe;
            if (se != 0) Services().PlaySe(se);
            if (a.Frame >= 2.0) a.Frame = 0;
            break;
        }
        case UNIT_ATTACKING:
        case UNIT_COUNTER: StepAttack(list, a); break;
        case UNIT_HIT:
        case UNIT_DODGING:
        case UNIT_HIT_THEN_COUNTER: StepShake(a); break;
        case UNIT_TAKING_OFF: StepTakeOff(a); break;
        case UNIT_LANDING: StepLanding(list, a); break;
        case UNIT_CASTING: StepCasting(list, a); break;
        case UNIT_PAUSED: StepPause(a); break;
        case UNIT_DOWN:
            // A fallen ally stays until its frame reaches 3. One that left at its exit was given
            // frame 6 and passes this test at once.
            if (a.Frame >= 3) {
                GoDown(list, a);
                return true;
            }
            break;
        case UNIT_COMPUTER_ATTACK: StepConfusedAttack(list, a); break;
        default: break;  // 12, 13, 14 and the player characters' own states
    }
    return false;
}

// NpcActed is set before anything is decided, so the ally gets one turn however it ends. A frozen
// or petrified ally uses its turn up on the spot.
void StartTurn(CNpcList& list, CUnit& a) {
    list.Current = &a;
    a.NpcActed = 1;
    if (a.Status == STATUS_FROZEN || a.Status == STATUS_PETRIFIED) {
        list.Current = nullptr;
    } else if (a.Status == STATUS_CONFUSION) {
        // A walk is tried first, and a blow only when no walk started.
        if (!ConfusedAllyMove(a) && !ConfusedAllyAttack(a)) list.Current = nullptr;
    } else {
        list.Think(1);
    }
}

// The ally has reached its exit: it goes down at once, so that its down
// state takes it off the map on the next update.
void LeaveMap(CNpcList& list, CUnit& a) {
    a.Frame = LEFT_MAP_FRAME;
    a.State = UNIT_DOWN;
    // Counted before the outcome check, so that the check can take this escape into account.
    ++list.EscapedAllyCount;
    CheckBattleOutcome(0);
    ClearCurrentIf(list, a);
}

// --- drawing -------------------------------------------------------------------

// The cell of the body within its facing's 15, or -1 for nothing.
int BodyCell(const CUnit& a) {
    const int frame = static_cast<int>(a.Frame);
    switch (a.State) {
        case UNIT_IDLE:
            if (a.Status == STATUS_FROZEN) return 7;
            if (a.Status == STATUS_PETRIFIED) return 0;
            return a.Frame < 3 ? frame : 1;
        case UNIT_WALKING:
        case UNIT_TAKING_OFF:
        // Walk frames 0 and 1 give cells 3 and 4. Taking off and landing do not wrap Frame, so
        // anything higher falls back to cell 3.
        case UNIT_LANDING: return 3 + frame >= 5 ? 3 : 3 + frame;
        case UNIT_ATTACKING:
        case UNIT_COUNTER:
        // The swing runs through cells 8 to 12 and holds 12 from frame 4 to its end.
        case UNIT_COMPUTER_ATTACK: return std::min(8 + frame, 12);
        case UNIT_HIT:
        case UNIT_PAUSED:
        case UNIT_DOWN:
        case UNIT_HIT_THEN_COUNTER: return 6;
        case UNIT_DODGING: return 5;
        case UNIT_CASTING: return FreezeViewRequest == 1 ? -1 : 13 + frame;
        default: return -1;
    }
}

void QueueGauges(const CUnit& a, int x, int y) {
    if (BattleUi == nullptr || BattleUi->HoldTimer <= GAUGE_HOLD_MS) return;
    PushDrawItem(BLIT_PLAIN, 830, x, y - 57, MARKER_CELL + static_cast<int>(AnimPhase), &EtcSheet);
    PushDrawItem(BLIT_PLAIN, 800, x, y, 62, &EtcSheet);
    PushDrawItemRect(BLIT_PLAIN, 810, x, y, plat::Rect{0, 0, GaugeGrowth(a.Hp, a.MaxHp), 0}, 63, &EtcSheet);
    PushDrawItemRect(BLIT_PLAIN, 820, x, y, plat::Rect{0, 0, GaugeGrowth(a.Mp, a.MaxMp), 0}, 64, &EtcSheet);
    // The running timed changes, each by how many turns it has left.
    const int64_t turn = BattleTurn();
    for (int k = 0; k < TIMED_COUNT; ++k) {
        const TimedChange& change = a.Timed[k];
        if (change.Expiry == 0) continue;
        // Each change has three icon cells, chosen by the turns left: for k = 1, three turns left
        // give 69 + 3 - 3 = 69, one turn left gives 71. The 64-bit sum cannot overflow on a
        // distant expiry, and the range check drops what cannot be a cell.
        const int64_t cell = TIMED_ICON_CELL + 3 * k - (int64_t(change.Expiry) - turn);
        if (cell >= 0 && cell < INT32_MAX) PushDrawItem(BLIT_PLAIN, 800, x, y, static_cast<int>(cell), &EtcSheet);
    }
}

void DrawAlly(const CUnit& a) {
    int cell = BodyCell(a);
    if (cell < 0) return;
    // Facings count from 1: body cell 8 at facing 3 is sheet cell 15 * 2 + 8 = 38.
    cell += CELLS_PER_FACING * (a.Facing - 1);
    CSpriteSheet* sheet = a.Sheet;
    const SpriteCell* c = SheetCell(sheet, cell);
    BodyPlace at;
    // Without a cell or a place for the body, the gauges, the ground marker and the status icon
    // are skipped too.
    if (c == nullptr || !PlaceBody(*c, a.X, a.Y, a.Height, at)) return;
    const int ax = at.anchorX, ay = at.anchorY;
    PushDrawItem(BodyBlitMode(a.Column, a.Row, a.State == UNIT_CASTING, a.State == UNIT_WALKING), ay, ax, ay, cell,
                 sheet);
    QueueGauges(a, ax, ay);
    DrawMapMarker(a.Type, static_cast<int>(a.Y), plat::Rect{ax, ay, at.right, at.bottom}, 13);
    QueueStatusIcon(a.Status, a.StatusPhase, a.X, a.Y, a.Height);
}

}  // namespace

void CNpcList::Update() {
    if (BattleMap == nullptr) return;
    int waiting = 0;
    for (CUnit* a = Allies.First(); a != nullptr;) {
        // Fetched before the step, because StepState may take this ally off the list.
        CUnit* next = Allies.After(a);
        AdvanceFrame(*a);
        const Crossing crossing = WalkStep(*a);
        if (StepState(*this, *a)) {
            a = next;
            continue;
        }
        StepStatusPhase(*a);
        // One ally acts at a time, and not during a camera wait or while UnitAnimating is set. A
        // frozen ally gives Current back at once, so the next ally may start in the same pass.
        if (BattlePhase == PHASE_ALLY && a->NpcActed == 0 && Current == nullptr && BattleRequest != REQUEST_WAIT &&
            UnitAnimating == 0)
            StartTurn(*this, *a);
        if (crossing.crossed) {
            AfterCrossing(*this, *a, crossing);
            // The exit is tested only when a cell has just been entered, after AfterCrossing has
            // settled the ally on it.
            if (LeavesAt(*a, a->Column, a->Row)) LeaveMap(*this, *a);
        }
        // Counted after StartTurn, so an ally whose turn has just begun no longer counts as
        // waiting.
        if (a->NpcActed == 0) ++waiting;
        a = next;
    }
    if (waiting == 0 && Current == nullptr && BattlePhase == PHASE_ALLY && UnitAnimating == 0) EndPhaseIfIdle();
}

// The last turn may be over while some ally still shakes, lands or falls; the phase waits until
// all are idle. With no allies left it ends at once.
void CNpcList::EndPhaseIfIdle() {
    for (const CUnit* a = Allies.First(); a != nullptr; a = Allies.After(a))
        if (a->State != UNIT_IDLE) return;
    if (BattleUi != nullptr) BattleUi->NextPhase();
}

void CNpcList::Draw() {
    if (BattleMap == nullptr) return;
    for (const CUnit* a = Allies.First(); a != nullptr; a = Allies.After(a)) {
        // Only raised here, never lowered. Update reads it to hold back the next turn and the end
        // of the phase.
        if (a->State != UNIT_IDLE) UnitAnimating = 1;
        DrawAlly(*a);
    }
}
