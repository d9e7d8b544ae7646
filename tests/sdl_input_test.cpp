// The device bookkeeping of the SDL front end: mapping the real window onto the 1200x720 grid, pad
// slots and finger numbers.
#ifdef NR_HAVE_SDL

#include "backend_sdl/sdl_input.h"
#include "backend_sdl/sdl_bindings.h"

#include <gtest/gtest.h>

namespace {

TEST(SdlInput, WindowPointsMapOntoTheLetterboxedGrid) {
    struct Case {
        int win_w, win_h;
        double wx, wy;
        double lx, ly;
    };
    const Case cases[] = {
        {1200, 720, 0, 0, 0, 0},
        {1200, 720, 600.7, 360.2, 600, 360},
        {2400, 1440, 2399, 1439, 1199, 719},  // twice the size
        {1920, 1080, 60, 0, 0, 0},            // wider: bars left and right of 60 pixels
        {1920, 1080, 960, 540, 600, 360},
        {1920, 1080, 10, 500, 0, 333},   // on the bar: pulled onto the picture's edge
        {1200, 1440, 600, 360, 600, 0},  // taller: bars above and below of 360 pixels
        {1200, 1440, 600, 1079, 600, 719},
        {1200, 1440, 600, 1300, 600, 719},
        {600, 360, 300, 180, 600, 360},  // half the size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.win_w << "x" << c.win_h << " at " << c.wx << "," << c.wy);
        double x = -1, y = -1;
        sdl::window_to_logical(sdl::fit_letterbox(c.win_w, c.win_h), c.wx, c.wy, x, y);
        EXPECT_EQ(x, c.lx);
        EXPECT_EQ(y, c.ly);
    }
}

TEST(SdlInput, WholeStepScalingKeepsPixelsSquareAndCentred) {
    struct Case {
        int win_w, win_h;
        double scale, x, y;
    };
    const Case cases[] = {
        {1920, 1080, 1, 360, 180},  // 1.5 times would fit: one step, bars all round
        {2560, 1440, 2, 80, 0},     // exactly twice as high
        {3000, 2000, 2, 300, 280},
        {600, 360, 0.5, 0, 0},  // smaller than the picture: it still fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.win_w << "x" << c.win_h);
        sdl::Letterbox box = sdl::fit_letterbox(c.win_w, c.win_h, true);
        EXPECT_EQ(box.scale, c.scale);
        EXPECT_EQ(box.x, c.x);
        EXPECT_EQ(box.y, c.y);
    }
}

// The physical keys each game key answers to, after the player rebinds: a taken key swapped, a
// name SDL does not know back to the default, Escape and the keypad's Enter always theirs.
TEST(SdlInput, BindingsMapThePlayersKeysOntoTheGamesKeys) {
    engine::Settings s;
    ASSERT_TRUE(engine::rebind_key(s, engine::Key::space, "W"));
    ASSERT_TRUE(engine::rebind_key(s, engine::Key::up, "W"));  // up takes W, jump gets Up's old key
    ASSERT_TRUE(engine::rebind_key(s, engine::Key::z, "no such key"));
    ASSERT_TRUE(engine::rebind_pad(s, engine::PadButton::a, "y"));
    sdl::Bindings b = sdl::make_bindings(s);
    auto key_of = [&](SDL_Scancode code) {
        for (auto [c, k] : b.keys) {
            if (c == code) return static_cast<int>(k);
        }
        return -1;
    };
    EXPECT_EQ(key_of(SDL_SCANCODE_W), int(engine::Key::up));
    EXPECT_EQ(key_of(SDL_SCANCODE_UP), int(engine::Key::space));
    EXPECT_EQ(key_of(SDL_SCANCODE_SPACE), -1) << "no longer bound";
    EXPECT_EQ(key_of(SDL_SCANCODE_Z), int(engine::Key::z)) << "an unknown name falls back to the default";
    EXPECT_EQ(key_of(SDL_SCANCODE_ESCAPE), int(engine::Key::escape));
    EXPECT_EQ(key_of(SDL_SCANCODE_KP_ENTER), int(engine::Key::enter));
    bool y_jumps = false;
    for (auto [c, p] : b.pad)
        y_jumps = y_jumps || (c == SDL_CONTROLLER_BUTTON_Y && p == engine::PadButton::a);
    EXPECT_TRUE(y_jumps);
}

TEST(SdlInput, PadsTakeTheLowestFreeSlot) {
    sdl::PadSlots slots;
    EXPECT_EQ(slots.attach(40), 0);
    EXPECT_EQ(slots.attach(41), 1);
    EXPECT_EQ(slots.attach(40), 0);  // the same pad again keeps its slot
    EXPECT_EQ(slots.attach(42), 2);
    EXPECT_EQ(slots.detach(40), 0);
    EXPECT_EQ(slots.detach(40), -1);
    EXPECT_EQ(slots.attach(43), 0);
    EXPECT_EQ(slots.attach(44), 3);
    EXPECT_EQ(slots.attach(45), -1);  // four slots only
    EXPECT_EQ(slots.slot_of(41), 1);
}

TEST(SdlInput, FingersAreNumberedFromOneAndNumbersAreReused) {
    sdl::FingerIds ids;
    EXPECT_EQ(ids.press(9000), 1);
    EXPECT_EQ(ids.press(7), 2);
    EXPECT_EQ(ids.press(9000), 1);
    EXPECT_EQ(ids.lift(9000), 1);
    EXPECT_EQ(ids.lift(9000), -1);
    EXPECT_EQ(ids.press(5), 1);
    EXPECT_EQ(ids.find(7), 2);
    ids.forget_number(2);
    EXPECT_EQ(ids.find(7), -1);
}

}  // namespace

#endif  // NR_HAVE_SDL
