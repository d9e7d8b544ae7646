#pragma once
// The game fields of an entity: one record for every kind, as the kinds share many of them and an
// entity that changes kind keeps them all. A kind reads only the fields it knows; all are numbers
// but the two texts of the networked mode at the end.
#include "engine/entity.h"

namespace game {

struct Fields final : engine::EntityData {
    // Player and walkers.
    double hp = 0, shoot = 0;
    double walksp = 0, truesp = 0, accel = 0, jumpsp = 0, grav = 0, animsp = 0;
    double jumps = 0, jumps_used = 0;
    double motionspd = 0, hsp = 0, vsp = 0;
    double grounded = 0, dir = 1, thrown = 0;
    double damaged = 0, invincible = 0, stopcontrol = 0, death = 0, hero = 0, vswitch = 0;
    double spriteidle = -1, spritejump = -1, spriterun = -1, spritedead = -1;

    // The game controller.
    double ingame = 0, fadein = 0;

    // The pause button and the sound toggle.
    double d = 0, mute = 0;

    // The wipes.
    double rectstart = 0, rectend = 0, spd = 0;

    // The goals.
    double activated = 0;

    // A results screen: the best score it read when it was made.
    double best = 0;

    // The front end: the title's pulse, and what a world button read when it was made.
    double growing = 0;
    double resume = 0;

    // Blocks and moving platforms.
    double breakbrick = 0, xmov = 0, ymov = 0;
    // The fireball: its damage and the bounce lock; the pet: the attack flag, frames stuck against a
    // wall in the air, and its attack sprite.
    double bulletpower = 0, bounce = 0, a = 0, contpatience = 0, spriteattack = -1;
    // -- blocks: add fields above this line --
    // -- pickups: add fields above this line --
    // Walkers: the way the walker wants to go, -1 left or 1 right.
    double gotodir = -1;
    // -- walkers: add fields above this line --

    // The networked mode.
    std::string vorn_mp_player;  // the hash of the player who owns the entity
    std::string vorn_mp_id;      // the entity's instance hash, the same on every peer
};

inline Fields& fields(engine::Entity& e) { return e.as<Fields>(); }
inline const Fields& fields(const engine::Entity& e) { return e.as<Fields>(); }

}  // namespace game
