// What a player character does in the player phase, frame by frame: being
// selected, walking its route, attacking, using items, casting, super moves,
// and the target choices with the mouse.
#include "battle/pcactions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/combat.h"
#include "battle/enemyai.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/number.h"
#include "battle/outcome.h"
#include "battle/party.h"
#include "battle/scene.h"
#include "battle/services.h"
#include "battle/state.h"
#include "game/fixed_tables.h"
#include "shell/input.h"
#include "shell/tasks.h"

namespace {

// Runs the player's characters as a state machine stepped once per frame. Update first lets
// ClickSelect turn a press into a selected character or a walk, then UpdateUnit advances each
// unit's animation and position and StepState acts on its state. The target choices put the unit
// into an attacking, item or casting state, which plays out over later frames and ends in
// EndOfAction. Current holds the character in hand and must be released before the turn can end.
// The terrain table carries the characters' occupancy marks, so each change of cell must update
// both cells.
constexpr int OCCUPIED_BY_PC = 20;
// At this rate an 8-frame strike lasts 1000 ms and an 18-frame one 2250 ms.
constexpr double STRIKE_RATE = 0.008;   // frames per ms of the strikes
// Equal to the normal step at 100 ms, so a strike moves on by less than one frame at a time and
// its pictures are not jumped over.
constexpr double LONG_FRAME_STEP = 0.8; // a strike's step when a frame took over 100 ms
constexpr double FLIGHT_RATE = 0.1;     // pixels per ms while taking off or landing
constexpr double FLIGHT_HEIGHT = 40.0;
constexpr int PAUSE_MS = 2000;
constexpr int SE_SPELL_HIT = 18;
constexpr int SE_SUPER_HIT = 8;
constexpr int SE_CAST = 44;
constexpr int SE_ITEM = 61;
constexpr int POPUP_ITEM = 23;
constexpr int POPUP_PIL = 39;
constexpr int LEVEL_UP_LIMIT = 98;
// Entry 0 is the number of hits; from entry 2 on come pairs of a frame and a popup kind.
constexpr int SUPER_MOVE_FIRST_PAIR = 2;  // in a SUPER_MOVE_HITS row

bool CtrlHeld() { return KeyDown(DIK_LCONTROL) || KeyDown(DIK_RCONTROL); }
bool LeftOrSpaceDown() { return MouseLeft != 0 || KeyDown(DIK_SPACE); }
bool RightOrEscDown() { return MouseRight != 0 || KeyDown(DIK_ESCAPE); }
// Tells a press made in this frame from a button held down. Callers test this first and then use
// the held-down checks to see which button it was.
bool AnyFreshPress() {
    return LeftClicked() || RightClicked() || KeyPressed(DIK_SPACE) || KeyPressed(DIK_ESCAPE);
}
// Marks the cancel buttons as already down in the previous frame, so that the press that ended a
// target choice does not count as a fresh one again.
void SwallowCancel() {
    MouseRightPrev = 1;
    KeyStatePrev[DIK_ESCAPE] = 0x80;
}

void RangeOff() {
    if (BattleMap != nullptr) BattleMap->RangeOverlay = 0;
}

// The mark is added on top of the cell's own value, so a cell of 3 reads 23 while a character
// stands there and 3 again after the same amount is taken off. Each addition needs its matching
// removal.
void Occupy(int column, int row, int amount) {
    if (BattleMap == nullptr) return;
    CellGrid<uint8_t>& terrain = BattleMap->TerrainTable;
    terrain.Set(column, row, static_cast<uint8_t>(terrain.Get(column, row) + amount));
}

int Terrain(int column, int row) { return BattleMap != nullptr ? BattleMap->TerrainTable.Get(column, row) : 0; }
bool InRange(int column, int row) { return BattleMap != nullptr && BattleMap->RouteTable.Get(column, row) != 0; }

// The cell under the cursor.
void CursorCell(int& column, int& row) {
    // The cursor is in screen pixels and the camera offset makes them map pixels. Rounding down
    // rather than toward zero puts a point just left of the map in column -1, not column 0.
    const int x = BattleUi != nullptr ? BattleUi->CursorX : 0;
    const int y = BattleUi != nullptr ? BattleUi->CursorY : 0;
    column = static_cast<int>(std::floor((x + CameraX()) / CELL_WIDTH));
    row = static_cast<int>(std::floor((y + CameraY()) / CELL_HEIGHT));
}

void OpenUnitMenu(CUnit& unit) {
    if (BattleUi != nullptr) BattleUi->OpenUnitMenu(&unit);
}

CEnemy* EnemyAt(int column, int row) {
    CEnemy* found = nullptr;
    if (EnemyList == nullptr) return nullptr;
    // The last one in list order when several stand there.
    for (CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e)) {
        if (e->Column == column && e->Row == row) found = e;
    }
    return found;
}

template <class T>
T* UnitAt(const UnitRing<T>& units, int column, int row) {
    for (T* u = units.First(); u != nullptr; u = units.After(u)) {
        if (u->Column == column && u->Row == row) return u;
    }
    return nullptr;
}

