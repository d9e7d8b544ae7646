#pragma once
// A small INI store of numbers: "[section]" lines and "key=value" lines below them. Keys may contain
// spaces. The file is a user's file as much as ours: whatever line we cannot make sense of (a comment,
// junk, a section we do not know) is written back exactly as it was, and a value we cannot read gives
// the caller's default instead of an error.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files.h"

namespace engine {

class IniFile {
public:
    // An absent or unreadable file loads as empty. Only the first max_file_bytes are read: nothing
    // beyond that size is a file of ours, and the cap keeps a read cheap whatever lies on the disk.
    static IniFile load(const std::filesystem::path& path);
    static constexpr std::size_t max_file_bytes = 1 << 20;
    // How the load went. A file that was not read whole (too large, unreadable, not a regular file)
    // is never rewritten: store() refuses, so nothing of it is lost.
    FileRead how_read() const { return read_; }
    bool read_whole() const { return read_ == FileRead::ok || read_ == FileRead::absent; }

    // The stored number, or the fallback when the key is absent or its value is not a finite number.
    double read(std::string_view section, std::string_view key, double fallback) const;
    // Replaces the key's value, or adds the key at the end of its section (and the section at the end
    // of the file). A value that is not finite could not be read back, so it is not written at all.
    void write(std::string_view section, std::string_view key, double value);

    // The stored text of a key as it stands, or the fallback when the key is absent.
    std::string read_text(std::string_view section, std::string_view key, std::string_view fallback) const;
    // Stores a text; line breaks would end the entry, so they become spaces.
    void write_text(std::string_view section, std::string_view key, std::string_view value);

    // Replaces the file on disk with the contents in one step, creating its directory if needed: either
    // the new contents are in place and true is returned, or the old file is left as it was and the
    // result is false. The new contents are seen by the next load at once and reach the disk a moment
    // later, off the caller's thread (see replace_file).
    bool store() const;

    // The contents as store() writes them.
    std::string text() const;
    const std::filesystem::path& path() const { return path_; }

    // Whole numbers as whole numbers ("2", "-1"); any other value in the shortest form that reads back
    // as the same double.
    static std::string format_number(double value);

private:
    struct Line {
        enum class Kind { other, header, entry };
        Kind kind = Kind::other;
        std::string raw;      // the line as it stands in the file, without its line end
        std::string section;  // the section the line belongs to ("" before the first header)
        std::string key;      // entries only
        std::string value;    // entries only: the text after '=', trimmed
    };
    static Line parse_line(std::string raw, const std::string& section);
    const Line* find(std::string_view section, std::string_view key) const;

    std::filesystem::path path_;
    std::vector<Line> lines_;
    FileRead read_ = FileRead::absent;
};

}  // namespace engine
