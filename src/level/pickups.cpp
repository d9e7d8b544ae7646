// Pickups, hazards, springs and moving platforms. Items are collected by their own contact handler
// with the player (the coin also by the player's fireball); springs and platforms act through the
// player's step, which reads them, so here they only animate and move.
#include "level/pickups.h"

#include "engine/world.h"
#include "game/control.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/save_file.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

constexpr double kItemSlide = 3.5;    // items from blocks leave to the right at this speed
constexpr double kItemGravity = 0.5;  // the sliding items fall at this rate when off the ground
constexpr double kGroundProbe = 5;    // how far below an item still counts as ground
constexpr int kGrowBlink = 30;        // frames the player blinks after growing
constexpr int kStarTime = 900;        // frames of invincibility
constexpr double kStarPitch = 1.1;    // the level music runs a little faster under the star
constexpr double kLaserReach = 1800;  // a switch only clears lasers that start within this distance
constexpr double kSpikeFloor = 3000;  // below every room: a falling spike is gone
constexpr double kPlatformSpeed = 2;

// Restarting the jingle rather than stacking it: a row of coins picked up fast would otherwise pile
// copies on top of each other.
void chime(World& w, const char* sound) {
    w.audio().stop("sfx_coin");
    w.audio().play(sound, false);
}

// --- coinhd ------------------------------------------------------------------------------------

void coin_create(World&, Entity& e) { e.image_speed = 0.2; }

// The fireball counts as a hand: whatever touches the coin of these two collects it the same way.
void coin_collect(World& w, Entity& e, Entity&) {
    chime(w, "sfx_coin");
    Game& g = game(w);
    g.coins += 1;
    g.score += 100;
    w.destroy(e);
    // Money is stored at once, so a coin counts even if the player dies or quits right after. The read
    // and the write are one group, so that another run of the game on the same save cannot store
    // between them and have its coin lost.
    SaveFile save(g.data_dir);
    save.write(save_key::money, save.read(save_key::money, save_default::money) + 1);
    save.close();
}

// --- items that slide out of blocks ----------------------------------------------------------------

// No side collision at all: the growth item and the extra life slide on through walls.
void slide_on_ground(World& w, Entity& e) {
    if (w.meets(e, 0, kGroundProbe, k::solid)) {
        e.vspeed = 0;
        e.gravity = 0;
    } else {
        e.gravity = kItemGravity;
    }
}

void powerup_hd_create(World&, Entity& e) {
    e.hspeed = kItemSlide;
    e.image_speed = 0.3;
}

void powerup_hd_collect(World& w, Entity& e, Entity& player) {
    chime(w, "sfx_coin");
    w.change_kind(e, k::candy_explosion);
    Fields& p = fields(player);
    p.hp = 1;
    p.damaged = true;
    // This also cuts a running star short: the latest timer decides when invincibility ends.
    player.timer[0] = kGrowBlink;
    game(w).score += 1000;
}

void life_up_create(World&, Entity& e) { e.hspeed = kItemSlide; }

void life_up_collect(World& w, Entity& e, Entity&) {
    chime(w, "sfx_1up");
    Game& g = game(w);
    g.lives += 1;
    g.score += 1000;
    w.change_kind(e, k::candy_explosion);
}

// --- powerup_shoot: stays where the block put it ----------------------------------------------------

void powerup_shoot_create(World&, Entity& e) { e.image_speed = 0.15; }

void powerup_shoot_collect(World& w, Entity& e, Entity& player) {
    chime(w, "sfx_coin");
    w.destroy(e);
    fields(player).shoot = true;
    game(w).score += 2000;
}

// --- star: jumps off in an arc through everything ------------------------------------------------

void star_create(World&, Entity& e) {
    e.hspeed = kItemSlide;
    e.vspeed = -4;
    e.gravity = 0.25;
}

// A star not caught falls out through the floor and is lost.
void star_step(World& w, Entity& e) {
    if (e.y > w.room_height()) w.destroy(e);
}

