#pragma once
// The body every mover shares: the player, the walkers and the pet walk, stop at walls, jump, bump
// their heads, land, fall and take their poses the same way. A mover's differences are named in its
// `BodyRules`; its step calls these in its own order, which stays part of its behaviour.
#include "engine/world.h"
#include "game/fields.h"
#include "game/kinds.h"

namespace game {

struct BodyRules {
    // False: a one-way plank is a solid like any other (the walkers, the pet). True, the player's
    // plank rule: a plank never stops a move sideways, lets a rise through, and is landed on only
    // from above.
    bool one_way_planks = false;
    // The head stops a rise (and bumps the block it hits); false, the mover rises through solids.
    bool head_bump = true;
    engine::KindId lands_on = k::solid;  // the class it settles onto
    bool lands_when_still = false;       // settles onto the ground with no downward speed too
    double fall_cap = 15;                // the fall speed is cut to this after each move
    int left_facing = -1;                // `dir` while it faces left
    // Speed kept per frame with no direction wanted; 0: it brakes by `accel` instead, from either
    // direction it is not going.
    double stop_decay = 0;
    double run_from = 0;             // grounded and faster than this, it shows its running sprite
    bool run_pace_by_speed = false;  // the running animation quickens with the speed
};

// Shows `sprite` from its first frame, unless it is already shown.
inline void change_sprite(engine::Entity& e, engine::SpriteId sprite) {
    if (e.sprite != sprite) {
        e.sprite = sprite;
        e.image_index = 0;
    }
}

// How far ahead a walking mover looks for a wall or the end of the ground, and how hard a block
// bumped from below throws what stands on it.
inline constexpr double kLookAhead = 8, kBumpThrow = -5;

// A wall just ahead, the way it wants to go (`gotodir`).
inline bool wall_ahead(engine::World& w, const engine::Entity& e, const Fields& f) {
    return w.meets(e, kLookAhead * f.gotodir, 0, k::solid);
}
// No ground under the point just ahead, the way it wants to go.
inline bool ground_ends_ahead(engine::World& w, const engine::Entity& e, const Fields& f) {
    return !w.at_point(e.x + kLookAhead * f.gotodir, e.y + 1, k::solid);
}

// At creation: standing on a solid it is grounded in its standing pose, otherwise airborne in its
// jumping one.
void start_pose(engine::World& w, engine::Entity& e, Fields& f);

// Whether a block it stands on was just bumped from below (which throws it up).
bool on_bumped_block(engine::World& w, const engine::Entity& e);

// The walking momentum: speed up by `accel` toward the wanted direction up to `walksp`, slow down
// without it, face the way of the movement, and stop once all but still with nothing wanted.
void walk(engine::Entity& e, Fields& f, bool right, bool left, const BodyRules& r);

// Across by `hsp`; a wall stops the move where it touches and takes the momentum. `stop_at_wall` is
// the first half alone, for a mover that has more to do before it moves.
void stop_at_wall(engine::World& w, engine::Entity& e, Fields& f, const BodyRules& r);
void move_across(engine::World& w, engine::Entity& e, Fields& f, const BodyRules& r);

// A jump from the ground, or else, where `may_air_jump`, one of the air jumps left (which takes the
// wanted direction at full speed). Plays its sound; false when neither happens.
bool take_off(engine::World& w, engine::Entity& e, Fields& f, bool jump, bool may_air_jump, bool right,
              bool left);

// Up and down by `vsp`, after gravity: the head bump, the landing (the only way back to `grounded`),
// then the move, with the fall capped after it. `meet_head_and_ground` and `fall` are its two halves.
void meet_head_and_ground(engine::World& w, engine::Entity& e, Fields& f, const BodyRules& r);
void fall(engine::Entity& e, Fields& f, const BodyRules& r);
void move_vertically(engine::World& w, engine::Entity& e, Fields& f, const BodyRules& r);

// Standing, running, or in the air the jumping sprite held on a frame by the vertical speed.
void take_pose(engine::Entity& e, const Fields& f, const BodyRules& r);

}  // namespace game
