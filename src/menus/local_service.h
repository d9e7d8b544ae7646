#pragma once
// The game service of our own: this device's achievements, each with the day it was first unlocked,
// and the best score of each leaderboard with the day it was set, in "gameservice.ini" beside the
// save. It is always available and signs in a local profile, named after the system's user until
// the player names it. Its two screens are the game's own (service_screens.cpp).
//
// The file is held in memory and stored whole after every change, atomically like the save: a
// garbled line is kept as it is and ignored, and a store that fails leaves the file as it was while
// the game goes on with what it holds, storing it all with the next change.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/game_service.h"
#include "engine/ini_file.h"

namespace game {

inline constexpr std::string_view service_file_name = "gameservice.ini";

class LocalGameService final : public engine::GameService {
public:
    enum class Screen { achievements, leaderboards };
    struct Hooks {
        std::function<void(Screen)> show;                   // put up one of the two screens
        std::function<void(std::string_view id)> unlocked;  // an achievement's first unlock
        std::function<int()> today;                         // the date as yyyymmdd; the system's by default
    };

    LocalGameService(const std::filesystem::path& data_dir, Hooks hooks);

    bool available() override { return true; }
    bool signed_in() override { return signed_in_; }
    void sign_in() override;
    void post_achievement(std::string_view id, double percent) override;
    void post_score(std::string_view leaderboard, double score) override;
    void show_achievements() override;
    void show_leaderboards() override;

    // What the screens show. A day of 0 means never.
    int unlocked_on(std::string_view achievement) const;
    double best_score(std::string_view leaderboard) const;
    int best_set_on(std::string_view leaderboard) const;
    std::string profile_name() const override;
    void set_profile_name(std::string_view name);
    // False when the last store failed (the file on disk is older than what is shown).
    bool stored() const { return stored_; }

    // "2026-12-24" for 20261224.
    static std::string day_text(int day);

private:
    int today() const;
    void store();

    engine::IniFile file_;
    Hooks hooks_;
    bool signed_in_ = false;
    bool stored_ = true;
};

}  // namespace game
