/*
 * Moves a body by probing the world for solids before changing its position, with y growing
 * downward and a negative `vsp` rising. `walk` turns the wanted direction into `motionspd` and
 * `hsp`, and the wall, head and landing checks close the gap to an obstacle pixel by pixel, then
 * zero the speed so that the move after them adds nothing. They must therefore run before `e.x` or
 * `e.y` takes the speed. `take_pose` only reads the resulting `grounded`, `hsp` and `vsp`.
 */
#include "game/body.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game {

using engine::Entity;
using engine::World;

namespace {

constexpr double kAirJumpFactor = 1.2;  // an air jump starts at `jumpsp` / 1.2
constexpr double kRunPace = 0.3, kSlowestRunPace = 0.1;

bool solid_at(World& w, const Entity& e, double dx, double dy) { return w.meets(e, dx, dy, k::solid); }

// The head bumps what it hits (a block reacts as to the player's head) and the rise stops under it.
void bump_head(World& w, Entity& e, Fields& f, const BodyRules& r) {
    if (f.vsp >= 0 || !solid_at(w, e, 0, f.vsp)) return;
    if (r.one_way_planks && w.meets(e, 0, f.vsp, k::oneway)) return;
    if (Entity* b = w.meeting(e, 0, f.vsp, k::block)) fields(*b).breakbrick = true;
    // The rounding up lets a fractional rise still reach contact: at `vsp` -7.5 it takes up to 8
    // steps, ending early once a solid is one pixel above.
    for (double n = std::ceil(-f.vsp); n > 0 && !solid_at(w, e, 0, -1); --n) e.y -= 1;
    f.vsp = 0;
}

// Landing settles the mover onto what it lands on; a plank it is still inside of (rising through it)
// holds nothing up.
void land(World& w, Entity& e, Fields& f, const BodyRules& r) {
    // The probe reaches one pixel past the move, so ground that would be just touched counts: at
    // `vsp` 4.5 it looks 5.5 down and the loop below may take 6 steps.
    if ((r.lands_when_still ? f.vsp < 0 : f.vsp <= 0) || !w.meets(e, 0, f.vsp + 1, r.lands_on)) return;
    if (r.one_way_planks) {
        Entity* through = w.meeting(e, 0, 0, k::oneway);
        if (through && through->y < e.y) return;
    }
    for (double moves = 0; moves < f.vsp + 1 && !w.meets(e, 0, 1, r.lands_on); ++moves) e.y += 1;
    f.grounded = true;
    f.vsp = 0;
}

}  // namespace

void start_pose(World& w, Entity& e, Fields& f) {
    f.grounded = solid_at(w, e, 0, 1);
    change_sprite(e, f.grounded ? f.spriteidle : f.spritejump);
}

bool on_bumped_block(World& w, const Entity& e) {
    // All the blocks underfoot are gathered because a mover can straddle several and only one may
    // be bumped.
    std::vector<Entity*> under;
    w.all_meeting(e, 0, 1, k::block, under);
    return std::any_of(under.begin(), under.end(), [](Entity* b) { return fields(*b).breakbrick; });
}

void walk(Entity& e, Fields& f, bool right, bool left, const BodyRules& r) {
    if (right) f.motionspd = std::min(f.motionspd + f.accel, f.walksp);
    if (left) f.motionspd = std::max(f.motionspd - f.accel, -f.walksp);
    if (r.stop_decay > 0) {
        if (!right && !left) f.motionspd *= r.stop_decay;
    } else {
        // A reversal brakes by twice `accel` until the sign changes.
        if (f.motionspd < 0 && !left) f.motionspd += f.accel;
        if (f.motionspd > 0 && !right) f.motionspd -= f.accel;
    }
    if (f.motionspd > 0) {
        f.hsp = f.motionspd;
        f.dir = 1;
        e.xscale = std::fabs(e.xscale);
    } else if (f.motionspd < 0) {
        f.hsp = f.motionspd;
        f.dir = r.left_facing;
        e.xscale = -std::fabs(e.xscale);
    }
    // Braking can step over zero and back: with `accel` 0.5, -0.2 becomes 0.3 and then -0.2 again.
    // A remainder within one `accel` therefore counts as standing still, though `motionspd` keeps
    // it.
    if (!right && !left && f.motionspd >= -f.accel && f.motionspd <= f.accel) f.hsp = 0;
}

void stop_at_wall(World& w, Entity& e, Fields& f, const BodyRules& r) {
    if (solid_at(w, e, f.hsp, 0) && !(r.one_way_planks && w.meets(e, f.hsp, 0, k::oneway))) {
        // With no speed there is no side to close in on, but the momentum is still cleared.
        if (f.hsp != 0) {
            double s = f.hsp > 0 ? 1 : -1;
            for (double n = std::ceil(std::fabs(f.hsp)); n > 0 && !solid_at(w, e, s, 0); --n) e.x += s;
        }
        f.hsp = 0;
        f.motionspd = 0;
    }
}

void move_across(World& w, Entity& e, Fields& f, const BodyRules& r) {
    stop_at_wall(w, e, f, r);
    e.x += f.hsp;
}

bool take_off(World& w, Entity& e, Fields& f, bool jump, bool may_air_jump, bool right, bool left) {
    if (jump && solid_at(w, e, 0, 1) && f.vsp == 0) {
        f.vsp = f.jumpsp;
        w.audio().play("sfx_jump", false);
        return true;
    }
    // `jumps_used` counts down: it holds the air jumps still left.
    if (jump && may_air_jump && f.jumps_used > 0) {
        if (right && !left) f.motionspd = f.walksp;
        if (left && !right) f.motionspd = -f.walksp;
        f.vsp = f.jumpsp / kAirJumpFactor;
        w.audio().play("sfx_doublejump", false);
        f.jumps_used -= 1;
        return true;
    }
    return false;
}

void meet_head_and_ground(World& w, Entity& e, Fields& f, const BodyRules& r) {
    // The head goes first because a bump zeroes `vsp`, which `land` then reads; with
    // `lands_when_still` the mover can settle in the same call.
    if (r.head_bump) bump_head(w, e, f, r);
    land(w, e, f, r);
}

void fall(Entity& e, Fields& f, const BodyRules& r) {
    e.y += f.vsp;
    if (f.vsp > r.fall_cap) f.vsp = r.fall_cap;
}

void move_vertically(World& w, Entity& e, Fields& f, const BodyRules& r) {
    meet_head_and_ground(w, e, f, r);
    fall(e, f, r);
}

void take_pose(Entity& e, const Fields& f, const BodyRules& r) {
    if (f.grounded) {
        if (std::fabs(f.hsp) > r.run_from) {
            change_sprite(e, f.spriterun);
            // At full `walksp` the pace is 0.3, at half 0.15, and below a third it stays at 0.1.
            e.image_speed = r.run_pace_by_speed
                                ? std::max(kRunPace * std::fabs(f.hsp) / f.walksp, kSlowestRunPace)
                                : f.animsp;
        } else {
            change_sprite(e, f.spriteidle);
            e.image_speed = f.animsp;
        }
    } else {
        change_sprite(e, f.spritejump);
        e.image_speed = 0;
        // Set after `change_sprite`, which resets the frame when the sprite changes. Rising shows
        // frame 0, a `vsp` from 0 to 2 frame 1, a faster fall frame 2.
        e.image_index = f.vsp < 0 ? 0 : (f.vsp > 2 ? 2 : 1);
    }
}

}  // namespace game
