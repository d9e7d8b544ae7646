#pragma once
// The game's entries with the game service: five leaderboards and eleven achievements. Their
// identifiers belong to the game's registration with the service and are settings of this build;
// this is the one place they are written. The titles are what the service's screens show.
#include <array>
#include <string_view>

#include "game/texts.h"

namespace game::service {

struct Entry {
    std::string_view id;
    Text title;
};

inline constexpr int kWorldBoards = 5;
// Worlds 1 to 5, in order.
inline constexpr std::array<Entry, kWorldBoards> kLeaderboards = {{
    {"nr.board.world1", Text::board_world1},
    {"nr.board.world2", Text::board_world2},
    {"nr.board.world3", Text::board_world3},
    {"nr.board.world4", Text::board_world4},
    {"nr.board.world5", Text::board_world5},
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
    {"nr.ach.world1_cleared", Text::ach_world1_cleared},
    {"nr.ach.world2_cleared", Text::ach_world2_cleared},
    {"nr.ach.world3_cleared", Text::ach_world3_cleared},
    {"nr.ach.world4_cleared", Text::ach_world4_cleared},
    {"nr.ach.coins_100", Text::ach_coins_100},
    {"nr.ach.coins_1000", Text::ach_coins_1000},
    {"nr.ach.coins_5000", Text::ach_coins_5000},
    {"nr.ach.coins_20000", Text::ach_coins_20000},
    {"nr.ach.first_jump_upgrade", Text::ach_first_jump_upgrade},
    {"nr.ach.first_run_upgrade", Text::ach_first_run_upgrade},
    {"nr.ach.upgrade_maxed", Text::ach_upgrade_maxed},
}};

}  // namespace game::service
