// Two copies of the program on one machine, one hosting and one joining over loopback, each at the
// room's frame rate: they connect, the greeting (a signed packet) crosses and is acknowledged, and both
// play the networked level, where the client's copy of the host's player follows the host.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/network.h"

namespace {

// Starts the program; its output (both streams) is read back by `finish`.
FILE* launch(const std::string& args) {
    const std::string cmd = std::string(NR_BUILD_DIR) + "/nerlo-rummo " + args + " 2>&1";
    return popen(cmd.c_str(), "r");
}

std::string finish(FILE* p) {
    std::string out;
    if (!p) return out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

int free_udp_port() {
    engine::Network n;
    return n.local_port(n.create_udp_socket("127.0.0.1", 0));
}

TEST(TwoProcesses, HostAndClientConnectAndExchangeASignedPacket) {
    const auto data = std::filesystem::temp_directory_path() / ("nr-procs-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    for (const char* traversal : {"--no-traversal", ""}) {
        const std::string port = std::to_string(free_udp_port());
        const std::string common = "--headless --realtime --data-dir " + data.string() + " " + traversal;
        FILE* host = launch(common + " --frames 420 --host " + port + " --debuglevel 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        FILE* client = launch(common + " --frames 300 --join 127.0.0.1:" + port + " --debuglevel 2");
        const std::string client_out = finish(client);
        const std::string host_out = finish(host);
        EXPECT_NE(client_out.find("INFO - CLIENT STARTED, will now connect with server 127.0.0.1:" + port),
                  std::string::npos)
            << traversal << "\n"
            << client_out;
        EXPECT_NE(client_out.find("vorn_clientNetworking - INFO - Got greetings from server"),
                  std::string::npos)
            << traversal << "\n"
            << client_out;
        EXPECT_NE(host_out.find("with subcommand vorn_packet.SIGNEDPACKET_ACCEPTED from 127.0.0.1:"),
                  std::string::npos)
            << traversal << "\n"
            << host_out;
        EXPECT_EQ(host_out.find(" - DEBUG - "), std::string::npos) << "--debuglevel 1 shows the traffic only";
    }
    std::filesystem::remove_all(data);
}

// The program run with the user name a player list shows for it.
FILE* launch_as(const std::string& user, const std::string& args) {
    const std::string cmd =
        "USER=" + user + " " + std::string(NR_BUILD_DIR) + "/nerlo-rummo " + args + " 2>&1";
    return popen(cmd.c_str(), "r");
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The shared clock in the networked level, frame by frame, as the trace tells it.
std::vector<double> clock_readings(const std::filesystem::path& trace) {
    std::vector<double> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"room\":\"multiplayer_level\"") == std::string::npos) continue;
        const std::size_t at = line.find("\"clock\":");
        if (at != std::string::npos) out.push_back(std::stod(line.substr(at + 8)));
    }
    return out;
}

// A number after `"key":` in the part of a trace line from `from` on; none when it is not there.
std::optional<double> number_after(const std::string& line, const std::string& from, const std::string& key) {
    const std::size_t at = line.find(from);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t k = line.find("\"" + key + "\":", at);
    if (k == std::string::npos) return std::nullopt;
    return std::stod(line.substr(k + key.size() + 3));
}

struct Point {
    double x, y;
};

// Where the trace puts the player (`"player":{`) or the partner (`"partner":{`) in the networked
// level, frame by frame.
std::vector<Point> path(const std::filesystem::path& trace, const std::string& who) {
    std::vector<Point> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"room\":\"multiplayer_level\"") == std::string::npos) continue;
        const auto x = number_after(line, "\"" + who + "\":{", "x");
        const auto y = number_after(line, "\"" + who + "\":{", "y");
        if (x && y) out.push_back({*x, *y});
    }
    return out;
}