// Relies on opposite facings being numbered as an odd value and the next even one: 3 gives 4 and 4
// gives 3.
int Opposite(int facing) { return facing % 2 != 0 ? facing + 1 : facing - 1; }

// The battle's count of a consumable; null for an id that is none.
int32_t* CountOf(CPcList& list, int item) {
    return item >= 0 && item < CONSUMABLE_COUNT ? &list.ItemCounts[item] : nullptr;
}

void ApplyItemEffect(CUnit& target, const ItemEffect& effect) {
    // The sum is formed in 64 bits, so the addition itself cannot overflow.
    const auto add = [](int32_t& stat, int32_t value) { stat = static_cast<int32_t>(int64_t(stat) + value); };
    const auto fill = [](int32_t& stat, int32_t value, int32_t maximum) {
        stat = static_cast<int32_t>(std::min<int64_t>(int64_t(stat) + value, maximum));
    };
    switch (effect.kind) {
        case EFFECT_HP: fill(target.Hp, effect.value, target.MaxHp); break;
        case EFFECT_MP: fill(target.Mp, effect.value, target.MaxMp); break;
        case EFFECT_FULL:
            target.Hp = target.MaxHp;
            target.Mp = target.MaxMp;
            break;
        case EFFECT_CURE_POISON:
        case EFFECT_CURE_CONFUSION:
        case EFFECT_CURE_FREEZE:
        case EFFECT_CURE_PETRIFY:
            // Cures and conditions must be numbered in the same order from poison on. A cure that
            // does not match the target's condition changes nothing.
            if (target.Status == effect.kind - EFFECT_CURE_POISON + STATUS_POISON) target.Status = STATUS_NONE;
            break;
        case EFFECT_CURE_ALL:
            target.Status = STATUS_NONE;
            target.State = UNIT_IDLE;
            break;
        // Raises the maximum alone; the current value stays where it is.
        case EFFECT_MAX_HP: add(target.MaxHp, effect.value); break;
        case EFFECT_MAX_MP: add(target.MaxMp, effect.value); break;
        case EFFECT_LEVEL_UP:
            target.Exp = 100;
            GainExperience(&target, nullptr, 8);
            break;
        case EFFECT_SP: add(target.Sp, effect.value); break;
        case EFFECT_AP: add(target.Ap, effect.value); break;
        case EFFECT_DP: add(target.Dp, effect.value); break;
        case EFFECT_KP: add(target.Kp, effect.value); break;
        case EFFECT_AMP: add(target.Amp, effect.value); break;
        case EFFECT_QP: add(target.Qp, effect.value); break;
        default: break;
    }
}

// The value of the chained popup that shows the item's effect.
int ItemPopupValue(const CUnit& target, const ItemEffect& effect) {
    switch (effect.kind) {
        case EFFECT_HP: return NUMBER_HEALING + effect.value;
        // The picture height less 14 is packed in above the lowest five digits, so the value must
        // stay below 100000. A height of 60 and a value of 50 add 4600050 to the base.
        case EFFECT_MP: return NUMBER_SHIFTED + effect.value + 100000 * (CellZeroHeight(target) - 14);
        case EFFECT_FULL:
        case EFFECT_CURE_POISON:
        case EFFECT_CURE_CONFUSION:
        case EFFECT_CURE_FREEZE:
        case EFFECT_CURE_PETRIFY:
        case EFFECT_CURE_ALL: return 34;
        case EFFECT_MAX_HP: return 27;
        case EFFECT_MAX_MP: return 26;
        case EFFECT_LEVEL_UP: return 24;
        case EFFECT_SP: return 28;
        case EFFECT_AP: return 32;
        case EFFECT_DP: return 25;
        case EFFECT_KP: return 31;
        case EFFECT_AMP: return 30;
        case EFFECT_QP: return 29;
        default: return 0;
    }
}

// A frame value that returns by `span` once it reaches it.
void Loop(double& frame, double span) {
    // Taking off the span instead of resetting keeps the fraction, so 4.3 goes on at 0.3 and the
    // animation stays even. It comes off once per call.
    if (frame >= span) frame -= span;
}

}  // namespace

// Sets one axis and clears the other, which the cell-crossing test in UpdateUnit depends on. A
// facing that is none of the four stops the unit.
void SetWalkStep(CUnit& unit, int facing) {
    unit.Vx = facing == FACE_LEFT ? -WALK_SPEED : facing == FACE_RIGHT ? WALK_SPEED : 0.0;
    unit.Vy = facing == FACE_UP ? -WALK_SPEED : facing == FACE_DOWN ? WALK_SPEED : 0.0;
}

int CellZeroWidth(const CUnit& unit) {
    return unit.Sheet != nullptr && unit.Sheet->CellCount() > 0 ? unit.Sheet->Cells[0].Width : 0;
}

int CellZeroHeight(const CUnit& unit) {
    return unit.Sheet != nullptr && unit.Sheet->CellCount() > 0 ? unit.Sheet->Cells[0].Height : 0;
}

