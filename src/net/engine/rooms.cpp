// Rooms and the lifetime of synchronised entities across peers. The server records every player's
// room and mirrors an entity only to the players in its owner's room (a stay-alive entity to all). A
// peer that enters a room announces it and sends its own entities again in full; one that leaves a room
// ends its own entities that do not go along, and every peer drops its copies of them. The server keeps
// a backup of every other player's entity, from which it relays and re-creates its copies.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/world.h"
#include "net/engine/mp.h"
#include "net/engine/room_sync.h"
#include "net/engine/session.h"
#include "net/engine/signed_packets.h"
#include "net/engine/sync_values.h"
#include "net/engine/vorn.h"

namespace net {
namespace {

// The key under which the server files its own room in playerrooms. The room-change broadcast
// compares against it to tell its own entry from those of the clients.
constexpr const char* self_key = "0:0";

CommandList hash_message(vorn_packet p, const std::string& hash) { return player_message(p, hash); }

std::string removal_category(const std::string& hash) { return hash + "__REMOVE_"; }

// The owner of an entry: the backup's when the server keeps one, else the living entity's.
std::optional<std::string> owner_of(engine::World& w, VornState& s, const std::string& hash,
                                    engine::EntityId id) {
    // The backup is asked first because it can still name the owner after the server's copy of the
    // entity has been destroyed.
    if (s.serverBackup) {
        if (const ServerBackup* b = s.serverBackup->find(hash)) return b->player;
    }
    if (engine::Entity* e = w.get(id)) {
        if (const std::string* owner = vorn_entity_owner(*e)) return *owner;
    }
    return std::nullopt;
}

// Goes from the player hash back to its key in playermap, then from the key to the room, and gives
// -1 when either step finds nothing. Clients report rooms as u16, so -1 matches none of theirs.
int room_of(const VornState& s, const std::string& player) {
    if (!s.playermap || !s.playerrooms) return -1;
    const auto key = vorn_map_find_key(*s.playermap, player);
    if (!key) return -1;
    const int* room = s.playerrooms->find(*key);
    return room ? *room : -1;
}

// The ids in the result can go stale while a caller walks it, since the loop body may destroy
// entities. Callers therefore look each id up in the world again before using it.
std::vector<std::pair<std::string, engine::EntityId>> entries_of(const InstanceMap& map) {
    return {map.begin(), map.end()};
}

}  // namespace

// --- Room start and end ----------------------------------------------------------------------------

void vorn_roomstart(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_roomstart";
    if (s.started != 1 || s.isConnected != 1) return;
    vorn_debugger(w, s, tag, vlog::debug, "ROOMSTART triggered!");
    if (s.isServer != 1) {
        // A client does not touch the room records itself. It reports its room, and
        // vorn_serverHandleRoomChange does for it what the lines after this block do directly for
        // the server.
        CommandList message(2);
        message[0].type = engine::DataType::s8;
        message[0].value = packet_id(vorn_packet::CLIENT_ROOMCHANGE);
        message[1].type = engine::DataType::u16;
        message[1].value = std::int64_t{w.room_index()};
        vorn_createSignedPacket(w, s, std::move(message), Target::server(), vorn_hash(s));
        vorn_debugger(w, s, tag, vlog::traffic, "Creating signed packet vorn_packet.CLIENT_ROOMCHANGE");
        vorn_forceSyncLocalInstances(w, s, s.playerhash);
        return;
    }
    vorn_debugger(w, s, tag, vlog::debug, "Noting own room.");
    // Has to come before the broadcast, which works from playerrooms and would otherwise still see
    // the room the server has just left.
    if (s.playerrooms) s.playerrooms->insert_or_assign(self_key, w.room_index());
    vorn_serverBroadcastRoomChange(w, s, s.playerhash);
    vorn_serverRecreateInstancesLocal(w, s);
}

void vorn_roomend(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_roomend";
    if (s.started != 1 || s.isConnected != 1) return;
    vorn_debugger(w, s, tag, vlog::debug, "ROOMEND triggered!");
    // A copy of the walk: unsyncing and dropping change the map, and each entry is seen once.
    for (const auto& [hash, id] : entries_of(s.globalInstances)) {
        engine::Entity* e = w.get(id);
        // An entry whose entity is already gone is passed over and stays in the map; on the server
        // it remains a candidate for re-creation.
        if (!e || vorn_isStayAlive(w, s, hash) == 1) continue;
        const std::string* owner = vorn_entity_owner(*e);
        // An entity without a known owner is treated like another player's copy, not like one of
        // this peer's own.
        if (!owner || *owner != s.playerhash) {
            vorn_debugger(w, s, tag, vlog::debug, "Unregistered a global instance " + hash + "!");
            // The server keeps the entry because vorn_serverRecreateInstancesLocal walks this map
            // to find the copies it has to make again.
            if (s.isServer != 1) s.globalInstances.erase(hash);
            if (e->persistent) {
                vorn_debugger(w, s, tag, vlog::info, "Destroyed a persistent global instance " + hash + "!");
                // A persistent copy would outlast the room, so it has to be ended explicitly.
                w.destroy(*e);
            }
        } else if (!e->persistent) {
            // A persistent entity of this peer's own goes along to the next room, so it skips this
            // branch and keeps its registration.
            vorn_debugger(w, s, tag, vlog::debug, "Unregistered a local instance " + hash + "!");
            mp_unsync(w, *e);
        }
    }
}

// Tells the players who no longer share a room with `phash` to drop that player's entities. The
// caller must have stored the new room in playerrooms first, because the comparison below starts
// from it.
void vorn_serverBroadcastRoomChange(engine::World& w, VornState& s, const std::string& phash) {
    const int mover_room = room_of(s, phash);
    vorn_debugger(w, s, "vorn_serverBroadcastRoomChange", vlog::debug,
                  "Someone changed room, telling other players to unsync the instances if needed");
    if (s.playerrooms) {
        // Walks a copy, so that the loop does not depend on the calls inside it leaving
        // playerrooms untouched.
        const CounterMap rooms = *s.playerrooms;
        for (const auto& [hash, id] : entries_of(s.globalInstances)) {
            const auto owner = owner_of(w, s, hash, id);
            if (!owner || *owner != phash || vorn_isStayAlive(w, s, hash) == 1) continue;
            for (const auto& [key, room] : rooms) {
                // Say the mover is a client now in room 3, and the records hold 0:0 in room 1, one
                // client in 3 and another in 2. The server destroys its own copy, the client in 3
                // is told nothing, and the one in 2 gets a removal notice.
                if (room == mover_room) continue;
                if (key == self_key) {
                    // The server's copy goes; its entry and backup stay, for relaying and re-creation.
                    if (engine::Entity* e = w.get(id)) w.destroy(*e);
                } else {
                    vorn_serverBroadcastUnsync(w, s, hash, key);
                }
            }
        }
    }
    // Runs whoever moved: the server's own entities are sent again in full, so a player who has
    // just come into its room receives their current values.
    vorn_forceSyncLocalInstances(w, s, s.playerhash);
}

void vorn_serverRecreateInstancesLocal(engine::World& w, VornState& s) {
    vorn_debugger(w, s, "vorn_serverRecreateInstancesLocal", vlog::debug,
                  "Recreating local missing instances...");
    if (!s.serverBackup) return;
    const int here = w.room_index();
    for (const auto& [hash, id] : entries_of(s.globalInstances)) {
        // Entries with a living entity are left alone, so a repeated run makes no second copy.
        if (w.exists(id)) continue;
        const ServerBackup* found = s.serverBackup->find(hash);
        if (!found || found->player == s.playerhash) continue;
        // With the server in room 4, an entity whose owner is in 4 is made again. If the owner is
        // in 2, or has no known room (-1), that happens only when the backup's stayAlive is 1.
        if (room_of(s, found->player) != here && found->stayAlive != 1) continue;
        const ServerBackup backup = *found;  // the creation handler may change the engine's maps
        engine::Entity* e = vorn_createNetworkInstance(w, s, hash, backup.object, backup.player);
        if (!e) continue;
        for (const BuiltinSlot& slot : all_builtin_slots()) {
            // A standard field missing from the backup keeps the value it got at creation.
            if (const engine::NetValue* v = backup.backupVars.find(slot.name)) slot.set(*e, number_of(*v));
        }
        // Comes after the loop because the slots may have changed the position directly in the
        // entity.
        w.moved(*e);
        // The whole set of backed-up variables has to be in place before the end step runs, since
        // that handler reads the mapped fields from it.
        if (MpFields* f = vorn_registration(*e)) f->vorn_mp_vars = backup.backupVars;
        // It takes its mapped fields out of its variables at once, as it does at every end step.
        if (const engine::Handler end_step = w.kinds().get(e->kind).on.end_step; end_step && w.exists(e->id))
            end_step(w, *e);
    }
}

// --- Removals ------------------------------------------------------------------------------------

void vorn_clientBroadcastUnsync(engine::World& w, VornState& s, const std::string& instancehash) {
    vorn_debugger(w, s, "vorn_clientBroadcastUnsync", vlog::traffic,
                  "Creating signed packet vorn_packet.CLIENT_INSTANCEREMOVED for server");
    // Clears what is still queued for this entity before the notice is made. The notice's own
    // category also contains the hash, so clearing afterwards could take the notice with it.
    vorn_removeSignedPacketsByCatFilter(w, s, instancehash);
    vorn_createSignedPacket(w, s, hash_message(vorn_packet::CLIENT_INSTANCEREMOVED, instancehash),
                            Target::server(), removal_category(instancehash));
}

// Serves two cases: after a room change one player key loses sight of an entity that lives on, and
// after a real removal no target is given and all clients are told.
void vorn_serverBroadcastUnsync(engine::World& w, VornState& s, const std::string& instancehash,
                                const std::optional<std::string>& target) {
    constexpr const char* tag = "vorn_serverBroadcastUnsync";
    if (target) {
        vorn_debugger(w, s, tag, vlog::traffic,
                      "Creating signed packet vorn_packet.SERVER_INSTANCEREMOVED for " + *target);
    } else {
        vorn_debugger(w, s, tag, vlog::traffic,
                      "Creating signed packet vorn_packet.SERVER_INSTANCEREMOVED for all clients");
    }
    vorn_removeSignedPacketsByCatFilter(w, s, instancehash);
    vorn_createSignedPacket(w, s, hash_message(vorn_packet::SERVER_INSTANCEREMOVED, instancehash),
                            target ? Target::player(*target) : Target::all(), removal_category(instancehash));
}

void vorn_serverRemoveBackup(engine::World&, VornState& s, const std::string& instancehash) {
    if (!s.serverBackup) return;
    ServerBackup* b = s.serverBackup->find(instancehash);
    if (!b) return;
    if (s.grouplist) {
        auto& list = *s.grouplist;
        for (const auto& [name, weak] : b->groups) {
            // The backup holds its groups weakly. A group that has already been freed yields null
            // here and is skipped.
            const std::shared_ptr<VarGroup> group = weak.lock();
            if (!group) continue;
            // Shared pointers compare by address, so a group of another entity with the same name
            // or contents is not mistaken for this one.
            const auto it = std::find(list.begin(), list.end(), group);
            if (it != list.end()) list.erase(it);
        }
    }
    // Must stay last: `b` points at the stored backup, and the loop above reads its groups.
    s.serverBackup->erase(instancehash);
}

// --- The messages ----------------------------------------------------------------------------------

void vorn_serverHandleRoomChange(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_serverNetworking";
    if (!s.event || !s.playermap || !s.playerrooms) return;
    const auto room = s.event->buffer.read_u16();
    if (!room) return;
    const std::string key = player_key(s.event->ip, s.event->port);
    const std::string contents = "room: " + std::to_string(*room) + ",";
    vorn_debugger(w, s, tag, vlog::info, "Player " + key + " moved to room " + std::to_string(*room) + "!");
    // Stored before the two calls below, which depend on the new room. For a move from room 2 to
    // 5, players still in 2 are told to drop the mover's entities because the record already says
    // 5.
    s.playerrooms->insert_or_assign(key, *room);
    vorn_serverSendAllInstances(w, s, key);
    // Rooms are filed by player key but entities by the owner's hash, hence this lookup. A sender
    // without a playermap entry gets its room recorded, but no broadcast follows.
    if (const std::string* hash = s.playermap->find(key)) {
        const std::string mover = *hash;
        vorn_serverBroadcastRoomChange(w, s, mover);
    }
    vorn_debugger(w, s, tag, vlog::traffic,
                  "Recieved vorn_packet.CLIENT_ROOMCHANGE from " + key + " with content {" + contents + "}");
}

void vorn_serverHandleInstanceRemoved(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_serverNetworking";
    if (!s.event || !s.playermap) return;
    const auto hash = s.event->buffer.read_string();
    // A hash that is cut short, or longer than the 64 allowed, ends the handling before anything
    // is logged or changed.
    if (!hash || hash->size() > max_name_length) return;
    const std::string key = player_key(s.event->ip, s.event->port);
    const std::string contents = "hash: " + *hash + ",";
    vorn_debugger(w, s, tag, vlog::debug,
                  "Player " + key + " removed instance " + *hash + "! Remove local and then broadcast!");
    // A client removes only its own entities.
    const std::string* sender = s.playermap->find(key);
    // The entry may be missing while a backup still exists; the owner then comes from the backup,
    // and the removal can go ahead.
    const engine::EntityId* entry = s.globalInstances.find(*hash);
    const auto owner = owner_of(w, s, *hash, entry ? *entry : engine::kNoEntity);
    // An unknown sender, an unknown owner and a mismatch all end here. So does a repeated notice,
    // since the first one erased the backup and the entry that named the owner.
    if (!sender || !owner || *owner != *sender) {
        vorn_debugger(w, s, tag, vlog::warning,
                      "Ignored the removal of instance " + *hash + " from " + key +
                          ": it is not one of the sender's own.");
        return;
    }
    if (entry) {
        if (engine::Entity* e = w.get(*entry)) {
            // Releasing the registration needs the living entity, so it precedes the destruction.
            // It leaves the instance maps as they are, which is why the entry is erased separately
            // below.
            vorn_cleanUpInstance(w, s, *e);
            w.destroy(*e);
        }
    }
    vorn_serverRemoveBackup(w, s, *hash);
    s.globalInstances.erase(*hash);
    vorn_serverBroadcastUnsync(w, s, *hash);
    vorn_debugger(
        w, s, tag, vlog::traffic,
        "Recieved vorn_packet.CLIENT_INSTANCEREMOVED from " + key + " with content {" + contents + "}");
}

void vorn_clientHandleInstanceRemoved(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_clientNetworking";
    if (!s.event) return;
    const auto hash = s.event->buffer.read_string();
    // A truncated message is dropped here, before any entity is touched.
    if (!hash) return;
    const std::string contents = "hash: " + *hash + ",";
    vorn_debugger(w, s, tag, vlog::debug, "Server said, remove instance " + *hash + "!");
    if (s.localInstances.contains(*hash)) {
        // Only its owner ends an entity; the server never has a reason to end one of ours.
        vorn_debugger(w, s, tag, vlog::warning,
                      "Kept own instance " + *hash + " that the server said to remove.");
        return;
    }
    if (const engine::EntityId* entry = s.globalInstances.find(*hash)) {
        if (engine::Entity* e = w.get(*entry)) {
            vorn_cleanUpInstance(w, s, *e);
            w.destroy(*e);
        }
    }
    // Stands outside the block above so that an entry whose entity has already gone is dropped as
    // well.
    s.globalInstances.erase(*hash);
    vorn_debugger(w, s, tag, vlog::traffic,
                  "Recieved vorn_packet.SERVER_INSTANCEREMOVED from server with content {" + contents + "}");
}

}  // namespace net
