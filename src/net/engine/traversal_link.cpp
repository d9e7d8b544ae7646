/*
 * Passes the engine's traversal calls on to the attached layer. Each function tests s.traversal,
 * builds a TraversalContext from the world and s.network, and calls the method of the same name
 * without its prefix. s.network must therefore be set whenever a layer is attached. The context
 * lives only for the call, so a layer must not keep a pointer to it.
 */
#include "net/engine/traversal_link.h"

#include "engine/world.h"
#include "net/engine/vorn_state.h"

namespace net {
namespace {

// The layer's calls read the event the engine is handling; between events there is none to pass.
engine::NetEvent* current_event(VornState& s) { return s.event ? &*s.event : nullptr; }

}  // namespace

void skarn_config(engine::World& w, VornState& s, const std::string& master_ip, int master_port,
                  int reconnect_steps, int connection_timeouts, int debug, int silent) {
    if (!s.traversal) return;
    TraversalContext ctx{w, *s.network};
    s.traversal->config(ctx, master_ip, master_port, reconnect_steps, connection_timeouts, debug, silent);
}

int skarn_createServer(engine::World& w, VornState& s, int udp_socket, engine::ByteBuffer& buffer,
                       std::vector<std::string>* players, int max_clients) {
    if (!s.traversal) {
        vorn_debugger(w, s, "skarn_createServer", vlog::warning, "No traversal layer is attached.");
        // The same result as a failed start, so a caller needs no separate case for a missing
        // layer.
        return 0;
    }
    TraversalContext ctx{w, *s.network};
    return s.traversal->createServer(ctx, udp_socket, buffer, players, max_clients);
}

void skarn_serverPunch(engine::World& w, VornState& s) {
    if (!s.traversal) return;
    TraversalContext ctx{w, *s.network};
    s.traversal->serverPunch(ctx);
}

void skarn_serverNetworking(engine::World& w, VornState& s) {
    engine::NetEvent* ev = current_event(s);
    // The layer takes the event by reference, so without a current one there is nothing to call it
    // with. The event is the one held in s.event, and changes the layer makes to it are seen by
    // code that reads it afterwards.
    if (!s.traversal || !ev) return;
    TraversalContext ctx{w, *s.network};
    s.traversal->serverNetworking(ctx, *ev);
}

void skarn_stopServer(engine::World& w, VornState& s) {
    if (!s.traversal) return;
    TraversalContext ctx{w, *s.network};
    s.traversal->stopServer(ctx);
}

int skarn_createClient(engine::World& w, VornState& s, int udp_socket, const std::string& server_ip,
                       engine::ByteBuffer& buffer, int direct_connect, int server_port) {
    if (!s.traversal) {
        // 0 is also a valid id: the missing client shows in the next step, as any failed creation does.
        vorn_debugger(w, s, "skarn_createClient", vlog::warning, "No traversal layer is attached.");
        return 0;
    }
    TraversalContext ctx{w, *s.network};
    return s.traversal->createClient(ctx, udp_socket, server_ip, buffer, direct_connect, server_port);
}

int skarn_clientPunch(engine::World& w, VornState& s, int id) {
    if (!s.traversal) return 0;
    TraversalContext ctx{w, *s.network};
    return s.traversal->clientPunch(ctx, id);
}

void skarn_clientNetworking(engine::World& w, VornState& s, int id) {
    engine::NetEvent* ev = current_event(s);
    // As on the server side, both a layer and a current event are needed; the id only selects the
    // client.
    if (!s.traversal || !ev) return;
    TraversalContext ctx{w, *s.network};
    s.traversal->clientNetworking(ctx, id, *ev);
}

int skarn_clientIsConnected(engine::World& w, VornState& s, int id) {
    // Without a layer, every id counts as not connected.
    if (!s.traversal) return 0;
    TraversalContext ctx{w, *s.network};
    return s.traversal->clientIsConnected(ctx, id);
}

void skarn_stopClient(engine::World& w, VornState& s, int id) {
    if (!s.traversal) return;
    TraversalContext ctx{w, *s.network};
    s.traversal->stopClient(ctx, id);
}

}  // namespace net