bool Flies(const CUnit& unit) { return CharType(unit.Type).flies != 0; }

void CentreCameraOn(const CUnit& unit) {
    // Vertically the view aims half a picture height above the unit's Y, at the middle of the
    // figure.
    SetScrollTarget(ScreenPixel(unit.X) - VIEW_WIDTH / 2,
                    ScreenPixel(unit.Y) - CellZeroHeight(unit) / 2 - VIEW_HEIGHT / 2);
}

int ScreenPixel(double value) {
    // Written as a negated comparison so that a value that is not a number ends here too.
    // Converting such a value, or one outside the int range, would be undefined.
    if (!(value > -1e9)) return -1000000000;
    if (!(value < 1e9)) return 1000000000;
    return static_cast<int>(value);
}

double CameraX() { return BattleMap != nullptr ? BattleMap->CameraX : 0.0; }
double CameraY() { return BattleMap != nullptr ? BattleMap->CameraY : 0.0; }

// ------------------------------------------------------------------ frame

bool CPcList::Pending(const CUnit& unit) const {
    // Outside the player phase each unit counts as pending, which keeps Update from ending the
    // turn then.
    if (BattlePhase != PHASE_PLAYER) return true;
    // A confused, frozen or petrified character that has not acted does not hold up the turn, as
    // it takes no commands. One that has acted counts until it is idle again.
    if (unit.Acted == 0) return unit.Status == STATUS_NONE || unit.Status == STATUS_POISON;
    return unit.State != UNIT_IDLE;
}

void CPcList::Update() {
    // Input is handled before the units step, so a walk begun by this press already moves in this
    // frame.
    if (AnyFreshPress() && BattlePhase == PHASE_PLAYER && MapSelection == 1 && BattleUi != nullptr &&
        BattleUi->State == UI_MAP && BattleRequest != REQUEST_DECIDED)
        ClickSelect();

    bool pending = false;
    CUnit* next = nullptr;
    for (CUnit* unit = Units.First(); unit != nullptr; unit = next) {
        // A character that goes down leaves the list in its own step.
        next = Units.After(unit);
        UpdateUnit(*unit);
    }
    // Asked after all units have stepped, because one unit's step can change another's state.
    for (const CUnit* unit = Units.First(); unit != nullptr; unit = Units.After(unit)) pending |= Pending(*unit);

    // A decided battle plays its last animations but ends no turn.
    if (!pending && !Units.Empty() && Current == nullptr && UnitAnimating == 0 && BattleRequest != REQUEST_DECIDED)
        EndTurn();
}

// The order within a frame is animation, movement, state step, then the handling of a newly
// reached cell. StepState therefore sees the advanced Frame, while a walk's next turn is chosen at
// the end.
void CPcList::UpdateUnit(CUnit& unit) {
    const double ms = LastFrameMs;
    switch (unit.State) {
        case UNIT_ATTACKING:
        case UNIT_COUNTER:
        case UNIT_SUPER_MOVE:
        case UNIT_COMPUTER_ATTACK:
        case UNIT_SPELL_MOVE:
        case UNIT_SPELL_MOVE_8:
            // Strikes play frame by frame even when frames are long.
            unit.Frame += LastFrameMs > 100 ? LONG_FRAME_STEP : ms * STRIKE_RATE;
            break;
        default: unit.Frame += ms * unit.IdleSpeed; break;
    }

    bool crossed = false;
    // Kept so that the occupancy mark can be taken off the cell the unit leaves.
    const int fromColumn = unit.Column, fromRow = unit.Row;
    if (unit.Vx != 0 || unit.Vy != 0) {
        const double factor = CtrlHeld() ? 5.0 : 3.0;
        unit.X += ms * unit.Vx * factor;
        unit.Y += ms * unit.Vy * factor;
        // Inverts the standing position, cell centre across and 29 pixels down, so a unit at rest
        // in column 4 gives exactly 4. Walking right it changes column at 5, on reaching the next
        // cell's centre, and by one cell per frame at most.
        const double column = (unit.X - CELL_WIDTH / 2) / CELL_WIDTH;
        const double row = (unit.Y - 29) / CELL_HEIGHT;
        if (unit.Vx < 0 && column <= unit.Column - 1) {
            --unit.Column;
            crossed = true;
        } else if (unit.Vx > 0 && column >= unit.Column + 1) {
            ++unit.Column;
            crossed = true;
        } else if (unit.Vy < 0 && row <= unit.Row - 1) {
            --unit.Row;
            crossed = true;
        } else if (unit.Vy > 0 && row >= unit.Row + 1) {
            ++unit.Row;
            crossed = true;
        }
    }

    StepState(unit);
    if (unit.Next == nullptr) return;  // gone down and removed

    unit.StatusPhase += ms * 0.007;
    // The confusion animation has four frames, the others six.
    if (unit.Status == STATUS_CONFUSION ? unit.StatusPhase >= 4.0 : unit.StatusPhase >= 6.0) unit.StatusPhase = 0;
    if (unit.Acted != 0) {
        unit.ActedPhase += ms * (unit.IdleSpeed + 0.005);
        if (unit.ActedPhase >= 7.0) unit.ActedPhase = 0;
    }

    if (crossed) {
        // Set exactly on the cell's standing point, so that overshoot does not add up and the next
        // step starts in line.
        unit.X = unit.Column * CELL_WIDTH + CELL_WIDTH / 2;
        unit.Y = unit.Row * CELL_HEIGHT + 29;
        Occupy(unit.Column, unit.Row, OCCUPIED_BY_PC);
        Occupy(fromColumn, fromRow, -OCCUPIED_BY_PC);
        if (unit.Column == unit.DestColumn && unit.Row == unit.DestRow) {
            Arrive(unit);
        } else if (BattleMap != nullptr && BattleMap->RouteLength > 0) {
            // The route is stored backwards and used up from its end. With three steps,
            // ClickSelect takes entry 2 and this line takes 1 and then 0.
            const uint32_t step = --BattleMap->RouteLength;
            unit.Facing = BattleMap->RouteBuffer[step];
            unit.State = UNIT_WALKING;
            SetWalkStep(unit, unit.Facing);
        } else {
            // A route that ends before its destination ends the walk here.
            Arrive(unit);
        }
    }
}

