#pragma once
// The game's entries with the game service: five leaderboards and eleven achievements. Their
// identifiers belong to the game's registration with the service and are settings of this build;
// this is the one place they are written. The titles are what the service's screens show.
#include <array>
#include <string_view>

namespace game::service {

struct Entry {
    std::string_view id;
    std::string_view title;
};

inline constexpr int kWorldBoards = 5;
// Worlds 1 to 5, in order.
inline constexpr std::array<Entry, kWorldBoards> kLeaderboards = {{
    {"nr.board.world1", "World 1"},
    {"nr.board.world2", "World 2"},
    {"nr.board.world3", "World 3"},
    {"nr.board.world4", "World 4"},
    {"nr.board.world5", "World 5"},
}};

// In the order they are reported; the conditions are in service_buttons.cpp, row for row.
enum Achievement {
    world1_cleared,
    world2_cleared,
    world3_cleared,
    world4_cleared,
    coins_100,
    coins_1000,
    coins_5000,
    coins_20000,
    first_jump_upgrade,
    first_run_upgrade,
    upgrade_maxed,
    kAchievementCount
};
inline constexpr std::array<Entry, kAchievementCount> kAchievements = {{
    {"nr.ach.world1_cleared", "World 1 cleared"},
    {"nr.ach.world2_cleared", "World 2 cleared"},
    {"nr.ach.world3_cleared", "World 3 cleared"},
    {"nr.ach.world4_cleared", "World 4 cleared"},
    {"nr.ach.coins_100", "100 coins"},
    {"nr.ach.coins_1000", "1000 coins"},
    {"nr.ach.coins_5000", "5000 coins"},
    {"nr.ach.coins_20000", "20000 coins"},
    {"nr.ach.first_jump_upgrade", "First jump upgrade"},
    {"nr.ach.first_run_upgrade", "First run upgrade"},
    {"nr.ach.upgrade_maxed", "An upgrade maxed"},
}};

}  // namespace game::service
