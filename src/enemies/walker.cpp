// The walker template. A walker walks one way, hops up steps and over low walls, drops down shallow
// ledges, turns back at deep pits and at walls it cannot clear, and is thrown up when the block it
// stands on is bumped. Its step is one ordered list; the order is the behaviour (the landing test
// comes last, so `grounded` always tells how the walker ended its step).
//
// Enemies make no exception for one-way platforms: to a walker they block from every side.
#include "enemies/walker.h"

#include <algorithm>
#include <cmath>

#include "game/body.h"
#include "game/fields.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

constexpr double kFallCap = 15;
constexpr double kBumpThrow = -5;
constexpr double kLookAhead = 8, kProbeColumn = 16, kProbeStep = 8;

// 1. The ground ends just ahead: hop or drop forward if there is ground within the probe depth
// below the point 16 pixels ahead, otherwise turn at the pit.
void look_ahead(World& w, Entity& e, Fields& f, const WalkerValues& v) {
    if (!f.grounded || w.at_point(e.x + kLookAhead * f.gotodir, e.y + 1, k::solid)) return;
    double column = e.x + kProbeColumn * f.gotodir;
    bool ground = false;
    for (double previous = 1; previous < v.probe_depth && !ground; previous += kProbeStep)
        ground = w.at_point(column, e.y + previous + kProbeStep, k::solid) != nullptr;
    if (ground)
        f.vsp = f.jumpsp;
    else
        f.gotodir = -f.gotodir;
}

// 4. A block bumped from below throws whatever stands on it.
bool on_bumped_block(World& w, const Entity& e) {
    std::vector<Entity*> under;
    w.all_meeting(e, 0, 1, k::block, under);
    return std::any_of(under.begin(), under.end(), [](Entity* b) { return fields(*b).breakbrick; });
}

// 6. Far from every player the walker stands still. A kind that stays awake for a networked
// partner skips the test while one exists.
bool frozen_by_distance(World& w, const Entity& e, const WalkerValues& v) {
    if (v.awake_with_partner && w.any(k::vorn_player)) return false;
    const Entity* p = w.nearest(e.x, e.y, k::player);
    return !p || w.box_distance(e, *p) > v.freeze_distance;
}


// 14. The head bumps what it hits (a block reacts as to the player's head) and stops the rise.
void bump_head(World& w, Entity& e, Fields& f) {
    if (f.vsp >= 0 || !w.meets(e, 0, f.vsp, k::solid)) return;
    if (Entity* b = w.meeting(e, 0, f.vsp, k::block)) fields(*b).breakbrick = true;
    for (double n = std::ceil(-f.vsp); n > 0 && !w.meets(e, 0, -1, k::solid); --n) e.y -= 1;
    f.vsp = 0;
}

// 15. Landing settles the walker onto what it lands on.
void land(World& w, Entity& e, Fields& f, engine::KindId on) {
    if (f.vsp <= 0 || !w.meets(e, 0, f.vsp + 1, on)) return;
    for (double moves = 0; moves < f.vsp + 1 && !w.meets(e, 0, 1, on); ++moves) e.y += 1;
    f.grounded = true;
    f.vsp = 0;
}

// 17. Standing or walking on the ground; in the air a still frame by the vertical speed.
void animate(Entity& e, const Fields& f) {
    if (f.grounded) {
        change_sprite(e, f.hsp != 0 ? f.spriterun : f.spriteidle);
        e.image_speed = f.animsp;
    } else {
        change_sprite(e, f.spritejump);
        e.image_speed = 0;
        e.image_index = f.vsp < 0 ? 0 : (f.vsp > 2 ? 2 : 1);
    }
}

// 20. The walker leaves a dying body behind.
void die(World& w, Entity& e, const Fields& f, const WalkerValues& v) {
    Entity& body = w.create(k::npc_death, e.x, e.y);
    body.sprite = f.spritedead;
    if (v.own_scale) {
        body.xscale = e.xscale;
        body.yscale = e.yscale;
    }
    w.destroy(e);
}

}  // namespace