// A flier has to come down first, and the UNIT_LANDING step then makes the same choice between
// acting by itself and opening the menu.
void CPcList::Arrive(CUnit& unit) {
    unit.Vx = unit.Vy = 0;
    unit.State = UNIT_IDLE;
    unit.DestColumn = unit.DestRow = 0;
    if (Flies(unit)) {
        unit.State = UNIT_LANDING;
    } else if (unit.Status == STATUS_CONFUSION) {
        // When AutoAct finds nothing to do, Current is released here, or the turn could not end.
        if (AutoAct(&unit) == 0) Current = nullptr;
    } else {
        OpenUnitMenu(unit);
    }
}

// The common end of attacks, counters, items, spells and super moves. Callers have already let go
// of Current; AttackByComputer does not come here and checks the outcome alone.
void CPcList::EndOfAction(CUnit* unit) {
    PickUpTreasure(unit);
    CheckBattleOutcome(0);
    PoisonTickPc(unit);
}

void CPcList::StepState(CUnit& unit) {
    const uint32_t ms = LastFrameMs;
    switch (unit.State) {
        case UNIT_IDLE: Loop(unit.Frame, 4.0); break;
        case UNIT_WALKING:
            if (CharType(unit.Type).stepSe != 0) Services().PlaySe(CharType(unit.Type).stepSe);
            Loop(unit.Frame, 2.0);
            break;
        case UNIT_ATTACKING:
        case UNIT_COUNTER:
            // The blow falls once the frame passes 4, half a second into the strike. Without a
            // target the swing plays on with no effect.
            if (TargetEnemy != nullptr && unit.Frame > 4) PlayUnitActionEffect(&unit, TargetEnemy);
            if (unit.Frame >= 8) {
                unit.Frame = 0;
                unit.State = UNIT_IDLE;
                Current = nullptr;
                EndOfAction(&unit);
            }
            break;
        case UNIT_HIT:
        case UNIT_DODGING:
        case UNIT_HIT_THEN_COUNTER: {
            unit.Frame = 0;
            // The limit on one frame's time keeps a very long frame from overflowing the 32-bit
            // timer.
            unit.ActionTimer += static_cast<int32_t>(std::min<uint32_t>(ms, 1000000));
            const int index = unit.ShakeIndex;
            // An index the table does not have ends the shake as its end does.
            if (index < 0 || index + 1 >= int(std::size(HIT_SHAKE_TABLE)) || HIT_SHAKE_TABLE[index] == 0) {
                unit.ActionTimer = 0;
                unit.ShakeIndex = 0;
                // A unit that was hit and is to strike back goes straight from the shake into its
                // counter.
                unit.State = unit.State == UNIT_HIT_THEN_COUNTER ? UNIT_COUNTER : UNIT_IDLE;
                break;
            }
            // The table holds pairs of a time in milliseconds and an offset, and ShakeIndex points
            // at the next pair. At most one pair is used per frame.
            if (unit.ActionTimer > HIT_SHAKE_TABLE[index]) {
                // The sound comes with the third pair; a dodge has its own sound instead of the
                // character type's.
                if (index == 4) {
                    const int se = unit.State == UNIT_DODGING ? SE_SPELL_HIT : CharType(unit.Type).hitSe;
                    if (se != 0) Services().PlaySe(se);
                }
                const int offset = HIT_SHAKE_TABLE[index + 1];
                // A positive offset moves the unit against ShakeDirection. The position is not
                // reset afterwards, so the offsets must add up to zero for the unit to end on its
                // standing point.
                switch (unit.ShakeDirection) {
                    case FACE_UP: unit.Y += offset; break;
                    case FACE_DOWN: unit.Y -= offset; break;
                    case FACE_LEFT: unit.X += offset; break;
                    case FACE_RIGHT: unit.X -= offset; break;
                    default: break;
                }
                unit.ShakeIndex = index + 2;
            }
            break;
        }
        case UNIT_TAKING_OFF:
            // At 0.1 pixels per ms the full height of 40 takes 400 ms, and the same again for
            // landing.
            unit.Height += ms * FLIGHT_RATE;
            Loop(unit.Frame, 2.0);
            if (unit.Height > FLIGHT_HEIGHT) {
                unit.Height = FLIGHT_HEIGHT;
                unit.State = UNIT_WALKING;
            }
            break;
        case UNIT_LANDING:
            unit.Height -= ms * FLIGHT_RATE;
            Loop(unit.Frame, 2.0);
            if (unit.Height < 0) {
                unit.Height = 0;
                unit.State = UNIT_IDLE;
                if (unit.Status == STATUS_CONFUSION) {
                    if (AutoAct(&unit) == 0) Current = nullptr;
                } else {
                    OpenUnitMenu(unit);
                }
            }
            break;
        case UNIT_CASTING: {
            if (BattleEffects == nullptr) break;
            // The cast waits on this shared state: a finished picture starts the spell's effect,
            // and once the effect is idle the state is cleared and the action ends.
            uint8_t& picture = BattleEffects->SpellPictureState;
            unit.Frame = picture == SPELL_PICTURE_EFFECT ? 1 : 0;
            if (picture == SPELL_PICTURE_FINISHED) {
                picture = SPELL_PICTURE_EFFECT;
                if (SpellEffect != nullptr) SpellEffect->StartEffect(0, 0);
            }
            // Tested in the same frame as the start above, so StartEffect must have cleared Idle
            // by now or the cast would end at once. An open battle request also holds the end
            // back.
            if (picture == SPELL_PICTURE_EFFECT && (SpellEffect == nullptr || SpellEffect->Idle) &&
                BattleRequest == REQUEST_NONE) {
                picture = SPELL_PICTURE_NONE;
                unit.State = UNIT_IDLE;
                if (Current == &unit) Current = nullptr;
                EndOfAction(&unit);
            }
            break;
        }
        case UNIT_PAUSED:
            unit.Frame = 0;
            unit.ActionTimer += static_cast<int32_t>(std::min<uint32_t>(ms, 1000000));
            if (unit.ActionTimer > PAUSE_MS) {
                unit.ActionTimer = 0;
                unit.State = UNIT_IDLE;
            }
            break;
        case UNIT_DOWN:
            if (unit.Frame >= 3) {
                // The hover pointer has to go before the unit does, or it would point at a removed
                // unit.
                if (BattleUi != nullptr && BattleUi->HoveredUnit == &unit) BattleUi->HoveredUnit = nullptr;
                Occupy(unit.Column, unit.Row, -OCCUPIED_BY_PC);
                // Stored before the removal, while the unit's statistics can still be read; the
                // outcome is checked after it, when the list no longer holds the unit.
                StoreUnitToParty(unit);
                RemoveUnit(&unit);
                CheckBattleOutcome(0);
            }
            break;
        case UNIT_SUPER_MOVE: StrikeSuperMove(unit); break;
        case UNIT_CHARGING:
            unit.Frame = 0;
            if (CloseUpState == CLOSE_UP_ZOOM_IN) {
                LoadSuperMove(&unit, 0);
                // A forecast for the numbers shown during the strikes; the attack itself is made
                // at the end of StrikeSuperMove.
                SuperMoveDamage = AttackEnemyByPc(&unit, TargetEnemy, ATTACK_FORECAST);
                if (unit.Type == 95 && TargetEnemy != nullptr)
                    Services().Popup(TargetEnemy->X, TargetEnemy->Y - 25, 0, POPUP_PIL);
            }
            break;
        case UNIT_COMPUTER_ATTACK: AttackByComputer(unit); break;
        case UNIT_SPELL_MOVE: {
            // Holds the pose by repeating the last two frames, 18.05 going back to 16.05, until
            // picture and effect are done.
            if (unit.Frame >= 18.0) unit.Frame -= 2.0;
            uint8_t* picture = BattleEffects != nullptr ? &BattleEffects->SpellPictureState : nullptr;
            if (picture != nullptr && unit.Frame > 17 && *picture == SPELL_PICTURE_FINISHED) {
                *picture = SPELL_PICTURE_EFFECT;
                if (SpellEffect != nullptr) SpellEffect->StartEffect(0, 0);
            }
            const bool idle = SpellEffect == nullptr || SpellEffect->Idle;
            if (picture != nullptr && *picture == SPELL_PICTURE_EFFECT && idle) {
                *picture = SPELL_PICTURE_NONE;
                unit.Frame = 0;
                unit.State = UNIT_IDLE;
                FinishSpellMove(unit);
            }
            break;
        }
        case UNIT_SPELL_MOVE_8:
            if (unit.Frame >= 18.0) unit.Frame -= 2.0;
            // The action timer is the flag that the effect has started.
            if (unit.ActionTimer == 0 && unit.Frame > 17) {
                unit.ActionTimer = 1;
                if (SpellEffect != nullptr) SpellEffect->StartEffect(0, 0);
                CloseUpState = CLOSE_UP_ZOOM_OUT;
            }
            // The flag keeps the state from ending before the effect has been started, since the
            // effect is idle then as well.
            if (unit.ActionTimer != 0 && (SpellEffect == nullptr || SpellEffect->Idle)) {
                unit.State = UNIT_IDLE;
                unit.ActionTimer = 0;
                unit.ShakeIndex = 0;
                SuperMoveSpell = 0;
                SetCameraWait(1000);
                FinishSpellMove(unit);
            }
            break;
        case UNIT_USING_ITEM:
            Loop(unit.Frame, 4.0);
            // SelectAllyTarget sets this flag along with the item's popup, and the action ends on
            // it.
            if (BattleEffects != nullptr && BattleEffects->ChainedPopupPending == 1) {
                unit.State = UNIT_IDLE;
                unit.ActionTimer = 0;
                Current = nullptr;
                EndOfAction(&unit);
            }
            break;
        case UNIT_CHOOSING_FACING:
            Loop(unit.Frame, 4.0);
            if (RightClicked() || KeyPressed(DIK_ESCAPE)) {
                // Called for its cancel branch, which hides the range, restores the facing and
                // makes the unit idle, so that the menu can open again.
                SelectAttackTarget(&unit, 0);
                OpenUnitMenu(unit);
            }
            break;
        case UNIT_CHOOSING_ITEM_TARGET:
            // The choosing poses loop over the four frames of the idle one.
            Loop(unit.Frame, 4.0);
            if (AnyFreshPress() && SelectAllyTarget(&unit, UNIT_USING_ITEM) == 0) OpenUnitMenu(unit);
            break;
        case UNIT_CHOOSING_ATTACK_TARGET:
            Loop(unit.Frame, 4.0);
            if (AnyFreshPress()) {
                const bool superMove = SuperMoveSpell != 0;
                // The result 1 covers both a chosen target and a press that chose nothing, so the
                // branch below looks at the state before starting the super move.
                if (SelectAttackTarget(&unit, superMove ? UNIT_SUPER_MOVE : UNIT_ATTACKING) == 0) {
                    // Without this, the next plain attack would be taken for a super move.
                    SuperMoveSpell = 0;
                    OpenUnitMenu(unit);
                } else if (superMove && unit.State == UNIT_SUPER_MOVE) {
                    StartSuperMove(unit);
                }
            }
            break;
        case UNIT_CHOOSING_SPELL_TARGET:
            Loop(unit.Frame, 4.0);
            if ((LeftClicked() || RightClicked()) && SpellEffect != nullptr) {
                if (SpellEffect->ChooseTargetByCursor(&unit) == 0) {
                    OpenUnitMenu(unit);
                } else if (unit.State == UNIT_CASTING) {
                    const SpellRow& spell = Spell(SpellEffect->Spell);
                    if (SpellEffect->FreezeView != 0) FreezeViewRequest = 1;
                    Services().PlaySe(SE_CAST);
                    // Starts the picture whose progress the UNIT_CASTING step waits for.
                    if (BattleEffects != nullptr) BattleEffects->StartMagicSpell(unit.X, unit.Y, spell.picture);
                    if (spell.superMove != 0) LoadSuperMove(&unit, spell.superMove);
                }
            }
            break;
        default: break;
    }
}

