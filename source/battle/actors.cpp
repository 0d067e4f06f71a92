/*
 * Runs the actors that scripts place on the map outside battle: it creates them, walks them,
 * animates them and queues their pictures. Move has BattleMap search a way and copies the route
 * into the actor; UpdateActor then moves the foot point and takes one route step per cell entered,
 * until Arrive ends the walk. Actors of one type share a sprite sheet, counted by AcquireSprite
 * and ReleaseSprite, so each linked actor must leave through Remove. Current points to the actor
 * last added, moved or animated, and is cleared when that actor is removed. Update and Draw do
 * nothing in SCRIPT_MODE_BATTLE.
 */
#include "battle/actors.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "battle/battle_random.h"
#include "battle/drawlist.h"
#include "battle/services.h"
#include "battle/state.h"
#include "game/scriptmode.h"
#include "graphics/numbered.h"
#include "graphics/resident.h"
#include "shell/input.h"
#include "shell/tasks.h"

namespace {

// At this rate the two-cell walk cycle takes 2 / 0.007, about 286 ms.
constexpr double FRAME_RATE = 0.007;       // animation frames per ms
constexpr double GESTURE_RATE = 0.008;     // idle gesture clock per ms
constexpr double CLIMB_RATE = 0.1;         // px of height per ms
constexpr double CYCLE_END = 2.0;          // of the emotion and gesture clocks
// An emotion owns two neighbouring cells, found as clock + 2 * emotion - 40: emotion 20 shows
// cells 0 and 1, emotion 21 cells 2 and 3.
constexpr int EMOTION_CELL_BASE = -40;

bool CtrlHeld() { return KeyDown(DIK_LCONTROL) || KeyDown(DIK_RCONTROL); }

bool Flies(int type) { return CharType(type).flies != 0; }

// Types whose sheet is one set of cells without facings: their idle frame
// cycles instead of gesturing.
int IdleCycle(int type) {
    if (type == 40 || type == 41) return 6;
    if (type == 105) return 8;
    return 0;
}

// Restarts at 0 and drops the excess, so even a very long frame leaves a value inside the cycle.
void CycleBelow(double& frame, double end) {
    if (frame >= end) frame = 0.0;
}

// One axis at a time: the other stays 0, and a facing outside the four directions leaves the actor
// standing. UpdateActor relies on this when it looks for the next cell.
void SetVelocity(CScriptActor& actor) {
    actor.Vx = actor.Vy = 0.0;
    switch (actor.Facing) {
        case ROUTE_UP: actor.Vy = -ACTOR_WALK_SPEED; break;
        case ROUTE_DOWN: actor.Vy = ACTOR_WALK_SPEED; break;
        case ROUTE_LEFT: actor.Vx = -ACTOR_WALK_SPEED; break;
        case ROUTE_RIGHT: actor.Vx = ACTOR_WALK_SPEED; break;
        default: break;
    }
}

// The walk is over: the actor stands on its cell (a flying one comes down
// first) and does what it was told to do on arrival.
void Arrive(CScriptActor& actor) {
    actor.Vx = actor.Vy = 0.0;
    actor.TargetColumn = actor.TargetRow = 0;
    // ARRIVAL_LEAVE below replaces this state, so a flying actor told to leave goes without
    // landing first.
    actor.State = Flies(actor.Type) && actor.Height > 0.0 ? ACTOR_LANDING : ACTOR_IDLE;
    if (actor.ArrivalAction >= ROUTE_UP && actor.ArrivalAction <= ROUTE_RIGHT) actor.Facing = actor.ArrivalAction;
    else if (actor.ArrivalAction == ARRIVAL_LEAVE) actor.State = ACTOR_LEAVING;
}

// The walk budget: generous detours for short walks, a few spare points for
// long ones.
int WalkBudget(int distance) {
    // The steps are not smooth: 6 cells give 18 points, 7 give 14, 14 give 28 and 15 give 20. From
    // 36 cells on the sum exceeds MAX_FILL_BUDGET.
    if (distance < 7) return 3 * distance;
    if (distance < 15) return 2 * distance;
    return distance + 5;
}

// Whether the route, walked from the actor's cell, ends on its target: a
// route cut short by the route buffer would start somewhere else.
bool RouteLeadsToTarget(const CScriptActor& actor) {
    if (actor.StepIndex < 0 || actor.StepIndex >= ROUTE_BUFFER_SIZE) return false;
    int column = actor.Column, row = actor.Row;
    // The route is stored target end first, so the walk reads it downwards from StepIndex. With
    // RIGHT at 0, UP at 1 and StepIndex 1, an actor on (5, 5) goes to (5, 4) and ends on (6, 4).
    for (int i = actor.StepIndex; i >= 0; --i) {
        switch (actor.Route[i]) {
            case ROUTE_UP: --row; break;
            case ROUTE_DOWN: ++row; break;
            case ROUTE_LEFT: --column; break;
            case ROUTE_RIGHT: ++column; break;
            default: return false;
        }
    }
    return column == actor.TargetColumn && row == actor.TargetRow;
}

// Screen pixels from map positions, kept inside int whatever a save held.
int Pixel(double value) {
    // Written as a negated comparison so that NaN, which fails every comparison, is caught here
    // too and does not reach the cast.
    if (!(value > -1e9)) return -1000000000;
    if (value > 1e9) return 1000000000;
    return static_cast<int>(std::trunc(value));
}

}  // namespace

