/*
 * Keeps achievements, best scores and a profile name in one local ini file, with no network call
 * in the code here. The constructor loads the file, the queries read from that loaded object, and
 * each accepted change is written into it and then stored at once. Days are held as whole yyyymmdd
 * numbers, where 0 means never. Optional hooks supply the day, announce unlocks and open the
 * screens.
 */
#include "menus/local_service.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace game {

namespace {

constexpr std::string_view kAchievements = "achievements";
constexpr std::string_view kBest = "best scores";
constexpr std::string_view kBestDays = "best score days";
constexpr std::string_view kProfile = "profile";

int system_today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 130, 0 and 5 give 20300105. A failed
    // conversion gives 0, the value for no day.
    if (!localtime_r(&now, &local)) return 0;
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::string system_user() {
    if (const char* user = std::getenv("USER"); user && *user) return user;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
    return "Player";
}

// A day as the file holds it: a whole yyyymmdd from 1 on, anything else never.
int read_day(double v) { return v >= 1 && v < 1e8 && v == std::floor(v) ? static_cast<int>(v) : 0; }

}  // namespace

LocalGameService::LocalGameService(const std::filesystem::path& data_dir, Hooks hooks)
    : file_(engine::IniFile::load(data_dir / service_file_name)), hooks_(std::move(hooks)) {}

int LocalGameService::today() const { return hooks_.today ? hooks_.today() : system_today(); }

void LocalGameService::store() { stored_ = file_.store(); }

void LocalGameService::sign_in() { signed_in_ = true; }

void LocalGameService::post_achievement(std::string_view id, double percent) {
    // Progress below 100 unlocks nothing, and a repeated unlock keeps the first day.
    if (!(percent >= 100) || unlocked_on(id) != 0) return;
    file_.write(kAchievements, id, today());
    store();
    // Called after the write and the store, so the handler runs with the unlock already recorded.
    if (hooks_.unlocked) hooks_.unlocked(id);
}

void LocalGameService::post_score(std::string_view leaderboard, double score) {
    // A lower or equal score leaves the best as it stands.
    if (!std::isfinite(score) || score <= best_score(leaderboard)) return;
    file_.write(kBest, leaderboard, score);
    // Score and day change together before a single store, so the day belongs to the best score.
    file_.write(kBestDays, leaderboard, today());
    store();
}

void LocalGameService::show_achievements() {
    if (hooks_.show) hooks_.show(Screen::achievements);
}

void LocalGameService::show_leaderboards() {
    if (hooks_.show) hooks_.show(Screen::leaderboards);
}

int LocalGameService::unlocked_on(std::string_view achievement) const {
    return read_day(file_.read(kAchievements, achievement, 0));
}

// A leaderboard without an entry reads as 0, so post_score records a first score only when it is
// above 0.
double LocalGameService::best_score(std::string_view leaderboard) const {
    return file_.read(kBest, leaderboard, 0);
}

int LocalGameService::best_set_on(std::string_view leaderboard) const {
    return read_day(file_.read(kBestDays, leaderboard, 0));
}

std::string LocalGameService::profile_name() const {
    std::string name = file_.read_text(kProfile, "name", "");
    // The fallback is looked up on each call and not written to the file; the length limit below
    // applies to it too.
    if (name.empty()) name = system_user();
    return name.substr(0, engine::max_profile_name);
}

void LocalGameService::set_profile_name(std::string_view name) {
    std::string kept(name.substr(0, engine::max_profile_name));
    file_.write_text(kProfile, "name", kept);
    store();
}

std::string LocalGameService::day_text(int day) {
    if (day <= 0) return "";
    char buf[16];
    // 20300105 splits into 2030, 203001 % 100 = 1 and 5, giving 2030-01-05.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
    return buf;
}

}  // namespace game
