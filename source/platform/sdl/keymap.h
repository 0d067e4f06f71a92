// SDL's scancodes to the DirectInput key codes the game reads.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace plat {

// 0 for keys the game has no code for.
uint8_t DikFromScancode(SDL_Scancode sc);

}  // namespace plat
