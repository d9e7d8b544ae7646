// The declaration interface that synchronised entities call on themselves, the release of a
// registration and the stay-alive question.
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

std::string name_of(engine::World& w, const engine::Entity& e) {
    return w.kinds().get(e.kind).name + "." + std::to_string(e.serial);
}

// The engine and the entity's registration, when both are there.
struct Registered {
    // Either both pointers are set or both are null, so callers test f alone before using s.
    VornState* s = nullptr;
    MpFields* f = nullptr;
};
Registered registered(engine::World& w, engine::Entity& self) {
    VornState* s = vorn_object_state(w);
    MpFields* f = s ? vorn_registration(self) : nullptr;
    if (!f) return {};
    return {s, f};
}

}  // namespace

// Pieces are read until one equals the piece before it, which is the loop's only exit: it relies
// on vorn_string_explode repeating itself past the end. Equal names must therefore not stand side
// by side, as the list would end there. An empty first piece gives an empty list.
std::vector<std::string> split_variables(std::string_view variables) {
    std::vector<std::string> names;
    std::string before;
    for (int i = 0;; ++i) {
        std::string piece = vorn_string_explode(variables, ',', i);
        if (piece == before) break;
        before = piece;
        names.push_back(std::move(piece));
    }
    return names;
}

// Registers the entity in one of two ways. A local one gets a new hash, this player as owner and
// an entry in both instance maps; a network one gets a store for received values and an empty
// owner. The other mp_ functions do nothing until this has run.
void mp_sync(engine::World& w, engine::Entity& self) {
    constexpr const char* tag = "mp_sync";
    VornState* s = vorn_object_state(w);
    std::unique_ptr<engine::EntityData>* slot = vorn_entity_slot(self);
    std::string* id = vorn_entity_instance_hash(self);
    std::string* player = vorn_entity_owner(self);
    if (!s || !slot || !id || !player) return;
    // The local branch enters the entity in globalInstances, so a second call would find it there,
    // take it for a network instance and replace its registration. Call it once per entity.
    const bool network =
        s->globalInstances.find_key(self.id) != nullptr || s->tmp_creatingNetworkInstance == 1;
    auto f = std::make_unique<MpFields>();
    if (!network) {
        *id = vorn_hash(*s);
        f->vorn_mp_object = self.kind;
        *player = s->playerhash;
        // localInstances holds this player's own entities, which the client walks when the
        // greeting brings its hash; globalInstances is the map for looking up an instance by hash.
        s->localInstances.insert_or_assign(*id, self.id);
        s->globalInstances.insert_or_assign(*id, self.id);
        *slot = std::move(f);
        vorn_log(w, *s, tag, vlog::debug,
                 [&] { return "Added instance " + name_of(w, self) + " to vorn! Internal hash: " + *id; });
    } else {
        f->vorn_mp_vars_recv.emplace();
        player->clear();
        *slot = std::move(f);
        vorn_log(w, *s, tag, vlog::debug, [&] {
            return "Added NETWORK instance " + name_of(w, self) + " to vorn! Internal hash is not know yet.";
        });
    }
}

// Everything is checked before the group is built, so a refused call leaves the entity and the
// send list as they were.
void mp_add(engine::World& w, engine::Entity& self, std::string_view groupname, std::string_view variables,
            int datatype, double interval) {
    constexpr const char* tag = "mp_add";
    auto [s, f] = registered(w, self);
    if (!f) return;
    const bool known_type = is_builtin(datatype) || engine::data_type_from_code(datatype).has_value();
    std::vector<std::string> names = split_variables(variables);
    const bool names_fit = std::all_of(names.begin(), names.end(),
                                       [](const std::string& n) { return n.size() <= max_name_length; });
    // The group count is tested without looking at the name, so an entity at its limit cannot
    // replace an existing group either.
    if (!known_type || groupname.size() > max_name_length || !names_fit ||
        names.size() > max_variables_per_group || f->vorn_mp_groups.size() >= max_groups_per_entity) {
        vorn_debugger(
            w, *s, tag, vlog::warning,
            "Refused variable group " + std::string(groupname) + " of instance " + name_of(w, self) +
                ": a data type it does not know, or a name, a variable list or a group count past its "
                "bound.");
        return;
    }
    // One object shared by the entity's map and the session's grouplist: a later mp_setType or
    // mp_tolerance reaches the listed group too, and vorn_cleanUpInstance finds it in the list by
    // its pointer.
    auto group = std::make_shared<VarGroup>();
    group->variables = std::move(names);
    group->datatype = datatype;
    group->type = sync_plain;
    group->interval = interval;
    group->tolerance = 0;
    group->name = std::string(groupname);
    group->counter = 1;
    group->instance = self.id;
    const std::string* id = vorn_entity_instance_hash(self);
    // While a network instance is being created its own hash is not known to the entity yet, so
    // the one kept for the creation is used.
    group->instancehash =
        s->tmp_creatingNetworkInstance == 1 ? s->tmp_creatingNetworkInstanceHash : (id ? *id : std::string());
    const std::string* owner = vorn_entity_owner(self);
    // A server lists every group, a client those of its own entities. While a client creates a
    // network instance, the group is listed only if the owner is this player; otherwise it is kept
    // in the entity's map alone.
    const bool sends =
        s->isServer == 1 || s->tmp_creatingNetworkInstance != 1 || (owner && *owner == s->playerhash);
    if (sends && s->grouplist) s->grouplist->push_back(group);
    // Copied out first, because the next line moves the pointer through which the name would be
    // read.
    const std::string name = group->name;
    f->vorn_mp_groups.insert_or_assign(name, std::move(group));
    vorn_log(w, *s, tag, vlog::debug, [&] {
        return "Added variable group " + std::string(groupname) + " to instance " + name_of(w, self);
    });
}