// Remove unlinks what it deletes, so First moves on until the list is empty, and the sheet counts
// fall along with it.
CScriptActors::~CScriptActors() {
    while (CScriptActor* actor = Actors.First()) Remove(actor);
}

// Each non-null result raises the type's count and needs one ReleaseSprite. The image is loaded
// for the first user; when loading fails the sheet is still returned and counted, just without a
// usable picture. Null means a bad type or no memory, with nothing counted.
CSpriteSheet* CScriptActors::AcquireSprite(int type) {
    if (!ValidCharType(type)) return nullptr;
    std::unique_ptr<CSpriteSheet>& sheet = Sheets[type];
    if (SheetCounts[type] <= 0 || !sheet) {
        sheet.reset(new (std::nothrow) CSpriteSheet);
        if (!sheet) return nullptr;
        SheetCounts[type] = 0;
        if (LoadScriptImage(*sheet, type, 1) && sheet->Surface) sheet->SetColorKeyFromPixel(0, 0);
    }
    ++SheetCounts[type];
    return sheet.get();
}

// With two actors of a type, the first release just lowers the count to 1; the second drops the
// queued draws and frees the sheet.
void CScriptActors::ReleaseSprite(int type) {
    if (!ValidCharType(type) || SheetCounts[type] <= 0) return;
    if (--SheetCounts[type] > 0) return;
    // A request still queued for the sheet would draw from freed memory.
    DropDrawItemsOf(Sheets[type].get());
    Sheets[type].reset();
}

// Returns null for a bad type or when memory runs out. An actor whose sheet could not be had is
// still added; DrawActor skips it. The list owns the result, and Remove deletes it.
CScriptActor* CScriptActors::Add(int column, int row, int type, int facing) {
    if (!ValidCharType(type)) return nullptr;
    std::unique_ptr<CScriptActor> actor(new (std::nothrow) CScriptActor);
    if (!actor) return nullptr;
    // Any facing outside 1 to 4 asks for a random one; a remainder of 2, for example, gives 3,
    // ROUTE_LEFT.
    if (facing < ROUTE_UP || facing > ROUTE_RIGHT) facing = BattleRand() % 4 + 1;
    actor->Type = static_cast<int8_t>(type);
    actor->Facing = static_cast<uint8_t>(facing);
    actor->Column = column;
    actor->Row = row;
    actor->X = CellFootX(column);
    actor->Y = CellFootY(row);
    actor->IdleSpeed = (BattleRand() % 4 + 4) * 0.001;
    actor->IdleWait = BattleRand() % 1000 + 1000;
    actor->Sprite = AcquireSprite(type);
    Actors.PushFront(actor.get());
    Current = actor.get();
    return actor.release();
}

