#pragma once
// What the program's main loop needs from a front end: the devices, a canvas, a place for the sound,
// dialogs and screenshots. The SDL front end provides one with a window or off-screen; tests use
// the world with no front end at all.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/dialogs.h"
#include "engine/input.h"
#include "engine/settings.h"

namespace engine {

class Frontend {
public:
    virtual ~Frontend() = default;
    // Handles the system's events and fills in the devices' state for the next frame. Returns false
    // when the user closed the window.
    virtual bool poll(RawInput& raw) = 0;
    virtual Canvas& canvas() = 0;
    virtual Dialogs& dialogs() = 0;
    // The samples one frame made (mono, 44100 Hz, signed 16 bit); a front end with no audio device
    // drops them. Returns false when there is no audio output, so the caller can stop making samples.
    virtual bool queue_audio(const std::vector<int16_t>& samples) = 0;
    // Puts the player's settings in force at once: the window or full screen, the scaling and the
    // bindings of keys and pad buttons to the game's keys.
    virtual void apply_settings(const Settings& settings) = 0;
    // True once after the player switched between the window and full screen with the front end's
    // own key (F11, Alt+Enter), with the new state in `fullscreen`, so that the settings can follow.
    virtual bool take_window_switch(bool& /*fullscreen*/) { return false; }
    // Writes the last drawn frame as a PNG; false with a message in `error` on failure.
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
};

}  // namespace engine