void star_collect(World& w, Entity& e, Entity& player) {
    chime(w, "sfx_coin");
    Fields& p = fields(player);
    p.invincible = true;
    p.damaged = true;
    player.timer[0] = kStarTime;
    w.destroy(e);
    game(w).score += 1000;
    // The player's timer 0 puts the pitch back when the star wears off.
    w.audio().set_pitch(kLevelMusic, kStarPitch);
}

// --- candy_explosion: what a collected item bursts into ----------------------------------------------

void burst_create(World&, Entity& e) {
    e.image_speed = 0.4;
    e.gravity = 0;
    e.vspeed = 0;
    e.hspeed = 0;
}

void remove_self(World& w, Entity& e) { w.destroy(e); }

// --- instadeath ----------------------------------------------------------------------------------

// At any size and through the star: the player dies at the end of its next step.
void instadeath_touch(World&, Entity&, Entity& player) { fields(player).death = true; }

// --- spring --------------------------------------------------------------------------------------

// Still until the player's bounce sets it going; one play of the recoil, then rest again.
void spring_create(World&, Entity& e) { e.image_speed = 0; }

void spring_animation_end(World&, Entity& e) {
    e.image_index = 0;
    e.image_speed = 0;
}

// --- lasers and their switch ------------------------------------------------------------------------

void laser_create(World&, Entity& e) { e.image_speed = 0.3; }

void switch_create(World&, Entity& e) {
    e.image_index = 0;
    e.image_speed = 0;
}

// The reach is measured from the oldest laser of the kind, but the one removed is the nearest, so a
// switch held down clears one laser of each kind per frame while the oldest stays within reach.
void clear_nearest(World& w, const Entity& sw, engine::KindId kind) {
    Entity* oldest = w.first(kind);
    if (!oldest || oldest->x >= sw.x + kLaserReach) return;
    if (Entity* nearest = w.nearest(sw.x, sw.y, kind)) w.destroy(*nearest);
}

void switch_touch(World& w, Entity& e, Entity&) {
    e.image_index = 1;
    clear_nearest(w, e, k::laser);
    clear_nearest(w, e, k::laser_crash);
}

// --- spike: dropped by the bee, falls through the level ----------------------------------------------

void spike_create(World&, Entity& e) {
    e.gravity = 0.5;
    e.image_speed = 0.1;
    fields(e).hp = 1;
}

void spike_step(World& w, Entity& e) {
    if (e.y > kSpikeFloor) w.destroy(e);
}

// The spike unfolds once as it drops and keeps its last, open look.
void spike_animation_end(World& w, Entity& e) {
    e.image_speed = 0;
    e.image_index = w.sprites().valid(e.sprite) ? w.sprites().get(e.sprite).frame_count() - 1 : 0;
}

// --- moving platforms -------------------------------------------------------------------------------

void movingh_create(World&, Entity& e) {
    Fields& f = fields(e);
    f.spd = kPlatformSpeed;
    f.xmov = kPlatformSpeed;
    f.ymov = 0;
}

void movingv_create(World&, Entity& e) {
    Fields& f = fields(e);
    f.spd = kPlatformSpeed;
    f.xmov = 0;
    f.ymov = kPlatformSpeed;
}

// Both platforms run the same list; each only ever has speed on its own axis. The platform moves
// itself (not by engine speed) so that the player, who takes `xmov`/`ymov` as its engine speed,
// travels exactly as far in the same frame.
void platform_step(World& w, Entity& e) {
    Fields& f = fields(e);
    // A solid ahead turns it back before it moves into it.
    if (w.meets(e, f.xmov, 0, k::solid)) f.xmov = -f.xmov;
    if (w.meets(e, 0, f.ymov, k::solid)) f.ymov = -f.ymov;
    // So does a marker.
    if (w.meets(e, f.xmov, 0, k::turnaround)) f.xmov = -f.xmov;
    if (w.meets(e, 0, f.ymov, k::turnaround)) f.ymov = -f.ymov;
    // The move.
    e.x += f.xmov;
    e.y += f.ymov;
}