// The end shared by the super moves with a spell effect.
void CPcList::FinishSpellMove(CUnit& unit) {
    SuperMoveSheet.reset();
    // Another character may be in hand by now, so Current is cleared only if it is this one.
    if (Current == &unit) Current = nullptr;
    EndOfAction(&unit);
}

void CPcList::AttackByComputer(CUnit& unit) {
    if (unit.Frame > 4) {
        if (TargetEnemy != nullptr) {
            PlayUnitActionEffect(&unit, TargetEnemy);
        } else if (TargetUnit != nullptr) {
            const CharTypeRow& type = CharType(unit.Type);
            // Range class 1 shows the hit on the target itself, the other classes at the attacker.
            const CUnit& at = type.rangeClass == 1 ? *TargetUnit : unit;
            Services().Popup(at.X, at.Y, unit.Facing, type.hitEffect);
            if (type.attackSe != 0) Services().PlaySe(type.attackSe);
            AttackPcByPc(&unit, TargetUnit, ATTACK_BY_COMPUTER);
            // Cleared so that the blow falls once, although the frame stays above 4 until the
            // strike ends.
            TargetUnit = nullptr;
        }
    }
    if (unit.Frame >= 8) {
        unit.Frame = 0;
        unit.State = UNIT_IDLE;
        Current = nullptr;
        CheckBattleOutcome(0);
    }
}

