// The options board from real frames: opened from the title and from the paused screen, its volumes,
// choices and bindings stored at once and found again at the next start; and a replay recorded
// with the default keys playing the same whatever keys are bound.
#include <deque>

#include "engine/dialogs.h"
#include "engine/replay.h"
#include "engine/settings.h"
#include "game_fixture.h"
#include "menus/local_service.h"

namespace {

using engine::Entity;
using engine::Key;
using engine::PadButton;
namespace k = game::k;

// Answers every capture with the next name queued, and every prompt with `name`.
class Answers final : public engine::Dialogs {
public:
    std::string prompt(std::string_view, std::string_view fallback) override { return std::string(fallback); }
    int prompt_async(std::string_view, std::string_view) override {
        ready.push_back({next_id, 1, name});
        return next_id++;
    }
    void message(std::string_view) override {}
    void open_url(std::string_view) override {}
    int capture_async(Device d) override {
        devices.push_back(d);
        ready.push_back({next_id, keys.empty() ? 0 : 1, keys.empty() ? "" : keys.front()});
        if (!keys.empty()) keys.pop_front();
        return next_id++;
    }
    bool next_answer(engine::DialogAnswer& out) override {
        if (ready.empty()) return false;
        out = ready.front();
        ready.pop_front();
        return true;
    }
    std::deque<std::string> keys;
    std::string name = "Mira";
    std::vector<Device> devices;
    std::deque<engine::DialogAnswer> ready;
    int next_id = 1;
};

// Counts the draws of one sprite.
class SpriteCount final : public engine::NullCanvas {
public:
    explicit SpriteCount(engine::SpriteId s) : sprite_(s) {}
    void sprite(const engine::SpriteDraw& d) override { count += d.sprite == sprite_ ? 1 : 0; }
    int count = 0;

private:
    engine::SpriteId sprite_;
};

class Options : public testing_game::GameFixture {
protected:
    void open_from_title() {
        boot("", "menu");
        world().set_dialogs(&dialogs);
        frame();
        Entity* gear = world().first(k::options);
        ASSERT_TRUE(gear);
        tap(gear->x + 40, gear->y + 40);
        ASSERT_TRUE(board());
    }
    Entity* board() { return world().first(k::options_panel); }
    // A tap at (x, y) on the board.
    void on_board(double x, double y) {
        Entity* b = board();
        ASSERT_TRUE(b);
        tap(b->x + x, b->y + y);
        frame();  // the answer of a dialog arrives in the next frame
    }
    const engine::Settings& settings() { return g().settings; }
    Answers dialogs;
};

// Where the controls stand on the board: the left column's rows and the bindings' columns.
constexpr double kStepDown = 312, kStepUp = 436, kChoice = 354, kKeyCap = 724, kPadCap = 876;
double row(int i) { return 132 + 56 * i; }
double bind_row(int i) { return 132 + 48 * i; }

TEST_F(Options, ChangesAreStoredAtOnceAndFoundAtTheNextStart) {
    open_from_title();
    int revision = g().settings_revision;
    for (int i = 0; i < 3; ++i) on_board(kStepDown, row(0));
    on_board(kStepUp, row(1));  // already at the top
    on_board(kChoice, row(2));
    on_board(kChoice, row(3));
    on_board(kChoice, row(4));
    on_board(kChoice, row(4));
    on_board(kChoice, row(6));
    EXPECT_EQ(settings().music_volume, 7);
    EXPECT_EQ(settings().effects_volume, engine::Settings::kMaxVolume);
    EXPECT_TRUE(settings().fullscreen);
    EXPECT_TRUE(settings().integer_scaling);
    EXPECT_EQ(settings().touch, engine::TouchButtons::off);
    EXPECT_TRUE(settings().input_display);
    EXPECT_GT(g().settings_revision, revision) << "the front end is told";

    on_board(kChoice, row(5));
    auto* service = dynamic_cast<game::LocalGameService*>(world().game_service());
    ASSERT_TRUE(service);
    EXPECT_EQ(service->profile_name(), "Mira") << "the one name of the service and the two-player games";

    engine::Settings stored = engine::load_settings(data_dir);
    EXPECT_EQ(stored, settings());
    boot("", "menu");
    EXPECT_EQ(settings(), stored) << "the next start reads them";
}

TEST_F(Options, BindingsSwapATakenKeyAndEscapeHasNoCap) {
    open_from_title();
    dialogs.keys = {"W", "Left", "y"};
    on_board(kKeyCap, bind_row(4));  // jump
    EXPECT_EQ(settings().keys[static_cast<size_t>(Key::space)], "W");
    on_board(kKeyCap, bind_row(4));  // jump onto the left key: left takes W
    EXPECT_EQ(settings().keys[static_cast<size_t>(Key::space)], "Left");
    EXPECT_EQ(settings().keys[static_cast<size_t>(Key::left)], "W");
    on_board(kPadCap, bind_row(5));  // throw on the pad
    EXPECT_EQ(settings().pad[static_cast<size_t>(PadButton::x)], "y");
    EXPECT_EQ(dialogs.devices, (std::vector<engine::Dialogs::Device>{engine::Dialogs::Device::keyboard,
                                                                     engine::Dialogs::Device::keyboard,
                                                                     engine::Dialogs::Device::pad}));
    on_board(kKeyCap, bind_row(7));  // Escape's place: nothing to press
    EXPECT_EQ(dialogs.devices.size(), 3u);
    EXPECT_EQ(settings().keys[static_cast<size_t>(Key::escape)], "Escape");
    EXPECT_EQ(engine::load_settings(data_dir), settings());

    on_board(kChoice, row(7) + 20);  // the default keys
    EXPECT_EQ(settings().keys, engine::Settings{}.keys);
    EXPECT_EQ(settings().pad, engine::Settings{}.pad);
}

// The window switched by the front end's own key: stored as a change on the board would be, and
// told to the front end only when it is a change.
TEST_F(Options, TheWindowSwitchedByItsKeyIsStored) {
    open_from_title();
    int revision = g().settings_revision;
    game::window_switched(world(), false);
    EXPECT_EQ(g().settings_revision, revision) << "no change";
    game::window_switched(world(), true);
    EXPECT_TRUE(settings().fullscreen);
    EXPECT_EQ(g().settings_revision, revision + 1);
    EXPECT_TRUE(engine::load_settings(data_dir).fullscreen) << "the next run starts in full screen";
}

TEST_F(Options, FromThePausedScreenAndBackToIt) {
    boot(testing_game::flat_room());
    world().set_dialogs(&dialogs);
    frames(2);
    frame({Key::escape});
    frame();
    Entity* gear = world().first(k::pause_options);
    ASSERT_TRUE(gear) << "the paused screen has the gear";
    tap(gear->x + 40, gear->y + 40);
    ASSERT_TRUE(board());
    EXPECT_EQ(world().count(k::pausemenu), 0) << "the menu under the board takes no press";
    EXPECT_EQ(world().count_all(k::pausemenu), 1);
    on_board(kChoice, row(6));  // the input display, shown in the level once it runs again
    frame({Key::escape});       // Escape backs out of the board first
    frame();
    EXPECT_FALSE(board());
    EXPECT_TRUE(g().pause);
    EXPECT_EQ(world().count(k::pausemenu), 1);
    frame({Key::escape});  // and then resumes
    SpriteCount keys(world().sprite("ta_key"));
    world().set_canvas(&keys);
    frame();
    world().set_canvas(&canvas);
    EXPECT_FALSE(g().pause);
    EXPECT_EQ(world().count_all(k::pause_options), 0);
    EXPECT_EQ(keys.count, 6) << "the input display's four directions, jump and run";
}

// The bindings belong to the front end: the game, and so a replay, sees only its own keys.
TEST_F(Options, AReplayOfTheDefaultKeysPlaysTheSameUnderOtherBindings) {
    auto run = [&]() {
        boot("", "hd_level");
        engine::ReplayReader replay;
        std::string error;
        EXPECT_TRUE(replay.load_file(std::string(NR_TEST_DIR) + "/replays/hd_level.replay", error)) << error;
        std::vector<std::pair<double, double>> path;
        for (long f = 0; f < 900 && player(); ++f) {
            world().set_raw_input(replay.input_for(f));
            world().step_frame();
            if (player()) path.emplace_back(player()->x, player()->y);
        }
        return path;
    };
    auto by_default = run();
    engine::Settings other;
    ASSERT_TRUE(engine::rebind_key(other, Key::space, "W"));
    ASSERT_TRUE(engine::rebind_key(other, Key::left, "A"));
    ASSERT_TRUE(engine::rebind_key(other, Key::right, "D"));
    ASSERT_TRUE(engine::rebind_pad(other, PadButton::a, "b"));
    ASSERT_TRUE(engine::store_settings(data_dir, other));
    auto rebound = run();
    ASSERT_EQ(g().settings, other);
    EXPECT_GT(by_default.size(), 800u);
    EXPECT_EQ(rebound, by_default);
}

}  // namespace
