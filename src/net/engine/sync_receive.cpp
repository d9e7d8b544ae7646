// Receiving variable groups: an update is read whole and checked before anything is applied; the first
// update of an entity creates its copy (a network instance) at (-100, -100), and its values are taken
// through the group's tolerance. The server keeps a backup of every other player's entity, relays a
// signed update at once, and makes a copy that lasts only for the update when the owner is in another
// room and the entity is new to it.
#include <algorithm>
#include <utility>

#include "engine/world.h"
#include "net/engine/mp.h"
#include "net/engine/room_sync.h"
#include "net/engine/session.h"
#include "net/engine/sync_values.h"
#include "net/engine/vorn.h"

namespace net {
namespace {

constexpr const char* tag_receive = "vorn_recieveVarGroup";

// Filled only by read_update. The datatype decides which list is used: slots for a built-in kind,
// pairs for a custom group; the other stays empty.
struct Update {
    std::string instancehash, playerhash, groupname;
    engine::KindId object = engine::kNoKind;
    int stayAlive = 0;
    double tolerance = 0;
    int datatype = 0;
    // An empty entry means the sender left that value out. Entries stand in the order of
    // builtin_slots(datatype), so the same index serves both.
    std::vector<std::optional<engine::NetValue>> slots;           // a built-in kind: one per slot
    std::vector<std::pair<std::string, engine::NetValue>> pairs;  // a custom group
};

// Gives nothing both when the buffer ends too early and when the text is over the limit; a name of
// exactly max_name_length bytes passes.
std::optional<std::string> read_name(engine::ByteBuffer& b) {
    auto name = b.read_string();
    if (!name || name->size() > max_name_length) return std::nullopt;
    return name;
}

// The update behind the id, or why it is refused.
std::optional<Update> read_update(engine::ByteBuffer& b, std::string& why) {
    Update u;
    // Each read runs only if the one before it succeeded, so a failure anywhere leaves datatype
    // empty and the single test below covers the whole header.
    auto hash = read_name(b);
    auto owner = hash ? read_name(b) : std::nullopt;
    auto group = owner ? read_name(b) : std::nullopt;
    const auto object = group ? b.read_u16() : std::nullopt;
    const auto stay = object ? b.read_bool() : std::nullopt;
    const auto tolerance = stay ? b.read_f32() : std::nullopt;
    const auto datatype = tolerance ? b.read_u16() : std::nullopt;
    if (!datatype) {
        why = "its header is cut short or names a hash or group longer than " +
              std::to_string(max_name_length) + " bytes";
        return std::nullopt;
    }
    u.instancehash = std::move(*hash);
    u.playerhash = std::move(*owner);
    u.groupname = std::move(*group);
    u.object = *object;
    u.stayAlive = *stay ? 1 : 0;
    u.tolerance = *tolerance;
    u.datatype = *datatype;
    if (is_builtin(u.datatype)) {
        for (const BuiltinSlot& slot : builtin_slots(u.datatype)) {
            const auto present = b.read_bool();
            if (!present) {
                why = "its values are cut short";
                return std::nullopt;
            }
            if (!*present) {
                // A value left out still takes its place. With presence flags 1, 0, 1 the list has
                // three entries and the middle one is empty, so the third value is not mistaken
                // for the second slot's.
                u.slots.emplace_back();
                continue;
            }
            auto v = b.read(slot.type);
            if (!v) {
                why = "its values are cut short";
                return std::nullopt;
            }
            u.slots.emplace_back(std::move(*v));
        }
        return u;
    }
    const auto type = engine::data_type_from_code(u.datatype);
    if (!type) {
        why = "its data type " + std::to_string(u.datatype) + " is none the engine knows";
        return std::nullopt;
    }
    const auto count = b.read_u8();
    if (!count || *count > max_variables_per_group) {
        // No count at all means the buffer ended; a count that was read but fails the test is over
        // the limit.
        why = count ? "it carries more than " + std::to_string(max_variables_per_group) + " variables"
                    : "its values are cut short";
        return std::nullopt;
    }
    for (int i = 0; i < *count; ++i) {
        auto name = read_name(b);
        auto v = name ? b.read(*type) : std::nullopt;
        if (!v) {
            why = "its values are cut short or name a variable longer than " +
                  std::to_string(max_name_length) + " bytes";
            return std::nullopt;
        }
        if (const auto* text = std::get_if<std::string>(&*v); text && text->size() > max_string_length) {
            why = "a text in it is longer than " + std::to_string(max_string_length) + " bytes";
            return std::nullopt;
        }
        // A name sent twice is kept twice and applied in order, the later value being measured
        // against what the earlier one left.
        u.pairs.emplace_back(std::move(*name), std::move(*v));
    }
    return u;
}

// How many variables of the update the map does not hold yet.
std::size_t new_names(const Update& u, const VarMap& map) {
    // A new name that occurs twice in the update counts twice, so the result can be too high but
    // not too low: a map holding a, given a, b and b, yields 2. A built-in update has no pairs and
    // yields 0.
    std::size_t n = 0;
    for (const auto& [name, v] : u.pairs) n += map.contains(name) ? 0 : 1;
    return n;
}

// The owner of what the engine holds under the hash: the backup's, else the living entity's.
std::optional<std::string> recorded_owner(engine::World& w, VornState& s, const std::string& hash) {
    if (s.serverBackup) {
        if (const ServerBackup* b = s.serverBackup->find(hash)) return b->player;
    }
    if (const engine::EntityId* id = s.globalInstances.find(hash)) {
        // An entry can outlive its entity, so the id is looked up again. A hash with neither a
        // backup nor a living entity has no recorded owner, which the caller takes as free to
        // claim.
        if (engine::Entity* e = w.get(*id)) {
            if (const std::string* owner = vorn_entity_owner(*e)) return *owner;
        }
    }
    return std::nullopt;
}

// Walks the whole instance map. An entry whose entity is gone still counts while a backup names
// its owner; without a backup it counts for nobody.
std::size_t instances_of(engine::World& w, VornState& s, const std::string& player) {
    std::size_t n = 0;
    for (const auto& [hash, id] : s.globalInstances) {
        const auto owner = recorded_owner(w, s, hash);
        n += owner && *owner == player ? 1 : 0;
    }
    return n;
}

void apply_builtin(engine::World& w, engine::Entity& e, const Update& u) {
    const auto slots = builtin_slots(u.datatype);
    // read_update stored one entry per slot for this same datatype, so the index is in range for
    // both lists.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!u.slots[i]) continue;
        const BuiltinSlot& slot = slots[i];
        const engine::NetValue current = wire_value(slot.type, slot.get(e));
        // The entity's own value is the reference here. With a tolerance of 2 and a current value
        // of 100, a received 102 leaves 100 in place and 103 replaces it.
        const engine::NetValue kept =
            vorn_RecieveVar(current, *u.slots[i], u.tolerance, static_cast<int>(slot.type));
        if (!(kept == current)) slot.set(e, number_of(kept));
    }
    w.moved(e);
}

void vorn_clientRecieveVarGroup(engine::World& w, engine::Entity& e, const Update& u) {
    if (is_builtin(u.datatype)) {
        apply_builtin(w, e, u);
        return;
    }
    MpFields* f = vorn_registration(e);
    // Values of a custom group live in the registration, so without one there is nowhere to put
    // them and they are dropped.
    if (!f) return;
    for (const auto& [name, v] : u.pairs) {
        // A name not stored yet is passed on as no current value, so its first value is taken
        // whatever the tolerance.
        const engine::NetValue* stored = f->vorn_mp_vars.find(name);
        f->vorn_mp_vars.insert_or_assign(name, vorn_RecieveVar(stored ? std::optional(*stored) : std::nullopt,
                                                               v, u.tolerance, u.datatype));
    }
}

// Works with or without an entity: when e is null, only the backup takes the values. The tolerance
// is measured against the backup's value, not the entity's, and the outcome is written to both, so
// the two agree after each update.
void vorn_serverRecieveVarGroup(engine::World& w, VornState& s, engine::Entity* e, const Update& u) {
    ServerBackup* b = s.serverBackup->find(u.instancehash);
    if (!b) {
        if (!e) return;  // nothing to back up: its creation did not last
        ServerBackup fresh;
        if (const MpFields* f = vorn_registration(*e)) {
            // The relay further down finds the group by name in the backup, so the entity's
            // registered groups are copied over while the entity is at hand.
            for (const auto& [name, group] : f->vorn_mp_groups) fresh.groups.insert_or_assign(name, group);
        }
        // Type, owner and stayAlive are recorded with the first update only. The caller refuses
        // later updates with another type or owner; a later stayAlive is relayed but not stored
        // here.
        fresh.object = u.object;
        fresh.player = u.playerhash;
        fresh.stayAlive = u.stayAlive;
        s.serverBackup->insert_or_assign(u.instancehash, std::move(fresh));
        // The local record has been moved from, so b must point at the one in the map for the
        // writes below to last.
        b = s.serverBackup->find(u.instancehash);
    }
    if (is_builtin(u.datatype)) {
        const auto slots = builtin_slots(u.datatype);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (!u.slots[i]) continue;
            const engine::NetValue* stored = b->backupVars.find(slots[i].name);
            engine::NetValue kept =
                vorn_RecieveVar(stored ? std::optional(*stored) : std::nullopt, *u.slots[i], u.tolerance,
                                static_cast<int>(slots[i].type));
            // Set even when the received value was within tolerance, which brings a strayed entity
            // back to the backup: backup 100, entity 140, received 101 and tolerance 2 give 100 in
            // both. It must come before the move on the next line empties kept.
            if (e) slots[i].set(*e, number_of(kept));
            b->backupVars.insert_or_assign(slots[i].name, std::move(kept));
        }
        if (e) w.moved(*e);
    } else {
        MpFields* f = e ? vorn_registration(*e) : nullptr;
        for (const auto& [name, v] : u.pairs) {
            const engine::NetValue* stored = b->backupVars.find(name);
            engine::NetValue kept =
                vorn_RecieveVar(stored ? std::optional(*stored) : std::nullopt, v, u.tolerance, u.datatype);
            if (f) f->vorn_mp_vars.insert_or_assign(name, kept);
            b->backupVars.insert_or_assign(name, std::move(kept));
        }
    }
    // A signed update goes on at once, with every value of the group; plain ones wait for the pass.
    const bool came_signed =
        s.event && s.event->buffer.size() > 0 &&
        s.event->buffer.bytes()[0] == static_cast<std::uint8_t>(vorn_packet::SIGNEDPACKET);
    // The test above looks at the first byte of the datagram, not at the read position, so it
    // still sees the envelope after the inner message has been read.
    if (came_signed) {
        if (const auto* weak = b->groups.find(u.groupname)) {
            // The backup holds groups weakly. If the group is gone there is nothing to relay;
            // otherwise the lock keeps it alive during the call.
            if (const std::shared_ptr<VarGroup> group = weak->lock()) {
                // Raised for this one call and lowered straight after, so that later syncs are not
                // forced as well.
                s.syncForce = 1;
                vorn_syncSingleVarGroup(w, s, *group, std::nullopt, e ? e->id : engine::kNoEntity,
                                        u.instancehash, u.object, u.stayAlive, u.playerhash);
                s.syncForce = 0;
            }
        }
    }
    // This comes last because the relay above still uses the entity. The backup stays behind, so
    // the next update for this hash, with the owner still away and stayAlive 0, creates no entity
    // and only refreshes the backup.
    if (s.tmp_instanceForceCreated == 1) {
        s.tmp_instanceForceCreated = 0;
        vorn_debugger(w, s, "vorn_serverRecieveVarGroup", vlog::warning, "Deleted a temporary instance.");
        if (e && w.exists(e->id)) w.destroy(*e);
    }
}

}  // namespace

