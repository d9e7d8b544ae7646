#pragma once
// The words of a line of one of the game's text files (rooms, sprites, replays): runs of anything
// but spaces, tabs and carriage returns.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Text from a file as it may appear in a message: bytes that would not print (control bytes, which a
// terminal would obey, and bytes past ASCII) are shown as \xNN.
inline std::string shown(std::string_view text) {
    static constexpr const char* digits = "0123456789abcdef";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 32 && c < 127) {
            out += ch;
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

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

namespace engine {

// The piece of `text` with the given index when it is cut at every `separator` (0 is the piece
// before the first); an index past the last piece gives the last piece.
inline std::string_view text_piece(std::string_view text, char separator, int index) {
    for (int i = 0; i < index; ++i) {
        const auto at = text.find(separator);
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    const auto at = text.find(separator);
    return at == std::string_view::npos ? text : text.substr(0, at);
}

}  // namespace engine
