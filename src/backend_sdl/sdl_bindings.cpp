/*
 * Turns the binding names in the settings into pairs of an SDL code and a game key or pad button.
 * Each name goes through SDL's own lookup, then the default's name does, and a code still unknown
 * after both gives no pair.
 */
#include "backend_sdl/sdl_bindings.h"

#include <string>

namespace sdl {

namespace {

SDL_Scancode scancode(const std::string& name, std::string_view fallback) {
    SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) code = SDL_GetScancodeFromName(std::string(fallback).c_str());
    return code;
}

SDL_GameControllerButton pad_button(const std::string& name, std::string_view fallback) {
    SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID)
        b = SDL_GameControllerGetButtonFromString(std::string(fallback).c_str());
    return b;
}

}  // namespace

Bindings make_bindings(const engine::Settings& settings) {
    Bindings out;
    for (int i = 0; i < engine::kKeyCount; ++i) {
        auto key = static_cast<engine::Key>(i);
        if (key == engine::Key::escape) continue;
        SDL_Scancode code = scancode(settings.keys[static_cast<size_t>(i)], engine::default_key_binding(key));
        // The physical Escape is refused here, so it can only mean the game's escape, added below.
        if (code != SDL_SCANCODE_UNKNOWN && code != SDL_SCANCODE_ESCAPE) out.keys.emplace_back(code, key);
    }
    out.keys.emplace_back(SDL_SCANCODE_ESCAPE, engine::Key::escape);
    // This comes on top of the player's own choice, so enter usually ends up with two pairs.
    out.keys.emplace_back(SDL_SCANCODE_KP_ENTER, engine::Key::enter);
    for (int i = 0; i < engine::kPadButtonCount; ++i) {
        auto b = static_cast<engine::PadButton>(i);
        SDL_GameControllerButton code =
            pad_button(settings.pad[static_cast<size_t>(i)], engine::default_pad_binding(b));
        if (code != SDL_CONTROLLER_BUTTON_INVALID) out.pad.emplace_back(code, b);
    }
    return out;
}

}  // namespace sdl