// Returns the value to keep: the new one when nothing is stored, when it is a text or a boolean,
// or when it lies strictly outside the tolerance; otherwise the current one.
engine::NetValue vorn_RecieveVar(const std::optional<engine::NetValue>& current,
                                 const engine::NetValue& newval, double tolerance, int datatype) {
    if (!current) return newval;
    if (datatype == static_cast<int>(engine::DataType::string) ||
        datatype == static_cast<int>(engine::DataType::boolean))
        return newval;
    // The comparison is with the value kept, not the one last received, so slow drift is not lost:
    // with 10 kept and a tolerance of 0.5, 10.4 leaves 10, and a following 10.8 is taken.
    const double n = number_of(newval), c = number_of(*current);
    if (n > c + tolerance || n < c - tolerance) return newval;
    return *current;
}

// Returns null when the kind does not synchronise or the entity did not survive its creation. The
// world owns the entity; the pointer is only for use.
engine::Entity* vorn_createNetworkInstance(engine::World& w, VornState& s, const std::string& hash,
                                           engine::KindId kind, const std::string& owner) {
    if (!vorn_isSynchronisedKind(w, kind)) return nullptr;
    // Flag and hash are set before the entity is made so that code running during its creation can
    // tell a network copy from a local entity and read its hash.
    s.tmp_creatingNetworkInstance = 1;
    s.tmp_creatingNetworkInstanceHash = hash;
    engine::Entity& e = w.create(kind, -100, -100);
    s.tmp_creatingNetworkInstance = 0;
    if (!w.exists(e.id)) return nullptr;  // its creation handler ended it
    s.globalInstances.insert_or_assign(hash, e.id);
    // The copy takes the sender's hash and owner. The ownership test in vorn_recieveVarGroup reads
    // this owner when no backup exists, so later updates depend on it.
    if (std::string* id = vorn_entity_instance_hash(e)) *id = hash;
    if (std::string* player = vorn_entity_owner(e)) *player = owner;
    if (MpFields* f = vorn_registration(e)) f->vorn_mp_object = kind;
    return &e;
}

