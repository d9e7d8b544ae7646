#pragma once
// The walker template: the patrol that nearly every enemy runs. A kind is a row of `WalkerValues`;
// its creation and step call the template with its row, so the kinds differ in data, not in copies
// of the code.
#include <cstddef>

#include "engine/world.h"
#include "game/kinds.h"

namespace game {

struct WalkerValues {
    engine::KindId kind;
    const char* name;
    double walksp, jumpsp, hp, animsp;
    // How far below the point 16 pixels ahead the edge look-ahead searches for ground to hop to.
    double probe_depth;
    const char *sprite_idle, *sprite_jump, *sprite_run, *sprite_dead;
    // Sets its scale to (1, 1) at creation and hands it to its `npc_death`; otherwise the kind keeps
    // the scale it was placed with and dies at (1, 1).
    bool own_scale;
    // Never stands still for a distant player while a networked partner exists: the partner may be
    // the one near it.
    bool awake_with_partner;
    // The jumper's differences: it rises through solids, lands only on this class and never dies
    // by falling out of the room.
    bool head_bump = true;
    engine::KindId lands_on = k::solid;
    bool falls_out = true;
    double grav = 0.8, accel = 0.15, freeze_distance = 1000;
    // A flier: it rises toward ground ahead wherever it is (and never turns at a pit or a wall), has
    // no gravity, and keeps showing its own picture, whose animation speed is `animsp`. It is created
    // standing, with no look at the ground.
    bool flies = false;
    // The dying body takes the walker's scale although the kind keeps the scale it was placed with.
    bool dies_scaled = false;
    // The shell walker: it dies through `dead`, so a stomp or the pet (which set `death`) cannot kill it.
    bool shell = false;
};

void walker_create(engine::World& w, engine::Entity& e, const WalkerValues& v);
void walker_step(engine::World& w, engine::Entity& e, const WalkerValues& v);

// The walker of a table's row: a row is its values, or holds them in `walker`.
inline const WalkerValues& walker_of(const WalkerValues& v) { return v; }
template <class Row>
const WalkerValues& walker_of(const Row& r) {
    return r.walker;
}
// The creation and step of row `Row` of a constant table, as handlers a kind's record can name.
template <const auto& Table, size_t Row>
void walker_create_row(engine::World& w, engine::Entity& e) {
    walker_create(w, e, walker_of(Table[Row]));
}
template <const auto& Table, size_t Row>
void walker_step_row(engine::World& w, engine::Entity& e) {
    walker_step(w, e, walker_of(Table[Row]));
}

// The facing the stationary enemies share: toward the player, if there is one, with the horizontal
// scale made exactly `dir`.
void face_player(engine::World& w, engine::Entity& e);

// Whether the entity's animation stands at frame `n` this frame: the position is a sum of fractional
// steps, so it is compared with a small tolerance; at the speeds the enemies use that is true in
// exactly one frame of each pass through the animation.
inline bool at_frame(const engine::Entity& e, double n) {
    constexpr double kTolerance = 1e-4;
    return e.image_index > n - kTolerance && e.image_index < n + kTolerance;
}

// Leaves a dying body showing `sprite` at the entity's place, at scale (1, 1), and removes the entity.
void die_as(engine::World& w, engine::Entity& e, engine::SpriteId sprite);

// The dying enemy: rises, falls out of sight and is gone.
void register_npc_death(engine::KindTable& t);

}  // namespace game
