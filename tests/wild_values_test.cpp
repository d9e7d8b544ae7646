// A hand-edited save with wild numbers plays exactly as the nearest save the game could have written.
#include <cmath>

#include "game_fixture.h"

namespace {

using WildValues = testing_game::GameFixture;
namespace key = game::save_key;

TEST_F(WildValues, HugeUpgradesJumpAsTheTopUpgrades) {
    const auto highest_jump = [&](double upgrade) {
        save(key::jump_upgrade, upgrade);
        save(key::run_upgrade, upgrade);
        boot(testing_game::flat_room());
        frames(5);
        double top = player()->y;
        for (int f = 0; f < 90; ++f) {
            frame({engine::Key::space, engine::Key::right});
            EXPECT_TRUE(std::isfinite(player()->y));
            top = std::min(top, player()->y);
        }
        return top;
    };
    const double wild = highest_jump(1e300);
    EXPECT_EQ(wild, highest_jump(4));
    EXPECT_GT(wild, -1000) << "thrown out of the room";
}

}  // namespace
