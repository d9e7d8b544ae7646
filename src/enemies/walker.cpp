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

constexpr double kProbeColumn = 16, kProbeStep = 8;

BodyRules body_of(const WalkerValues& v) {
    return BodyRules{.head_bump = v.head_bump, .lands_on = v.lands_on};
}

// The ground ends just ahead: hop or drop forward if there is ground within the probe depth below the
// point 16 pixels ahead, otherwise turn at the pit. A flier looks wherever it is and only ever rises:
// it never turns at a pit.
void look_ahead(World& w, Entity& e, Fields& f, const WalkerValues& v) {
    if ((!f.grounded && !v.flies) || !ground_ends_ahead(w, e, f)) return;
    double column = e.x + kProbeColumn * f.gotodir;
    bool ground = false;
    for (double previous = 1; previous < v.probe_depth && !ground; previous += kProbeStep)
        ground = w.at_point(column, e.y + previous + kProbeStep, k::solid) != nullptr;
    if (ground)
        f.vsp = f.jumpsp;
    else if (!v.flies)
        f.gotodir = -f.gotodir;
}

// Far from every player the walker stands still. A kind that stays awake for a networked partner
// skips the test while one exists.
bool frozen_by_distance(World& w, const Entity& e, const WalkerValues& v) {
    if (v.awake_with_partner && w.any(k::vorn_player)) return false;
    const Entity* p = w.nearest(e.x, e.y, k::player);
    return !p || w.box_distance(e, *p) > v.freeze_distance;
}

// The walker leaves a dying body behind.
void die(World& w, Entity& e, const Fields& f, const WalkerValues& v) {
    Entity& body = w.create(k::npc_death, e.x, e.y);
    body.sprite = f.spritedead;
    if (v.own_scale || v.dies_scaled) {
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
    f.dead = false;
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

    // A flier shows its own picture from the start, standing as created.
    if (v.flies) {
        f.grounded = true;
        e.image_speed = f.animsp;
        return;
    }
    // The sprite decides the mask, so the walker stands in its standing pose before it looks down.
    change_sprite(e, f.spriteidle);
    start_pose(w, e, f);
    e.image_speed = f.animsp;
}

void walker_step(World& w, Entity& e, const WalkerValues& v) {
    Fields& f = fields(e);
    const BodyRules body = body_of(v);

    // Edges, walls it can hop and walls it cannot.
    look_ahead(w, e, f, v);
    if (f.grounded && wall_ahead(w, e, f)) f.vsp = f.jumpsp;
    // A flier never turns: a wall stops it and it stays against it.
    if (!v.flies && !f.grounded && f.vsp > 0 && wall_ahead(w, e, f)) f.gotodir = -f.gotodir;

    // A block bumped from below throws whatever stands on it.
    if (on_bumped_block(w, e)) f.vsp = kBumpThrow;

    // Where it wants to go, unless every player is far away.
    bool right = f.gotodir == 1, left = !right;
    if (frozen_by_distance(w, e, v)) {
        right = left = false;
        f.hsp = 0;
        f.vsp = 0;
    }

    // Momentum, facing and rest; then across, stopped by walls.
    walk(e, f, right, left, body);
    move_across(w, e, f, body);

    // Up and down: `grounded` is earned again by the landing only.
    f.grounded = false;
    f.vsp += f.grav;
    move_vertically(w, e, f, body);

    // A flier keeps its own picture.
    if (!v.flies) take_pose(e, f, body);

    // Out of the room or out of hit points, it dies. The shell walker dies by `dead` alone.
    bool& dying = v.shell ? f.dead : f.death;
    if (v.falls_out && e.y > w.room_height()) dying = true;
    if (f.hp <= 0) dying = true;
    if (dying) die(w, e, f, v);
}

void die_as(World& w, Entity& e, engine::SpriteId sprite) {
    w.create(k::npc_death, e.x, e.y).sprite = sprite;
    w.destroy(e);
}

void face_player(World& w, Entity& e) {
    Fields& f = fields(e);
    if (const Entity* p = w.first(k::player)) {
        if (f.dir == 1 && e.x > p->x) f.dir = -1;
        if (f.dir == -1 && e.x < p->x) f.dir = 1;
    }
    e.xscale = f.dir;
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
