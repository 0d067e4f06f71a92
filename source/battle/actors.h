// The characters that scripts place and walk on the battle map.
#pragma once

#include <cstdint>

#include "battle/Back.h"
#include "battle/ring.h"

// One actor: a node of the actor list. The walk state is what the route
// copy fills.
struct CScriptActor {
    CScriptActor* Next = nullptr;
    CScriptActor* Prev = nullptr;
    int32_t TargetColumn = 0, TargetRow = 0;
    uint8_t Route[ROUTE_BUFFER_SIZE] = {};  // codes from the target end back
    int32_t StepIndex = 0;                  // index of the step being walked
};

// The actors of the battle scene, newest first. Actors are heap nodes that
// the list owns.
class CScriptActors {
public:
    CScriptActors() = default;
    ~CScriptActors();
    CScriptActors(const CScriptActors&) = delete;
    CScriptActors& operator=(const CScriptActors&) = delete;

    // Unlinks and frees the actor.
    void Remove(CScriptActor* actor);
    // Once a frame from UpdateScene, and the queueing of their sprites.
    void Update();
    void Draw();

    UnitRing<CScriptActor> Actors;
    CScriptActor* Current = nullptr;  // the one the last command addressed
};
