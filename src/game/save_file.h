#pragma once
// The one save slot: "gamedata.ini", section "save1". Nothing of it is held between uses: whoever needs
// a value opens a group, reads or writes a few keys and closes it, so every group sees all the writes
// of the groups before it. A group that only reads costs one small file read and writes nothing.
//
// A group holds a lock on "gamedata.ini.lock" beside the save from its opening to its close, so two
// runs of the game on one folder never interleave their groups: a read and the write that follows it
// in one group (a coin adding one to the money) always add up. The save is stored at once and made
// durable a moment later off the game's thread (engine::replace_file). Trouble with the file (it is
// not a regular file, it is too large to be read whole, it cannot be stored) is said once on stderr;
// the game goes on with what it read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/files.h"
#include "engine/ini_file.h"

namespace game {

inline constexpr std::string_view save_file_name = "gamedata.ini";
inline constexpr std::string_view save_section = "save1";

// $XDG_DATA_HOME/nerlo-rummo, else $HOME/.local/share/nerlo-rummo, else the working directory.
std::filesystem::path default_data_dir();

class SaveFile {
public:
    // Takes the lock and loads the contents now. An empty folder is no save at all (a time attack's
    // world): every read is its fallback and nothing is stored.
    explicit SaveFile(const std::filesystem::path& data_dir);
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;
    ~SaveFile();  // closes the group if close() was not called

    // The stored value kept inside what the key can hold (see sound_value), or the fallback.
    double read(std::string_view key, double fallback) const;
    void write(std::string_view key, double value);

    // Stores the contents if anything was written since the group opened (or since the last close).
    // True when stored, or when there was nothing to store. The game goes on with what it holds in
    // memory either way; the result is for whoever wants to know. The lock is let go.
    bool close();

    // At start-up: removes the temporary files of stores that a killed run left behind.
    static void tidy(const std::filesystem::path& data_dir);

private:
    std::filesystem::path data_dir_;
    engine::FileLock lock_;
    engine::IniFile ini_;
    bool written_ = false;
};

// One value of the save for something drawn every frame, read again only when the save may have
// changed since: after a store by this program, or when the file is another than it was (a store by
// another run puts a new file in the old one's place). What it answers is what a read would.
class SavedValue {
public:
    SavedValue(std::string_view key, double fallback) : key_(key), fallback_(fallback) {}
    double get(const std::filesystem::path& data_dir);

private:
    std::string key_;
    double fallback_;
    double value_ = 0;
    bool known_ = false;
    std::filesystem::path data_dir_, file_;
    uint64_t replacements_ = 0;
    engine::FileStamp stamp_;
};

// A value read from the save kept inside what its key can hold, so that a hand-edited or garbled
// file never reaches the game as a number it cannot use: flags and the character are clamped to
// their values, the upgrade levels to 0 to 4, counts to 0 (the lives to -1) up to 10^12, and a
// resume point that names no level after a world's first reads as 0, a fresh start. Other keys are
// returned as they are.
double sound_value(std::string_view key, double value);

namespace save_key {
inline constexpr std::string_view lives = "lives";
inline constexpr std::string_view hp = "hp";
inline constexpr std::string_view shoot = "shoot";
inline constexpr std::string_view global_player = "global player";
inline constexpr std::string_view money = "money";
inline constexpr std::string_view jump_upgrade = "jump upgrade";
inline constexpr std::string_view run_upgrade = "run upgrade";
inline constexpr std::string_view current_level = "current level";
inline constexpr std::string_view mute = "mute";
std::string world_complete(int world);   // "world N complete"
std::string world_highscore(int world);  // "worldN highscore"
}  // namespace save_key

// What a key reads as before anything was written: a missing file is a new game.
namespace save_default {
inline constexpr double lives = 2;
inline constexpr double hp = 0;  // small
inline constexpr double shoot = 0;
inline constexpr double global_player = 1;  // nerlo
inline constexpr double money = 0;
inline constexpr double jump_upgrade = 0;
inline constexpr double run_upgrade = 0;
inline constexpr double current_level = 0;   // the next world chosen starts at its first level
inline constexpr double world_complete = 0;  // worlds 1 to 4; nothing reads world 5's flag
inline constexpr double world_highscore = 0;
inline constexpr double mute = 0;
}  // namespace save_default

}  // namespace game
