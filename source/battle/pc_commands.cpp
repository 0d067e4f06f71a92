// Stand-ins until the unit lists, the turn flow and the spell bring their
// own: nobody stands under the cursor, no range view opens, the turn and the
// phases do not move. Each goes when its owner lands, and the calls then
// reach the owner.
#include "battle/pc_commands.h"

#include "battle/Mouse.h"

CUnit* PcUnderCursor(int) { return nullptr; }
void EndPlayerTurn() {}
CUnit* AllyUnderCursor() { return nullptr; }
CUnit* UpdateAllyRangeView() { return nullptr; }
CEnemy* EnemyUnderCursor() { return nullptr; }
CEnemy* UpdateEnemyRangeView() { return nullptr; }
void SelectSpellAt(int, int, int) {}
void UpdatePhaseBanner() {}
void DrawPhaseBanner() {}

void CMouse::NextPhase() {}
void CMouse::StartLevelUpNotice() {}
