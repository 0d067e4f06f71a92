// What the command interface asks of the unit lists, the turn flow and the
// spell: the units under the cursor, the range views, the end of the turn,
// the choice of a spell, the phase banner. Each is one call into its owner;
// the command interface reaches them only through here.
#pragma once

#include <cstdint>

struct CUnit;
struct CEnemy;

// The player character under the cursor (CPcList::FindNearCursor); with
// includeActed 0 only those that have not acted.
CUnit* PcUnderCursor(int includeActed);
// CPcList::EndTurn.
void EndPlayerTurn();
// The ally under the cursor (CNpcList::FindNearCursor).
CUnit* AllyUnderCursor();
// The ally range view (CNpcList::UpdateHover): the ally now shown, or null.
CUnit* UpdateAllyRangeView();
// The enemy under the cursor (CEnemyList::FindNearCursor).
CEnemy* EnemyUnderCursor();
// The enemy range view (CEnemyList::SelectAtCursor): the enemy now shown,
// or null.
CEnemy* UpdateEnemyRangeView();
// CMagic::SelectSpell: the spell's range around the caster's cell.
void SelectSpellAt(int spell, int column, int row);

// The phase banner of the turn flow: its clicks while the interface waits in
// its banner state, and its picture.
void UpdatePhaseBanner();
void DrawPhaseBanner();
