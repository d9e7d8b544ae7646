#pragma once
// The SDL front end: a window (or an off-screen picture), the devices, sound output and dialogs.
// Everything SDL stays behind this header; the game only ever sees the engine::Frontend.
#include <memory>
#include <string>

#include "engine/frontend.h"
#include "engine/sprite.h"

namespace sdl {

struct FrontendOptions {
    // No window: draw with the software renderer into a 1200x720 surface (headless screenshots,
    // tests). Dialogs answer at once with their default and print what they were asked.
    bool offscreen = false;
    std::string title = "Nerlo & Rummo";
};

// Returns null and sets `error` when SDL cannot start. `sprites` stays alive as long as the front end.
std::unique_ptr<engine::Frontend> make_frontend(const engine::SpriteBank& sprites, const FrontendOptions& options,
                                                std::string& error);

}  // namespace sdl
