/*
 * Turns the texts of --host and --join into a checked CommandLineSession, then starts the server
 * or client it describes. Parsing comes first and stops at the first fault with a message;
 * starting relies on the values having passed it. Port 0 and an empty address stand for an option
 * not given, so with neither option both steps succeed and nothing is started.
 */
#include "net/engine/command_line.h"

#include "engine/net/network.h"
#include "net/engine/vorn.h"

namespace net {

int parse_port(std::string_view text) {
    // The length test keeps std::stoi from overflowing: five digits give at most 99999, which the
    // range test then refuses. Leading zeros pass, so "00080" is port 80.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    const int port = std::stoi(std::string(text));
    return port >= 1 && port <= 65535 ? port : 0;
}

bool parse_command_line_session(std::string_view host, std::string_view join, CommandLineSession& out,
                                std::string& error) {
    out = CommandLineSession{};
    if (!host.empty() && !join.empty()) {
        error = "--host and --join: a game is either the server or a client, not both.";
        return false;
    }
    if (!host.empty()) {
        out.host_port = parse_port(host);
        if (out.host_port == 0) {
            error =
                "--host: the port must be a whole number from 1 to 65535, not \"" + std::string(host) + "\".";
            return false;
        }
    }
    if (!join.empty()) {
        const std::size_t colon = join.rfind(':');
        const std::string_view ip = colon == std::string_view::npos ? join : join.substr(0, colon);
        const int port = colon == std::string_view::npos ? 0 : parse_port(join.substr(colon + 1));
        if (!engine::is_numeric_ipv4(ip) || port == 0) {
            error =
                "--join: ADDRESS:PORT is a numeric IPv4 address and a port from 1 to 65535, such as "
                "127.0.0.1:6510, not \"" +
                std::string(join) + "\".";
            return false;
        }
        out.join_ip = std::string(ip);
        out.join_port = port;
    }
    return true;
}

bool start_command_line_session(engine::World& w, const CommandLineSession& session, std::string& error) {
    if (session.host_port != 0 && vorn_serverStart(w, session.host_port, 2) != 1) {
        error = "Could not start the server on port " + std::to_string(session.host_port) +
                " (is the port taken? --debuglevel 4 or lower shows the engine's errors).";
        return false;
    }
    if (!session.join_ip.empty() && vorn_clientStart(w, session.join_ip, session.join_port) != 1) {
        error = "Could not start the client toward " + session.join_ip + ":" +
                std::to_string(session.join_port) + ".";
        return false;
    }
    return true;
}

}  // namespace net