CScriptActor* CScriptActors::Find(int column, int row, int type, bool idleOnly) const {
    // Cell (0, 0) means any cell. The idle condition counts in that case alone: with a cell given,
    // an actor there matches whatever it is doing. Among several matches the one nearest the
    // list's front, where new actors go, is returned.
    const bool any = column == 0 && row == 0;
    for (CScriptActor* actor = Actors.First(); actor != nullptr; actor = Actors.After(actor)) {
        if (actor->Type != type) continue;
        if (any ? (!idleOnly || actor->State == ACTOR_IDLE) : (actor->Column == column && actor->Row == row))
            return actor;
    }
    return nullptr;
}

// Searches the way at once but covers no ground itself; UpdateActor does the walking. Without a
// matching actor nothing changes, and without a map or a usable route just Current does.
void CScriptActors::Move(int column, int row, int type, int toColumn, int toRow, int arrivalAction) {
    CScriptActor* actor = Find(column, row, type, true);
    if (actor == nullptr) return;
    Current = actor;
    const int distance = std::abs(toColumn - actor->Column) + std::abs(toRow - actor->Row);
    // Already there: the walk has nothing to cover and arrives at once (a
    // route of no steps would have no facing and never end).
    if (distance == 0) {
        if (arrivalAction >= ROUTE_UP && arrivalAction <= ROUTE_RIGHT) actor->Facing = static_cast<uint8_t>(arrivalAction);
        else if (arrivalAction == ARRIVAL_LEAVE) actor->State = ACTOR_LEAVING;
        return;
    }
    if (BattleMap == nullptr) return;
    CBack& map = *BattleMap;
    map.RouteTable.Clear();
    if (Flies(type)) map.ShowStepRange(actor->Column, actor->Row, WalkBudget(distance));
    else map.ShowMoveRange(actor->Column, actor->Row, WalkBudget(distance));
    // Set before CopyRoute, which looks for the way to the actor's target cell.
    actor->TargetColumn = toColumn;
    actor->TargetRow = toRow;
    const int first = map.CopyRoute(*actor);
    if (first == 0 || !RouteLeadsToTarget(*actor)) {
        // Out of reach: the actor stays where it is.
        actor->TargetColumn = actor->TargetRow = 0;
        actor->StepIndex = 0;
        return;
    }
    if (arrivalAction != 0) actor->ArrivalAction = static_cast<uint8_t>(arrivalAction);
    // The first step is taken here, with StepIndex still pointing at it; UpdateActor lowers the
    // index when the next cell is entered.
    actor->Facing = static_cast<uint8_t>(first);
    SetVelocity(*actor);
    // The velocity is already set, so a flying actor moves forward while it climbs.
    actor->State = Flies(type) ? ACTOR_TAKING_OFF : ACTOR_WALKING;
}

// The meaning of argument depends on animation: for 1 to 4 the actor turns that way and argument
// is its emotion, while from 10 on it is the repeat count or one of the REPEAT codes. Other values
// merely reset the frame and Current.
void CScriptActors::SetAnimation(int column, int row, int type, int animation, int argument) {
    CScriptActor* actor = Find(column, row, type, animation >= 10);
    if (actor == nullptr) return;
    Current = actor;
    actor->Frame = 0.0;
    if (animation >= ROUTE_UP && animation <= ROUTE_RIGHT) {
        actor->Facing = static_cast<uint8_t>(animation);
        actor->State = ACTOR_IDLE;
        actor->Emotion = static_cast<uint8_t>(argument);
        return;
    }
    int32_t first = 0, last = 0;
    if (animation >= 10 && ActorAnimFrames(type, animation, first, last)) {
        actor->State = ACTOR_ANIMATING;
        actor->Frame = first;
        actor->LastFrame = last;
        actor->Repeat = argument;
    }
}

