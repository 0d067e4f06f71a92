// Level-ups by victories: every third won battle that a member other than
// the hero finishes on the map gives it one level (CMouse::StartLevelUpNotice,
// declared with the command interface).
#pragma once

constexpr int VICTORIES_PER_LEVEL = 3;
