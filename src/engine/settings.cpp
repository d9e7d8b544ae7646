/*
 * Moves the settings between a Settings value and the ini file, checking them on the way in.
 * load_settings starts from a default-built Settings and takes over only what passes its check, so
 * a bad or absent entry ends as its default. store_settings loads the file again before writing,
 * which is what keeps foreign lines. The rebind functions change the value alone, so a caller must
 * store it afterwards for the change to last.
 */
#include "engine/settings.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/ini_file.h"

namespace engine {

namespace {

// Indexed by Key, as kDefaultPad is by PadButton and kTouchNames by TouchButtons, so the order
// must follow the enums.
constexpr std::array<std::string_view, kKeyCount> kDefaultKeys = {"Left", "Right", "Up",     "Down",  "Space",
                                                                  "Z",    "X",     "Return", "Escape"};
constexpr std::array<std::string_view, kPadButtonCount> kDefaultPad = {"a",       "x",    "start",  "dpleft",
                                                                       "dpright", "dpup", "dpdown", "b"};
constexpr std::array<std::string_view, 3> kTouchNames = {"auto", "on", "off"};

// Section names and the longest binding we keep (a name longer than any key's is junk).
constexpr std::string_view kSound = "sound", kDisplay = "display", kTouch = "touch", kKeys = "keys",
                           kPad = "pad", kText = "text";
constexpr std::size_t kMaxBindingLength = 32;

int read_volume(const IniFile& f, std::string_view key) {
    double v = f.read(kSound, key, Settings::kMaxVolume);
    // Written this way round so that NaN fails too. A value out of range is not clamped to the
    // nearer end: -1 gives 10, while 7.6 rounds to 8.
    if (!(v >= 0 && v <= Settings::kMaxVolume)) return Settings::kMaxVolume;
    return static_cast<int>(std::lround(v));
}

bool read_flag(const IniFile& f, std::string_view key) { return f.read(kDisplay, key, 0) == 1; }

bool printable(std::string_view s) {
    return !s.empty() && s.size() <= kMaxBindingLength &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Every binding present, printable and distinct, Escape where it belongs; else the defaults.
template <size_t N, typename NameOf>
void read_bindings(const IniFile& f, std::string_view section, std::array<std::string, N>& out,
                   NameOf name_of, const std::array<std::string_view, N>& defaults) {
    std::array<std::string, N> read;
    std::set<std::string> seen;
    for (size_t i = 0; i < N; ++i) {
        read[i] = f.read_text(section, name_of(i), defaults[i]);
        // An early return leaves out untouched, so it must hold the defaults beforehand. A missing
        // entry brings its default into the duplicate test: if the first key is set to "Right" and
        // the second has no entry, "Right" comes up twice and the whole set is dropped.
        if (!printable(read[i]) || !seen.insert(read[i]).second) return;
    }
    out = read;
}

template <size_t N>
bool rebind(std::array<std::string, N>& table, size_t which, std::string_view physical) {
    if (!printable(physical)) return false;
    for (size_t i = 0; i < N; ++i) {
        // Must run before the new name is stored, while table[which] still holds the old one. With
        // "Left" and "Right" in slots 0 and 1, binding slot 0 to "Right" first puts "Left" in slot
        // 1.
        if (i != which && table[i] == physical) table[i] = table[which];
    }
    table[which] = std::string(physical);
    return true;
}

}  // namespace

Settings::Settings() {
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = std::string(kDefaultKeys[i]);
    for (size_t i = 0; i < pad.size(); ++i) pad[i] = std::string(kDefaultPad[i]);
}

std::string_view default_key_binding(Key k) { return kDefaultKeys[static_cast<size_t>(k)]; }
std::string_view default_pad_binding(PadButton b) { return kDefaultPad[static_cast<size_t>(b)]; }
std::string_view touch_name(TouchButtons t) { return kTouchNames[static_cast<size_t>(t)]; }

bool rebind_key(Settings& s, Key k, std::string_view physical) {
    // With Escape barred on both sides, the swap in rebind cannot move it.
    if (k == Key::escape || physical == kFixedEscape) return false;
    return rebind(s.keys, static_cast<size_t>(k), physical);
}

bool rebind_pad(Settings& s, PadButton b, std::string_view physical) {
    return rebind(s.pad, static_cast<size_t>(b), physical);
}

Settings load_settings(const std::filesystem::path& data_dir) {
    IniFile f = IniFile::load(data_dir / settings_file_name);
    Settings s;
    s.music_volume = read_volume(f, "music");
    s.effects_volume = read_volume(f, "effects");
    s.fullscreen = read_flag(f, "fullscreen");
    s.integer_scaling = read_flag(f, "integer scaling");
    s.input_display = read_flag(f, "input display");
    if (std::string language = f.read_text(kText, "language", s.language); printable(language))
        s.language = language;
    std::string touch = f.read_text(kTouch, "buttons", "auto");
    for (size_t i = 0; i < kTouchNames.size(); ++i) {
        // An unknown word matches none of the names and leaves automatic.
        if (touch == kTouchNames[i]) s.touch = static_cast<TouchButtons>(i);
    }
    read_bindings(
        f, kKeys, s.keys, [](size_t i) { return key_name(static_cast<Key>(i)); }, kDefaultKeys);
    // The whole table goes back, not just Escape's entry, since restoring that one alone could
    // repeat a name another key holds. The pad is unaffected.
    if (s.keys[static_cast<size_t>(Key::escape)] != kFixedEscape) s.keys = Settings{}.keys;
    read_bindings(
        f, kPad, s.pad, [](size_t i) { return pad_button_name(static_cast<PadButton>(i)); }, kDefaultPad);
    return s;
}

bool store_settings(const std::filesystem::path& data_dir, const Settings& s) {
    IniFile f = IniFile::load(data_dir / settings_file_name);
    f.write(kSound, "music", s.music_volume);
    f.write(kSound, "effects", s.effects_volume);
    f.write(kDisplay, "fullscreen", s.fullscreen ? 1 : 0);
    f.write(kDisplay, "integer scaling", s.integer_scaling ? 1 : 0);
    f.write(kDisplay, "input display", s.input_display ? 1 : 0);
    f.write_text(kText, "language", s.language);
    f.write_text(kTouch, "buttons", touch_name(s.touch));
    for (size_t i = 0; i < s.keys.size(); ++i) f.write_text(kKeys, key_name(static_cast<Key>(i)), s.keys[i]);
    for (size_t i = 0; i < s.pad.size(); ++i)
        f.write_text(kPad, pad_button_name(static_cast<PadButton>(i)), s.pad[i]);
    return f.store();
}

}  // namespace engine
