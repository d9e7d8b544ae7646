#pragma once
// The game fields of an entity: one record for every kind, as the kinds share many of them and an
// entity that changes kind keeps them all. A kind reads only the fields it knows. Flags are bools,
// counts ints, pictures sprite ids; what is measured (speeds, positions, hit points, scores) is a
// number.
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/entity.h"

namespace game {

struct Fields final : engine::EntityData {
    // Player and walkers.
    double hp = 0;
    bool shoot = false;  // the player may throw fireballs
    double walksp = 0, truesp = 0, accel = 0, jumpsp = 0, grav = 0, animsp = 0;
    int jumps = 0, jumps_used = 0;  // air jumps allowed, and those left until the next landing
    double motionspd = 0, hsp = 0, vsp = 0;
    bool grounded = false;
    int dir = 1;  // the facing: 1 right; the player's left is 0, a walker's -1
    bool thrown = false, damaged = false, invincible = false, stopcontrol = false, death = false;
    bool vswitch = false;  // the blink phase while damaged
    engine::SpriteId spriteidle = engine::kNoSprite, spritejump = engine::kNoSprite;
    engine::SpriteId spriterun = engine::kNoSprite, spritedead = engine::kNoSprite;

    // The game controller.
    bool ingame = false, fadein = false;

    // The pause button (pressed) and the sound toggle (sound off); a block's silent bump.
    bool d = false, mute = false;

    // The wipes.
    double rectstart = 0, rectend = 0, spd = 0;

    // The goals.
    bool activated = false;

    // A results screen: the best score it read when it was made; a time-attack level button: its
    // level's best time in frames (-1: none).
    double best = 0;

    // The front end: the title's pulse, and the level a world button read when it was made.
    bool growing = false;
    int resume = 0;

    // Blocks and moving platforms.
    bool breakbrick = false;
    double xmov = 0, ymov = 0;
    // The fireball: its damage and the bounce lock; the pet: the attack flag, frames stuck against a
    // wall in the air, and its attack sprite.
    double bulletpower = 0;
    bool bounce = false, a = false;
    int contpatience = 0;
    engine::SpriteId spriteattack = engine::kNoSprite;
    // -- blocks: add fields above this line --
    // -- pickups: add fields above this line --
    // Walkers: the way the walker wants to go, -1 left or 1 right.
    int gotodir = -1;
    // The shell walker dies through `dead`: a stomp or the pet sets `death`, which it ignores. The
    // networked player's `dead` is 1 once its death has been handled and it is parked above the room.
    bool dead = false;
    // The hiding plant has started its hidden wait.
    bool change = false;
    // A thrower's pictures for throwing and for standing.
    engine::SpriteId spr_throw = engine::kNoSprite, spr_idle = engine::kNoSprite;
    // -- walkers: add fields above this line --

    // The networked player's input of the frame, kept from frame to frame: the six signals its step
    // reads (right and left held, jump pressed and released, shoot pressed, run held), then the five it
    // captures and nothing reads. On a copy they hold what the owner's peer sent. `name` is the
    // player's display name, which the player list and the chat show.
    bool key_right = false, key_left = false, key_jump = false, key_fall = false, key_shoot = false;
    bool key_speed = false;
    bool keypress_right = false, keypress_left = false, key_down = false, key_charge = false;
    bool key_shootcharged = false;
    std::string name;
    // A networked player made by the engine for the other peer's player: the enemies of this peer,
    // which the owner's peer has its own of, never hurt it; its hit points are the owner's.
    bool partner_copy = false;

    // The networked mode.
    std::string vorn_mp_player;  // the hash of the player who owns the entity
    std::string vorn_mp_id;      // the entity's instance hash, the same on every peer
    // The rest of the entity's registration with the multiplayer engine, which only the engine reads.
    std::unique_ptr<engine::EntityData> vorn_mp;
    // The chat: the message it sends (the player list keeps its lines' text here); on the local chat only,
    // the lines shown (oldest first), each player's last message shown (by player hash) and the id of its
    // open prompt (-1: none).
    std::string message;
    std::vector<std::string> output;
    std::map<std::string, std::string> cache;
    int str_id = -1;
    // The shared clock's count, 0 to 2000; the player list's count of players listed.
    double time = 0;
    int players = 0;
    // -- networked mode: add fields above this line --
};

// The entity's game fields. Only an entity of a game kind has them: asking an entity of another kind
// (the multiplayer engine's, the frame skipper's) stops the program with a message rather than
// reading its data as if it were fields.
// The entity's game fields, or null when its kind has none.
inline Fields* fields_if(engine::Entity& e) {
    return e.data && typeid(*e.data) == typeid(Fields) ? static_cast<Fields*>(e.data.get()) : nullptr;
}
inline const Fields* fields_if(const engine::Entity& e) { return fields_if(const_cast<engine::Entity&>(e)); }

[[noreturn]] void no_fields(const engine::Entity& e);
inline Fields& fields(engine::Entity& e) {
    if (Fields* f = fields_if(e)) return *f;
    no_fields(e);
}
inline const Fields& fields(const engine::Entity& e) { return fields(const_cast<engine::Entity&>(e)); }

}  // namespace game