void walker_create(World& w, Entity& e, const WalkerValues& v) {
    Fields& f = fields(e);
    f.walksp = v.walksp;
    f.jumpsp = v.jumpsp;
    f.grav = v.grav;
    f.accel = v.accel;
    f.animsp = v.animsp;
    f.hp = v.hp;
    f.death = false;
    f.hsp = 0;
    f.vsp = 0;
    f.motionspd = 0;
    f.gotodir = -1;
    f.dir = -1;
    f.spriteidle = w.sprite(v.sprite_idle);
    f.spritejump = w.sprite(v.sprite_jump);
    f.spriterun = w.sprite(v.sprite_run);
    f.spritedead = w.sprite(v.sprite_dead);
    if (v.own_scale) e.xscale = e.yscale = 1;

    // The sprite decides the mask, so the walker stands in its standing pose before it looks down.
    change_sprite(e, f.spriteidle);
    if (w.meets(e, 0, 1, k::solid)) {
        f.grounded = true;
    } else {
        f.grounded = false;
        change_sprite(e, f.spritejump);
    }
    e.image_speed = f.animsp;
}

void walker_step(World& w, Entity& e, const WalkerValues& v) {
    Fields& f = fields(e);

    // 1-3. Edges, walls it can hop and walls it cannot.
    look_ahead(w, e, f, v);
    if (f.grounded && w.meets(e, kLookAhead * f.gotodir, 0, k::solid)) f.vsp = f.jumpsp;
    if (!f.grounded && f.vsp > 0 && w.meets(e, kLookAhead * f.gotodir, 0, k::solid)) f.gotodir = -f.gotodir;

    // 4. Bumped from below.
    if (on_bumped_block(w, e)) f.vsp = kBumpThrow;

    // 5-6. Where it wants to go, unless every player is far away.
    bool right = f.gotodir == 1, left = !right;
    if (frozen_by_distance(w, e, v)) {
        right = left = false;
        f.hsp = 0;
        f.vsp = 0;
    }

    // 7-10. Momentum (a reversal brakes by twice `accel` until the sign changes), facing, rest.
    walk_toward(e, right, left);

    // 11. Across.
    move_horizontally(w, e);

    // 12-15. Up and down: `grounded` is earned again by the landing only.
    f.grounded = false;
    f.vsp += f.grav;
    if (v.head_bump) bump_head(w, e, f);
    land(w, e, f, v.lands_on);

    // 16. Fall, capped after the move.
    e.y += f.vsp;
    if (f.vsp > kFallCap) f.vsp = kFallCap;

    // 17. Animation.
    animate(e, f);

    // 18-20. Out of the room or out of hit points, it dies.
    if (v.falls_out && e.y > w.room_height()) f.death = true;
    if (f.hp <= 0) f.death = true;
    if (f.death) die(w, e, f, v);
}

// --- the dying enemy -----------------------------------------------------------------------------

namespace {

constexpr double kBelowSight = 50;

void npc_death_create(World& w, Entity& e) {
    e.vspeed = -3;
    e.gravity = 0.2;
    e.image_speed = 0.3;
    w.audio().play("sfx_death", false);
}

void npc_death_step(World& w, Entity& e) {
    if (e.vspeed <= 0) return;
    const engine::View& v = w.view();
    if (e.y > v.top + v.height + kBelowSight || e.y > w.room_height() + kBelowSight) w.destroy(e);
}

void npc_death_animation_end(World&, Entity& e) {
    e.image_index = 2;
    e.image_speed = 0;
}

}  // namespace

void register_npc_death(engine::KindTable& t) {
    auto& d = t.define(k::npc_death, "npc_death");
    d.depth = -5;
    d.on.create = npc_death_create;
    d.on.step = npc_death_step;
    d.on.animation_end = npc_death_animation_end;
}

}  // namespace game
