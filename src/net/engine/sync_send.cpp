// Sending variable groups: the per-frame pass that decides which groups are due, how one update is
// built from the entity (or, on the server, from its backup of another player's entity) and to whom
// it goes, and the forced sends that carry every value.
#include <iterator>
#include <utility>

#include "engine/world.h"
#include "net/engine/mp.h"
#include "net/engine/room_sync.h"
#include "net/engine/session.h"
#include "net/engine/signed_packets.h"
#include "net/engine/sync_values.h"
#include "net/engine/vorn.h"

namespace net {
namespace {

// Player key that a directed server send is dropped for; vorn_syncSingleVarGroup returns when its
// target equals it.
constexpr const char* self_key = "0:0";

// What an update needs to know of its entity.
struct Facts {
    engine::KindId object = engine::kNoKind;
    // Stays empty when the entity has no owner recorded, and a client then sends nothing for it.
    std::string player;
    int stayAlive = 0;
};

// The facts of a record's entity: from the entity while it is registered here, else on the server
// from the backup under the record's hash; none when neither is there.
std::optional<Facts> facts_of(engine::World& w, VornState& s, const VarGroup& g) {
    // The live entity wins over a backup. An entity that exists but has no registration falls
    // through to the backup, as a missing one does.
    if (engine::Entity* e = w.get(g.instance)) {
        if (const MpFields* f = vorn_registration(*e)) {
            const std::string* owner = vorn_entity_owner(*e);
            return Facts{f->vorn_mp_object, owner ? *owner : std::string(), f->vorn_mp_stayAlive};
        }
    }
    // A client never gets past this test, so a client record whose entity is gone has no facts and
    // vorn_syncInstances drops it.
    if (s.isServer == 1 && s.serverBackup) {
        if (const ServerBackup* b = s.serverBackup->find(g.instancehash))
            return Facts{b->object, b->player, b->stayAlive};
    }
    return std::nullopt;
}

void append(CommandList& list, engine::DataType type, engine::NetValue value) {
    list.emplace_back();
    list.back().type = type;
    list.back().value = std::move(value);
}

// The value section from the entity itself: the sender's own entities (and, on the server, those it
// holds no backup for). 0 values: nothing to send.
int vorn_clientSyncSingleVarGroup(engine::World& w, VornState& s, CommandList& list, VarGroup& g,
                                  engine::EntityId instance) {
    engine::Entity* e = w.get(instance);
    MpFields* f = e ? vorn_registration(*e) : nullptr;
    if (!f) return 0;
    // Built-in slots are told apart by position, so no names and no count are written. With data
    // type 102 and only x changed, the section is 1, the x value, 0, and the result is 1. When
    // nothing changed it still holds the two 0 flags, and the caller discards them because the
    // result is 0.
    if (is_builtin(g.datatype)) {
        int count = 0;
        for (const BuiltinSlot& slot : builtin_slots(g.datatype))
            count += vorn_syncVar(s, list, g, slot.type, wire_value(slot.type, slot.get(*e)), slot.name,
                                  f->vorn_mp_vars_sync, false);
        return count;
    }
    const auto type = engine::data_type_from_code(g.datatype);
    if (!type) return 0;
    // Remembered as an index, since later appends may move the list's elements. The count is
    // unknown until the loop has asked vorn_syncVar about each variable.
    const std::size_t count_at = list.size();
    append(list, engine::DataType::u8, std::int64_t{0});
    int count = 0;
    for (const std::string& name : g.variables) {
        const engine::NetValue* v = f->vorn_mp_vars.find(name);
        if (!v) return 0;
        // The type of a user variable is chosen by the group and not by the value, so a text in a
        // numeric group, or a number in a text group, has to be caught before it is listed.
        if (!value_fits(*type, *v)) {
            vorn_debugger(w, s, "vorn_clientSyncSingleVarGroup", vlog::warning,
                          "Variable " + name + " of group " + g.name +
                              " holds a value its data type cannot carry; " + "the group is not sent.");
            return 0;
        }
        count += vorn_syncVar(s, list, g, *type, *v, name, f->vorn_mp_vars_sync, true);
    }
    // Only listed variables are counted: two changed out of five give a 2 here, followed by two
    // pairs of name and value.
    list[count_at].value = std::int64_t{count};
    return count;
}

// The value section from the server's backup of another player's entity.
int vorn_serverSyncSingleVarGroup(VornState& s, CommandList& list, VarGroup& g, ServerBackup& b) {
    if (is_builtin(g.datatype)) {
        const auto slots = builtin_slots(g.datatype);
        // All slots are checked before the first vorn_syncVar call, because that call already
        // records a value as sent. The check also makes the unchecked find in the loop below
        // valid.
        for (const BuiltinSlot& slot : slots)
            if (!b.backupVars.contains(slot.name)) return 0;
        int count = 0;
        for (const BuiltinSlot& slot : slots)
            count += vorn_syncVar(s, list, g, slot.type, *b.backupVars.find(slot.name), slot.name, b.syncVars,
                                  false);
        return count;
    }
    const auto type = engine::data_type_from_code(g.datatype);
    if (!type) return 0;
    const std::size_t count_at = list.size();
    append(list, engine::DataType::u8, std::int64_t{0});
    int count = 0;
    for (const std::string& name : g.variables) {
        const engine::NetValue* v = b.backupVars.find(name);
        if (!v || !value_fits(*type, *v)) return 0;
        count += vorn_syncVar(s, list, g, *type, *v, name, b.syncVars, true);
    }
    list[count_at].value = std::int64_t{count};
    return count;
}

}  // namespace

// Decides whether one value goes into the update and returns 1 if it does, which the callers add
// up. The comparison with the last listed value is exact; group.tolerance plays no part here and
// only travels in the header. In a group of changes, a value of 5 after a 5 adds a lone 0 flag for
// a built-in slot and nothing for a named variable.
int vorn_syncVar(VornState& s, CommandList& cmd_list, const VarGroup& group, engine::DataType datatype,
                 const engine::NetValue& newval, const std::string& varname, VarMap& prevSyncMap,
                 bool addName) {
    const engine::NetValue* last = prevSyncMap.find(varname);
    // The null test must stay before the dereference. A variable with no entry in prevSyncMap is
    // always included, so the first update of a group of changes carries everything.
    const bool include = s.syncForce == 1 || group.type != sync_changes || !last || !(*last == newval);
    if (include) {
        if (addName) {
            append(cmd_list, engine::DataType::string, varname);
        } else {
            append(cmd_list, engine::DataType::boolean, std::int64_t{1});
        }
        append(cmd_list, datatype, newval);
        // Recorded when the value is listed, not when the packet leaves, and for every group type,
        // so the map holds the last listed value even after a forced send.
        prevSyncMap.insert_or_assign(varname, newval);
        return 1;
    }
    // An unnamed slot needs its 0 flag, or the slots after it would be read one position too
    // early. A named variable can simply be absent, because the count covers only those present.
    if (!addName) append(cmd_list, engine::DataType::boolean, std::int64_t{0});
    return 0;
}

// Builds one INSTANCE_VARGROUP packet and picks its way out. A server without a target sends to
// the other players, a server with a target sends to that player alone, and a client sends to its
// server and ignores the target. In each case the group type then chooses between a signed packet
// and a plain one. Unless stayAlive is set, the server also limits the send to the owner's room.
void vorn_syncSingleVarGroup(engine::World& w, VornState& s, VarGroup& group,
                             const std::optional<std::string>& to, engine::EntityId instance,
                             const std::string& inst_hash, engine::KindId inst_object, int inst_stayAlive,
                             const std::string& inst_player) {
    constexpr const char* tag = "vorn_syncSingleVarGroup";
    const bool server = s.isServer == 1;
    // A client that the server has not greeted yet has no player to send for: what it sent now would be
    // refused, and a group of changes would then never carry its unchanged values.
    if (!server && inst_player.empty()) return;
    std::string owner_key;
    // -1 means that the owner's room is unknown. It stays so when the player is not in the map or
    // has no room entry; owner_key stays empty only in the first case.
    int owner_room = -1;
    if (server && s.playermap) {
        if (auto key = vorn_map_find_key(*s.playermap, inst_player)) {
            owner_key = *key;
            if (s.playerrooms) {
                if (const int* room = s.playerrooms->find(owner_key)) owner_room = *room;
            }
        }
    }
    vorn_debugger(w, s, tag, vlog::debug, "Syncing a var group...");

    // The values first: most passes of a group of changes find none, and then no header is made.
    ServerBackup* backup = server && s.serverBackup ? s.serverBackup->find(inst_hash) : nullptr;
    CommandList section;
    const int values = backup ? vorn_serverSyncSingleVarGroup(s, section, group, *backup)
                              : vorn_clientSyncSingleVarGroup(w, s, section, group, instance);
    if (values == 0) return;
    CommandList list;
    // Eight header entries come before the values. Their order and types are the packet layout, so
    // a change here must be matched wherever the packet is read.
    list.reserve(8 + section.size());
    append(list, engine::DataType::s8, packet_id(vorn_packet::INSTANCE_VARGROUP));
    append(list, engine::DataType::string, inst_hash);
    append(list, engine::DataType::string, inst_player);
    append(list, engine::DataType::string, group.name);
    append(list, engine::DataType::u16, std::int64_t{inst_object});
    // The wire carries only whether stayAlive is set, while the log text below shows the number
    // itself.
    append(list, engine::DataType::boolean, std::int64_t{inst_stayAlive != 0 ? 1 : 0});
    append(list, engine::DataType::f32, wire_value(engine::DataType::f32, group.tolerance));
    append(list, engine::DataType::u16, std::int64_t{group.datatype});
    list.insert(list.end(), std::make_move_iterator(section.begin()), std::make_move_iterator(section.end()));
    // Kept as a callable so that the text is put together only when a log callback asks for it. It
    // reads the arguments and the group, not the list, which is moved away after logging.
    const auto contents = [&] {
        return "instancehash: " + inst_hash + "," + "playerhash: " + inst_player + "," +
               "groupname: " + group.name + "," + "inst_object: " + std::to_string(inst_object) + "," +
               "inst_stayAlive: " + std::to_string(inst_stayAlive) + "," +
               "tolerance: " + number_text(group.tolerance) + "," +
               "datatype: " + std::to_string(group.datatype) + ",";
    };

    // Groups of changes take the signed path too: vorn_syncVar has already recorded their values
    // as sent, so later passes leave them out until they change again.
    const bool is_signed = group.type == sync_signed || group.type == sync_changes;
    // The category is built once and reused until the hash differs: hash "ab" and group "pos" give
    // "ab_pos". A new group name alone does not rebuild it, so the name must not change after the
    // first send.
    if (group.category_of != inst_hash || group.category.empty()) {
        group.category = inst_hash + "_" + group.name;
        group.category_of = inst_hash;
    }
    const std::string& category = group.category;
    // Half of the interval that vorn_syncInstances loads into the counter: an interval of 10 gives
    // 5.
    const double lifetime = group.interval / 2;
    if (server && !to) {
        if (inst_stayAlive == 0 && owner_room < 0) return;  // an owner in no known room: nobody sees it
        if (is_signed) {
            vorn_log(w, s, tag, vlog::debug, [&] {
                return "Creating signed packet vorn_packet.vorn_packet.INSTANCE_VARGROUP to all except " +
                       inst_player + " with contents {" + contents() + "}";
            });
            // Without stayAlive only the owner's room is served, and the test above has made sure
            // that the room is known. With it, everyone except the owner is, whatever room they
            // are in.
            if (inst_stayAlive == 0) {
                vorn_serverCreateSPForAllCheckRoom(w, s, std::move(list), owner_key, owner_room, category,
                                                   lifetime);
            } else {
                vorn_createSignedPacket(w, s, std::move(list), Target::all(), category, owner_key, lifetime);
            }
        } else if (vorn_fillSignedPacketBuffer(w, s, s.buffer, list)) {
            // Here -1 stands for no room limit. The shared buffer is sent only if filling it
            // succeeded.
            vorn_serverSendBufferToAllExcept(w, s, owner_key, inst_stayAlive == 0 ? owner_room : -1);
        }
        return;
    }
    if (server) {
        const std::string& target = *to;
        // The owner is the source of these values and must not get them back.
        if (target == owner_key || target == self_key) return;
        // The room number is tested first, so the room lookup is never asked about -1.
        if (inst_stayAlive == 0 && (owner_room < 0 || vorn_serverPlayerIsInRoom(s, target, owner_room) != 1))
            return;
        if (is_signed) {
            vorn_log(w, s, tag, vlog::traffic, [&] {
                return "Creating signed packet vorn_packet.vorn_packet.INSTANCE_VARGROUP to " + target +
                       " with contents {" + contents() + "}";
            });
            vorn_createSignedPacket(w, s, std::move(list), Target::player(target), category, "", lifetime);
        } else {
            vorn_log(w, s, tag, vlog::traffic, [&] {
                return "Sending packet vorn_packet.vorn_packet.INSTANCE_VARGROUP to " + target +
                       " with contents {" + contents() + "}";
            });
            // The player key itself yields the address and the port.
            send_plain(w, s, list, vorn_playerMapIP(target), vorn_playerMapPort(target));
        }
        return;
    }
    if (is_signed) {
        vorn_log(w, s, tag, vlog::debug, [&] {
            return "Creating signed packet vorn_packet.vorn_packet.INSTANCE_VARGROUP to server with contents "
                   "{" +
                   contents() + "}";
        });
        vorn_createSignedPacket(w, s, std::move(list), Target::server(), category, "", lifetime);
    } else {
        vorn_log(w, s, tag, vlog::traffic, [&] {
            return "Sending packet vorn_packet.vorn_packet.INSTANCE_VARGROUP to server with contents {" +
                   contents() + "}";
        });
        send_plain(w, s, list, s.server_ip, s.server_port);
    }
}

// Sends each group whose counter has run out and restarts that counter. With an interval of 3, a
// send is followed by three passes that only count down, and the fourth sends again.
void vorn_syncInstances(engine::World& w, VornState& s) {
    if (s.isConnected == 0 || !s.grouplist) return;
    auto& list = *s.grouplist;
    for (std::size_t i = 0; i < list.size();) {
        // Copied: a send may not change the list, but the record must outlive this turn whatever it does.
        const std::shared_ptr<VarGroup> g = list[i];
        if (g->counter > 0) {
            g->counter -= 1;
            ++i;
            continue;
        }
        // Looked up only when the group is due, so a record without an entity stays in the list
        // until its counter reaches 0.
        const std::optional<Facts> facts = facts_of(w, s, *g);
        if (!facts) {
            // Neither its entity nor a backup will ever come back for it: nothing can send it again.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        vorn_syncSingleVarGroup(w, s, *g, std::nullopt, g->instance, g->instancehash, facts->object,
                                facts->stayAlive, facts->player);
        // Restarted even when the send found nothing to say, so an unchanged group is compared
        // once per interval and not in each pass.
        g->counter = g->interval;
        ++i;
    }
}

void vorn_forceSyncLocalInstances(engine::World& w, VornState& s, const std::string& phash) {
    vorn_debugger(w, s, "vorn_forceSyncLocalInstances", vlog::debug,
                  "Forcing the sync of " + phash + "'s instances.");
    if (!s.grouplist) return;
    // Makes vorn_syncVar list every value, changed or not. The flag is shared state and must be
    // back at 0 before the next ordinary pass, or groups of changes would go out whole each time.
    s.syncForce = 1;
    // A copy of the pointers keeps the loop and its records valid whatever happens to the list
    // during a send. The counters are left alone, so the regular schedule goes on unchanged.
    const std::vector<std::shared_ptr<VarGroup>> groups = *s.grouplist;
    for (const auto& g : groups) {
        const std::optional<Facts> facts = facts_of(w, s, *g);
        if (!facts || facts->player != phash) continue;
        vorn_syncSingleVarGroup(w, s, *g, std::nullopt, g->instance, g->instancehash, facts->object,
                                facts->stayAlive, facts->player);
    }
    s.syncForce = 0;
}

// Sends the full values of the known groups to one player. The target's own groups are dropped
// later, in vorn_syncSingleVarGroup, as are those in a room the target is not in unless stayAlive
// is set.
void vorn_serverSendAllInstances(engine::World& w, VornState& s, const std::string& target) {
    if (!s.grouplist) return;
    s.syncForce = 1;
    const std::vector<std::shared_ptr<VarGroup>> groups = *s.grouplist;
    for (const auto& g : groups) {
        const std::optional<Facts> facts = facts_of(w, s, *g);
        // Groups that belong to this side's own playerhash are passed over, as are records with
        // neither entity nor backup.
        if (!facts || facts->player == s.playerhash) continue;
        vorn_syncSingleVarGroup(w, s, *g, target, g->instance, g->instancehash, facts->object,
                                facts->stayAlive, facts->player);
    }
    s.syncForce = 0;
}

}  // namespace net
