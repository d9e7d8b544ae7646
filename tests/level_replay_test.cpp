// Replays kept in tests/replays/ play real levels from their start: each must still reach the goal's
// area, so a change to the player's rules or to a level that breaks the run shows up here.
#include "engine/replay.h"
#include "game_fixture.h"

namespace {

using LevelReplay = testing_game::GameFixture;

// Before the first frame every entity of the room is awake, the goal too.
double goal_x(engine::World& w) {
    engine::Entity* goal = w.first(game::k::goal);
    return goal ? goal->x : -1;
}

TEST_F(LevelReplay, FirstLevelFromItsStartToItsGoal) {
    boot("", "hd_level");
    engine::ReplayReader replay;
    std::string error;
    ASSERT_TRUE(replay.load_file(std::string(NR_TEST_DIR) + "/replays/hd_level.replay", error)) << error;
    double target = goal_x(world());
    ASSERT_GT(target, 0);
    long reached = -1;
    for (long f = 0; f < 6000 && reached < 0; ++f) {
        world().set_raw_input(replay.input_for(f));
        world().step_frame();
        ASSERT_TRUE(player()) << "the player died at frame " << f;
        ASSERT_EQ(world().room().name, "hd_level");
        if (player()->x >= target) reached = f;
    }
    EXPECT_GE(reached, 0) << "never reached the goal's area";
    EXPECT_EQ(g().lives, 2);
}

}  // namespace
