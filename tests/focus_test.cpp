// Keys and pads on every screen: the focus moves with the arrows, Enter, Space and A press the
// focused button as a tap would, Escape and B go back, Escape and Start pause and resume a level.
#include "menus/focus.h"
#include "engine/replay.h"
#include "game_fixture.h"

namespace {

using engine::Key;
using engine::PadButton;

class Focus : public testing_game::GameFixture {
protected:
    game::MenuFocus& focus() { return session->focus(); }
    // The centre of the focused target, or (-1, -1).
    std::pair<double, double> at() {
        auto r = focus().focused(world());
        if (!r) return {-1, -1};
        return {(r->left + r->right) / 2, (r->top + r->bottom) / 2};
    }
    // A key goes down for one frame and comes up in the next.
    void key(Key k) {
        frame({k});
        frame();
    }
    void pad(PadButton b) {
        engine::RawInput raw;
        raw.pads[0].connected = true;
        raw.pads[0].held.set(static_cast<size_t>(b));
        world().set_raw_input(raw);
        world().step_frame();
        raw.pads[0].held.reset();
        world().set_raw_input(raw);
        world().step_frame();
    }
    bool focused_on(engine::KindId kind) {
        engine::Entity* e = world().first(kind);
        if (!e) return false;
        auto [x, y] = at();
        return world().box(*e).contains(x, y);
    }
};

TEST_F(Focus, FromTheTitleToALevelAndThroughAPurchaseByKeysAloneAsAReplay) {
    save(game::save_key::money, 600);
    boot("", "menu");
    engine::ReplayReader replay;
    std::string error;
    ASSERT_TRUE(replay.load_file(std::string(NR_TEST_DIR) + "/replays/keys_title_to_level.replay", error))
        << error;
    std::vector<std::string> rooms;
    long level_at = -1;
    for (long f = 0; f < 200 && level_at < 0; ++f) {
        world().set_raw_input(replay.input_for(f));
        world().step_frame();
        if (rooms.empty() || rooms.back() != world().room().name) rooms.push_back(world().room().name);
        if (world().room().name == "hd_level") level_at = f;
    }
    EXPECT_EQ(rooms, (std::vector<std::string>{"menu", "rm_characterselect", "menuworld1", "hd_level"}));
    EXPECT_EQ(level_at, 131) << "the level's first frame follows the release on the world button";
    EXPECT_EQ(saved(game::save_key::jump_upgrade), 1);
    EXPECT_EQ(saved(game::save_key::money), 100);
    ASSERT_TRUE(player());
}

// A key and a tap on the same button do the same, in the same frames.
TEST_F(Focus, AKeyPressAndATapOnTheSameButtonDoTheSame) {
    struct Run {
        std::string room;
        double jump, money;
    };
    auto run = [&](bool by_key) {
        save(game::save_key::money, 500);
        save(game::save_key::jump_upgrade, 0);
        boot("", "rm_characterselect");
        engine::Entity* buy = world().first(game::k::upgrade_jump);
        if (by_key) {
            key(Key::up);  // the first key shows the focus, on the first character
            key(Key::up);  // up to the jump upgrade
            EXPECT_TRUE(focused_on(game::k::upgrade_jump));
            key(Key::enter);
        } else {
            frames(2);
            engine::Rect b = world().box(*buy);
            tap((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        }
        return Run{world().room().name, saved(game::save_key::jump_upgrade), saved(game::save_key::money)};
    };
    Run key_run = run(true), tap_run = run(false);
    EXPECT_EQ(key_run.jump, 1);
    EXPECT_EQ(key_run.jump, tap_run.jump);
    EXPECT_EQ(key_run.money, tap_run.money);
}

TEST_F(Focus, EscapeAndStartPauseAndResumeInTheFrameOfThePress) {
    boot(testing_game::flat_room());
    frames(3);
    for (bool by_pad : {false, true}) {
        if (by_pad) {
            engine::RawInput raw;
            raw.pads[0].connected = true;
            raw.pads[0].held.set(static_cast<size_t>(PadButton::start));
            world().set_raw_input(raw);
            world().step_frame();
        } else {
            frame({Key::escape});
        }
        EXPECT_EQ(g().pause, 1) << "paused in the frame of the press";
        EXPECT_EQ(world().count(game::k::pausemenu), 1);
        EXPECT_FALSE(player() && player()->active());
        // The pad stays in the player's hands: pulling it out would pause the level again.
        engine::RawInput rest;
        rest.pads[0].connected = by_pad;
        world().set_raw_input(rest);
        world().step_frame();
        if (by_pad) {
            pad(PadButton::start);
        } else {
            frame({Key::escape});
        }
        EXPECT_EQ(g().pause, 0);
        EXPECT_TRUE(player() && player()->active()) << "resumed in the frame of the press";
        world().set_raw_input(rest);
        world().step_frame();
        EXPECT_EQ(world().count(game::k::pausemenu), 0);
    }
}

// Escape closes what is open before it resumes: the help panel, then the quit question, then the pause.
TEST_F(Focus, EscapeGoesBackOneStepAtATime) {
    boot(testing_game::flat_room());
    frames(3);
    key(Key::escape);
    ASSERT_EQ(g().pause, 1);
    engine::Entity* info = world().first(game::k::info);
    ASSERT_TRUE(info);
    key(Key::down);  // shows the focus: resume
    EXPECT_TRUE(focused_on(game::k::pausemenu));
    // Down the menu: restart, quit; the inert entry takes no focus.
    key(Key::down);
    key(Key::down);
    key(Key::enter);
    engine::Entity* menu = world().first(game::k::pausemenu);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->image_index, 1) << "the quit question";
    key(Key::escape);
    EXPECT_EQ(menu->image_index, 0) << "back from the question";
    EXPECT_EQ(g().pause, 1);
    engine::Rect b = world().box(*info);
    tap((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    ASSERT_EQ(world().count(game::k::instructions), 1);
    key(Key::escape);
    EXPECT_EQ(world().count(game::k::instructions), 0) << "the panel closes first";
    EXPECT_EQ(g().pause, 1);
    pad(PadButton::b);
    EXPECT_EQ(g().pause, 0) << "then B resumes";
}

// A dialog takes the focus from what lies under it, and gives it back when it closes.
TEST_F(Focus, ADialogHoldsTheFocusUntilItCloses) {
    boot("", "menuworld2");
    key(Key::enter);  // the lock, focused first: the dialog opens
    ASSERT_EQ(world().count(game::k::unlockworld), 1);
    engine::Entity* dialog = world().first(game::k::unlockworld);
    key(Key::right);
    auto [x, y] = at();
    EXPECT_GT(x, dialog->x + 240) << "on the buy button";
    key(Key::left);
    key(Key::left);
    key(Key::up);
    EXPECT_EQ(world().count(game::k::unlockworld), 1);
    std::tie(x, y) = at();
    EXPECT_LT(x, dialog->x + 194) << "never off the dialog";
    key(Key::escape);
    EXPECT_EQ(world().count(game::k::unlockworld), 0);
    EXPECT_TRUE(focused_on(game::k::lock));
    engine::EntityId lock = world().first(game::k::lock)->id;
    key(Key::escape);  // the world menus' way back is the exit button: the game starts again
    EXPECT_FALSE(world().exists(lock));
}

// Drawn only once a key or the pad is used; a touch puts it away.
TEST_F(Focus, TheHighlightShowsOnlyAfterAKeyAndHidesAtATouch) {
    boot("", "menu");
    frames(2);
    EXPECT_FALSE(focus().shown());
    EXPECT_TRUE(focused_on(game::k::single_player)) << "where it will show";
    pad(PadButton::dpad_down);
    EXPECT_TRUE(focus().shown());
    EXPECT_TRUE(focused_on(game::k::single_player)) << "the first press only shows it";
    key(Key::down);
    EXPECT_TRUE(focused_on(game::k::gotoshop));
    tap(10, 700);
    EXPECT_FALSE(focus().shown());
}

// The touch buttons stay hidden until a finger touches the screen (a mouse click does not count).
TEST_F(Focus, TouchButtonsAreDrawnOnlyOnceTheScreenIsTouched) {
    boot(testing_game::flat_room());
    auto drawn = [&] {
        long before = canvas.sprites;
        world().kinds().get(game::k::button_a).on.draw(world(), *world().first(game::k::button_a));
        return canvas.sprites > before;
    };
    frames(2);
    EXPECT_FALSE(drawn());
    tap(10, 10);  // the mouse
    EXPECT_FALSE(drawn());
    engine::RawInput raw;
    raw.pointers.push_back({1, 900, 100});
    world().set_raw_input(raw);
    world().step_frame();
    EXPECT_TRUE(drawn());
    frames(2);
    EXPECT_TRUE(drawn()) << "for the rest of the run";
}

}  // namespace

namespace {

using FrameSkipPlacement = testing_game::GameFixture;

// Asked for on the command line, every level room holds one frame skipper; other rooms none.
TEST_F(FrameSkipPlacement, EveryLevelRoomHoldsTheSkipperWhenAskedFor) {
    boot("", "hd_level");
    EXPECT_EQ(world().count_all(game::k::KPX_FrameSkip_obj), 0) << "off by default";
    g().frame_skip = true;
    world().restart_room();
    frame();
    EXPECT_EQ(world().count_all(game::k::KPX_FrameSkip_obj), 1);
    world().goto_room(world().find_room("hd_level2"));
    frame();
    EXPECT_EQ(world().count_all(game::k::KPX_FrameSkip_obj), 1);
    world().goto_room(world().find_room("menu"));
    frame();
    EXPECT_EQ(world().count_all(game::k::KPX_FrameSkip_obj), 0);
}

}  // namespace

namespace {

// Counts what the paused screen asks of the canvas.
class StillCanvas final : public engine::Canvas {
public:
    void begin_frame(double, double, double, double) override { ++frames; }
    void set_camera(double, double) override {}
    void sprite(const engine::SpriteDraw&) override {}
    void fill_rect(double, double, double, double, engine::Colour, double) override {}
    void text(const engine::TextDraw&, std::string_view) override {}
    void set_shader(bool) override {}
    void end_frame() override {}
    void keep_still() override {
        kept_at = frames;
        ++kept;
    }
    void draw_still(double d) override {
        ++drawn;
        dim = d;
    }
    long frames = 0, kept_at = -1;
    int kept = 0, drawn = 0;
    double dim = 0;
};

using PausedStill = testing_game::GameFixture;

// The last frame drawn before the pause is kept once and shown dimmed behind the menu until the
// level goes on.
TEST_F(PausedStill, ThePausedScreenShowsTheFrozenLevelDimmed) {
    boot(testing_game::flat_room());
    StillCanvas still;
    world().set_canvas(&still);
    frames(3);
    EXPECT_EQ(still.drawn, 0);
    frame({engine::Key::escape});
    EXPECT_EQ(still.kept, 1);
    EXPECT_EQ(still.kept_at, 3) << "kept before the paused frame is drawn";
    EXPECT_EQ(still.drawn, 1);
    EXPECT_GT(still.dim, 0);
    EXPECT_LT(still.dim, 1);
    frames(3);
    EXPECT_EQ(still.kept, 1);
    EXPECT_EQ(still.drawn, 4);
    frame({engine::Key::escape});
    frames(2);
    EXPECT_EQ(still.drawn, 4) << "gone with the pause";
    world().set_canvas(&canvas);
}

}  // namespace
