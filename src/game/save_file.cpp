#include "game/save_file.h"

#include <cstdlib>

namespace game {
namespace {

std::string_view env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

}  // namespace

std::filesystem::path default_data_dir() {
    // A relative XDG_DATA_HOME is to be ignored, as if it were unset.
    if (const auto xdg = env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        return std::filesystem::path(xdg) / "nerlo-rummo";
    if (const auto home = env("HOME"); !home.empty())
        return std::filesystem::path(home) / ".local" / "share" / "nerlo-rummo";
    return "./";
}

SaveFile::SaveFile(const std::filesystem::path& data_dir)
    : ini_(engine::IniFile::load(data_dir / save_file_name)) {}

SaveFile::~SaveFile() { close(); }

double SaveFile::read(std::string_view key, double fallback) const { return ini_.read(save_section, key, fallback); }

void SaveFile::write(std::string_view key, double value) {
    ini_.write(save_section, key, value);
    written_ = true;
}

bool SaveFile::close() {
    if (!written_) return true;
    written_ = false;  // a failed store is not retried by the destructor: it would fail the same way
    return ini_.store();
}

namespace save_key {
std::string world_complete(int world) { return "world " + std::to_string(world) + " complete"; }
std::string world_highscore(int world) { return "world" + std::to_string(world) + " highscore"; }
}  // namespace save_key

}  // namespace game
