#pragma once
// Everything the multiplayer engine keeps lives in its one entity of kind `vorn`, in this record. The
// names are the engine's own (lower camel case, `skarn_` for what the traversal layer is handed).
//
// Containers that a session start creates are std::optional and stay empty ("not created yet") until
// then; a session stop leaves them as they are. Maps are engine::OrderedMap and lists std::vector:
// both iterate in insertion order, and the walks over them (the ping pass, "first key holding this
// value", "first entity of this player") depend on that order.
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/entity.h"
#include "engine/kind.h"
#include "engine/net/byte_buffer.h"
#include "engine/net/network.h"
#include "engine/net/ordered_map.h"
#include "engine/secure_random.h"
#include "net/engine/packets.h"
#include "net/engine/signed_packets.h"
#include "net/engine/traversal_link.h"
#include "net/engine/vorn_log.h"

namespace net {

using StringMap = engine::OrderedMap<std::string, std::string>;
using CounterMap = engine::OrderedMap<std::string, int>;
using VarMap = engine::OrderedMap<std::string, engine::NetValue>;
using InstanceMap = engine::OrderedMap<std::string, engine::EntityId>;  // instance hash -> entity

// One declared variable group of a synchronised entity.
struct VarGroup {
    std::vector<std::string> variables;  // declaration order; empty for the built-in kinds
    int datatype = 0;                    // a data-type code, or 100, 101, 102 for the built-in kinds
    int type = 0;                        // 0 plain, 1 signed, 2 signed and changed values only
    double interval = 0;
    double tolerance = 0;
    std::string name;
    double counter = 1;  // passes left until the next send
    engine::EntityId instance;
    std::string instancehash;
    // The category its signed updates go under, instance hash + "_" + name, made once for the hash
    // it was made for.
    std::string category;
    std::string category_of;
};

// The server's last known state of another player's entity. It names the entity's group records
// without owning them: a record freed with the entity's registration is simply gone from here.
struct ServerBackup {
    engine::OrderedMap<std::string, std::weak_ptr<VarGroup>> groups;
    engine::KindId object = engine::kNoKind;
    std::string player;
    int stayAlive = 0;
    VarMap backupVars;
    VarMap syncVars;
};

// What `mp_sync` gives a synchronised entity besides its owner and instance hash (which the game keeps
// in its own fields, the seam's `mp_player` and `mp_id`). The entity holds it in the slot the seam's
// `mp_fields` names, so it goes with the entity; an empty slot is an entity that is not registered.
// The group records are shared with the engine's group list, which keeps sending them while they
// stand in it.
struct MpFields final : engine::EntityData {
    engine::KindId vorn_mp_object = engine::kNoKind;
    engine::OrderedMap<std::string, std::shared_ptr<VarGroup>> vorn_mp_groups;
    VarMap vorn_mp_vars;
    VarMap vorn_mp_vars_sync;
    std::optional<VarMap> vorn_mp_vars_recv;  // network instances only; nothing reads or writes it
    int vorn_mp_stayAlive = 0;
};

// The engine's state table, each variable at its value after initialisation.
struct VornVars {
    int debuglevel = 3;
    int use_skarn = 1;
    std::string skarn_master_ip = "127.0.0.1";
    int skarn_master_port = 6510;
    int skarn_rctintv = 0;   // 180 seconds of frames, set from the room's rate
    int global_timeout = 0;  // G: 60 seconds of frames, set from the room's rate
    int started = 0;
    int isServer = 0;
    int isConnected = 0;
    int skarn_client_id = 0;
    int socketOrServer = -1;
    std::string server_ip;
    int server_port = 0;
    // The one outgoing buffer: every datagram is written here from offset 0 and sent as written.
    engine::ByteBuffer buffer{256};
    std::optional<std::vector<std::string>> skarn_playerlist;  // player keys the traversal layer connected
    std::optional<StringMap> playermap;                        // player key -> player hash
    std::string playerhash;
    int client_timeout = 0;
    int clientStopped = 0;
    int clientTimeoutSend = 0;
    int clientTimeoutRecv = 0;
    std::optional<CounterMap> serverTimeoutSend;     // player key -> ping counter
    std::optional<CounterMap> serverTimeoutRecv;     // player key -> frames left before the client is lost
    std::optional<SignedPacketStore> signedPackets;  // oldest first
    std::optional<CategoryMap> signedPacketsCategories;         // full category -> hash of its newest packet
    std::vector<std::string> signedPacketsInCache;              // hashes already received and processed
    std::unordered_set<std::string> signedPacketsInCacheIndex;  // the same hashes, to look up at once
    AckStreams ackStreams;                // the acknowledgements of updates, by stream (signed_packets.h)
    engine::ByteBuffer packetBytes{256};  // where a signed packet's message is encoded, once
    InstanceMap localInstances;
    InstanceMap globalInstances;
    int tmp_creatingNetworkInstance = 0;
    std::string tmp_creatingNetworkInstanceHash;
    std::optional<CounterMap> playerrooms;                                      // player key -> room number
    std::optional<engine::OrderedMap<std::string, ServerBackup>> serverBackup;  // instance hash -> backup
    int syncForce = 0;
    std::optional<std::vector<std::string>> playerlist;  // player hashes, own included
    int tmp_instanceForceCreated = 0;
    std::optional<std::vector<std::shared_ptr<VarGroup>>> grouplist;
};

struct VornState final : engine::EntityData, VornVars {
    VornState();
    ~VornState() override;
    VornState(const VornState&) = delete;
    VornState& operator=(const VornState&) = delete;

    // vorn_hash draws from a generator of its own, a cipher keyed from the operating system: the game's
    // shared generator is seeded from known values (replays, the clock), and a hash that can be
    // foreseen from the ones seen lets anyone forge an acknowledgement.
    engine::SecureRandom hash_random;
    // The server holds at most the clients it was started for; further endpoints are ignored.
    int maxclients = 0;
    // Server: clients that have not yet acknowledged anything, and how many datagrams the server may
    // still send each (session.h, "Unproven clients").
    engine::OrderedMap<std::string, int> sendAllowance;
    LogSink sink;  // empty: the debug output
    // The network event being handled: "ip", "port", "id" (the receiving `socket`), "buffer" (the bytes,
    // which the handlers rewind and read) and "type". Empty between events.
    std::optional<engine::NetEvent> event;
    bool polling = false;  // the world hands this entity its network events each frame
    std::unique_ptr<engine::Network> network;
    // Last, so that it goes first: it keeps pointers into the buffer and the player list above.
    std::unique_ptr<Traversal> traversal;
};

// The state of an engine entity; null for an entity of another kind.
VornState* vorn_state(engine::Entity& e);

}  // namespace net
