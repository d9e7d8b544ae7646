#pragma once
// A small room for the enemies' tests: open ground and the entities a test places on it.
#include <string>
#include <vector>

namespace testing_game {

constexpr double kArenaTop = 576;  // the top of the arena's ground

// A room 40 cells wide: `rows` drawn from the top (ground on rows 9 to 11 when none are given), then
// the `place` lines in the order written, the player among them wherever the test puts it.
inline std::string arena(const std::string& places, std::vector<std::string> rows = {}) {
    if (rows.empty()) {
        rows.assign(9, "");
        rows.insert(rows.end(), 3, std::string(40, 'G'));
    }
    std::string text = "room arena\nsize 2560 768\nkey G ground sprite=wall_w1\nmap 0 0\n";
    for (const std::string& r : rows) text += r + std::string(40 - r.size(), '.') + "\n";
    return text + "endmap\n" + places;
}

inline std::string place(const std::string& kind, double x, double y = kArenaTop) {
    return "place " + kind + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

}  // namespace testing_game
