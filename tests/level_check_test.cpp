// The level check: every room file names only known kinds and sprites, and every designed level
// keeps the level rules (tests/level_rules.h). Small rooms that each break one rule show the check
// catches it.
#include <filesystem>

#include "engine/room_file.h"
#include "game/level_table.h"
#include "game/rooms.h"
#include "game_fixture.h"
#include "level_rules.h"

namespace {

using testing_game::GameFixture;
namespace levels = game::levels;

std::string problems_text(const std::vector<std::string>& problems) {
    std::string out;
    for (const std::string& p : problems) out += "\n  " + p;
    return out;
}

engine::KindId goal_of_level(int level) {
    int world = levels::world_of_level(level);
    return level == levels::last_level(world) ? static_cast<engine::KindId>(game::k::goal_world1 + world - 1)
                                              : engine::KindId{game::k::goal};
}

class LevelCheck : public GameFixture, public ::testing::WithParamInterface<int> {};

TEST_P(LevelCheck, KeepsTheLevelRules) {
    const std::string room = levels::level_room(GetParam());
    if (levels_check::not_yet_designed().count(room)) GTEST_SKIP() << room << " is not designed yet";
    boot("", room);
    auto problems = levels_check::level_problems(world(), goal_of_level(GetParam()));
    EXPECT_TRUE(problems.empty()) << room << ":" << problems_text(problems);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelCheck, ::testing::Range(1, levels::kLevels + 1),
                         [](const auto& p) { return levels::level_room(p.param); });

// The two-player level keeps them too, with its one networked player (the partner's comes over the
// network).
TEST_F(GameFixture, TheNetworkedLevelKeepsTheLevelRules) {
    boot("", "multiplayer_level");
    auto problems = levels_check::level_problems(world(), game::k::goal, game::k::vorn_player);
    EXPECT_TRUE(problems.empty()) << problems_text(problems);
    EXPECT_EQ(world().count_of_kind(game::k::player), 0) << "no single player beside it";
}

// Every room file on its own, so a name the game does not know is reported with its file and line.
TEST_F(GameFixture, EveryRoomFileNamesOnlyKnownKindsAndSprites) {
    boot("", "hd_level");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(NR_ASSET_DIR) + "/rooms")) {
        if (entry.path().extension() != ".room") continue;
        ++files;
        engine::RoomDef def;
        std::vector<std::string> errors;
        EXPECT_TRUE(engine::load_room_file(entry.path(), session->kinds(), session->sprites(),
                                           game::room_code, def, errors))
            << problems_text(errors);
    }
    EXPECT_GT(files, levels::kLevels);
}

// A small level that keeps every rule, and the same level broken one rule at a time.
constexpr const char* kHead =
    "room test\nsize 3200 768\ncell 64\n"
    "key G ground sprite=ground_top_w1\nkey P player at=bottom\nkey E snail at=bottom\n"
    "key b brickhd\nkey = oneway sprite=oneway_w1\nkey c coinhd\nkey X goal at=bottom\nkey Y goal_world1 "
    "at=bottom\n"
    "key ~ instadeath\nkey z laser\nkey k laser_crash\nmap 0 0\n";
// 50 columns: the player at 3, a snail at 25 beyond the first screen, bricks, planks and coins clear
// of the ground, a wall of light standing on the ground at 40 and a burning beam in the air at 42,
// the goal at 45.
constexpr const char* kGoodRows[] = {
    "..................................................",
    "..................................................",
    "..................................................",
    "..................................................",
    "..................................................",
    "..........................................k.......",
    "...............bbb.....===........................",
    "........................................z.........",
    "...P.....................E..........ccc.z....X....",
    "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG",
};

std::string level_text(int row, int column, char ch, const std::string& extra = "") {
    std::string text = kHead;
    for (int r = 0; r < 10; ++r) {
        std::string line = kGoodRows[r];
        if (r == row) line[static_cast<size_t>(column)] = ch;
        text += line + "\n";
    }
    return text + "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG\nendmap\n" + extra;
}

struct BrokenLevel {
    const char* rule;
    int row, column;
    char ch;
    const char* extra;
    const char* expected;  // a piece of the problem it must report
};

class LevelRules : public GameFixture, public ::testing::WithParamInterface<BrokenLevel> {};

TEST_F(LevelRules, AGoodLevelKeepsThemAll) {
    boot(level_text(0, 0, '.'));
    auto problems = levels_check::level_problems(world(), game::k::goal);
    EXPECT_TRUE(problems.empty()) << problems_text(problems);
}

TEST_P(LevelRules, ABrokenRuleIsReported) {
    const BrokenLevel& b = GetParam();
    boot(level_text(b.row, b.column, b.ch, b.extra));
    auto problems = levels_check::level_problems(world(), game::k::goal);
    EXPECT_NE(problems_text(problems).find(b.expected), std::string::npos)
        << b.rule << ":" << problems_text(problems);
}

INSTANTIATE_TEST_SUITE_P(
    OneAtATime, LevelRules,
    ::testing::Values(
        BrokenLevel{"two players", 8, 10, 'P', "", "2 players"},
        BrokenLevel{"two goals", 8, 30, 'X', "", "2 goals"},
        BrokenLevel{"the world's goal where a plain one belongs", 8, 45, 'Y', "", "not at a goal"},
        BrokenLevel{"the goal far from the end", 8, 45, '.', "place goal 1600 576\n",
                    "more than a screen before"},
        BrokenLevel{"a coin past the goal", 8, 48, 'c', "", "coinhd at (3072, 512) stands past"},
        BrokenLevel{"an enemy on the first screen", 8, 12, 'E', "", "hurt the player on the first"},
        BrokenLevel{"a deadly zone on the first screen", 7, 8, '~', "", "instadeath at (512, 448) can hurt"},
        BrokenLevel{"an enemy inside the ground", 0, 0, '.', "place snail 1952 620\n",
                    "snail at (1952, 620) stands inside ground"},
        BrokenLevel{"a brick in the ground", 0, 0, '.', "place brickhd 1280 600\n",
                    "brickhd at (1280, 600) overlaps ground"},
        BrokenLevel{"a brick on the ground", 8, 20, 'b', "", "brickhd at (1280, 512) lies on ground"},
        BrokenLevel{"a brick under the ground", 0, 0, '.', "place ground 1024 320 sprite=wall_w1\n",
                    "brickhd at (1024, 384) lies under ground"},
        BrokenLevel{"an enemy in the air", 0, 0, '.', "place snail 2200 300\n",
                    "snail at (2200, 300) has no ground"},
        BrokenLevel{"an enemy on a single brick", 0, 0, '.', "place brickhd 2560 448\nplace snail 2592 448\n",
                    "snail at (2592, 448) has no ground"},
        BrokenLevel{"a plank over a brick", 0, 0, '.', "place oneway 1024 400 sprite=oneway_w1\n",
                    "overlaps oneway at (1024, 400)"},
        BrokenLevel{"a coin in a brick", 0, 0, '.', "place coinhd 1040 384\n",
                    "coinhd at (1040, 384) stands inside brickhd"},
        BrokenLevel{"a plank in the display's band", 0, 0, '.', "place oneway 1600 128 sprite=oneway_w1\n",
                    "oneway at (1600, 128) is a place to stand in the heads-up"}),
    [](const auto& p) {
        std::string name;
        for (char c : std::string(p.param.rule))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