void CPcList::StartSuperMove(CUnit& unit) {
    CenterOn(ScreenPixel(unit.X), ScreenPixel(unit.Y));
    const SpellRow& spell = Spell(SuperMoveSpell);
    unit.Mp = static_cast<int32_t>(int64_t(unit.Mp) - spell.mpCost);
    unit.Frame = 0;
    // Super moves are numbered from 0 in spell order, and this number picks the row of
    // SUPER_MOVE_HITS.
    SuperMoveNumber = SuperMoveSpell - SPELL_FIRST_SUPER_MOVE;
    if (SuperMoveNumber == 8 && SpellEffect != nullptr) {
        SpellEffect->SelectSpell(SuperMoveSpell, unit.Column, unit.Row);
        // Selecting the spell shows its range, which is not wanted here: the target is already
        // chosen and is handed over directly below.
        RangeOff();
        if (TargetEnemy != nullptr) {
            SpellEffect->TargetColumn = TargetEnemy->Column;
            SpellEffect->TargetRow = TargetEnemy->Row;
        }
    }
    // Replaces the UNIT_SUPER_MOVE state that the target choice set; the strikes wait until the
    // close-up has zoomed in.
    unit.State = UNIT_CHARGING;
}

void CPcList::StrikeSuperMove(CUnit& unit) {
    const int number = std::clamp(SuperMoveNumber, 0, SUPER_MOVE_COUNT - 1);
    const int32_t* row = SUPER_MOVE_HITS[number];
    // At least 1, as the damage is divided by it below.
    const int hits = std::max(row[0], 1);
    // ShakeIndex serves here as the offset of the next pair, growing by 2 per hit. It must be 0
    // when the move starts, which is why the end of the move resets it.
    const int index = SUPER_MOVE_FIRST_PAIR + std::max(unit.ShakeIndex, 0);
    if (index + 1 < SUPER_MOVE_VALUES && row[index] != SUPER_MOVE_END && unit.Frame > row[index]) {
        Services().Popup(unit.X, unit.Y, unit.Facing, row[index + 1]);
        if (CEnemy* target = TargetEnemy) {
            // Each hit shows an equal share, rounded down: 100 over 3 hits shows 33 three times.
            // These numbers take nothing from the target.
            Services().Popup(target->X, DamageY(*target), SuperMoveDamage / hits, POPUP_NUMBER);
            target->Facing = static_cast<int8_t>(Opposite(unit.Facing));
            target->State = ENEMY_HIT;
            target->ShakeDirection = unit.Facing;
        }
        Services().PlaySe(SE_SUPER_HIT);
        unit.ShakeIndex += 2;
    }
    if (unit.Frame >= 18) {
        CloseUpState = CLOSE_UP_ZOOM_OUT;
        // The full damage is dealt here in one attack, after the strikes have played.
        AttackEnemyByPc(&unit, TargetEnemy, ATTACK_SUPER_MOVE);
        TargetEnemy = nullptr;
        unit.Frame = 0;
        unit.State = UNIT_IDLE;
        unit.ActionTimer = 0;
        unit.ShakeIndex = 0;
        SuperMoveSpell = 0;
        SuperMoveSheet.reset();
        if (Current == &unit) Current = nullptr;
        EndOfAction(&unit);
    }
}

