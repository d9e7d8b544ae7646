// The program as a user runs it: exit codes for bad command lines, the report, and a level file
// tried out from anywhere.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one run of a program left behind. `status` is its exit code, or -1 when it could not be
// started or did not exit normally, so it matches none of the codes the tests expect. `out` holds
// standard output and standard error together, in the order they arrived.
struct Outcome {
    int status;
    std::string out;
};

Outcome run_game(const std::string& args) {
    // popen hands this line to a shell, which splits `args` at spaces. A path with a space in it
    // must therefore be quoted by the caller. The pipe carries standard output only, so 2>&1 is
    // what brings the error messages into `out`.
    std::string cmd = std::string(NR_BUILD_DIR) + "/nerlo-rummo " + args + " 2>&1";
    Outcome r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // The output is read to its end before this wait: a program blocked on a full pipe would never
    // exit. pclose returns a wait status, not the exit code, so the macros have to unpack it.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Makes an empty directory for one test. The process id keeps test programs running at the same
// time apart, and `name` separates the tests within one process. Leftovers under the same name are
// deleted first. The caller removes the directory at its end, so a test stopped by a failed ASSERT
// leaves it behind.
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
    for (Case c :
         {Case{"--bogus", "--bogus"}, Case{"--headless --frames abc", "abc"},
          Case{"--headless --seed -5", "-5"}, Case{"--headless --debuglevel x --frames 1", "--debuglevel"},
          Case{"--headless --room nowhere --frames 1", "nowhere"},
          Case{"--headless --replay /no/such/file", "/no/such/file"},
          Case{"--headless --master example.org --frames 1", "--master"},
          Case{"--headless --master 300.1.2.3 --frames 1", "--master"},
          Case{"--headless --host abc --frames 1", "--host"},
          Case{"--headless --host 0 --frames 1", "--host"},
          Case{"--headless --host 65536 --frames 1", "--host"},
          Case{"--headless --join example.org:6510 --frames 1", "--join"},
          Case{"--headless --join 10.0.0.1:99999 --frames 1", "--join"},
          Case{"--headless --join 10.0.0.1 --frames 1", "--join"},
          Case{"--headless --renderer fast --frames 1", "--renderer"}}) {
        Outcome r = run_game(c.args);
        // EXPECT lets the remaining cases run after a failure, and the message names the arguments
        // that failed.
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST(CommandLine, ReportAfterFramesInTheFirstLevel) {
    auto data = scratch("report");
    Outcome title = run_game("--headless --frames 2 --report --data-dir " + data.string());
    EXPECT_NE(title.out.find("\"room\":\"menu\""), std::string::npos) << "the game opens on its title\n"
                                                                      << title.out;
    Outcome r = run_game("--headless --room hd_level --frames 5 --report --data-dir " + data.string());
    ASSERT_EQ(r.status, 0) << r.out;
    // Frames are numbered from 0, as in replays: the report names the last of the five.
    for (const char* field :
         {"\"room\":\"hd_level\"", "\"frame\":4", "\"score\":0", "\"lives\":2", "\"coins\":0",
          "\"entities\":", "\"kinds\":{", "\"player\":1", "\"player\":{\"x\":", "\"grounded\":1"})
        EXPECT_NE(r.out.find(field), std::string::npos) << field << "\n" << r.out;
    std::filesystem::remove_all(data);
}

TEST(CommandLine, PlaysARoomFileFromAnywhereAndReportsItsMistakesWithTheirLine) {
    auto dir = scratch("roomfile");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the game opens it. Empty lines in the map count as rows, which puts the player in the
    // row directly above the ground.
    std::ofstream(dir / "try.room")
        << "room my_try\nsize 1200 720\ncode level\nkey G ground sprite=wall_w1\n"
           "key P player at=bottom\nmap 0 0\n\n\n\n\n\n\n\n\n..P\nGGGGGG\nendmap\n";
    Outcome ok = run_game("--headless --frames 3 --report --room-file " + (dir / "try.room").string() +
                          " --data-dir " + dir.string());
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_NE(ok.out.find("\"room\":\"my_try\""), std::string::npos) << ok.out;

    // The unknown kind stands on the third line of the file, hence the 3 in the message expected
    // below.
    std::ofstream(dir / "bad.room") << "room bad\nsize 1200 720\nplace dragon 1 2\n";
    Outcome bad = run_game("--headless --frames 3 --room-file " + (dir / "bad.room").string() +
                           " --data-dir " + dir.string());
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.out.find("bad.room:3: unknown kind \"dragon\""), std::string::npos) << bad.out;
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, ARecordedRunReplaysToTheSameReport) {
    auto dir = scratch("record");
    std::string replay = std::string(NR_TEST_DIR) + "/replays/hd_level.replay";
    // Both runs share the seed, the room and the frame count, so the replay is the only input that
    // differs. Each gets its own data directory, so nothing saved by the first can change the
    // second.
    std::string common = " --headless --room hd_level --frames 900 --report --seed 7";
    // Play the kept run while recording it, then play the recording: both end in the same state.
    Outcome first = run_game("--replay " + replay + " --record " + (dir / "again.replay").string() + common +
                             " --data-dir " + (dir / "a").string());
    ASSERT_EQ(first.status, 0) << first.out;
    Outcome second = run_game("--replay " + (dir / "again.replay").string() + common + " --data-dir " +
                              (dir / "b").string());
    ASSERT_EQ(second.status, 0) << second.out;
    // Cuts out the report by searching from the end, past anything printed before it. With no
    // report in the output, rfind gives npos and substr throws, which fails the test.
    auto report = [](const std::string& out) { return out.substr(out.rfind("{\"room\"")); };
    EXPECT_EQ(report(first.out), report(second.out));
    // 900 frames numbered from 0 end at 899. Without this check two runs that both stopped early
    // in the same place would pass as equal.
    EXPECT_NE(report(first.out).find("\"frame\":899"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// Reads a whole file as bytes, without newline conversion. A file that cannot be opened gives an
// empty string, which the comparisons in the callers then report.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An output option naming one of the inputs would cut it to nothing before it is read.
TEST(CommandLine, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
    auto dir = scratch("same");
    const auto d = dir.string();
    std::ofstream(dir / "run.replay") << "0 right down\n";
    std::ofstream(dir / "my.room") << "room my_try\nsize 1200 720\n";
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data" / "gamedata.ini") << "[save1]\nmoney=5\n";
    // A second name for the room file, with a space in it, which is why its case below puts the
    // path in single quotes.
    std::filesystem::create_symlink(dir / "my.room", dir / "other name.room");
    const std::string common = " --headless --frames 2 --data-dir " + d + "/data";
    struct Case {
        std::string args, says;
    };
    // The same file is spelled in several ways: identically, through `data/..`, through the
    // symbolic link and with `./`. Comparing the paths as plain text would miss the last three. In
    // the last case the two clashing files are both outputs, and neither exists yet.
    for (const Case& c :
         {Case{"--replay " + d + "/run.replay --record " + d + "/run.replay", "--replay"},
          Case{"--replay " + d + "/run.replay --trace " + d + "/data/../run.replay", "--replay"},
          Case{"--room-file " + d + "/my.room --record '" + d + "/other name.room'", "--room-file"},
          Case{"--room-file " + d + "/my.room --screenshot " + d + "/my.room", "--room-file"},
          Case{"--trace " + d + "/data/gamedata.ini", "the save file"},
          Case{"--record " + d + "/out --trace " + d + "/./out", "the same file"}}) {
        Outcome r = run_game(c.args + common);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    // Checked once after all the cases, so an input damaged by any of them shows here.
    EXPECT_EQ(slurp(dir / "run.replay"), "0 right down\n");
    EXPECT_EQ(slurp(dir / "my.room"), "room my_try\nsize 1200 720\n");
    EXPECT_EQ(slurp(dir / "data" / "gamedata.ini"), "[save1]\nmoney=5\n");
    std::filesystem::remove_all(dir);
}

// A pipe or a device where a file is expected is refused at once; a file far too large is refused
// before it is read; a write that fails (a full disk) is an error, not a success.
TEST(CommandLine, InputsThatAreNoFilesAndOutputsThatCannotBeWrittenFail) {
    auto dir = scratch("paths");
    const auto d = dir.string();
    // Opening a pipe for reading normally blocks until something writes to it, so a game that
    // opened it before looking at its type would hang this test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    {
        std::ofstream(dir / "huge.replay");
        // One byte over the limit named in the expected message: 64 * 1048576 + 1 = 67108865. The
        // stream above creates the file because resize_file needs an existing one.
        std::filesystem::resize_file(dir / "huge.replay", (64u << 20) + 1);  // sparse: nothing written
    }
    const std::string common = " --headless --frames 3 --data-dir " + d + "/data";
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    // A bad replay counts as a bad command line and exits with 2; a room file that cannot be read
    // or an output that cannot be written exits with 1. /dev/zero never reaches an end. /dev/full
    // opens normally and fails only when data is written, so checking the open alone would not
    // catch it.
    for (const Case& c :
         {Case{"--replay /dev/zero", 2, "/dev/zero: not a regular file"},
          Case{"--replay " + d + "/pipe", 2, "pipe: not a regular file"},
          Case{"--replay " + d + "/huge.replay", 2, "larger than 67108864 bytes"},
          Case{"--room-file /dev/zero", 1, "/dev/zero:0: cannot read the room file: not a regular file"},
          Case{"--room-file " + d + "/pipe", 1, "cannot read the room file: not a regular file"},
          Case{"--record /dev/full", 1, "cannot write the replay /dev/full"},
          Case{"--trace /dev/full", 1, "cannot write the trace file /dev/full"},
          Case{"--screenshot /dev/full", 1, "cannot write /dev/full"}}) {
        Outcome r = run_game(c.args + common);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    std::filesystem::remove_all(dir);
}

// One numbering everywhere: a replay's line for frame K shows in the trace line numbered K, the
// trace starts at 0, and the report names the frame of the last trace line.
TEST(CommandLine, TheTraceTheReportAndReplaysNumberFramesAlike) {
    auto dir = scratch("numbering");
    std::ofstream(dir / "walk.replay") << "10 right down\n";
    Outcome r = run_game("--headless --room hd_level --frames 20 --report --replay " +
                         (dir / "walk.replay").string() + " --trace " + (dir / "trace").string() +
                         " --data-dir " + (dir / "data").string());
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lines;
    std::istringstream trace(slurp(dir / "trace"));
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 20u);
    // rfind with position 0 tests only the start of the line. The comma after the number keeps
    // frame 1 from matching a line numbered 10.
    for (size_t f = 0; f < lines.size(); ++f)
        EXPECT_EQ(lines[f].rfind("{\"frame\":" + std::to_string(f) + ",", 0), 0u) << lines[f];
    // Takes the label, four characters, and the eight after it from the first "x" in the line.
    // That is enough to tell whether the position changed without parsing the JSON.
    const auto x_of = [](const std::string& line) { return line.substr(line.find("\"x\":"), 12); };
    EXPECT_EQ(x_of(lines[9]), x_of(lines[0])) << "nothing held up to frame 9";
    EXPECT_NE(x_of(lines[10]), x_of(lines[9])) << "the key pressed at frame 10 moves the player in frame 10";
    EXPECT_NE(r.out.find("\"frame\":19,"), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
}

// The master server's command line exits as the game's does: 2 for a bad option, with its reason.
TEST(CommandLine, TheMasterServerRefusesBadOptionsWithTwo) {
    struct Case {
        const char* args;
        const char* says;
    };
    // 18446744073709551615 is the largest unsigned 64-bit number: it fits that type, so it takes a
    // range check, not just a parse error, to refuse it.
    for (Case c : {Case{"--bogus", "--bogus"}, Case{"--port 0", "--port"}, Case{"--port 65536", "--port"},
                   Case{"--port abc", "abc"}, Case{"--bind example.org", "example.org"},
                   Case{"--max-streams 18446744073709551615", "--max-streams"},
                   Case{"--max-streams 100001", "--max-streams"}, Case{"--max-servers 0", "--max-servers"}}) {
        // The same steps as `run_game`, which starts only the game. The read loop ends when the
        // program closes its output, so a server that accepted one of these options and kept
        // running would hold the test there.
        const std::string cmd = std::string(NR_BUILD_DIR) + "/nerlo-master " + c.args + " 2>&1";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        std::array<char, 4096> buf;
        for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
        const int st = pclose(p);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
    }
}

}  // namespace
