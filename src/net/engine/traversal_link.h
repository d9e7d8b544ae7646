#pragma once
// How the engine reaches the NAT-traversal layer. The engine builds and runs without one: it holds a
// `Traversal` that is null until the game attaches one (vorn_attachTraversal), and it calls it only
// while `use_skarn` is 1. With none attached, every call below does nothing and reports what a layer
// with no server and no clients would: a server that will not start, a client that is gone.
#include <string>
#include <vector>

#include "engine/net/byte_buffer.h"
#include "engine/net/network.h"

namespace engine {
class World;
}

namespace net {

struct VornState;

// What every traversal call may use: the world (the current room's frame rate, the dialogs for the
// layer's message boxes) and the engine's sockets, on which the layer sends and receives.
struct TraversalContext {
    engine::World& world;
    engine::Network& network;
};

// The traversal layer's operations, by the engine's names without their `skarn_` prefix. The byte
// buffer and the player list passed at server start belong to the engine and outlive the layer's use
// of them; the layer writes its datagrams into the buffer from offset 0, as every sender does.
class Traversal {
public:
    virtual ~Traversal() = default;
    virtual void config(TraversalContext& ctx, const std::string& master_ip, int master_port,
                        int reconnect_steps, int connection_timeouts, int debug, int silent) = 0;
    // 1 started, 0 failed. `players` is null when the engine has no player list; the layer takes
    // in punching clients only while the list has room for `max_clients`.
    virtual int createServer(TraversalContext& ctx, int udp_socket, engine::ByteBuffer& buffer,
                             std::vector<std::string>* players, int max_clients) = 0;
    virtual void serverPunch(TraversalContext& ctx) = 0;
    // Every network event comes through, those without bytes too.
    virtual void serverNetworking(TraversalContext& ctx, engine::NetEvent& event) = 0;
    virtual void stopServer(TraversalContext& ctx) = 0;
    // The client id; 0 is also what a failed creation gives.
    virtual int createClient(TraversalContext& ctx, int udp_socket, const std::string& server_ip,
                             engine::ByteBuffer& buffer, int direct_connect, int server_port) = 0;
    virtual int clientPunch(TraversalContext& ctx, int id) = 0;
    virtual void clientNetworking(TraversalContext& ctx, int id, engine::NetEvent& event) = 0;
    virtual int clientIsConnected(TraversalContext& ctx, int id) = 0;
    virtual void stopClient(TraversalContext& ctx, int id) = 0;
};

// The engine's calls into the layer; the callers test `use_skarn` first.
void skarn_config(engine::World& w, VornState& s, const std::string& master_ip, int master_port,
                  int reconnect_steps, int connection_timeouts, int debug, int silent);
int skarn_createServer(engine::World& w, VornState& s, int udp_socket, engine::ByteBuffer& buffer,
                       std::vector<std::string>* players, int max_clients);
void skarn_serverPunch(engine::World& w, VornState& s);
void skarn_serverNetworking(engine::World& w, VornState& s);  // the current network event
void skarn_stopServer(engine::World& w, VornState& s);
int skarn_createClient(engine::World& w, VornState& s, int udp_socket, const std::string& server_ip,
                       engine::ByteBuffer& buffer, int direct_connect, int server_port);
int skarn_clientPunch(engine::World& w, VornState& s, int id);
void skarn_clientNetworking(engine::World& w, VornState& s, int id);  // the current network event
int skarn_clientIsConnected(engine::World& w, VornState& s, int id);
void skarn_stopClient(engine::World& w, VornState& s, int id);

}  // namespace net
