#pragma once
// The platform's game service: achievements and leaderboards kept for the player. The game reports
// progress and best scores to it and asks it to show its two screens; what the service does with
// them is its own affair. Each operation takes or returns only what it lists.
#include <string_view>

namespace engine {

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
};

}  // namespace engine
