// Two copies of the program on one machine, one hosting and one joining over loopback, each at the
// room's frame rate: they connect, and the greeting (a signed packet) crosses and is acknowledged.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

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
        FILE* host = launch(common + " --frames 240 --host " + port + " --debuglevel 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        FILE* client = launch(common + " --frames 180 --join 127.0.0.1:" + port + " --debuglevel 2");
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

}  // namespace