void CScriptActors::Remove(CScriptActor* actor) {
    // A null Next marks an actor that is not in the list.
    if (actor == nullptr || actor->Next == nullptr) return;
    if (Current == actor) Current = nullptr;
    Actors.Unlink(actor);
    // Needs the actor's type, so it must come before the delete.
    ReleaseSprite(actor->Type);
    delete actor;
}

// Takes ownership in any case: an actor that is refused is destroyed on return. The type is
// checked first because it indexes the sheet tables.
bool CScriptActors::LinkLoaded(std::unique_ptr<CScriptActor> actor) {
    if (!actor || !ValidCharType(actor->Type)) return false;
    actor->Next = actor->Prev = nullptr;
    // The route is not saved: a walk under way ends on its target cell.
    if (actor->State == ACTOR_WALKING || actor->State == ACTOR_TAKING_OFF || actor->Vx != 0.0 || actor->Vy != 0.0) {
        // Copied before Arrive, which clears the target cell.
        actor->Column = actor->TargetColumn;
        actor->Row = actor->TargetRow;
        actor->X = CellFootX(actor->Column);
        actor->Y = CellFootY(actor->Row);
        Arrive(*actor);
    }
    actor->StepIndex = 0;
    // Fetched anew so that the loaded actor is counted as a user of its sheet, as Remove expects.
    actor->Sprite = AcquireSprite(actor->Type);
    Actors.PushFront(actor.release());
    return true;
}

// A pending BattleRequest counts as busy, and an empty list as idle. An actor held on its last
// frame by REPEAT_HOLD remains ACTOR_ANIMATING and keeps this false.
bool CScriptActors::AllIdle() const {
    if (BattleRequest != REQUEST_NONE) return false;
    for (const CScriptActor* actor = Actors.First(); actor != nullptr; actor = Actors.After(actor))
        if (actor->State != ACTOR_IDLE) return false;
    return true;
}

void CScriptActors::Update() {
    if (ScriptMode == SCRIPT_MODE_BATTLE) return;
    const double ms = LastFrameMs;
    const bool fast = CtrlHeld();
    for (CScriptActor* actor = Actors.First(); actor != nullptr;) {
        // Fetched first, because UpdateActor deletes an actor that is leaving.
        CScriptActor* next = Actors.After(actor);
        UpdateActor(*actor, ms, fast);
        actor = next;
    }
}

