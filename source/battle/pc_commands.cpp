// The command interface's calls into the unit lists and the spell.
#include "battle/pc_commands.h"

#include "battle/Mouse.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/state.h"

// Lets the command interface ask at any moment, even when a list or the spell object does not
// exist: the lookups then return null and the actions do nothing. Callers therefore test the
// result, not the object behind it.
CUnit* PcUnderCursor(int includeActed) { return PcList != nullptr ? PcList->FindNearCursor(includeActed) : nullptr; }
void EndPlayerTurn() {
    if (PcList != nullptr) PcList->EndTurn();
}
CUnit* AllyUnderCursor() { return NpcList != nullptr ? NpcList->FindNearCursor() : nullptr; }
CUnit* UpdateAllyRangeView() { return NpcList != nullptr ? NpcList->UpdateHover() : nullptr; }
CEnemy* EnemyUnderCursor() { return EnemyList != nullptr ? EnemyList->FindNearCursor() : nullptr; }
CEnemy* UpdateEnemyRangeView() { return EnemyList != nullptr ? EnemyList->SelectAtCursor() : nullptr; }
void SelectSpellAt(int spell, int column, int row) {
    if (SpellEffect != nullptr) SpellEffect->SelectSpell(spell, column, row);
}
