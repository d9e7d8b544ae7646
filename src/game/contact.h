#pragma once
// What touching does, shared by kinds of several subsystems: the harm an enemy does to the player,
// and a shot's bounce off the walls.
#include "engine/world.h"

namespace game {

// The player touched as by an enemy: unless recovering or invincible it loses a hit point and its
// fireballs, and blinks for 60 frames. The copy of the other peer's networked player is never hurt:
// each peer has enemies of its own, and the owner's peer alone says when its player is hit.
void hurt_player(engine::World& w, engine::Entity& player);

// The burning laser hurts the player as an enemy does, but it never dies: nothing takes it for an
// enemy to kill (the player's stomp and invincible touch, the fireball, the pet), or it would pay
// score without end and hold the pet for ever.
bool is_laser(const engine::Entity& e);

// A shot touching a piece of wall (a member of one of `kWallClasses`) turns back: across when the
// wall is beside it, up or down when the wall lies more than 32 pixels above or below. It then
// cannot bounce again until its timer 1 fires, 5 frames later (`end_bounce_lock`).
void bounce_off_wall(engine::World& w, engine::Entity& shot, engine::Entity& wall);
void end_bounce_lock(engine::World& w, engine::Entity& shot);

}  // namespace game
