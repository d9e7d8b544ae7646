#pragma once
// Instance synchronisation and the room logic, as the engine's step, its dispatchers and its room
// events reach them: sending the variable groups that are due (sync_send.cpp), taking in the ones that
// arrive (sync_receive.cpp), and what room changes and removals do on each peer (rooms.cpp). The
// declarations that entities make are in mp.h (declare.cpp).
#include <optional>
#include <string>

#include "engine/entity.h"
#include "engine/net/byte_buffer.h"
#include "net/engine/packets.h"
#include "net/engine/vorn_state.h"

namespace engine {
class World;
}

namespace net {

// --- Sending ---------------------------------------------------------------------------------------
// The step: sends the variable groups that are due.
void vorn_syncInstances(engine::World& w, VornState& s);
// Builds and routes one update of one group, to everyone who should see it (no target) or, on the
// server, to one player key. The entity facts are passed in because the entity may be
// gone (the server relays from its backup).
void vorn_syncSingleVarGroup(engine::World& w, VornState& s, VarGroup& group,
                             const std::optional<std::string>& to, engine::EntityId instance,
                             const std::string& inst_hash, engine::KindId inst_object, int inst_stayAlive,
                             const std::string& inst_player);
// The inclusion rule for one value: 1 when it goes into the list.
int vorn_syncVar(VornState& s, CommandList& cmd_list, const VarGroup& group, engine::DataType datatype,
                 const engine::NetValue& newval, const std::string& varname, VarMap& prevSyncMap,
                 bool addName);
// Forced sends, carrying every value: every group owned by the player, to everyone who should see
// them; and (server) every group not its own, to one player.
void vorn_forceSyncLocalInstances(engine::World& w, VornState& s, const std::string& phash);
void vorn_serverSendAllInstances(engine::World& w, VornState& s, const std::string& target);

// --- Receiving -------------------------------------------------------------------------------------
// An INSTANCE_VARGROUP, read from just behind its id; `description` collects the log's description.
void vorn_recieveVarGroup(engine::World& w, VornState& s, std::string& description);
// The tolerance rule: the value to keep.
engine::NetValue vorn_RecieveVar(const std::optional<engine::NetValue>& current,
                                 const engine::NetValue& newval, double tolerance, int datatype);
// Creates a copy of another peer's entity at (-100, -100), its creation handler seeing that it is one,
// and files it under the hash; null when the kind is none that synchronises.
engine::Entity* vorn_createNetworkInstance(engine::World& w, VornState& s, const std::string& hash,
                                           engine::KindId kind, const std::string& owner);
// Lets go of an entity's registration: its groups leave the group list and its maps are freed. The
// entity itself stays, and so do its entries in the instance maps.
void vorn_cleanUpInstance(engine::World& w, VornState& s, engine::Entity& e);
int vorn_isStayAlive(engine::World& w, const VornState& s, const std::string& hash);

// --- Rooms and removals ----------------------------------------------------------------------------
// The room events of the engine entity; a client without traversal also runs the room start when
// its connection is accepted.
void vorn_roomstart(engine::World& w, VornState& s);
void vorn_roomend(engine::World& w, VornState& s);
void vorn_serverBroadcastRoomChange(engine::World& w, VornState& s, const std::string& phash);
void vorn_serverRecreateInstancesLocal(engine::World& w, VornState& s);

// The messages of the room logic, each read from just behind its id.
void vorn_serverHandleInstanceRemoved(engine::World& w, VornState& s);  // CLIENT_INSTANCEREMOVED
void vorn_serverHandleRoomChange(engine::World& w, VornState& s);       // CLIENT_ROOMCHANGE
void vorn_clientHandleInstanceRemoved(engine::World& w, VornState& s);  // SERVER_INSTANCEREMOVED

// Removal notices: a client's of its own entity to the server; the server's to one player key, or to
// every client without one.
void vorn_clientBroadcastUnsync(engine::World& w, VornState& s, const std::string& instancehash);
void vorn_serverBroadcastUnsync(engine::World& w, VornState& s, const std::string& instancehash,
                                const std::optional<std::string>& target = std::nullopt);
// Drops the server's backup of an entity and the group records it names.
void vorn_serverRemoveBackup(engine::World& w, VornState& s, const std::string& instancehash);

}  // namespace net
