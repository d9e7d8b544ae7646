#pragma once
// The player's settings: the volumes, the window, the touch buttons, the input display, the texts'
// language and which key or pad button does each of the game's keys. They live in "settings.ini" beside the
// save, a file of their own that the game reads at start-up and stores whole after every change.
//
// A binding names a physical key or pad button the way the front end knows it ("Left", "Space",
// "W"; "a", "dpleft"). The game itself only ever sees its own keys (`engine::Key`), so the bindings
// change nothing a replay holds: a run recorded with any keys plays back the same under any others.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/input.h"

namespace engine {

inline constexpr std::string_view settings_file_name = "settings.ini";

enum class TouchButtons : uint8_t { automatic, on, off };

struct Settings {
    static constexpr int kMaxVolume = 10;
    int music_volume = kMaxVolume, effects_volume = kMaxVolume;  // 0 to kMaxVolume
    bool fullscreen = false;
    bool integer_scaling = false;  // whole multiples of the picture, else fit the window
    TouchButtons touch = TouchButtons::automatic;
    bool input_display = false;  // the held keys drawn in a corner of every level
    // The texts' language: the name of a file in the assets' text folder, "en" for English.
    std::string language = "en";
    std::array<std::string, kKeyCount> keys;
    std::array<std::string, kPadButtonCount> pad;

    Settings();
    bool operator==(const Settings&) const = default;
};

// Escape always pauses and backs out, so that a player can never lock themselves in.
inline constexpr std::string_view kFixedEscape = "Escape";

std::string_view default_key_binding(Key k);
std::string_view default_pad_binding(PadButton b);

// Binds `physical` to the game's key `k`. A physical key another game key holds is swapped: that
// key takes `k`'s old binding, so every key stays bound. Escape is neither rebound nor taken.
bool rebind_key(Settings& s, Key k, std::string_view physical);
bool rebind_pad(Settings& s, PadButton b, std::string_view physical);

std::string_view touch_name(TouchButtons t);  // "auto", "on", "off"

// Reads the file forgivingly: a missing file, a garbled line or a value out of range gives the
// default for what it spoils and leaves the rest; bindings that would leave a game key unbound or
// two on one physical key go back to the defaults as a whole.
Settings load_settings(const std::filesystem::path& data_dir);
// Stores the settings atomically; the lines of the file that are not ours stay as they were. False
// when the file could not be written (the old one is then left whole).
bool store_settings(const std::filesystem::path& data_dir, const Settings& s);

}  // namespace engine
