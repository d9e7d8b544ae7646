// The program as a user runs it: exit codes for bad command lines, the report, and a level file
// tried out from anywhere.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Outcome {
    int status;
    std::string out;
};

Outcome run_game(const std::string& args) {
    std::string cmd = std::string(NR_BUILD_DIR) + "/nerlo-rummo " + args + " 2>&1";
    Outcome r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::filesystem::path scratch(const char* name) {
    auto d = std::filesystem::temp_directory_path() / ("nr-cli-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

TEST(CommandLine, BadCommandLinesExitWithTwoAndSayWhy) {
    struct Case {
        const char* args;
        const char* says;
    };
    for (Case c : {Case{"--bogus", "--bogus"}, Case{"--headless --frames abc", "abc"},
                   Case{"--headless --seed -5", "-5"}, Case{"--headless --debuglevel x --frames 1", "--debuglevel"}, Case{"--headless --room nowhere --frames 1", "nowhere"},
                   Case{"--headless --replay /no/such/file", "/no/such/file"},
                   Case{"--headless --master example.org --frames 1", "--master"},
                   Case{"--headless --master 300.1.2.3 --frames 1", "--master"},
                   Case{"--headless --host abc --frames 1", "--host"}, Case{"--headless --host 0 --frames 1", "--host"},
                   Case{"--headless --host 65536 --frames 1", "--host"},
                   Case{"--headless --join example.org:6510 --frames 1", "--join"},
                   Case{"--headless --join 10.0.0.1:99999 --frames 1", "--join"},
                   Case{"--headless --join 10.0.0.1 --frames 1", "--join"}}) {
        Outcome r = run_game(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST(CommandLine, ReportAfterFramesInTheFirstLevel) {
    auto data = scratch("report");
    Outcome title = run_game("--headless --frames 2 --report --data-dir " + data.string());
    EXPECT_NE(title.out.find("\"room\":\"menu\""), std::string::npos) << "the game opens on its title\n" << title.out;
    Outcome r = run_game("--headless --room hd_level --frames 5 --report --data-dir " + data.string());
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* field : {"\"room\":\"hd_level\"", "\"frame\":5", "\"score\":0", "\"lives\":2", "\"coins\":0",
                              "\"entities\":", "\"kinds\":{", "\"player\":1", "\"player\":{\"x\":", "\"grounded\":1"})
        EXPECT_NE(r.out.find(field), std::string::npos) << field << "\n" << r.out;
    std::filesystem::remove_all(data);
}

TEST(CommandLine, PlaysARoomFileFromAnywhereAndReportsItsMistakesWithTheirLine) {
    auto dir = scratch("roomfile");
    std::ofstream(dir / "try.room") << "room my_try\nsize 1200 720\ncode level\nkey G ground sprite=wall_w1\n"
                                       "key P player at=bottom\nmap 0 0\n\n\n\n\n\n\n\n\n..P\nGGGGGG\nendmap\n";
    Outcome ok = run_game("--headless --frames 3 --report --room-file " + (dir / "try.room").string() + " --data-dir " +
                 dir.string());
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_NE(ok.out.find("\"room\":\"my_try\""), std::string::npos) << ok.out;

    std::ofstream(dir / "bad.room") << "room bad\nsize 1200 720\nplace dragon 1 2\n";
    Outcome bad = run_game("--headless --frames 3 --room-file " + (dir / "bad.room").string() + " --data-dir " + dir.string());
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.out.find("bad.room:3: unknown kind \"dragon\""), std::string::npos) << bad.out;
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, ARecordedRunReplaysToTheSameReport) {
    auto dir = scratch("record");
    std::string replay = std::string(NR_TEST_DIR) + "/replays/hd_level.replay";
    std::string common = " --headless --room hd_level --frames 900 --report --seed 7";
    // Play the kept run while recording it, then play the recording: both end in the same state.
    Outcome first = run_game("--replay " + replay + " --record " + (dir / "again.replay").string() + common +
                             " --data-dir " + (dir / "a").string());
    ASSERT_EQ(first.status, 0) << first.out;
    Outcome second = run_game("--replay " + (dir / "again.replay").string() + common + " --data-dir " + (dir / "b").string());
    ASSERT_EQ(second.status, 0) << second.out;
    auto report = [](const std::string& out) { return out.substr(out.rfind("{\"room\"")); };
    EXPECT_EQ(report(first.out), report(second.out));
    EXPECT_NE(report(first.out).find("\"frame\":900"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
