#pragma once
// The traversal layer as the multiplayer engine reaches it: a net::Traversal that the game attaches to
// the engine entity (vorn_attachTraversal) and that the engine owns from then on. Each call takes the
// frame rate of the room current at that moment and the world's dialogs for the layer's message boxes.
#include <memory>
#include <string>
#include <vector>

#include "net/engine/traversal_link.h"
#include "net/traversal/skarn.h"

namespace skarn {

class SkarnTraversal final : public net::Traversal {
public:
    explicit SkarnTraversal(SkarnSink sink = {}) : skarn_(std::move(sink)) {}

    void config(net::TraversalContext& ctx, const std::string& master_ip, int master_port,
                int reconnect_steps, int connection_timeouts, int debug, int silent) override;
    int createServer(net::TraversalContext& ctx, int udp_socket, engine::ByteBuffer& buffer,
                     std::vector<std::string>* players, int max_clients) override;
    void serverPunch(net::TraversalContext& ctx) override;
    void serverNetworking(net::TraversalContext& ctx, engine::NetEvent& event) override;
    void stopServer(net::TraversalContext& ctx) override;
    int createClient(net::TraversalContext& ctx, int udp_socket, const std::string& server_ip,
                     engine::ByteBuffer& buffer, int direct_connect, int server_port) override;
    int clientPunch(net::TraversalContext& ctx, int id) override;
    void clientNetworking(net::TraversalContext& ctx, int id, engine::NetEvent& event) override;
    int clientIsConnected(net::TraversalContext& ctx, int id) override;
    void stopClient(net::TraversalContext& ctx, int id) override;

    Skarn& layer() { return skarn_; }
    const Skarn& layer() const { return skarn_; }

private:
    static SkarnEnv env(net::TraversalContext& ctx);

    Skarn skarn_;
};

std::unique_ptr<net::Traversal> make_skarn_traversal(SkarnSink sink = {});

}  // namespace skarn
