// The characters that scripts place, walk, turn and animate on the battle
// map. They stand outside the battle rules: they occupy no cell, fight no
// one and take no turn. One sprite sheet per character type is shared by
// every actor of that type.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/Back.h"
#include "battle/ring.h"
#include "game/tables.h"
#include "graphics/spritesheet.h"

// ActorState values.
enum : uint8_t {
    ACTOR_IDLE = 0,
    ACTOR_WALKING = 1,
    ACTOR_TAKING_OFF = 2,
    ACTOR_LANDING = 3,
    ACTOR_LEAVING = 4,
    ACTOR_ANIMATING = 10,
};

// Arrival actions: 1 to 4 turn to that facing, this one leaves the map.
constexpr uint8_t ARRIVAL_LEAVE = 5;

// Repeat values of an animation besides the counts 1 to 99.
constexpr int32_t REPEAT_HOLD = 110;   // stays on the last frame
constexpr int32_t REPEAT_LEAVE = 120;  // leaves the map at the end

constexpr double ACTOR_WALK_SPEED = 0.15;  // px per ms along one axis
constexpr double ACTOR_FLIGHT_HEIGHT = 40.0;

// One actor: a node of the actor list.
struct CScriptActor {
    CScriptActor* Next = nullptr;
    CScriptActor* Prev = nullptr;
    int8_t Type = 0;              // character type, also its sheet's picture key
    double X = 0.0, Y = 0.0;      // map position of the foot point
    double Vx = 0.0, Vy = 0.0;    // px per ms while walking
    double Frame = 0.0;           // animation clock
    double EmotionClock = 0.0;    // 0 to 2 while an emotion shows
    int32_t LastFrame = 0;        // of the running animation
    double IdleSpeed = 0.0;       // kept and saved; nothing reads it
    double Height = 0.0;          // above the ground, 0 to 40 (flying types)
    CSpriteSheet* Sprite = nullptr;  // the type's shared sheet
    uint8_t State = ACTOR_IDLE;
    uint8_t Emotion = 0;          // 0 none, else the balloon drawn above
    uint8_t Facing = 2;           // 1 up, 2 down, 3 left, 4 right
    uint8_t ArrivalAction = 0;    // 0 none, 1 to 4 turn, 5 leave
    int32_t Column = 0, Row = 0;
    int32_t TargetColumn = 0, TargetRow = 0;  // 0, 0 when not walking
    uint8_t Route[ROUTE_BUFFER_SIZE] = {};    // codes from the target end back
    int32_t StepIndex = 0;                    // index of the step being walked
    int32_t IdleTimer = 0;        // ms since the last idle gesture
    double GestureClock = 0.0;    // 0 to 2 while a gesture plays
    int32_t IdleWait = 0;         // ms before the next gesture
    int32_t Repeat = 0;           // of the running animation
};

// The foot point of a cell.
inline double CellFootX(int column) { return column * CELL_WIDTH + 28.0; }
inline double CellFootY(int row) { return row * CELL_HEIGHT + 29.0; }

// The actors of the battle scene, newest first. Actors are heap nodes that
// the list owns; so are the sheets, one per type while any actor of the
// type exists.
class CScriptActors {
public:
    CScriptActors() = default;
    ~CScriptActors();
    CScriptActors(const CScriptActors&) = delete;
    CScriptActors& operator=(const CScriptActors&) = delete;

    // A new idle actor on the cell, at the head of the list; a facing of 0
    // or 5 and above becomes a random one. Null for a type outside the table
    // or when memory runs out. Draws: the facing (when random), the idle
    // speed, the idle wait.
    CScriptActor* Add(int column, int row, int type, int facing);
    // Walks an actor of the type to a cell: with (0, 0) the first idle one,
    // else the one standing on (column, row). A target the walk budget
    // cannot reach leaves it where it is; a walk to its own cell arrives at
    // once.
    void Move(int column, int row, int type, int toColumn, int toRow, int arrivalAction);
    // Turns an actor (animation 1 to 4, with an emotion balloon) or plays an
    // animation of the type's row (10 and up) with its repeat argument.
    void SetAnimation(int column, int row, int type, int animation, int argument);
    // Unlinks and frees the actor and releases its sheet.
    void Remove(CScriptActor* actor);
    // The type's sheet, loaded on its first reference; null for a type
    // outside the table.
    CSpriteSheet* AcquireSprite(int type);
    void ReleaseSprite(int type);
    // Links an actor read from a save at the head with its sheet. One that
    // was walking has no route any more and stands on its target cell.
    // False when the type is outside the table (nothing is linked then).
    bool LinkLoaded(std::unique_ptr<CScriptActor> actor);
    // Every actor idle and no camera move or request pending.
    bool AllIdle() const;

    // Once a frame from UpdateScene, and the queueing of their sprites;
    // neither does anything while a battle is fought.
    void Update();
    void Draw();

    UnitRing<CScriptActor> Actors;
    CScriptActor* Current = nullptr;  // the one the last command addressed
    std::unique_ptr<CSpriteSheet> Sheets[CHAR_TYPE_COUNT];
    int32_t SheetCounts[CHAR_TYPE_COUNT] = {};

private:
    CScriptActor* Find(int column, int row, int type, bool idleOnly) const;
    void UpdateActor(CScriptActor& actor, double ms, bool fast);
    void DrawActor(CScriptActor& actor);
};