// ------------------------------------------------------------------ input

void CPcList::ClickSelect() {
    // The first press picks a character and shows its range. A second one on its own cell opens
    // the menu, and one on a free cell in reach starts the walk; the cancel button drops the
    // selection.
    if (BattleMap == nullptr) return;
    if (!LeftOrSpaceDown()) {
        // A walking character cannot be dropped, since its route and occupancy marks are still
        // changing.
        if (RightOrEscDown() && Current != nullptr && Current->State == UNIT_IDLE) {
            Current = nullptr;
            RangeOff();
        }
        return;
    }
    if (Current == nullptr) {
        CUnit* unit = FindNearCursor(0);
        if (unit == nullptr) return;
        // Confused, frozen and petrified characters take no commands.
        if (unit->Status == STATUS_CONFUSION || unit->Status == STATUS_FROZEN || unit->Status == STATUS_PETRIFIED)
            return;
        Current = unit;
        // The last range has to be cleared first, or its cells would still count as reachable.
        BattleMap->RouteTable.Clear();
        BattleMap->RangeOverlay = 1;
        if (Flies(*unit)) BattleMap->ShowStepRange(unit->Column, unit->Row, unit->Sp);
        else BattleMap->ShowMoveRange(unit->Column, unit->Row, unit->Sp);
        if (BattleUi != nullptr) {
            BattleUi->RangeAlly = nullptr;
            BattleUi->RangeEnemy = nullptr;
        }
        return;
    }
    CUnit& unit = *Current;
    if (unit.State != UNIT_IDLE) return;
    int column = 0, row = 0;
    CursorCell(column, row);
    if (column == unit.Column && row == unit.Row) {
        RangeOff();
        OpenUnitMenu(unit);
        return;
    }
    // Values 1 to 9 are free ground. Occupied cells read 10 or more, enemies 10 to 19 and the
    // player's side from 20, and so cannot be a goal.
    const int terrain = Terrain(column, row);
    if (terrain < 1 || terrain > 9) return;
    BattleMap->TraceRoute(column, row);
    // An empty route means the cell cannot be reached, and the character stays selected.
    if (BattleMap->RouteLength == 0) return;
    const uint32_t step = --BattleMap->RouteLength;
    unit.Facing = BattleMap->RouteBuffer[step];
    unit.State = UNIT_WALKING;
    unit.DestColumn = column;
    unit.DestRow = row;
    SetWalkStep(unit, unit.Facing);
    unit.MoveStartColumn = unit.Column;
    unit.MoveStartRow = unit.Row;
    RangeOff();
}

