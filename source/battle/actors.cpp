#include "battle/actors.h"

CScriptActors::~CScriptActors() {
    while (CScriptActor* actor = Actors.First()) Remove(actor);
}

void CScriptActors::Remove(CScriptActor* actor) {
    if (actor == nullptr || actor->Next == nullptr) return;
    if (Current == actor) Current = nullptr;
    Actors.Unlink(actor);
    delete actor;
}

// Walking, animations and the actors' sprites come with the script
// commands that place them; until then there is nothing to move or draw.
void CScriptActors::Update() {}
void CScriptActors::Draw() {}
