// The enemy phase: every enemy animated each frame (walking cell by cell,
// blows, shakes, spells, super moves, going down), the next enemy's turn
// started while the enemies have the turn, and their sprites queued.
//
// Random draws: the phase itself draws nothing; the blows it lands and the
// decisions it asks for draw as the hit resolution (combat.h) and the
// tactics (enemyai.cpp, boss.cpp) document.
#pragma once

struct CEnemy;

// A cast's spell picture and effect (an enemy's state 7, a boss's state 18):
// the picture is started at (x, y) and the effect, when it has played, at
// the chosen cell or (column, row). True when the effect has run its course.
bool StepSpellCast(CEnemy& caster, double pictureX, double pictureY, int column, int row);
// The gauges over an enemy whose sprite's anchor is at (x, y) while the
// button has been held long enough; `marker` adds the mark above them.
void QueueEnemyGauges(const CEnemy& enemy, int x, int y, bool marker);
