#pragma once
// The game's texts for one language, read from a file of "key = text" lines so that a translation is
// a file of its own. Lines starting with '#' are comments; a text runs to the end of its line, '#'
// inside it included (the pixel font breaks a line there). The file is UTF-8.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using TextTable = std::map<std::string, std::string, std::less<>>;

// A text file larger than this is not a table of the game's texts.
inline constexpr std::size_t kMaxTextFileBytes = 256 * 1024;

// Adds the lines of `content` to `out`. A line that is no "key = text", that is not UTF-8 or whose
// key is already in `out` is skipped, with "NAME:LINE: why" in `problems`.
void parse_text_table(std::string_view content, std::string_view name, TextTable& out,
                      std::vector<std::string>& problems);

// Reads a table from a file; false, with the reason in `problems`, when the file cannot be read at
// all (then nothing is added).
bool load_text_table(const std::filesystem::path& path, TextTable& out, std::vector<std::string>& problems);

}  // namespace engine
