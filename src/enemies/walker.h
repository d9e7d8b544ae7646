#pragma once
// The walker template: the patrol that nearly every enemy runs. A kind is a row of `WalkerValues`;
// its creation and step call the template with its row, so the kinds differ in data, not in copies
// of the code.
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
};

void walker_create(engine::World& w, engine::Entity& e, const WalkerValues& v);
void walker_step(engine::World& w, engine::Entity& e, const WalkerValues& v);

// The dying enemy: rises, falls out of sight and is gone.
void register_npc_death(engine::KindTable& t);

}  // namespace game
