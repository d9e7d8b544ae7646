#pragma once
// The platform's game service: achievements and leaderboards kept for the player. The game reports
// progress and best scores to it and asks it to show its two screens; what the service does with
// them is its own affair. Each operation takes or returns only what it lists.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The longest profile name a service keeps, in bytes: what the screens make room for, and far less
// than the two-player mode's wire carries in a string.
inline constexpr std::size_t max_profile_name = 16;

class GameService {
public:
    virtual ~GameService() = default;
    // Whether the service can be used now.
    virtual bool available() = 0;
    virtual bool signed_in() = 0;
    virtual void sign_in() = 0;
    // `percent` 100 unlocks the achievement.
    virtual void post_achievement(std::string_view id, double percent) = 0;
    virtual void post_score(std::string_view leaderboard, double score) = 0;
    virtual void show_achievements() = 0;
    virtual void show_leaderboards() = 0;
    // The signed-in player's name, which the two-player mode shows the partner; at most
    // `max_profile_name` bytes, "" when the service knows none.
    virtual std::string profile_name() const { return ""; }
};

}  // namespace engine
