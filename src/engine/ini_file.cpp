/*
 * Parses an INI file line by line into a vector that keeps each line's raw text beside what was
 * understood from it, and rebuilds the file from the raw text. load() fills the vector through
 * parse_line, carrying the current section from a header to the lines below it. Reads and writes
 * both look a key up with find(); write() formats its number and hands it to write_text(), which
 * edits or inserts a line in memory only. The disk changes in store(), which passes text() to
 * replace_file and refuses after a partial load.
 */
#include "engine/ini_file.h"

#include "engine/files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace engine {
namespace {

// Longer lines are no lines of ours: they are kept, but not looked into.
constexpr std::size_t max_parsed_line = 4096;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The result is a view into the argument and must not outlive it. '\r' counts as space, so a line
// ended by "\r\n" gives a value without it while the raw text keeps it.
std::string_view trim(std::string_view s) {
    constexpr std::string_view space = " \t\r\f\v";
    const auto first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

bool is_blank(std::string_view s) { return trim(s).empty(); }

// A section or key that would not survive a store and load is refused rather than garbling the file.
bool storable(std::string_view section, std::string_view key) {
    const auto breaks_line = [](std::string_view s) {
        return s.find_first_of("\n\r") != std::string_view::npos;
    };
    if (breaks_line(section) || section.find(']') != std::string_view::npos || trim(section) != section)
        return false;
    // parse_line splits at the first '=' and takes a leading ';' or '#' for a comment, so such a
    // key would come back changed or not at all. An empty section passes the check above: it
    // stands for the keys before the first header.
    return !key.empty() && !breaks_line(key) && key.find('=') == std::string_view::npos && trim(key) == key &&
           key.front() != '[' && key.front() != ';' && key.front() != '#';
}

}  // namespace

IniFile IniFile::load(const std::filesystem::path& path) {
    IniFile ini;
    ini.path_ = path;
    std::string data;
    ini.read_ = read_regular_file(path, max_file_bytes, data);
    // A file cut at the cap ends in the middle of a line: that line is not read as a value.
    if (ini.read_ == FileRead::too_large)
        data.resize(data.rfind('\n') == std::string::npos ? 0 : data.rfind('\n') + 1);
    std::string section;
    std::size_t start = 0;
    while (start < data.size()) {
        auto end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        ini.lines_.push_back(parse_line(data.substr(start, end - start), section));
        if (ini.lines_.back().kind == Line::Kind::header) section = ini.lines_.back().section;
        // A final '\n' adds no empty line: for "a=1\n" the line ends at 3 and start becomes 4, the
        // size, which ends the loop.
        start = end + 1;
    }
    return ini;
}

IniFile::Line IniFile::parse_line(std::string raw, const std::string& section) {
    Line line;
    line.raw = std::move(raw);
    line.section = section;
    std::string_view text = line.raw;
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    text = trim(text);
    if (text.empty() || text.size() > max_parsed_line || text.front() == ';' || text.front() == '#')
        return line;
    // A lone "[" fails the second test, so text has at least two characters inside and size() - 2
    // cannot wrap.
    if (text.front() == '[' && text.back() == ']') {
        line.kind = Line::Kind::header;
        line.section = trim(text.substr(1, text.size() - 2));
        return line;
    }
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return line;
    const auto key = trim(text.substr(0, eq));
    if (key.empty()) return line;
    line.kind = Line::Kind::entry;
    line.key = key;
    line.value = trim(text.substr(eq + 1));
    return line;
}

// The first match wins when a key stands twice. The pointer goes into lines_, so an insertion
// there makes it invalid.
const IniFile::Line* IniFile::find(std::string_view section, std::string_view key) const {
    for (const Line& line : lines_)
        if (line.kind == Line::Kind::entry && line.section == section && line.key == key) return &line;
    return nullptr;
}

double IniFile::read(std::string_view section, std::string_view key, double fallback) const {
    const Line* line = find(section, key);
    if (!line) return fallback;
    const std::string& v = line->value;
    double value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // "12px" stops short of the end and "1e999" is out of range, so both give the fallback; "inf"
    // parses, and isfinite turns it away.
    if (ec != std::errc{} || end != v.data() + v.size() || !std::isfinite(value)) return fallback;
    return value;
}

std::string IniFile::read_text(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
    const Line* line = find(section, key);
    return line ? line->value : std::string(fallback);
}

void IniFile::write(std::string_view section, std::string_view key, double value) {
    if (!std::isfinite(value)) return;
    write_text(section, key, format_number(value));
}

void IniFile::write_text(std::string_view section, std::string_view key, std::string_view value) {
    if (!storable(section, key)) return;
    std::string text(value);
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    text = std::string(trim(text));
    if (const Line* found = find(section, key)) {
        Line& line = lines_[static_cast<std::size_t>(found - lines_.data())];
        line.raw = std::string(key) + "=" + text;
        line.value = std::move(text);
        return;
    }
    Line line;
    line.kind = Line::Kind::entry;
    line.section = section;
    line.key = key;
    line.raw = std::string(key) + "=" + text;
    line.value = std::move(text);

    // After the section's last line that says something, so that blank lines between sections stay
    // between sections.
    std::size_t at = lines_.size() + 1;
    bool section_exists = section.empty();  // the keys before the first header need no header
    // Leaves `at` one past the section's last header or non-blank line: with the lines "[a]",
    // "x=1", "", "[b]", a new key for a gets 2 and lands before the blank line.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].section != section) continue;
        if (lines_[i].kind == Line::Kind::header) section_exists = true;
        if (lines_[i].kind == Line::Kind::header || !is_blank(lines_[i].raw)) at = i + 1;
    }
    if (!section_exists) {
        Line header;
        header.kind = Line::Kind::header;
        header.section = section;
        header.raw = "[" + std::string(section) + "]";
        lines_.push_back(std::move(header));
        lines_.push_back(std::move(line));
        return;
    }
    if (at > lines_.size()) at = 0;  // a key before the first header in a file with no such keys yet
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

std::string IniFile::text() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.raw;
        out += '\n';
    }
    return out;
}

bool IniFile::store() const {
    if (!read_whole()) return false;
    std::filesystem::path dir = path_.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return false;
    return replace_file(dir / path_.filename(), text());
}

// The shortest form alone would turn 100000 into "1e+05", so whole values go through int64_t. The
// buffer holds either form, at most 24 characters for a double, so r.ec needs no check.
std::string IniFile::format_number(double value) {
    char buf[32];
    std::to_chars_result r{};
    // Below 2^53 every whole double is an exact integer; 1e15 keeps well inside that.
    if (std::trunc(value) == value && std::fabs(value) < 1e15)
        r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(value));
    else
        r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

}  // namespace engine