// Returns 0 only for a cancel, on which the caller reopens the menu. A chosen target and a press
// that hit nothing both return 1, and the unit's state tells them apart.
int CPcList::SelectAttackTarget(CUnit* unit, int attackState) {
    if (unit == nullptr) return 1;
    int column = 0, row = 0;
    CursorCell(column, row);
    const int terrain = Terrain(column, row);
    if (LeftOrSpaceDown() && terrain >= 10 && terrain <= 19 && InRange(column, row)) {
        unit->Facing = static_cast<uint8_t>(FacingTowardCell(unit->Column, unit->Row, column, row));
        RangeOff();
        // Gives presses on the map back to ClickSelect, which Update calls only while this is 1.
        MapSelection = 1;
        unit->Frame = 0;
        unit->State = static_cast<uint8_t>(attackState);
        unit->StartFacing = unit->Facing;
        unit->Acted = 1;
        // A thrust two cells away strikes the enemy in between first.
        const int dc = column - unit->Column, dr = row - unit->Row;
        const bool twoInLine = (std::abs(dc) == 2 && dr == 0) || (std::abs(dr) == 2 && dc == 0);
        if (CharType(unit->Type).rangeClass == 2 && twoInLine) {
            // From (4, 5) to (6, 5) dc is 2, so the cell between is (5, 5). If an enemy stands
            // there, it takes the place of the one clicked.
            const int mc = unit->Column + dc / 2, mr = unit->Row + dr / 2;
            const int middle = Terrain(mc, mr);
            if (middle >= 11 && middle <= 19) {
                column = mc;
                row = mr;
            }
        }
        TargetEnemy = EnemyAt(column, row);
        return 1;
    }
    if (RightOrEscDown()) {
        RangeOff();
        MapSelection = 1;
        unit->Acted = 0;
        unit->State = UNIT_IDLE;
        // Turns the character back to the way it faced before the choice.
        unit->Facing = unit->StartFacing;
        SwallowCancel();
        return 0;
    }
    return 1;
}

// Returns as SelectAttackTarget does, 0 for a cancel alone. The cancel is checked first, and a
// target is taken with the mouse button, not the space key.
int CPcList::SelectAllyTarget(CUnit* unit, int itemState) {
    if (unit == nullptr) return 1;
    if (RightOrEscDown()) {
        RangeOff();
        MapSelection = 1;
        unit->Acted = 0;
        unit->State = UNIT_IDLE;
        unit->Facing = unit->StartFacing;
        SwallowCancel();
        return 0;
    }
    if (MouseLeft == 0) return 1;
    int column = 0, row = 0;
    CursorCell(column, row);
    if (Terrain(column, row) < 20 || !InRange(column, row)) return 1;
    // The party's own list is searched before the allies, and the user can be the target too.
    CUnit* target = UnitAt(Units, column, row);
    if (target == nullptr && NpcList != nullptr) target = UnitAt(NpcList->Allies, column, row);
    if (target == nullptr) return 1;

    const int item = unit->ChosenItem;
    const ItemRow& itemRow = Item(item);
    // Only the item's first effect is applied; an item without any gets kind 0.
    const ItemEffect effect = itemRow.effectCount >= 1 ? itemRow.effects[0] : ItemEffect{0, 0};
    // A target of level 99 or more refuses the item: nothing is used up and the choice goes on.
    if (effect.kind == EFFECT_LEVEL_UP && target->Level > LEVEL_UP_LIMIT) return 1;

    if (target != unit)
        unit->Facing = static_cast<uint8_t>(FacingTowardCell(unit->Column, unit->Row, target->Column, target->Row));
    unit->State = static_cast<uint8_t>(itemState);
    unit->Frame = 0;
    unit->ActionTimer = 0;
    unit->Acted = 1;
    unit->StartFacing = unit->Facing;
    RangeOff();
    MapSelection = 1;

    ApplyItemEffect(*target, effect);
    Services().PlaySe(SE_ITEM);
    Services().Popup(target->X, target->Y, ItemPopupValue(*target, effect), POPUP_ITEM);
    if (BattleEffects != nullptr) BattleEffects->ChainedPopupPending = 1;
    // The count is checked above zero, so it cannot turn negative. Using up the last one also
    // lowers KindsHeld, which must match the number of nonzero counts; the party's own counts are
    // not touched here.
    if (int32_t* count = CountOf(*this, item); count != nullptr && *count > 0) {
        if (--*count == 0) --KindsHeld;
    }
    return 1;
}
