// The player's fireball and the pet. The fireball flies by the engine's motion alone (sideways from
// the throw, downward from its creation, no gravity), bounces off the walls at most once per five
// frames and burns the first enemy it touches. The pet walks by the walkers' rules, steered by where
// the player stands, jumps whenever the player rises, kills every enemy it touches and never dies.
#include "player/fireball.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/body.h"
#include "game/contact.h"
#include "game/fields.h"
#include "game/game.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

// --- the fireball --------------------------------------------------------------------------------

constexpr double kBulletPower = 5;
constexpr double kFallSpeed = 6;
constexpr double kFireballAnim = 0.33;
constexpr int kLifetime = 100;
constexpr double kHitScore = 300;
constexpr double kHitThrow = -2;

void fireball_create(World& w, Entity& e) {
    w.audio().play("sfx_laser", false);
    e.timer[0] = 1;
    e.timer[2] = kLifetime;
    Fields& f = fields(e);
    f.bulletpower = kBulletPower;
    e.vspeed = kFallSpeed;
    e.image_speed = kFireballAnim;
    f.bounce = false;
}

// One frame on, the player has given it its sideways speed: face the way it flies.
void fireball_timer0(World&, Entity& e) { e.xscale = e.hspeed > 0 ? 1 : -1; }

void fireball_timer2(World& w, Entity& e) { w.destroy(e); }

// The enemy turns toward the side the fireball came from; how it dies is its own business.
void fireball_enemy(World& w, Entity& e, Entity& enemy) {
    if (is_laser(enemy)) return;
    Fields& ef = fields(enemy);
    ef.hp -= fields(e).bulletpower;
    ef.hsp = 0;
    ef.vsp = kHitThrow;
    ef.gotodir = enemy.x < e.x ? 1 : -1;
    game(w).score += kHitScore;
    w.destroy(e);
}

void fireball_destroy(World& w, Entity& e) { w.create(k::hit, e.x, e.y); }

// --- the pet -------------------------------------------------------------------------------------

constexpr double kPetWalk = 4, kPetJump = -10, kPetGrav = 0.3, kPetAccel = 0.7, kPetAnim = 0.2;
constexpr double kPetJumps = 2;
constexpr double kPetScale = 0.6;
constexpr double kAttackAnim = 0.25;
constexpr double kAttackEndFrame = 6;
constexpr double kFollowBehind = 120, kFollowAhead = 20;  // the pet sets off beyond these
constexpr double kCloseEnough = 10;
constexpr double kStuckFrames = 300;

// The pet walks by the walkers' body: every solid, planks too, blocks it from every side.
constexpr BodyRules kPetBody{};

void pet_create(World& w, Entity& e) {
    Fields& f = fields(e);
    f.walksp = f.truesp = kPetWalk;
    f.jumpsp = kPetJump;
    f.grav = kPetGrav;
    f.accel = kPetAccel;
    f.animsp = kPetAnim;
    f.jumps = f.jumps_used = kPetJumps;
    f.death = false;
    f.hsp = f.vsp = f.motionspd = 0;
    f.dir = f.gotodir = -1;
    f.a = false;
    f.contpatience = 0;
    f.spriteidle = w.sprite("pet_idle");
    f.spritedead = w.sprite("pet_dead");
    f.spritejump = f.spriterun = w.sprite("pet_jump");
    f.spriteattack = w.sprite("pet_attack");
    e.xscale = e.yscale = kPetScale;
    start_pose(w, e, f);
    e.image_speed = f.animsp;
}

void go_to(World& w, Entity& e, const Entity& p) {
    e.x = p.x;
    e.y = p.y;
    w.moved(e);
}

void pet_step(World& w, Entity& e) {
    Fields& f = fields(e);

    // The attack plays out where the pet stands, even in mid-air.
    if (f.a) {
        if (e.sprite == f.spriteattack && e.image_index >= kAttackEndFrame) {
            f.a = false;
            e.sprite = f.spriteidle;
            e.image_index = 0;
        }
        return;
    }

    // With no player there is no one to follow.
    Entity* p = w.first(k::player);
    if (!p) return;
    const Fields& pf = fields(*p);

    // Follow: set off when well behind or a little ahead; between the two keep going.
    if (e.x < p->x - kFollowBehind)
        f.gotodir = 1;
    else if (e.x > p->x + kFollowAhead)
        f.gotodir = -1;

    // The way it wants to go, dropped right beside the player.
    bool right = f.gotodir == 1, left = !right;
    if (w.box_distance(e, *p) < kCloseEnough) right = left = false;

    // A gap or a wall just ahead: hop.
    if (f.grounded && ground_ends_ahead(w, e, f)) f.vsp = f.jumpsp;
    if (f.grounded && wall_ahead(w, e, f)) f.vsp = f.jumpsp;

    // Stuck against a wall in the air for too long: back to the player.
    if (!f.grounded && f.vsp > 0 && wall_ahead(w, e, f)) {
        f.contpatience += 1;
        if (f.contpatience >= kStuckFrames) {
            go_to(w, e, *p);
            f.contpatience = 0;
        }
    }

    // It jumps along while the player rises.
    bool jump = !pf.grounded && pf.vsp < 0;

    // A block bumped underfoot throws it up.
    if (on_bumped_block(w, e)) f.vsp = kBumpThrow;

    // Momentum, facing and rest; then across, stopped by walls.
    f.walksp = f.truesp;
    walk(e, f, right, left, kPetBody);
    move_across(w, e, f, kPetBody);

    // Grounded again only by the landing below. A jump from the ground, or an air jump off it.
    f.grounded = false;
    take_off(w, e, f, jump, !w.meets(e, 0, 1, k::solid), right, left);

    // Gravity, then up and down.
    f.vsp += f.grav;
    move_vertically(w, e, f, kPetBody);

    take_pose(e, f, kPetBody);

    // Air jumps come back on the ground.
    if (f.grounded) f.jumps_used = f.jumps;

    // Out of the room it comes back to the player: the pet never dies.
    if (e.y > w.room_height()) f.death = true;
    if (f.death) {
        go_to(w, e, *p);
        f.death = false;
    }
}

// The attack carries on from the frame the pet's animation had reached.
void pet_enemy(World&, Entity& e, Entity& enemy) {
    if (is_laser(enemy)) return;
    Fields& f = fields(e);
    fields(enemy).death = true;
    e.sprite = f.spriteattack;
    e.image_speed = kAttackAnim;
    f.a = true;
}

}  // namespace

void register_fireball_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    auto& fb = t.define(k::fireball, "fireball");
    fb.sprite = sprites.find("fireball");
    fb.depth = -2;
    fb.on.create = fireball_create;
    fb.on.destroy = fireball_destroy;
    fb.on.timer[0] = fireball_timer0;
    fb.on.timer[1] = end_bounce_lock;
    fb.on.timer[2] = fireball_timer2;
    for (engine::KindId wall : kWallClasses) fb.on.contacts.push_back({wall, bounce_off_wall});
    fb.on.contacts.push_back({k::npc, fireball_enemy});

    auto& pet = t.define(k::pet, "pet");
    pet.sprite = sprites.find("pet_idle");
    sprites.expect({"pet_dead", "pet_jump", "pet_attack"});
    pet.depth = -1;
    pet.on.create = pet_create;
    pet.on.step = pet_step;
    pet.on.contacts.push_back({k::npc, pet_enemy});
}

}  // namespace game
