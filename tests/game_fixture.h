#pragma once
// A game built from the real assets, with a fresh save folder, stepped frame by frame with
// scripted input. Tests add small rooms of their own in the room-file format.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/canvas.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/save_file.h"
#include "session/session.h"

namespace testing_game {

// Sound that only remembers what it was asked: the sounds started, in order, and the master gain.
class RecordingAudio final : public engine::Audio {
public:
    void play(std::string_view sound, bool) override { played.emplace_back(sound); }
    void stop(std::string_view) override {}
    bool is_playing(std::string_view) const override { return false; }
    void set_pitch(std::string_view, double) override {}
    void set_master_gain(double g) override { gain = g; }
    double master_gain() const override { return gain; }
    void advance_frame(double, std::vector<int16_t>*) override {}
    int count(std::string_view sound) const {
        return static_cast<int>(std::count(played.begin(), played.end(), sound));
    }
    std::vector<std::string> played;
    double gain = -1;
};

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        data_dir = std::filesystem::temp_directory_path() /
                   ("nr-test-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data_dir);
        std::filesystem::create_directories(data_dir);
    }
    void TearDown() override { std::filesystem::remove_all(data_dir); }

    // Writes save keys before the game starts.
    void save(std::string_view key, double value) {
        game::SaveFile f(data_dir);
        f.write(key, value);
        f.close();
    }
    double saved(std::string_view key, double fallback = -999) {
        game::SaveFile f(data_dir);
        return f.read(key, fallback);
    }

    // Loads the game and starts it in `room_text` (a room file's text), or in the named room.
    void boot(const std::string& room_text, const std::string& room_name = "") {
        game::SessionOptions o;
        o.asset_dir = NR_ASSET_DIR;
        o.data_dir = data_dir;
        std::vector<std::string> errors;
        session = game::Session::create(o, errors);
        ASSERT_TRUE(session) << (errors.empty() ? "" : errors.front());
        world().set_canvas(&canvas);
        if (!room_text.empty()) {
            int room = session->add_room_text(room_text, errors);
            ASSERT_GE(room, 0) << (errors.empty() ? "" : errors.front());
            session->start_in(room);
        } else {
            int room = world().find_room(room_name);
            ASSERT_GE(room, 0) << room_name;
            session->start_in(room);
        }
    }

    engine::World& world() { return session->world(); }
    game::Game& g() { return game::game(world()); }
    engine::Entity* player() { return world().first(game::k::player); }
    game::Fields& pf() { return game::fields(*player()); }

    // Steps one frame with these keys held.
    void frame(std::initializer_list<engine::Key> held = {}) {
        engine::RawInput raw;
        for (engine::Key k : held) raw.keys.set(static_cast<size_t>(k));
        world().set_raw_input(raw);
        world().step_frame();
    }
    void frames(int n, std::initializer_list<engine::Key> held = {}) {
        for (int i = 0; i < n; ++i) frame(held);
    }
    // The pointer goes down over a place in the room for one frame.
    void press(double room_x, double room_y) {
        double wx = room_x - world().view().left, wy = room_y - world().view().top;
        engine::RawInput raw;
        raw.pointers.push_back({0, wx, wy});
        raw.mouse_x = wx;
        raw.mouse_y = wy;
        world().set_raw_input(raw);
        world().step_frame();
    }
    // A touch at a place in the room: down for one frame, up in the next (where it acts).
    void tap(double room_x, double room_y) {
        press(room_x, room_y);
        engine::RawInput raw;
        raw.mouse_x = world().input().raw().mouse_x;
        raw.mouse_y = world().input().raw().mouse_y;
        world().set_raw_input(raw);
        world().step_frame();
    }

    std::filesystem::path data_dir;
    engine::NullCanvas canvas;
    std::unique_ptr<game::Session> session;
};

// A flat test room: ground along row 9 (y = 576) over 40 cells, the player standing at cell 3.
inline std::string flat_room(const std::string& extra_keys = "", const std::string& rows = "") {
    std::string map = rows.empty() ? std::string(9 * 41, '.') : rows;
    std::string text =
        "room test\nsize 2560 768\nkey G ground sprite=wall_w1\nkey = oneway sprite=oneway_w1\nkey P player "
        "at=bottom\n" +
        extra_keys + "map 0 0\n";
    if (rows.empty()) {
        for (int r = 0; r < 8; ++r) text += std::string(40, '.') + "\n";
        text += "...P" + std::string(36, '.') + "\n";
    } else {
        text += rows;
    }
    text += std::string(40, 'G') + "\n" + std::string(40, 'G') + "\nendmap\n";
    return text;
}

}  // namespace testing_game
