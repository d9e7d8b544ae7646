/*
 * Lets the multiplayer engine work on the game's own storage through small accessor functions.
 * Given a world or an entity, each returns a pointer into the game's data, so what the engine
 * writes there is at once what the game reads. The accessors travel in one seam value, which is
 * passed along when the engine's kind is defined.
 */
#include "session/net_kinds.h"

#include <memory>

#include "engine/world.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "net/engine/vorn.h"

namespace game {
namespace {

engine::EntityId* engine_slot(engine::World& w) { return &game(w).vorn; }

// Null when the entity has no data or data of another type; the accessors below then return null
// too.
Fields* fields_of(engine::Entity& e) { return dynamic_cast<Fields*>(e.data.get()); }
std::string* mp_player(engine::Entity& e) {
    Fields* f = fields_of(e);
    return f ? &f->vorn_mp_player : nullptr;
}
std::string* mp_id(engine::Entity& e) {
    Fields* f = fields_of(e);
    return f ? &f->vorn_mp_id : nullptr;
}
std::unique_ptr<engine::EntityData>* mp_fields(engine::Entity& e) {
    Fields* f = fields_of(e);
    return f ? &f->vorn_mp : nullptr;
}

}  // namespace

net::GameSeam net_seam() {
    net::GameSeam seam{engine_slot, mp_player, mp_id, mp_fields, {}};
    // The kinds whose copies a peer may be told to create.
    seam.synchronised_kinds = {k::vorn_player, k::vorn_chat, k::vorn_time};
    return seam;
}

void register_net_kinds(engine::KindTable& t, const engine::SpriteBank&) {
    net::define_vorn_kind(t, k::vorn, net_seam());
}

// Built once, on the first call; later callers share the same table.
engine::KindTable& net_kinds_alone() {
    static engine::KindTable table = [] {
        engine::KindTable t;
        t.set_default_data(
            []() -> std::unique_ptr<engine::EntityData> { return std::make_unique<Fields>(); });
        register_net_kinds(t, engine::SpriteBank{});
        t.finish();
        return t;
    }();
    return table;
}

}  // namespace game