void vorn_recieveVarGroup(engine::World& w, VornState& s, std::string& description) {
    if (!s.event) return;
    engine::ByteBuffer& b = s.event->buffer;
    const bool server = s.isServer == 1;
    const std::string sender = player_key(s.event->ip, s.event->port);
    // Only writes the warning; each caller has to return by itself.
    const auto refuse = [&](const std::string& why) {
        vorn_debugger(w, s, tag_receive, vlog::warning,
                      "Ignored an update of an instance from " +
                          (server ? sender : std::string("the server")) + ": " + why + ".");
    };
    std::string why;
    const std::optional<Update> read = read_update(b, why);
    if (!read) {
        refuse(why);
        return;
    }
    const Update& u = *read;
    description += "instancehash: " + u.instancehash + "," + "playerhash: " + u.playerhash + "," +
                   "groupname: " + u.groupname + "," + "object_id: " + std::to_string(u.object) + "," +
                   "stayAlive: " + std::to_string(u.stayAlive) + "," +
                   "tolerance: " + number_text(u.tolerance) + "," +
                   "datatype: " + std::to_string(u.datatype) + ",";

    // Nobody writes what is not theirs: a client sends only its own entities, and a hash the engine
    // already holds keeps its owner and its kind.
    if (server) {
        // The player map leads from the sender's address key to its player hash. A sender that is
        // not in it, or that names another player as owner, is refused.
        const std::string* own = s.playermap ? s.playermap->find(sender) : nullptr;
        if (!own || *own != u.playerhash) {
            refuse("it names the owner " + u.playerhash + ", not the sender's own player");
            return;
        }
    } else if (u.playerhash == s.playerhash) {
        vorn_debugger(w, s, "vorn_clientRecieveVarGroup", vlog::warning,
                      "Recieved own instance!! Skipping! Fix!");
        return;
    }
    if (const auto owner = recorded_owner(w, s, u.instancehash); owner && *owner != u.playerhash) {
        refuse("instance " + u.instancehash + " belongs to " + *owner + ", not to " + u.playerhash);
        return;
    }
    const ServerBackup* backup = server && s.serverBackup ? s.serverBackup->find(u.instancehash) : nullptr;
    const engine::EntityId* entry = s.globalInstances.find(u.instancehash);
    engine::Entity* e = entry ? w.get(*entry) : nullptr;
    // The backup comes first because it knows the type even when the entity is not alive in this
    // room. Without either, any type passes here and is tested before creation.
    const engine::KindId known_kind = backup ? backup->object : (e ? e->kind : engine::kNoKind);
    if (known_kind != engine::kNoKind && known_kind != u.object) {
        refuse("instance " + u.instancehash + " is of type " + std::to_string(known_kind) + ", not " +
               std::to_string(u.object));
        return;
    }
    const VarMap* vars = backup ? &backup->backupVars : nullptr;
    if (!vars && e) {
        if (const MpFields* f = vorn_registration(*e)) vars = &f->vorn_mp_vars;
    }
    // An entity already at the limit can still be updated under the names it has, since new_names
    // is then 0.
    if (vars && vars->size() + new_names(u, *vars) > max_variables_per_entity) {
        refuse("instance " + u.instancehash + " would hold more than " +
               std::to_string(max_variables_per_entity) + " variables");
        return;
    }

    // The search keeps each player in the list once. Updates refused by the checks above do not
    // reach this point and add nobody.
    if (s.playerlist &&
        std::find(s.playerlist->begin(), s.playerlist->end(), u.playerhash) == s.playerlist->end())
        s.playerlist->push_back(u.playerhash);

    if (!e) {
        bool create = true;
        if (server) {
            const auto owner_key = vorn_map_find_key(*s.playermap, u.playerhash);
            const bool in_room = owner_key && vorn_serverPlayerIsInRoom(s, *owner_key, w.room_index()) == 1;
            // With the owner elsewhere and stayAlive 0, the first update creates a temporary
            // entity from which the backup is made; once the backup exists, none is created and e
            // stays null.
            create = in_room || u.stayAlive == 1 || !backup;
            if (!in_room && u.stayAlive == 0 && !backup) s.tmp_instanceForceCreated = 1;
        }
        if (create) {
            if (!vorn_isSynchronisedKind(w, u.object)) {
                // The flag has to be lowered on every early way out; left at 1, it would make a
                // later update destroy an entity meant to last.
                s.tmp_instanceForceCreated = 0;
                refuse("its type number " + std::to_string(u.object) + " is no kind that synchronises");
                return;
            }
            // Only a hash without an entry is held to the limit. One whose entity is gone but
            // whose entry remains is created again without the count.
            if (!entry && instances_of(w, s, u.playerhash) >= max_instances_per_player) {
                s.tmp_instanceForceCreated = 0;
                refuse("player " + u.playerhash + " already has " + std::to_string(max_instances_per_player) +
                       " instances");
                return;
            }
            vorn_debugger(w, s, tag_receive, vlog::debug, "Got a new instance. Creating:");
            e = vorn_createNetworkInstance(w, s, u.instancehash, u.object, u.playerhash);
        }
    }

    if (server) {
        vorn_serverRecieveVarGroup(w, s, e, u);
        // Needed when creation failed: with no entity and no backup the call above returns before
        // it reaches its own reset of the flag.
        s.tmp_instanceForceCreated = 0;
    } else if (e) {
        vorn_clientRecieveVarGroup(w, *e, u);
    }
    vorn_log(w, s, tag_receive, vlog::traffic,
             [&] { return "Got packet vorn_packet.INSTANCE_VARGROUP with contents {" + description + "}"; });
}

}  // namespace net
