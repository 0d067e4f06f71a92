// The map panels: the small and large unit panels, the whole-map overview,
// the party roster and the objectives panel.
#pragma once

// Kinds of the small unit panel: its side strip.
enum : int {
    INFO_MEMBER = 0,  // a party member
    INFO_ALLY = 1,    // any other character on the player's side
    INFO_ENEMY = 2,
};

// Values from this many digits on show the cap cell.
constexpr int NUMBER4_CAP = 10000;
constexpr int NUMBER3_CAP = 1000;

// The roster's panel under a screen point, 1 to 6, or 0.
int RosterPanelAt(int x, int y);
