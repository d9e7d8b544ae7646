// The traversal layer's receive paths. The input is a program over one game server and one client:
// events with bytes from the input on either side's game socket and stream (from the master's address
// and port or from elsewhere), stream hang-ups, and the steps of both. The first byte sets the layer's
// limits small so that they are reached.
//
// Nothing leaves the process: both game sockets are ids that no socket has, so every datagram the
// layer sends fails, and the server's master has port 0, so its registrations connect nowhere. The
// client's master is a listener on loopback, since only a client whose stream to the master came up
// waits for the master's answer; its connections are accepted and closed at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/network.h"
#include "input_pieces.h"
#include "net/traversal/skarn.h"

namespace {

constexpr int server_udp = 1000;
constexpr int client_udp = 1001;

struct Listener {
    engine::Network net;
    int socket = -1;
    int port = 0;
    Listener() {
        socket = net.create_tcp_server("127.0.0.1", 0);
        port = net.local_port(socket);
        if (socket < 0 || port <= 0) std::abort();
    }
    void drain() {
        for (auto& e : net.poll())
            if (e.type == engine::NetEventType::connect) net.close(e.socket);
    }
};

Listener& listener() {
    static Listener l;
    return l;
}

const std::string& source_ip(unsigned i) {
    static const std::string ips[4] = {"127.0.0.1", "10.0.0.1", "127.0.0.2", "not-an-ip"};
    return ips[i % 4];
}

int source_port(unsigned i, int master_port) {
    const int ports[8] = {master_port, 0, 1, 65535, 65536, 40000, 40001, -1};
    return ports[i % 8];
}

engine::NetEvent event(engine::NetEventType type, int socket, const std::string& ip, int port,
                       std::span<const std::uint8_t> bytes) {
    engine::NetEvent e;
    e.type = type;
    e.socket = socket;
    e.ip = ip;
    e.port = port;
    if (type == engine::NetEventType::data) e.buffer = engine::ByteBuffer::from_bytes(bytes);
    return e;
}

bool listed(const std::vector<std::string>& v, const std::string& key) {
    for (const auto& k : v)
        if (k == key) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Listener& master = listener();
    const std::uint8_t limits = data[0];
    const int timeouts = limits & 7;
    const int reconnect = (limits >> 3) & 3;
    const int max_players = (limits >> 5) & 3;

    engine::Network net;
    engine::ByteBuffer server_buffer, client_buffer;
    std::vector<std::string> players;
    std::size_t punches_in = 0, confirmations_out = 0;
    const auto count = [&](std::string_view line) {
        if (line.find("aware we are connected.") != std::string_view::npos) ++confirmations_out;
    };
    skarn::Skarn server(count), client(count);
    skarn::SkarnEnv env{net, 2, nullptr};
    server.skarn_config(env, "127.0.0.1", 0, reconnect, timeouts, 1, 0);
    client.skarn_config(env, "127.0.0.1", master.port, reconnect, timeouts, 1, 0);
    server.skarn_createServer(env, server_udp, &server_buffer, &players, max_players);
    int id = client.skarn_createClient(env, client_udp, "10.0.0.1", &client_buffer, 0, 40000);
    int restarts = 0;

    const auto check = [&] {
        const skarn::SkarnState& s = server.state();
        if (static_cast<int>(players.size()) > max_players) std::abort();
        if (confirmations_out > punches_in) std::abort();
        if (s.skarn_server_incoming_requests->size() > skarn::Skarn::max_announced) std::abort();
        for (const auto& [key, c] : *s.skarn_server_incoming_requests2)
            if (!listed(players, key) || c.owed < 0) std::abort();
        if (s.skarn_server_stream_in.size() > skarn::Skarn::max_master_message) std::abort();
        for (const auto& [key, c] : client.state().skarn_clients) {
            if (c.stream_in.size() > skarn::Skarn::max_master_message) std::abort();
            if (c.timeout > timeouts) std::abort();
            if (c.serverip != "10.0.0.1" && !engine::is_numeric_ipv4(c.serverip)) std::abort();
            if (c.serverport < 1 || c.serverport > 65535) std::abort();
        }
    };

    std::size_t i = 1;
    const auto take = [&] { return fuzzing::take_piece(data, size, i); };
    while (i < size) {
        const std::uint8_t op = data[i++];
        const unsigned arg = op >> 3;
        const skarn::SkarnClient* c = client.state().skarn_clients.find(id);
        const int client_tcp = c ? c->tcp : -1;
        switch (op & 7) {
            case 0: {
                const auto bytes = take();
                if (bytes.size() == 1 && bytes[0] == 0xFD) ++punches_in;
                server.skarn_serverNetworking(env, event(engine::NetEventType::data, server_udp,
                                                         source_ip(arg), source_port(arg >> 2, 0), bytes));
                break;
            }
            case 1:
                server.skarn_serverNetworking(
                    env, event(engine::NetEventType::data, server.state().skarn_server_tcp,
                               source_ip(arg & 1), 0, take()));
                break;
            case 2:
                server.skarn_serverNetworking(
                    env,
                    event(engine::NetEventType::disconnect,
                          arg & 1 ? server.state().skarn_server_tcp : server_udp + 7, "127.0.0.1", 0, {}));
                break;
            case 3: server.skarn_serverPunch(env); break;
            case 4:
                client.skarn_clientNetworking(env, id,
                                              event(engine::NetEventType::data, client_udp, source_ip(arg),
                                                    source_port(arg >> 2, master.port), take()));
                break;
            case 5:
                client.skarn_clientNetworking(
                    env, id,
                    event(engine::NetEventType::data, client_tcp, source_ip(arg & 1), master.port, take()));
                break;
            case 6: client.skarn_clientPunch(env, id); break;
            case 7:
                if (arg & 1) {
                    client.skarn_clientNetworking(
                        env, id,
                        event(engine::NetEventType::disconnect, client_tcp, "127.0.0.1", master.port, {}));
                } else if (!c && restarts < 4) {
                    ++restarts;
                    id = client.skarn_createClient(env, client_udp, "10.0.0.1", &client_buffer,
                                                   (arg >> 1) & 1, 40000);
                }
                break;
        }
        check();
    }
    master.drain();
    return 0;
}
