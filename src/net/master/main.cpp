// nerlo-master: the master server that game servers register with and clients ask for them.
#include <CLI/CLI.hpp>

#include <arpa/inet.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

#include "engine/clock.h"
#include "net/master/master_server.h"

namespace {

// Set from the signal handler, the one thing a handler may safely touch.
volatile std::sig_atomic_t stop_requested = 0;

void request_stop(int) { stop_requested = 1; }

const CLI::Validator kNumericIpv4(
    [](std::string& text) -> std::string {
        in_addr address{};
        return ::inet_pton(AF_INET, text.c_str(), &address) == 1
                   ? std::string()
                   : "a numeric IPv4 address was expected, not \"" + text + "\"";
    },
    "ADDRESS");

}  // namespace

// Whatever goes wrong that nothing below caught ends the server with a message, not an abort.
int main(int argc, char** argv) try {
    master::Config config;
    CLI::App app{"nerlo-master: registers game servers and introduces clients to them"};
    app.add_option("--port", config.port, "UDP and TCP port to listen on")
        ->capture_default_str()
        ->check(CLI::Range(1, 65535));
    app.add_option("--bind", config.bind_address, "numeric IPv4 address to listen on")
        ->capture_default_str()
        ->check(kNumericIpv4);
    // Far above what one machine serves, and far below where counting past them would wrap.
    app.add_option("--max-servers", config.limits.max_servers, "game servers registered at most")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{1'000'000}));
    app.add_option("--max-streams", config.limits.max_streams, "open stream connections at most")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{100'000}));
    // A bad command line exits with 2, as the game's does.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }

    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);

    engine::SystemClock clock;
    master::MasterServer server(clock, std::cout);
    if (!server.start(config)) return 1;
    while (!stop_requested) server.poll_once(std::chrono::milliseconds(200));
    std::cout << "stopping" << std::endl;
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "nerlo-master: stopped by an unexpected error: %s\n", e.what());
    return 1;
} catch (...) {
    std::fprintf(stderr, "nerlo-master: stopped by an unexpected error\n");
    return 1;
}
