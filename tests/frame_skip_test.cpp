// The frame skipper, on a clock that moves by a fixed frame length each frame.
#include "game_fixture.h"

namespace {

class FrameSkipTest : public testing_game::GameFixture {
protected:
    void boot_with(int skippers) {
        std::string text = "room test\nsize 1200 720\n";
        for (int i = 0; i < skippers; ++i) text += "place KPX_FrameSkip_obj 0 0\n";
        boot(text);
        world().set_clock(&clock);
    }
    // Runs n frames of the given length; returns how many of them were drawn.
    int run(int n, int64_t frame_us) {
        int drawn = 0;
        for (int i = 0; i < n; ++i) {
            clock.advance_us(frame_us);
            long before = canvas.frames;
            frame();
            drawn += canvas.frames > before ? 1 : 0;
        }
        return drawn;
    }
    engine::ManualClock clock;
};

TEST_F(FrameSkipTest, AFastDeviceDrawsEveryFrameAndASlowOneEveryOther) {
    boot_with(1);
    EXPECT_EQ(run(600, 16667), 600) << "a device that keeps 60 frames a second draws them all";

    // At 40 ms a frame, from a room start: the window starts at zero, so drawing stays on at first;
    // once the squared frame times lift the average over the threshold, every other frame goes
    // undrawn while the logic runs on.
    world().restart_room();
    frame();
    EXPECT_EQ(run(40, 40000), 40);
    int later = run(400, 40000);
    EXPECT_GT(later, 200);
    EXPECT_LT(later, 300);
    EXPECT_EQ(world().frame(), 1041) << "no frame of logic is skipped";
    // Fast frames bring the average down again, and every frame is drawn once more.
    run(600, 10000);
    EXPECT_EQ(run(60, 10000), 60);
}

// At 60 frames a second the limit is a frame of one second / 59 (16,949.15 microseconds) over a full
// window: just under it every frame is drawn, just over it every other one.
TEST_F(FrameSkipTest, TheLimitLiesBetween16949And16951Microseconds) {
    for (auto [frame_us, drawn] : {std::pair{int64_t{16949}, 120}, std::pair{int64_t{16951}, 60}}) {
        boot_with(1);
        run(600, frame_us);
        EXPECT_EQ(run(120, frame_us), drawn) << frame_us;
    }
}

// The window holds squared frame times: frames of 12 and 21.8 milliseconds in turn average 16.9 ms,
// under the limit, but their squares do not, so frames are skipped.
TEST_F(FrameSkipTest, LongFramesWeighMoreThanInAPlainMean) {
    boot_with(1);
    int drawn = 0;
    for (int i = 0; i < 360; ++i) {
        int d = run(1, i % 2 == 0 ? 12000 : 21800);
        if (i >= 240) drawn += d;
    }
    EXPECT_LT(drawn, 120);
}

TEST_F(FrameSkipTest, ASecondSkipperRemovesItselfAndRemovalSwitchesDrawingBackOn) {
    boot_with(2);
    EXPECT_EQ(world().count(game::k::KPX_FrameSkip_obj), 1);
    run(200, 40000);
    engine::Entity* s = world().first(game::k::KPX_FrameSkip_obj);
    ASSERT_TRUE(s);
    // Find a frame that left drawing off, then remove the skipper.
    for (int i = 0; i < 4 && world().draw_enabled; ++i) run(1, 40000);
    ASSERT_FALSE(world().draw_enabled);
    world().destroy(*s);
    EXPECT_TRUE(world().draw_enabled);
}

// A room change in a frame whose drawing the skipper switched off: the next room draws all the same,
// with no skipper of its own to switch drawing back on.
TEST_F(FrameSkipTest, DrawingIsOnAtEveryRoomStart) {
    boot_with(1);
    std::vector<std::string> errors;
    int plain = session->add_room_text("room plain\nsize 1200 720\n", errors);
    ASSERT_GE(plain, 0);
    run(400, 40000);
    for (int i = 0; i < 4 && world().draw_enabled; ++i) run(1, 40000);
    ASSERT_FALSE(world().draw_enabled);
    run(1, 40000);
    ASSERT_TRUE(world().draw_enabled) << "the next frame is a skipped one";
    world().goto_room(plain);
    run(1, 40000);
    ASSERT_EQ(world().room().name, "plain");
    EXPECT_EQ(run(120, 40000), 120);
}

}  // namespace
