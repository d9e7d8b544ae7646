#include "game/save_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <set>

#include "game/level_table.h"

namespace game {
namespace {

std::string_view env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

constexpr std::string_view lock_suffix = ".lock";

std::filesystem::path lock_path(const std::filesystem::path& data_dir) {
    return data_dir / (std::string(save_file_name) + std::string(lock_suffix));
}

// Every group meets the same trouble again; the player hears of it once a run.
void say_once(const std::filesystem::path& file, const std::string& what) {
    static std::set<std::string> said;
    const std::string line = file.string() + ": " + what;
    if (said.insert(line).second) std::cerr << line << "\n";
}

void report_load(const engine::IniFile& ini) {
    using engine::FileRead;
    const FileRead how = ini.how_read();
    const std::string problem = engine::describe(how, engine::IniFile::max_file_bytes);
    if (how == FileRead::not_regular || how == FileRead::failed)
        say_once(ini.path(), problem + "; the game uses the defaults and leaves the file as it is");
    else if (how == FileRead::too_large)
        say_once(ini.path(), problem + "; the game goes on with what it read and leaves the file as it is");
}

bool whole_number(double v) { return std::trunc(v) == v; }

}  // namespace

std::filesystem::path default_data_dir() {
    // A relative XDG_DATA_HOME is to be ignored, as if it were unset.
    if (const auto xdg = env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        return std::filesystem::path(xdg) / "nerlo-rummo";
    if (const auto home = env("HOME"); !home.empty())
        return std::filesystem::path(home) / ".local" / "share" / "nerlo-rummo";
    return "./";
}

SaveFile::SaveFile(const std::filesystem::path& data_dir) : data_dir_(data_dir) {
    if (data_dir.empty()) return;  // no save: every read is its fallback and nothing is stored
    // Reading a folder that does not exist yet creates nothing; the first store takes the lock.
    std::error_code ec;
    if (std::filesystem::is_directory(data_dir, ec)) lock_ = engine::FileLock(lock_path(data_dir));
    ini_ = engine::IniFile::load(data_dir / save_file_name);
    report_load(ini_);
}

SaveFile::~SaveFile() { close(); }

double SaveFile::read(std::string_view key, double fallback) const {
    // An absent or unreadable value is the caller's fallback, as the caller gave it.
    const double stored = ini_.read(save_section, key, fallback);
    return stored == fallback ? stored : sound_value(key, stored);
}

void SaveFile::write(std::string_view key, double value) {
    ini_.write(save_section, key, value);
    written_ = true;
}

bool SaveFile::close() {
    if (!written_ || data_dir_.empty()) {
        written_ = false;
        lock_.release();
        return true;
    }
    written_ = false;  // a failed store is not retried by the destructor: it would fail the same way
    bool stored = false;
    if (ini_.read_whole()) {
        std::error_code ec;
        std::filesystem::create_directories(data_dir_, ec);
        if (!lock_.held()) lock_ = engine::FileLock(lock_path(data_dir_));
        stored = ini_.store();
        if (!stored) say_once(ini_.path(), "cannot store the save; the game goes on with what it holds");
    }
    if (engine::durability_failed()) say_once(ini_.path(), "the disk did not confirm a store of the save");
    lock_.release();
    return stored;
}

void SaveFile::tidy(const std::filesystem::path& data_dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(data_dir, ec)) return;
    // Under the lock: a temporary file of a store in progress in another run is not stale.
    engine::FileLock lock(lock_path(data_dir));
    engine::remove_stale_temporaries(data_dir / save_file_name);
}

double SavedValue::get(const std::filesystem::path& data_dir) {
    if (data_dir.empty()) return fallback_;
    if (data_dir.native() != data_dir_.native()) {
        data_dir_ = data_dir;
        file_ = data_dir / save_file_name;
        known_ = false;
    }
    // The stamp is taken before the read: a store between the two shows as a change next time.
    const uint64_t replacements = engine::replacements_begun();
    const engine::FileStamp stamp = engine::file_stamp(file_);
    if (known_ && replacements == replacements_ && stamp == stamp_) return value_;
    SaveFile save(data_dir);
    value_ = save.read(key_, fallback_);
    known_ = true;
    replacements_ = replacements;
    stamp_ = stamp;
    return value_;
}

double sound_value(std::string_view key, double v) {
    constexpr double most = 1e12;  // far beyond play, and still exact as a whole number
    const auto flag = [](double x) { return std::clamp(x, 0.0, 1.0); };
    if (key == save_key::lives) return std::clamp(v, -1.0, most);
    if (key == save_key::hp || key == save_key::shoot || key == save_key::mute) return flag(v);
    if (key == save_key::global_player) return std::clamp(v, 1.0, 2.0);
    if (key == save_key::money) return std::clamp(v, 0.0, most);
    if (key == save_key::jump_upgrade || key == save_key::run_upgrade) return std::clamp(v, 0.0, 4.0);
    if (key == save_key::current_level)
        return whole_number(v) && std::fabs(v) <= levels::kLevels &&
                       levels::is_resume_number(static_cast<int>(v))
                   ? v
                   : 0;
    for (int world = 1; world <= levels::kWorlds; ++world) {
        if (key == save_key::world_complete(world)) return flag(v);
        if (key == save_key::world_highscore(world)) return std::clamp(v, 0.0, most);
    }
    return v;
}

namespace save_key {
std::string world_complete(int world) { return "world " + std::to_string(world) + " complete"; }
std::string world_highscore(int world) { return "world" + std::to_string(world) + " highscore"; }
}  // namespace save_key

}  // namespace game
