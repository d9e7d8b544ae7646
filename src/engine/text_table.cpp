/*
 * Turns "key = text" lines into map entries and reports what it skips. load_text_table reads the
 * whole file and hands it to parse_text_table, which cuts it at line feeds and checks each line
 * for encoding, shape and a repeated key before storing it. A faulty line costs just itself: it is
 * reported with its number and parsing goes on. Entries are added to the caller's table, so a key
 * already there wins over the same key read later.
 */
#include "engine/text_table.h"

#include <algorithm>
#include <cstdint>

#include "engine/files.h"

namespace engine {

namespace {

std::string_view trimmed(std::string_view s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool key_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// Well-formed UTF-8 with no control characters: the shortest form of each character, nothing past
// U+10FFFF, no halves of surrogate pairs.
bool clean_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
            ++i;
            continue;
        }
        // The lead byte tells how many bytes follow; 0 marks one that cannot lead (a continuation
        // byte, C0, C1, or F5 and up). For E2 82 AC it is 2, the mask 3F >> 2 leaves 2 of the
        // lead, and the two followers bring cp to 20AC.
        size_t more = c >= 0xF5 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
        if (more == 0 || s.size() - i <= more) return false;
        uint32_t cp = c & (0x3Fu >> more);
        for (size_t k = 1; k <= more; ++k) {
            auto n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (n & 0x3Fu);
        }
        if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

}  // namespace

void parse_text_table(std::string_view content, std::string_view name, TextTable& out,
                      std::vector<std::string>& problems) {
    if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);  // a byte-order mark
    int line_no = 0;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        std::string_view line =
            content.substr(start, end == std::string_view::npos ? content.npos : end - start);
        start = end == std::string_view::npos ? content.size() : end + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto problem = [&](const std::string& why) {
            problems.push_back(std::string(name) + ":" + std::to_string(line_no) + ": " + why);
        };
        std::string_view t = trimmed(line);
        if (t.empty() || t.front() == '#') continue;
        // Comment lines have been passed over by now, so odd bytes in a comment are not reported.
        if (!clean_utf8(line)) {
            problem("not UTF-8 text; the line is skipped");
            continue;
        }
        size_t eq = t.find('=');
        std::string_view key = trimmed(t.substr(0, eq == std::string_view::npos ? 0 : eq));
        if (eq == std::string_view::npos || key.empty() || !std::all_of(key.begin(), key.end(), key_char)) {
            problem("not \"key = text\"; the line is skipped");
            continue;
        }
        if (out.count(key) != 0) {
            problem("\"" + std::string(key) + "\" is given twice; the first is kept");
            continue;
        }
        // The first '=' is the cut: "a = b=c" stores "b=c" under "a". The text may be empty.
        out.emplace(std::string(key), std::string(trimmed(t.substr(eq + 1))));
    }
}

bool load_text_table(const std::filesystem::path& path, TextTable& out, std::vector<std::string>& problems) {
    std::string content;
    FileRead r = read_regular_file(path, kMaxTextFileBytes, content);
    if (r != FileRead::ok) {
        problems.push_back(path.string() + ": " + describe(r, kMaxTextFileBytes));
        return false;
    }
    parse_text_table(content, path.string(), out, problems);
    return true;
}

}  // namespace engine
