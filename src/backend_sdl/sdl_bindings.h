#pragma once
// The player's bindings as SDL sees them: which physical key or pad button makes each of the game's
// keys. A binding SDL does not know (a garbled name, a key of another keyboard) falls back to the
// game key's default, and Escape and the keypad's Enter always keep their meaning.
#include <SDL.h>

#include <utility>
#include <vector>

#include "engine/settings.h"

namespace sdl {

struct Bindings {
    std::vector<std::pair<SDL_Scancode, engine::Key>> keys;
    std::vector<std::pair<SDL_GameControllerButton, engine::PadButton>> pad;
};

Bindings make_bindings(const engine::Settings& settings);

}  // namespace sdl
