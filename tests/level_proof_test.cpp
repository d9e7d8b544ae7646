// Every designed level ships a replay in tests/replays/ that plays it from a fresh save to its goal.
// The program plays each one headless, as a user would run it, and its report must show the room
// after the level reached with the lives and the score the replay recorded. A change to the
// player's rules or to a level that breaks the run shows up here.
//
// A replay records what its run ends with on a comment line of its own:
//     # ends frames=2450 lives=2 score=900 seed=1
// `frames` is how many frames the run plays (the last of them already in the next room), `seed` the
// seed of the random numbers it was recorded with.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "game/level_table.h"
#include "level_rules.h"

namespace {

namespace levels = game::levels;

std::map<std::string, std::string> recorded_end(const std::string& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string hash, tag, pair;
        if (!(words >> hash >> tag) || hash != "#" || tag != "ends") continue;
        while (words >> pair) {
            auto eq = pair.find('=');
            if (eq != std::string::npos) out[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
    }
    return out;
}

std::string run_game(const std::string& args) {
    std::string cmd = std::string(NR_BUILD_DIR) + "/nerlo-rummo " + args + " 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// A value of the report's top level: a number, or a string without its quotes.
std::string report_value(const std::string& report, const std::string& key) {
    auto at = report.find("\"" + key + "\":");
    if (at == std::string::npos) return "";
    at += key.size() + 3;
    if (report[at] == '"') return report.substr(at + 1, report.find('"', at + 1) - at - 1);
    return report.substr(at, report.find_first_of(",}", at) - at);
}

// Where a level's goal leads: the next level of its world, or after the world's last its results.
std::string room_after(int level) {
    int world = levels::world_of_level(level);
    return level == levels::last_level(world) ? levels::results_room(world) : levels::level_room(level + 1);
}

class LevelProof : public ::testing::TestWithParam<int> {};

TEST_P(LevelProof, ItsReplayReachesTheNextRoomWithTheRecordedLivesAndScore) {
    const std::string room = levels::level_room(GetParam());
    if (levels_check::not_yet_designed().count(room)) GTEST_SKIP() << room << " is not designed yet";
    const std::string replay = std::string(NR_TEST_DIR) + "/replays/" + room + ".replay";
    ASSERT_TRUE(std::filesystem::is_regular_file(replay)) << "a designed level ships its replay: " << replay;
    auto end = recorded_end(replay);
    ASSERT_TRUE(end.count("frames") && end.count("lives") && end.count("score"))
        << replay << " records no '# ends frames=N lives=L score=S' line";

    auto data =
        std::filesystem::temp_directory_path() / ("nr-proof-" + std::to_string(getpid()) + "-" + room);
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    std::string report = run_game("--headless --room " + room + " --replay " + replay + " --frames " +
                                  end["frames"] + " --seed " + (end.count("seed") ? end["seed"] : "1") +
                                  " --data-dir " + data.string() + " --report");
    std::filesystem::remove_all(data);

    EXPECT_EQ(report_value(report, "room"), room_after(GetParam())) << report;
    EXPECT_EQ(report_value(report, "lives"), end["lives"]) << report;
    EXPECT_EQ(report_value(report, "score"), end["score"]) << report;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelProof, ::testing::Range(1, levels::kLevels + 1),
                         [](const auto& p) { return levels::level_room(p.param); });

}  // namespace
