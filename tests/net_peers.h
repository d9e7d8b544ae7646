#pragma once
// Engines that talk over real loopback UDP sockets in one test process: each peer is a world of its
// own holding only the engine entity, stepped frame by frame by the test. Their sockets sit behind a
// network that records every datagram sent and can lose, duplicate, delay and so reorder them.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/net/network.h"
#include "engine/random.h"
#include "engine/world.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "net/engine/session.h"
#include "net/engine/signed_packets.h"
#include "net/engine/vorn.h"
#include "net/engine/vorn_state.h"
#include "net/traversal/skarn_traversal.h"
#include "session/net_kinds.h"

namespace net_peers {

struct Sent {
    std::string ip;
    int port = 0;
    std::vector<std::uint8_t> bytes;
};

// Faults are drawn per datagram sent: lost, else sent once or twice, each copy held back a number of
// polls (frames) of its own, so copies overtake each other.
class FaultyNetwork final : public engine::Network {
public:
    using engine::Network::send_to;

    bool send_to(int socket, std::string_view address, int port,
                 std::span<const std::uint8_t> bytes) override {
        sent.push_back({std::string(address), port, {bytes.begin(), bytes.end()}});
        if (!is_open(socket)) return false;
        if (loss > 0 && random.real(1) < loss) return true;
        const int copies = duplicate > 0 && random.real(1) < duplicate ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            const int delay = max_delay > 0 ? random.integer(max_delay) : 0;
            if (delay == 0) {
                engine::Network::send_to(socket, address, port, bytes);
            } else {
                held.push_back(
                    {polls + delay, socket, std::string(address), port, {bytes.begin(), bytes.end()}});
            }
        }
        return true;
    }
    std::vector<engine::NetEvent> poll(std::chrono::milliseconds wait) override {
        ++polls;
        for (auto it = held.begin(); it != held.end();) {
            if (it->due <= polls) {
                engine::Network::send_to(it->socket, it->ip, it->port, std::span(it->bytes));
                it = held.erase(it);
            } else {
                ++it;
            }
        }
        std::vector<engine::NetEvent> events = engine::Network::poll(wait);
        largest_poll = std::max(largest_poll, events.size());
        return events;
    }
    void faults(double loss_, double duplicate_, int max_delay_) {
        loss = loss_;
        duplicate = duplicate_;
        max_delay = max_delay_;
    }
    // Datagrams sent to the port whose bytes are exactly these.
    int count_sent(int port, std::vector<std::uint8_t> bytes) const {
        return static_cast<int>(std::count_if(
            sent.begin(), sent.end(), [&](const Sent& d) { return d.port == port && d.bytes == bytes; }));
    }

    std::vector<Sent> sent;
    std::size_t largest_poll = 0;  // the most events one poll handed out
    double loss = 0, duplicate = 0;
    int max_delay = 0;
    engine::Random random{7};

private:
    struct Held {
        long due;
        int socket;
        std::string ip;
        int port;
        std::vector<std::uint8_t> bytes;
    };
    std::deque<Held> held;
    long polls = 0;
};

// A port nobody listens on, for a master server that cannot be reached.
inline int closed_port() {
    engine::Network n;
    const int s = n.create_udp_socket("127.0.0.1", 0);
    return n.local_port(s);
}

class Peer {
public:
    // A world whose room runs at `frame_rate`, so that the engine's timeout G is 60 times that.
    // The kinds are the engine's alone unless a table is given.
    explicit Peer(int frame_rate, int use_skarn = 0, int debuglevel = 0,
                  const engine::KindTable& table = game::net_kinds_alone()) {
        world = std::make_unique<engine::World>(table, sprites);
        world->set_data(std::make_unique<game::Game>());
        engine::RoomDef room;
        room.name = "net_room";
        room.frame_rate = frame_rate;
        world->add_room(room);
        world->set_clock(&clock);
        world->start();
        engine::Entity& e = world->create(game::k::vorn, 0, 0);
        s = net::vorn_state(e);
        auto faulty = std::make_unique<FaultyNetwork>();
        network = faulty.get();
        s->network = std::move(faulty);
        s->sink = [this](std::string_view line) { lines.emplace_back(line); };
        s->debuglevel = debuglevel;
        s->use_skarn = use_skarn;
        s->traversal.reset();
        if (use_skarn == 1) {
            // The master server at an address where nobody answers: the clients punch directly.
            s->skarn_master_ip = "127.0.0.1";
            s->skarn_master_port = closed_port();
            net::vorn_attachTraversal(*world, skarn::make_skarn_traversal([this](std::string_view line) {
                lines.emplace_back(line);
            }));
        }
    }

    // A datagram from the address and port, handled as the engine handles every network event.
    void receive(const std::string& ip, int from_port, std::span<const std::uint8_t> bytes) {
        s->event.emplace();
        s->event->ip = ip;
        s->event->port = from_port;
        s->event->socket = s->socketOrServer;
        s->event->buffer = engine::ByteBuffer::from_bytes(bytes);
        net::vorn_networking(*world, *net::vorn_object(*world));
        s->event.reset();
    }
    void receive(const std::string& ip, int from_port, const net::CommandList& message) {
        engine::ByteBuffer b;
        net::fill_buffer(b, message);
        receive(ip, from_port, b.written());
    }
    // An acknowledgement of the pending packet with that hash.
    static net::CommandList acknowledgement(const std::string& acked) {
        return net::wrap_signed("ackackac",
                                net::player_message(net::vorn_packet::SIGNEDPACKET_ACCEPTED, acked));
    }

    int start_server(int maxclients = 2) { return net::vorn_serverStart(*world, 0, maxclients); }
    int start_client(const Peer& server) { return net::vorn_clientStart(*world, "127.0.0.1", server.port()); }
    void step() { world->step_frame(); }
    int port() const { return s->network->local_port(s->socketOrServer); }
    std::string key() const { return "127.0.0.1:" + std::to_string(port()); }
    int count(std::string_view text) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }
    bool logged(std::string_view text) const { return count(text) > 0; }
    const std::vector<std::string>& players() const { return *s->playerlist; }

    engine::SpriteBank sprites;
    engine::ManualClock clock;
    std::unique_ptr<engine::World> world;
    net::VornState* s = nullptr;
    FaultyNetwork* network = nullptr;
    std::vector<std::string> lines;
};

// Steps every peer once per frame, in the order given, until the condition holds; false when it never
// did within the frames.
template <class Condition>
bool step_until(std::initializer_list<Peer*> peers, int frames, Condition done) {
    for (int f = 0; f < frames; ++f) {
        if (done()) return true;
        for (Peer* p : peers) p->step();
    }
    return done();
}

inline void step_all(std::initializer_list<Peer*> peers, int frames) {
    for (int f = 0; f < frames; ++f)
        for (Peer* p : peers) p->step();
}

}  // namespace net_peers
