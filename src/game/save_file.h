#pragma once
// The one save slot: "gamedata.ini", section "save1". Nothing of it is held between uses: whoever needs
// a value opens a group, reads or writes a few keys and closes it, so every group sees all the writes
// of the groups before it. A group that only reads costs one small file read and writes nothing.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/ini_file.h"

namespace game {

inline constexpr std::string_view save_file_name = "gamedata.ini";
inline constexpr std::string_view save_section = "save1";

// $XDG_DATA_HOME/nerlo-rummo, else $HOME/.local/share/nerlo-rummo, else the working directory.
std::filesystem::path default_data_dir();

class SaveFile {
public:
    explicit SaveFile(const std::filesystem::path& data_dir);  // loads the stored contents now
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;
    ~SaveFile();  // closes the group if close() was not called

    double read(std::string_view key, double fallback) const;
    void write(std::string_view key, double value);

    // Stores the contents if anything was written since the group opened (or since the last close).
    // True when stored, or when there was nothing to store. The game goes on with what it holds in
    // memory either way; the result is for whoever wants to know.
    bool close();

private:
    engine::IniFile ini_;
    bool written_ = false;
};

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
inline constexpr double current_level = 0;  // the next world chosen starts at its first level
inline constexpr double world_complete = 0;  // worlds 1 to 4; nothing reads world 5's flag
inline constexpr double world_highscore = 0;
inline constexpr double mute = 0;
}  // namespace save_default

}  // namespace game
