#pragma once
// A session started from the command line, as the lobby's buttons start one: `--host PORT` a server
// for two clients, `--join ADDRESS:PORT` a client toward it.
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace net {

struct CommandLineSession {
    int host_port = 0;    // 0: no server
    std::string join_ip;  // empty: no client
    int join_port = 0;
};

// The port a text names: a decimal number from 1 to 65535, digits only; 0 for anything else.
int parse_port(std::string_view text);

// A port is a decimal number from 1 to 65535, an address a numeric IPv4 address; anything else is
// refused with a message naming the option. `host` and `join` are the options' texts, empty when absent.
bool parse_command_line_session(std::string_view host, std::string_view join, CommandLineSession& out,
                                std::string& error);
// Starts what was asked for on the world's engine entity; false with a message when it did not start.
bool start_command_line_session(engine::World& w, const CommandLineSession& session, std::string& error);

}  // namespace net
