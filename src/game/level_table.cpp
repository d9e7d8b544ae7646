/*
 * Converts between room names, level numbers and worlds by arithmetic on the header's constants.
 * Reading a name gives 0 unless the whole name matches, while the functions that build a name or a
 * world's bounds from a number do not check it, so their callers must pass one in range.
 */
#include "game/level_table.h"

#include <charconv>

namespace game::levels {

namespace {
constexpr std::string_view kLevelPrefix = "hd_level";

// A number that is the whole of `s`, or 0.
int whole_number(std::string_view s) {
    int n = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // A leading zero is refused, so "hd_level07" is no second name for level 7.
    return ec == std::errc() && p == s.data() + s.size() && !s.empty() && s[0] != '0' ? n : 0;
}

// The W of a room named prefix + W + suffix.
int world_in_name(std::string_view room, std::string_view prefix, std::string_view suffix) {
    // Checked first, so that exactly one character is left for W and the cuts and the index below
    // stay in bounds.
    if (room.size() != prefix.size() + 1 + suffix.size()) return 0;
    if (room.substr(0, prefix.size()) != prefix || room.substr(prefix.size() + 1) != suffix) return 0;
    char c = room[prefix.size()];
    return c >= '1' && c <= '0' + kWorlds ? c - '0' : 0;
}
}  // namespace

int level_number(std::string_view room) {
    if (room.substr(0, kLevelPrefix.size()) != kLevelPrefix) return 0;
    std::string_view rest = room.substr(kLevelPrefix.size());
    if (rest.empty()) return 1;
    int n = whole_number(rest);
    // 1 is refused here because level 1 has only the bare name.
    return n >= 2 && n <= kLevels ? n : 0;
}

std::string level_room(int level) {
    if (level == 1) return std::string(kLevelPrefix);
    return std::string(kLevelPrefix) + std::to_string(level);
}

int world_of_level(int level) {
    // Level 5 gives 4 / 5 + 1 = 1 and level 6 gives 5 / 5 + 1 = 2; without the range check, level
    // 0 would give world 1.
    return level >= 1 && level <= kLevels ? (level - 1) / kLevelsPerWorld + 1 : 0;
}

int world_of_room(std::string_view room) {
    if (int n = level_number(room)) return world_of_level(n);
    if (int w = world_in_name(room, "menuworld", "")) return w;
    if (int w = world_in_name(room, "world", "score")) return w;
    return world_in_name(room, "world", "failed");
}

int first_level(int world) { return (world - 1) * kLevelsPerWorld + 1; }
int last_level(int world) { return world * kLevelsPerWorld; }
bool is_first_level(int level) { return world_of_level(level) != 0 && (level - 1) % kLevelsPerWorld == 0; }
bool is_resume_number(int level) { return world_of_level(level) != 0 && !is_first_level(level); }

std::string world_menu(int world) { return "menuworld" + std::to_string(world); }
std::string results_room(int world) { return "world" + std::to_string(world) + "score"; }
std::string failed_room(int world) { return "world" + std::to_string(world) + "failed"; }

}  // namespace game::levels
