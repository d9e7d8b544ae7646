#pragma once
// The SDL front end: a window (or an off-screen picture), the devices, sound output and dialogs.
// Everything SDL stays behind this header; the game only ever sees the engine::Frontend.
#include <memory>
#include <string>

#include "engine/frontend.h"
#include "engine/sprite.h"

namespace sdl {

// Which of SDL's renderers draws in the window. `automatic` takes an accelerated one unless its only
// OpenGL is a software rasteriser (a display with no graphics driver), where SDL's own software
// renderer draws the same frames for a fraction of the work.
enum class RendererChoice { automatic, software, accelerated };

struct FrontendOptions {
    // No window: draw with the software renderer into a 1200x720 surface (headless screenshots,
    // tests). Dialogs answer at once with their default and print what they were asked.
    bool offscreen = false;
    std::string title = "Nerlo & Rummo";
    RendererChoice renderer = RendererChoice::automatic;
};

// Returns null and sets `error` when SDL cannot start. `sprites` stays alive as long as the front end.
std::unique_ptr<engine::Frontend> make_frontend(const engine::SpriteBank& sprites,
                                                const FrontendOptions& options, std::string& error);

}  // namespace sdl
