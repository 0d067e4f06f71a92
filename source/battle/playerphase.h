// The turn flow: the phases of a turn with their banners, the end of the
// player's turn and the confused characters that act by themselves.
#pragma once

#include <cstdint>

// ms since the last phase change, counted while a banner shows. The
// banner's input and picture (UpdatePhaseBanner, DrawPhaseBanner) are the
// command interface's calls of battle/pc_commands.h; CMouse::NextPhase and
// CPcList::EndTurn are declared with their classes.
extern int32_t BannerTimer;
