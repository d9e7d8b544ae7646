// The save slot as the game uses it: a new game from no file, every key through separate groups, and
// read-only groups that never touch the file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "game/save_file.h"

namespace {

namespace fs = std::filesystem;
using game::SaveFile;
namespace key = game::save_key;
namespace def = game::save_default;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string name = (fs::temp_directory_path() / "nr_save_XXXXXX").string();
        path = ::mkdtemp(name.data()) ? fs::path(name) : fs::path();
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> all_keys() {
    std::vector<std::string> keys = {std::string(key::lives),        std::string(key::hp),
                                     std::string(key::shoot),        std::string(key::global_player),
                                     std::string(key::money),        std::string(key::jump_upgrade),
                                     std::string(key::run_upgrade),  std::string(key::current_level),
                                     std::string(key::mute)};
    for (int w = 1; w <= 5; ++w) {
        keys.push_back(key::world_complete(w));
        keys.push_back(key::world_highscore(w));
    }
    return keys;
}

TEST(SaveFile, NoFileIsANewGame) {
    TempDir dir;
    const fs::path data = dir.path / "not yet";
    SaveFile save(data);
    const struct {
        std::string_view key;
        double fallback;  // the named default a reader passes
        double value;     // what the game must start with
    } cases[] = {
        {key::lives, def::lives, 2},
        {key::hp, def::hp, 0},
        {key::shoot, def::shoot, 0},
        {key::global_player, def::global_player, 1},
        {key::money, def::money, 0},
        {key::jump_upgrade, def::jump_upgrade, 0},
        {key::run_upgrade, def::run_upgrade, 0},
        {key::current_level, def::current_level, 0},
        {key::mute, def::mute, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(save.read(c.key, c.fallback), c.value) << c.key;
    for (int w = 1; w <= 5; ++w) {
        EXPECT_EQ(save.read(key::world_complete(w), def::world_complete), 0);
        EXPECT_EQ(save.read(key::world_highscore(w), def::world_highscore), 0);
    }
    EXPECT_TRUE(save.close());
    EXPECT_FALSE(fs::exists(data));  // reading creates nothing
}

TEST(SaveFile, EveryKeyRoundTripsThroughSeparateGroups) {
    TempDir dir;
    const std::vector<std::string> keys = all_keys();
    {
        SaveFile save(dir.path);
        for (std::size_t i = 0; i < keys.size(); ++i) save.write(keys[i], 100 + static_cast<double>(i));
        save.write(key::lives, -1);  // a death with no lives left
        EXPECT_TRUE(save.close());
    }
    {
        // The coin pickup's pattern: the read group is closed before the write group opens.
        const double money = SaveFile(dir.path).read(key::money, def::money);
        SaveFile(dir.path).write(key::money, money + 1);
    }
    SaveFile save(dir.path);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        double want = 100 + static_cast<double>(i);
        if (keys[i] == key::lives) want = -1;
        if (keys[i] == key::money) want += 1;
        EXPECT_EQ(save.read(keys[i], -999), want) << keys[i];
    }
    // The file's own spelling, which other tools and older saves share.
    const std::string text = slurp(dir.path / "gamedata.ini");
    EXPECT_EQ(text.rfind("[save1]\n", 0), 0u);
    for (const char* line : {"\nlives=-1\n", "\nglobal player=103\n", "\njump upgrade=105\n", "\ncurrent level=107\n",
                             "\nworld 3 complete=113\n", "\nworld5 highscore=118\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(SaveFile, ReadOnlyGroupsLeaveTheFileUntouched) {
    TempDir dir;
    const fs::path file = dir.path / "gamedata.ini";
    const std::string contents = "; by hand\n[save1]\nmoney = 1500\nmute=x\n";
    std::ofstream(file, std::ios::binary) << contents;
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    for (int frame = 0; frame < 3; ++frame) {
        SaveFile save(dir.path);
        EXPECT_EQ(save.read(key::money, def::money), 1500);
        EXPECT_EQ(save.read(key::mute, def::mute), def::mute);  // garbled: the default
        if (frame == 0) {
            EXPECT_TRUE(save.close());  // the others close on destruction
        }
    }
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced by a copy
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(slurp(file), contents);
}

TEST(SaveFile, AnUnclosedGroupStoresOnDestruction) {
    TempDir dir;
    { SaveFile(dir.path).write(key::hp, 1); }
    EXPECT_EQ(SaveFile(dir.path).read(key::hp, def::hp), 1);
}

TEST(SaveFile, DefaultDataDirFollowsTheEnvironment) {
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");

    const struct {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* dir;
    } cases[] = {
        {"/xdg", "/home/u", "/xdg/nerlo-rummo"},
        {"", "/home/u", "/home/u/.local/share/nerlo-rummo"},
        {"relative", "/home/u", "/home/u/.local/share/nerlo-rummo"},
        {nullptr, "/home/u", "/home/u/.local/share/nerlo-rummo"},
        {nullptr, nullptr, "./"},
    };
    for (const auto& c : cases) {
        restore("XDG_DATA_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
        restore("HOME", c.home ? std::optional<std::string>(c.home) : std::nullopt);
        EXPECT_EQ(game::default_data_dir(), fs::path(c.dir)) << (c.xdg ? c.xdg : "(unset)");
    }
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

}  // namespace
