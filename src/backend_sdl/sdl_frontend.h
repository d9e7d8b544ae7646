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

// SDL's video and pads, started before the window is asked for: that start is one of the two long
// waits before the first frame (the game's own loading is the other, and runs meanwhile on another
// thread, for neither needs the other). Keep it until the front end is gone. A part that cannot
// start is left for the front end to report.
class VideoStart {
public:
    VideoStart();
    ~VideoStart();
    VideoStart(const VideoStart&) = delete;
    VideoStart& operator=(const VideoStart&) = delete;

private:
    unsigned subsystems_ = 0;
};

// Returns null and sets `error` when SDL cannot start. `sprites` stays alive as long as the front end.
std::unique_ptr<engine::Frontend> make_frontend(const engine::SpriteBank& sprites,
                                                const FrontendOptions& options, std::string& error);

}  // namespace sdl