// Ada hosts and Bob joins; each presses Enter to chat, answers the prompt from the command line, and
// sees the other's line. Both list two players and count the shared clock on. Then Ada's program ends:
// once Bob's client notices the silence, its watchdog shows its message and restarts the game.
TEST(TwoProcesses, ChatPlayerListClockAndTheWatchdogWhenTheHostIsGone) {
    const auto data = std::filesystem::temp_directory_path() / ("nr-lobby-" + std::to_string(getpid()));
    for (const char* side : {"host", "client"}) std::filesystem::create_directories(data / side);
    const auto enter = data / "enter.replay";
    std::ofstream(enter) << "300 enter down\n301 enter up\n";
    const auto client_trace = data / "client.trace";
    const std::string port = std::to_string(free_udp_port());
    const std::string common =
        "--headless --realtime --no-traversal --debuglevel 2 --report --replay " + enter.string();
    FILE* host = launch_as("Ada", common + " --data-dir " + (data / "host").string() +
                                      " --frames 600 --host " + port + " --answer 'hello from the host'");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // 60 seconds of silence make the client give the server up.
    FILE* client = launch_as("Bob", common + " --data-dir " + (data / "client").string() +
                                        " --frames 4500 --join 127.0.0.1:" + port +
                                        " --answer 'hello from the client' --trace " + client_trace.string());
    const std::string host_out = finish(host);
    const std::string client_out = finish(client);

    // Each line shows on both sides under its player's name, and each side's list names both players.
    for (const std::string* out : {&host_out, &client_out}) {
        EXPECT_NE(out->find("CHAT: Ada: hello from the host\n"), std::string::npos) << *out;
        EXPECT_NE(out->find("CHAT: Bob: hello from the client\n"), std::string::npos) << *out;
        const bool both = out->find("Players: 2 (Ada, Bob)") != std::string::npos ||
                          out->find("Players: 2 (Bob, Ada)") != std::string::npos;
        EXPECT_TRUE(both) << "the player list names both players\n" << *out;
    }
    // The host's clock at its end, and the client's copy all along, counted on from 1000.
    const std::size_t at = host_out.find("\"clock\":");
    ASSERT_NE(at, std::string::npos) << host_out;
    EXPECT_GT(std::stod(host_out.substr(at + 8)), 1500);
    const std::vector<double> copy = clock_readings(client_trace);
    ASSERT_GT(copy.size(), 300u) << client_out;
    EXPECT_GE(copy[300] - copy[0], 290) << "the copy counts on by itself between the server's sends";

    EXPECT_EQ(count_of(client_out, "Message: Game Server or Client died! Restarting game..."), 1)
        << client_out;
    EXPECT_NE(client_out.find("{\"room\":\"menu\""), std::string::npos) << "the client's game restarted";
    if (!HasFailure()) std::filesystem::remove_all(data);
}

// The host plays a replay through the networked level; the client, joined a little later, sees the
// host's player as its copy. The two run apart in time, so each place of the copy is held against
// the nearest place of the host's path: never further than the position's tolerance, 20 pixels, and
// what the host walks between two sends of its position (every second frame, 7 pixels a frame). At
// rest the copy stands within the tolerance of the host's player.
TEST(TwoProcesses, TheClientsCopyOfTheHostsPlayerFollowsItWithinTheTolerance) {
    const auto data = std::filesystem::temp_directory_path() / ("nr-follow-" + std::to_string(getpid()));
    std::filesystem::create_directories(data / "host");
    std::filesystem::create_directories(data / "client");
    const std::string port = std::to_string(free_udp_port());
    const std::string replay = std::string(NR_TEST_DIR) + "/replays/multiplayer_host.replay";
    const auto host_trace = data / "host.trace", client_trace = data / "client.trace";
    FILE* host = launch("--headless --realtime --no-traversal --data-dir " + (data / "host").string() +
                        " --frames 900 --host " + port + " --replay " + replay + " --trace " +
                        host_trace.string() + " --debuglevel 3");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    FILE* client = launch("--headless --realtime --no-traversal --data-dir " + (data / "client").string() +
                          " --frames 900 --join 127.0.0.1:" + port + " --trace " + client_trace.string() +
                          " --debuglevel 3 --report");
    const std::string client_out = finish(client);
    const std::string host_out = finish(host);

    const std::vector<Point> own = path(host_trace, "player"), copy = path(client_trace, "partner");
    ASSERT_GT(own.size(), 600u);
    ASSERT_GT(copy.size(), 300u) << client_out;
    double first_x = own.front().x, last_x = own.back().x;
    ASSERT_GT(last_x - first_x, 2000) << "the replay runs the host's player a long way";
    double worst = 0;
    for (const Point& c : copy) {
        double nearest = 1e9;
        for (const Point& o : own) nearest = std::min(nearest, std::hypot(c.x - o.x, c.y - o.y));
        worst = std::max(worst, nearest);
    }
    std::cout << "the copy strays at most " << worst << " pixels from the host's path\n";
    EXPECT_LE(worst, 20 + 2 * 7) << "traces in " << data << "\n" << host_out << "\n" << client_out;
    EXPECT_LE(std::fabs(copy.back().x - own.back().x), 20) << "where the host's player came to rest";
    EXPECT_LE(std::fabs(copy.back().y - own.back().y), 20);
    if (!HasFailure()) std::filesystem::remove_all(data);
}

}  // namespace
