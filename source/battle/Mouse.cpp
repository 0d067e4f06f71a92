#include "battle/Mouse.h"

#include "battle/Back.h"
#include "battle/state.h"

// Until the command interface takes the player's input it asks for nothing
// new: a pending camera move or system request goes on as it is.
uint8_t CMouse::Update() { return BattleRequest >= REQUEST_GLIDE ? BattleRequest : uint8_t{REQUEST_NONE}; }
void CMouse::Draw() {}
void ResetCommandPanelStatics() {}
