// The battle rules' random draws. Every draw of the battle code goes through
// BattleRand, which is the game's generator (shell Rand) unless a test puts
// its own source in place. Each rule that draws documents how many draws it
// takes and in which order.
#pragma once

using BattleRandomSource = int (*)();

int BattleRand();
// Null puts the game's generator back.
void SetBattleRandomSource(BattleRandomSource source);