// Works in a fixed order: position, then state, then emotion, then the next route step if a cell
// was entered. The state code may therefore change State before the route code sets it again.
void CScriptActors::UpdateActor(CScriptActor& actor, double ms, bool fast) {
    // Ctrl triples walking, climbing and landing; the animation clocks keep their pace.
    const double speed = fast ? 3.0 : 1.0;
    actor.Frame += ms * FRAME_RATE;

    // A cell is entered once the foot point reaches the neighbour's centre,
    // whichever way the actor walks.
    bool entered = false;
    if (actor.Vx != 0.0 || actor.Vy != 0.0) {
        actor.X += ms * actor.Vx * speed;
        actor.Y += ms * actor.Vy * speed;
        if (actor.Vx < 0.0 && actor.X <= CellFootX(actor.Column - 1)) {
            --actor.Column;
            // Snapped to the cell's centre, so the excess does not build up over a walk and a turn
            // starts in line with the new row or column. However long the frame, at most one cell
            // is entered along the axis per update.
            actor.X = CellFootX(actor.Column);
            entered = true;
        } else if (actor.Vx > 0.0 && actor.X >= CellFootX(actor.Column + 1)) {
            ++actor.Column;
            actor.X = CellFootX(actor.Column);
            entered = true;
        }
        if (actor.Vy < 0.0 && actor.Y <= CellFootY(actor.Row - 1)) {
            --actor.Row;
            actor.Y = CellFootY(actor.Row);
            entered = true;
        } else if (actor.Vy > 0.0 && actor.Y >= CellFootY(actor.Row + 1)) {
            ++actor.Row;
            actor.Y = CellFootY(actor.Row);
            entered = true;
        }
    }

    switch (actor.State) {
        case ACTOR_IDLE:
            actor.Height = 0.0;
            if (const int cycle = IdleCycle(actor.Type)) {
                CycleBelow(actor.Frame, cycle);
                break;
            }
            actor.Frame = 0.0;
            // Facing up has a single idle cell, so there is no gesture to time.
            if (actor.Facing == ROUTE_UP) break;
            actor.IdleTimer += static_cast<int32_t>(ms);
            // After the wait the gesture clock runs from 0 to 2, about 250 ms at 0.008 per ms, and
            // a new wait of under 2000 ms is drawn.
            if (actor.IdleTimer > actor.IdleWait) {
                actor.GestureClock += ms * GESTURE_RATE;
                if (actor.GestureClock >= CYCLE_END) {
                    actor.GestureClock = 0.0;
                    actor.IdleTimer = 0;
                    actor.IdleWait = BattleRand() % 2000;
                }
            }
            break;
        case ACTOR_WALKING:
            if (const int step = CharType(actor.Type).stepSe) Services().PlaySe(step);
            CycleBelow(actor.Frame, 2.0);
            break;
        case ACTOR_TAKING_OFF:
            actor.Height += ms * CLIMB_RATE * speed;
            if (actor.Height > ACTOR_FLIGHT_HEIGHT) {
                actor.Height = ACTOR_FLIGHT_HEIGHT;
                actor.State = ACTOR_WALKING;
            }
            CycleBelow(actor.Frame, 2.0);
            break;
        case ACTOR_LANDING:
            actor.Height -= ms * CLIMB_RATE * speed;
            if (actor.Height < 0.0) {
                actor.Height = 0.0;
                actor.State = ACTOR_IDLE;
            }
            CycleBelow(actor.Frame, 2.0);
            break;
        // The actor is freed here, so nothing below may touch it.
        case ACTOR_LEAVING: Remove(&actor); return;
        case ACTOR_ANIMATING:
            // One past LastFrame, so that the last cell gets its full time. A repeat replays the
            // last two cells: with LastFrame 5 and Repeat 2, the frame drops from 6 to 4 twice
            // while Repeat counts down to 0.
            if (actor.Frame >= actor.LastFrame + 1.0) {
                if (actor.Repeat >= 1 && actor.Repeat <= 99) {
                    --actor.Repeat;
                    actor.Frame = actor.LastFrame - 1.0;
                } else if (actor.Repeat == REPEAT_HOLD) {
                    actor.Frame = actor.LastFrame;
                } else if (actor.Repeat == REPEAT_LEAVE) {
                    actor.State = ACTOR_LEAVING;
                } else {
                    actor.State = ACTOR_IDLE;
                    actor.Frame = 0.0;
                }
            }
            break;
        default: break;
    }

    if (actor.Emotion != 0) {
        actor.EmotionClock += ms * FRAME_RATE;
        if (actor.EmotionClock >= CYCLE_END) actor.EmotionClock = 0.0;
    }

    if (!entered) return;
    // Tested before the route index is lowered, since on the target cell no step is left to read.
    if (actor.Column == actor.TargetColumn && actor.Row == actor.TargetRow) {
        Arrive(actor);
        return;
    }
    actor.State = ACTOR_WALKING;
    if (--actor.StepIndex < 0) {
        // The route has run out before the target: the walk ends here.
        actor.StepIndex = 0;
        Arrive(actor);
        return;
    }
    actor.Facing = actor.Route[actor.StepIndex];
    SetVelocity(actor);
}

