/*
 * Checks how settings travel between a Settings value and settings.ini, and which key and pad
 * bindings are accepted. Tests write a file into a temporary folder, load it and compare the
 * result with expected values or with a default Settings; others change bindings in memory through
 * rebind_key and rebind_pad. Loading never fails here: a missing or spoiled entry falls back to
 * its default. Storing keeps lines it does not know, so it depends on what the file already holds.
 */
#include "engine/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/files.h"
#include "small_world.h"

namespace {

using engine::Key;
using engine::PadButton;
using engine::Settings;

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_all(const std::filesystem::path& p, const std::string& text) {
    // The unnamed stream closes at the end of the statement, so the text is on disk before a load
    // follows.
    std::ofstream(p, std::ios::binary) << text;
}

std::string key(const Settings& s, Key k) { return s.keys[static_cast<size_t>(k)]; }
std::string pad(const Settings& s, PadButton b) { return s.pad[static_cast<size_t>(b)]; }

TEST(Settings, RoundTripKeepsEverySettingAndLeavesTheSaveAlone) {
    testkit::TempDir dir;
    const std::string save = "[Global]\nlives=3\n";
    write_all(dir.path / "gamedata.ini", save);
    Settings s;
    s.music_volume = 3;
    s.effects_volume = 0;
    s.fullscreen = true;
    s.integer_scaling = true;
    s.touch = engine::TouchButtons::off;
    s.input_display = true;
    s.language = "de";
    ASSERT_TRUE(engine::rebind_key(s, Key::space, "W"));
    ASSERT_TRUE(engine::rebind_pad(s, PadButton::a, "y"));
    ASSERT_TRUE(engine::store_settings(dir.path, s));
    EXPECT_EQ(engine::load_settings(dir.path), s);
    EXPECT_EQ(read_all(dir.path / "gamedata.ini"), save);
    // A folder that does not exist gives plain defaults, not an error.
    EXPECT_EQ(engine::load_settings(dir.path / "nowhere"), Settings{});
}

TEST(Settings, GarbledFileGivesDefaultsForWhatItSpoilsAndKeepsItsLines) {
    testkit::TempDir dir;
    // Each bad line spoils only its own setting, save in the keys: left and right both on A would
    // leave one key doing two things, so the whole set goes back to defaults. On the pad, a and x
    // trade places without a clash.
    const std::string garbled =
        "\x01\xff junk without equals\n[sound]\nmusic=banana\neffects=4\n[display]\nfullscreen=1\n"
        "integer scaling=7\n[touch]\nbuttons=sideways\n[keys]\nleft=A\nright=A\n[pad]\na=x\nx=a\n";
    write_all(dir.path / "settings.ini", garbled);
    Settings s = engine::load_settings(dir.path);
    EXPECT_EQ(s.music_volume, Settings::kMaxVolume);
    EXPECT_EQ(s.effects_volume, 4);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_FALSE(s.integer_scaling);
    EXPECT_EQ(s.touch, engine::TouchButtons::automatic);
    EXPECT_EQ(s.keys, Settings{}.keys) << "two keys on A";
    EXPECT_EQ(pad(s, PadButton::a), "x") << "a swap on the pad is fine";
    EXPECT_EQ(pad(s, PadButton::x), "a");

    // Escape moved off its key, or a key no one could press, puts the keys back as a whole.
    for (const char* keys : {"[keys]\nescape=Q\n", "[keys]\nspace=\x07\n", "[keys]\nz=Escape\n"}) {
        write_all(dir.path / "settings.ini", keys);
        EXPECT_EQ(engine::load_settings(dir.path).keys, Settings{}.keys) << keys;
    }

    // The loop above overwrote the file, so the garbled text is put back; storing must then change
    // the volume and still keep the junk line.
    write_all(dir.path / "settings.ini", garbled);
    s.music_volume = 2;
    ASSERT_TRUE(engine::store_settings(dir.path, s));
    std::string stored = read_all(dir.path / "settings.ini");
    EXPECT_NE(stored.find("junk without equals"), std::string::npos);
    EXPECT_EQ(engine::load_settings(dir.path).music_volume, 2);
}

TEST(Settings, RebindingSwapsATakenKeyAndNeverMovesEscape) {
    Settings s;
    // Swapping keeps each key on one action: space gets Up, and up gets Space in return.
    ASSERT_TRUE(engine::rebind_key(s, Key::space, "Up"));
    EXPECT_EQ(key(s, Key::space), "Up");
    EXPECT_EQ(key(s, Key::up), "Space") << "the key that held Up takes jump's old key";
    ASSERT_TRUE(engine::rebind_key(s, Key::z, "Q"));
    EXPECT_EQ(key(s, Key::z), "Q");

    // Each refusal returns false and leaves the bindings as they were, as the two checks after
    // them show.
    EXPECT_FALSE(engine::rebind_key(s, Key::escape, "P"));
    EXPECT_FALSE(engine::rebind_key(s, Key::left, "Escape"));
    EXPECT_FALSE(engine::rebind_key(s, Key::left, ""));
    EXPECT_EQ(key(s, Key::escape), "Escape");
    EXPECT_EQ(key(s, Key::left), "Left");

    ASSERT_TRUE(engine::rebind_pad(s, PadButton::start, "a"));
    EXPECT_EQ(pad(s, PadButton::start), "a");
    EXPECT_EQ(pad(s, PadButton::a), "start");
}

}  // namespace