// For this and the next two, the data type alone says what is synchronised, so no variable names
// are passed.
void mp_addPosition(engine::World& w, engine::Entity& self, std::string_view groupname, double interval) {
    mp_add(w, self, groupname, "", kind_position, interval);
}
void mp_addBuiltinBasic(engine::World& w, engine::Entity& self, std::string_view groupname, double interval) {
    mp_add(w, self, groupname, "", kind_basic_drawing, interval);
}
void mp_addBuiltinPhysics(engine::World& w, engine::Entity& self, std::string_view groupname,
                          double interval) {
    mp_add(w, self, groupname, "", kind_physics, interval);
}

// Call it after mp_add, which creates the group as sync_plain; a name not yet added only gives a
// warning.
void mp_setType(engine::World& w, engine::Entity& self, std::string_view groupname, int type) {
    auto [s, f] = registered(w, self);
    if (!f) return;
    auto* group = f->vorn_mp_groups.find(std::string(groupname));
    if (!group) {
        vorn_debugger(w, *s, "mp_setType", vlog::warning,
                      "You tried to change the type of a nonexistent variable group!");
        return;
    }
    (*group)->type = type;
}

// Groups start with a tolerance of 0, and as with the type, the group must have been added before.
void mp_tolerance(engine::World& w, engine::Entity& self, std::string_view groupname, double tolerance) {
    auto [s, f] = registered(w, self);
    if (!f) return;
    auto* group = f->vorn_mp_groups.find(std::string(groupname));
    if (!group) {
        vorn_debugger(w, *s, "mp_tolerance", vlog::warning,
                      "You tried to change the tolerance of a nonexistent variable group!");
        return;
    }
    (*group)->tolerance = tolerance;
}

// Sets a flag that vorn_isStayAlive reads; nothing here takes it back.
void mp_stayAlive(engine::World& w, engine::Entity& self) {
    if (auto [s, f] = registered(w, self); f) f->vorn_mp_stayAlive = 1;
}

void mp_map_syncIn(engine::World& w, engine::Entity& self, const std::string& name, engine::NetValue value) {
    if (auto [s, f] = registered(w, self); f) f->vorn_mp_vars.insert_or_assign(name, std::move(value));
}

// Reads the map that mp_map_syncIn writes. The fallback covers both an entity without a
// registration and a name that has no value yet.
engine::NetValue mp_map_syncOut(engine::World& w, engine::Entity& self, const std::string& name,
                                engine::NetValue fallback) {
    auto [s, f] = registered(w, self);
    if (!f) return fallback;
    const engine::NetValue* v = f->vorn_mp_vars.find(name);
    return v ? *v : fallback;
}

// Releases this player's own entity and announces it. An entity of another owner is destroyed here
// instead, with no announcement from this function.
void mp_unsync(engine::World& w, engine::Entity& self) {
    constexpr const char* tag = "mp_unsync";
    auto [s, f] = registered(w, self);
    if (!f) return;
    const std::string* id = vorn_entity_instance_hash(self);
    const std::string* owner = vorn_entity_owner(self);
    // A copy, so that the erasing and the announcements below use the same text after the
    // registration is gone.
    const std::string hash = id ? *id : std::string();
    vorn_debugger(w, *s, tag, vlog::debug, "Unsyncing " + hash + "!");
    if (!owner || *owner != s->playerhash) {
        vorn_debugger(w, *s, tag, vlog::warning, "Destroyed non-local instance " + hash + " on mp_unsync!");
        w.destroy(self);
        return;
    }
    s->localInstances.erase(hash);
    s->globalInstances.erase(hash);
    vorn_cleanUpInstance(w, *s, self);
    if (s->isServer != 1) {
        vorn_debugger(w, *s, tag, vlog::debug, "Announcing unsynced instance to server");
        vorn_clientBroadcastUnsync(w, *s, hash);
    } else {
        vorn_debugger(w, *s, tag, vlog::debug, "Announcing unsynced instance to all clients");
        // The backup is dropped before the clients are told. vorn_isStayAlive falls back on it,
        // and would otherwise still answer for an instance that has been released.
        vorn_serverRemoveBackup(w, *s, hash);
        vorn_serverBroadcastUnsync(w, *s, hash);
    }
}

void vorn_cleanUpInstance(engine::World&, VornState& s, engine::Entity& e) {
    std::unique_ptr<engine::EntityData>* slot = vorn_entity_slot(e);
    MpFields* f = vorn_registration(e);
    if (!f) return;
    if (s.grouplist) {
        auto& list = *s.grouplist;
        // The groups must leave the list before the slot is reset: the list shares their ownership
        // and would keep them alive, still naming this entity. Groups that were never listed are
        // simply not found.
        for (const auto& [name, group] : f->vorn_mp_groups) {
            const auto it = std::find(list.begin(), list.end(), group);
            if (it != list.end()) list.erase(it);
        }
    }
    slot->reset();
}

// A living entity answers first, with 0 if it has no registration. Only when the hash is unknown
// or its entity is gone does a server ask its backup; a client then answers 0.
int vorn_isStayAlive(engine::World& w, const VornState& s, const std::string& hash) {
    if (const engine::EntityId* id = s.globalInstances.find(hash)) {
        if (engine::Entity* e = w.get(*id)) {
            const MpFields* f = vorn_registration(*e);
            return f ? f->vorn_mp_stayAlive : 0;
        }
    }
    if (s.isServer == 1 && s.serverBackup) {
        if (const ServerBackup* b = s.serverBackup->find(hash)) return b->stayAlive;
    }
    return 0;
}

}  // namespace net
