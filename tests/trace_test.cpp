// The trace line of a frame describes the player even while it takes part in nothing: the level
// paused (everything but the pause button asleep) or the player itself deactivated.
#include "game_fixture.h"

namespace {

using Trace = testing_game::GameFixture;

TEST_F(Trace, APausedOrDeactivatedPlayerIsStillThePlayer) {
    boot(testing_game::flat_room());
    frames(3);
    const std::string awake = session->trace_json();
    ASSERT_NE(awake.find("\"player\":{\"x\":"), std::string::npos) << awake;

    // The pause button's press freezes the level in the frame of the press.
    engine::Entity* button = world().first(game::k::oPause_Mobile);
    ASSERT_TRUE(button);
    tap(button->x, button->y);
    ASSERT_EQ(g().pause, 1);
    ASSERT_FALSE(player()) << "the player sleeps while the level is paused";
    const std::string paused = session->trace_json();
    EXPECT_NE(paused.find("\"player\":{\"x\":"), std::string::npos) << paused;

    world().activate_all();
    g().pause = 0;
    world().set_active(*world().first(game::k::player), false);
    const std::string asleep = session->trace_json();
    EXPECT_NE(asleep.find("\"player\":{\"x\":"), std::string::npos) << asleep;
}

}  // namespace
