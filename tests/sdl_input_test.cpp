// The device bookkeeping of the SDL front end: mapping the real window onto the 1200x720 grid, pad
// slots and finger numbers.
#ifdef NR_HAVE_SDL

#include "backend_sdl/sdl_input.h"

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
        {2400, 1440, 2399, 1439, 1199, 719},   // twice the size
        {1920, 1080, 60, 0, 0, 0},             // wider: bars left and right of 60 pixels
        {1920, 1080, 960, 540, 600, 360},
        {1920, 1080, 10, 500, 0, 333},         // on the bar: pulled onto the picture's edge
        {1200, 1440, 600, 360, 600, 0},        // taller: bars above and below of 360 pixels
        {1200, 1440, 600, 1079, 600, 719},
        {1200, 1440, 600, 1300, 600, 719},
        {600, 360, 300, 180, 600, 360},        // half the size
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
        {600, 360, 0.5, 0, 0},      // smaller than the picture: it still fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.win_w << "x" << c.win_h);
        sdl::Letterbox box = sdl::fit_letterbox(c.win_w, c.win_h, true);
        EXPECT_EQ(box.scale, c.scale);
        EXPECT_EQ(box.x, c.x);
        EXPECT_EQ(box.y, c.y);
    }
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
