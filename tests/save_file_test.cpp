// The save slot as the game uses it: a new game from no file, every key through separate groups, and
// read-only groups that never touch the file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "game/save_file.h"
#include "small_world.h"

namespace {

namespace fs = std::filesystem;
using game::SaveFile;
namespace key = game::save_key;
namespace def = game::save_default;

using testkit::TempDir;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> all_keys() {
    std::vector<std::string> keys = {std::string(key::lives),       std::string(key::hp),
                                     std::string(key::shoot),       std::string(key::global_player),
                                     std::string(key::money),       std::string(key::jump_upgrade),
                                     std::string(key::run_upgrade), std::string(key::current_level),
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
    // A value each key can hold, as far as possible unlike the others' so that a mix-up shows.
    std::vector<std::pair<std::string, double>> stored = {
        {std::string(key::lives), -1},  // a death with no lives left
        {std::string(key::hp), 1},
        {std::string(key::shoot), 1},
        {std::string(key::global_player), 2},
        {std::string(key::money), 1500},
        {std::string(key::jump_upgrade), 3},
        {std::string(key::run_upgrade), 4},
        {std::string(key::current_level), 7},
        {std::string(key::mute), 1},
    };
    for (int w = 1; w <= 5; ++w) {
        stored.emplace_back(key::world_complete(w), 1);
        stored.emplace_back(key::world_highscore(w), 1000 * w + w);
    }
    ASSERT_EQ(stored.size(), all_keys().size());
    {
        SaveFile save(dir.path);
        for (const auto& [k, v] : stored) save.write(k, v);
        EXPECT_TRUE(save.close());
    }
    {
        // The coin pickup's pattern: the read and the write in one group.
        SaveFile coin(dir.path);
        coin.write(key::money, coin.read(key::money, def::money) + 1);
    }
    SaveFile save(dir.path);
    for (const auto& [k, v] : stored) EXPECT_EQ(save.read(k, -999), k == key::money ? v + 1 : v) << k;
    // The file's own spelling, which other tools and older saves share.
    const std::string text = slurp(dir.path / "gamedata.ini");
    EXPECT_EQ(text.rfind("[save1]\n", 0), 0u);
    for (const char* line : {"\nlives=-1\n", "\nglobal player=2\n", "\njump upgrade=3\n",
                             "\ncurrent level=7\n", "\nworld 3 complete=1\n", "\nworld5 highscore=5005\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Beside the save only its lock: no temporary file stays.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"gamedata.ini", "gamedata.ini.lock"}));
}

// A hand-edited or garbled save never hands the game a number it cannot use.
TEST(SaveFile, ValuesOutsideWhatAKeyHoldsReadAsTheNearestItHolds) {
    const struct {
        std::string key;
        const char* stored;
        double read;
    } cases[] = {
        {std::string(key::jump_upgrade), "1e300", 4},
        {std::string(key::run_upgrade), "-3", 0},
        {std::string(key::lives), "-1e300", -1},
        {std::string(key::lives), "1e300", 1e12},
        {std::string(key::money), "-5", 0},
        {std::string(key::money), "1e300", 1e12},
        {std::string(key::hp), "1e300", 1},
        {std::string(key::shoot), "-1", 0},
        {std::string(key::mute), "7", 1},
        {std::string(key::global_player), "0", 1},
        {std::string(key::global_player), "9", 2},
        {key::world_complete(2), "5", 1},
        {key::world_highscore(4), "1e300", 1e12},
        // A resume point is a level after a world's first, or a fresh start.
        {std::string(key::current_level), "1e300", 0},
        {std::string(key::current_level), "-1e300", 0},
        {std::string(key::current_level), "6", 0},
        {std::string(key::current_level), "2.5", 0},
        {std::string(key::current_level), "26", 0},
        {std::string(key::current_level), "25", 25},
        {std::string(key::current_level), "7", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + "=" + c.stored);
        TempDir dir;
        std::ofstream(dir.path / "gamedata.ini") << "[save1]\n" << c.key << "=" << c.stored << "\n";
        EXPECT_EQ(SaveFile(dir.path).read(c.key, -999), c.read);
    }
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

// What is drawn every frame reads the save only when it changed, and never shows a stale value: not
// after this run's store, nor after another run's (which puts a new file in the old one's place).
TEST(SaveFile, ASavedValueFollowsEveryStore) {
    TempDir dir;
    game::SavedValue money(key::money, def::money);
    EXPECT_EQ(money.get(dir.path), def::money);
    {
        SaveFile save(dir.path);
        save.write(key::money, 40);
    }
    EXPECT_EQ(money.get(dir.path), 40);
    EXPECT_EQ(money.get(dir.path), 40);
    // Another run's store.
    std::ofstream(dir.path / "other.tmp") << "[save1]\nmoney=70\n";
    fs::rename(dir.path / "other.tmp", dir.path / "gamedata.ini");
    EXPECT_EQ(money.get(dir.path), 70);
    fs::remove(dir.path / "gamedata.ini");
    EXPECT_EQ(money.get(dir.path), def::money);
    // Another folder, and no folder at all (a time attack's world).
    TempDir other;
    { SaveFile(other.path).write(key::money, 5); }
    EXPECT_EQ(money.get(other.path), 5);
    EXPECT_EQ(money.get({}), def::money);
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