// --- decorations ----------------------------------------------------------------------------------

void still_create(World&, Entity& e) { e.image_speed = 0; }
void torch_create(World&, Entity& e) { e.image_speed = 0.2; }

engine::Kind& item(engine::KindTable& t, engine::KindId id, const char* name,
                   const engine::SpriteBank& sprites) {
    auto& kind = t.define(id, name);
    kind.sprite = sprites.find(name);
    kind.depth = -5;  // in front of the blocks they come out of
    return kind;
}

}  // namespace

void register_pickup_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    auto& coin = item(t, k::coinhd, "coinhd", sprites);
    coin.on.create = coin_create;
    coin.on.contacts = {{k::player, coin_collect}, {k::fireball, coin_collect}};

    auto& grow = item(t, k::powerup_hd, "powerup_hd", sprites);
    grow.on.create = powerup_hd_create;
    grow.on.step = slide_on_ground;
    grow.on.contacts = {{k::player, powerup_hd_collect}};

    auto& fire = item(t, k::powerup_shoot, "powerup_shoot", sprites);
    fire.on.create = powerup_shoot_create;
    fire.on.contacts = {{k::player, powerup_shoot_collect}};

    auto& life = item(t, k::life_up, "life_up", sprites);
    life.on.create = life_up_create;
    life.on.step = slide_on_ground;
    life.on.contacts = {{k::player, life_up_collect}};

    auto& star = item(t, k::star, "star", sprites);
    star.on.create = star_create;
    star.on.step = star_step;
    star.on.contacts = {{k::player, star_collect}};

    auto& burst = item(t, k::candy_explosion, "candy_explosion", sprites);
    burst.on.create = burst_create;
    burst.on.animation_end = remove_self;

    auto& death = t.define(k::instadeath, "instadeath");
    death.sprite = sprites.find("instadeath");
    death.depth = 5;
    death.on.contacts = {{k::player, instadeath_touch}};

    // The spring, the platforms and the markers are the collision classes themselves: they get their
    // pictures and behaviour here.
    auto& spring = t.get(k::spring);
    spring.sprite = sprites.find("spring");
    spring.on.create = spring_create;
    spring.on.animation_end = spring_animation_end;

    auto& mh = t.get(k::movingh);
    mh.sprite = sprites.find("movingh");
    mh.on.create = movingh_create;
    mh.on.step = platform_step;
    auto& mv = t.get(k::movingv);
    mv.sprite = sprites.find("movingv");
    mv.on.create = movingv_create;
    mv.on.step = platform_step;
    // Markers are never drawn, but their picture gives them the box the platforms test against.
    t.get(k::turnaround).sprite = sprites.find("turnaround");

    // A plain laser is a wall of light that stops the player until its switch clears it; the crash
    // laser burns, hurting the player like an enemy does.
    auto& laser = t.define(k::laser, "laser", k::solid);
    laser.sprite = sprites.find("laser");
    laser.on.create = laser_create;
    auto& crash = t.define(k::laser_crash, "laser_crash", k::npc);
    crash.sprite = sprites.find("laser_crash");
    auto& sw = t.define(k::deactivate_laser, "deactivate_laser");
    sw.sprite = sprites.find("deactivate_laser");
    sw.depth = 5;
    sw.on.create = switch_create;
    sw.on.contacts = {{k::player, switch_touch}};

    auto& spike = t.define(k::spike, "spike", k::npc);
    spike.sprite = sprites.find("spike");
    spike.on.create = spike_create;
    spike.on.step = spike_step;
    spike.on.animation_end = spike_animation_end;

    auto& tomb = t.define(k::tomb, "tomb");
    tomb.sprite = sprites.find("tomb");
    tomb.depth = 20;
    tomb.on.create = still_create;
    auto& torch = t.define(k::torch, "torch");
    torch.sprite = sprites.find("torch");
    torch.depth = 20;
    torch.on.create = torch_create;
}

}  // namespace game
