#include "net/traversal/skarn_traversal.h"

#include "engine/world.h"

namespace skarn {

SkarnEnv SkarnTraversal::env(net::TraversalContext& ctx) {
    // Between rooms (before the first one starts) there is no room rate; the game's rooms run at 60.
    const int rate = ctx.world.room_index() >= 0 ? ctx.world.frame_rate() : 60;
    return SkarnEnv{ctx.network, rate, ctx.world.dialogs()};
}

void SkarnTraversal::config(net::TraversalContext& ctx, const std::string& master_ip, int master_port,
                            int reconnect_steps, int connection_timeouts, int debug, int silent) {
    SkarnEnv e = env(ctx);
    skarn_.skarn_config(e, master_ip, master_port, reconnect_steps, connection_timeouts, debug, silent);
}

int SkarnTraversal::createServer(net::TraversalContext& ctx, int udp_socket, engine::ByteBuffer& buffer,
                                 std::vector<std::string>* players, int max_clients) {
    SkarnEnv e = env(ctx);
    return skarn_.skarn_createServer(e, udp_socket, &buffer, players, max_clients);
}

void SkarnTraversal::serverPunch(net::TraversalContext& ctx) {
    SkarnEnv e = env(ctx);
    skarn_.skarn_serverPunch(e);
}

void SkarnTraversal::serverNetworking(net::TraversalContext& ctx, engine::NetEvent& event) {
    SkarnEnv e = env(ctx);
    skarn_.skarn_serverNetworking(e, event);
}

void SkarnTraversal::stopServer(net::TraversalContext& ctx) {
    SkarnEnv e = env(ctx);
    skarn_.skarn_stopServer(e);
}

int SkarnTraversal::createClient(net::TraversalContext& ctx, int udp_socket, const std::string& server_ip,
                                 engine::ByteBuffer& buffer, int direct_connect, int server_port) {
    SkarnEnv e = env(ctx);
    return skarn_.skarn_createClient(e, udp_socket, server_ip, &buffer, direct_connect, server_port);
}

int SkarnTraversal::clientPunch(net::TraversalContext& ctx, int id) {
    SkarnEnv e = env(ctx);
    return skarn_.skarn_clientPunch(e, id);
}

void SkarnTraversal::clientNetworking(net::TraversalContext& ctx, int id, engine::NetEvent& event) {
    SkarnEnv e = env(ctx);
    skarn_.skarn_clientNetworking(e, id, event);
}

int SkarnTraversal::clientIsConnected(net::TraversalContext& ctx, int id) {
    SkarnEnv e = env(ctx);
    return skarn_.skarn_clientIsConnected(e, id);
}

void SkarnTraversal::stopClient(net::TraversalContext& ctx, int id) {
    SkarnEnv e = env(ctx);
    skarn_.skarn_stopClient(e, id);
}

std::unique_ptr<net::Traversal> make_skarn_traversal(SkarnSink sink) {
    return std::make_unique<SkarnTraversal>(std::move(sink));
}

}  // namespace skarn