void CScriptActors::Draw() {
    if (ScriptMode == SCRIPT_MODE_BATTLE) return;
    for (CScriptActor* actor = Actors.First(); actor != nullptr; actor = Actors.After(actor))
        if (actor->State != ACTOR_LEAVING) DrawActor(*actor);
}

void CScriptActors::DrawActor(CScriptActor& actor) {
    int cell = 0;
    switch (actor.State) {
        case ACTOR_IDLE:
            // Idle cells: 0 facing up, then two per direction, picked by the gesture clock: 1 and
            // 2 down, 3 and 4 left, 5 and 6 right.
            if (IdleCycle(actor.Type) != 0) cell = static_cast<int>(actor.Frame);
            else if (actor.Facing == ROUTE_UP) cell = 0;
            else cell = static_cast<int>(actor.GestureClock) + 2 * actor.Facing - 3;
            break;
        case ACTOR_WALKING:
        case ACTOR_TAKING_OFF:
        // The walk cells follow the idle ones, two per direction: 7 and 8 up, 9 and 10 down, 11
        // and 12 left, 13 and 14 right.
        case ACTOR_LANDING: cell = static_cast<int>(actor.Frame) + 2 * actor.Facing + 5; break;
        // Frame 1 is cell 15, the first after the walk cells; type 41 has no such cells ahead of
        // it and uses the frame directly.
        case ACTOR_ANIMATING: cell = static_cast<int>(actor.Frame) + (actor.Type == 41 ? 0 : 14); break;
        default: return;
    }
    CSpriteSheet* sheet = actor.Sprite;
    if (sheet == nullptr || cell < 0 || static_cast<uint32_t>(cell) >= sheet->CellCount()) return;
    const SpriteCell& c = sheet->Cells[static_cast<size_t>(cell)];
    const double cameraX = BattleMap != nullptr ? BattleMap->CameraX : 0.0;
    const double cameraY = BattleMap != nullptr ? BattleMap->CameraY : 0.0;
    const int left = Pixel(actor.X - c.AnchorX - cameraX);
    const int top = Pixel(actor.Y - c.AnchorY - actor.Height - cameraY);
    // The sums are made in 64 bits, so a large cell size cannot overflow next to a clamped
    // position.
    if (left >= VIEW_WIDTH || int64_t(left) + c.Width <= 0 || top >= VIEW_HEIGHT || int64_t(top) + c.Height <= 0)
        return;
    const int ax = left + c.AnchorX, ay = top + c.AnchorY;
    const uint8_t translucency =
        BattleMap != nullptr ? BattleMap->TranslucencyTable.Get(actor.Column, actor.Row) : uint8_t{0};
    // From 3 up the cell makes the actor translucent in any state, at 2 just while it walks.
    // Without a map the value is 0 and the actor is drawn plain.
    const bool seeThrough = translucency >= 3 || (translucency >= 2 && actor.State == ACTOR_WALKING);
    PushDrawItem(seeThrough ? BLIT_TRANSLUCENT : BLIT_PLAIN, ay, ax, ay, cell, sheet);
    // Gets the ground position as well as the raised foot point: ay moves up with Height, but a
    // flying type's marker has to stay on the ground.
    DrawMapMarker(actor.Type, Pixel(actor.Y), plat::Rect{ax, ay, left + c.Width, top + c.Height}, 10);
    if (actor.Emotion != 0) {
        const int sx = Pixel(actor.X - cameraX), sy = Pixel(actor.Y - actor.Height - cameraY);
        const int emotionCell = static_cast<int>(actor.EmotionClock) + 2 * actor.Emotion + EMOTION_CELL_BASE;
        PushDrawItem(BLIT_PLAIN, sy + 50, sx, sy, emotionCell, &EmotionSheet);
    }
}
