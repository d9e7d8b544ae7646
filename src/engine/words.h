#pragma once
// The words of a line of one of the game's text files (rooms, sprites, replays): runs of anything
// but spaces, tabs and carriage returns.
#include <string_view>
#include <vector>

namespace engine {

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

inline std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

}  // namespace engine
