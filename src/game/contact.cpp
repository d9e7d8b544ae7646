#include "game/contact.h"

#include <vector>

#include "game/fields.h"
#include "game/kinds.h"

namespace game {

using engine::Entity;
using engine::World;

namespace {

constexpr int kHurtFrames = 60;
constexpr int kBounceLock = 5;
constexpr double kBounceBand = 32;  // a wall further than this above or below turns the rise or fall

// Wall pieces are drawn from their top-left corner, so the height compared is the middle of the
// piece: a piece beside the shot turns its flight, one further above or below turns its rise or fall.
bool beside(World& w, const Entity& e, const Entity& wall) {
    double wall_y = wall.y;
    if (w.has_box(wall)) {
        engine::Rect b = w.box(wall);
        wall_y = (b.top + b.bottom) / 2;
    }
    return !(e.y + kBounceBand < wall_y || e.y - kBounceBand > wall_y);
}

// At a seam the shot touches two stacked pieces at once, the lower one below the band: the wall
// beside it turns it, whichever piece comes first.
bool any_wall_beside(World& w, const Entity& e) {
    std::vector<Entity*> touching;
    for (engine::KindId wall : kWallClasses) {
        w.all_meeting(e, 0, 0, wall, touching);
        for (const Entity* piece : touching)
            if (beside(w, e, *piece)) return true;
    }
    return false;
}

}  // namespace

void hurt_player(World& w, Entity& player) {
    Fields& f = fields(player);
    if (f.damaged || f.invincible || f.partner_copy) return;
    w.audio().play("sfx_damage", false);
    f.hp -= 1;
    f.shoot = false;
    f.damaged = true;
    player.timer[0] = kHurtFrames;
}

bool is_laser(const Entity& e) { return e.kind == k::laser_crash; }

void bounce_off_wall(World& w, Entity& e, Entity& wall) {
    Fields& f = fields(e);
    if (f.bounce) return;
    if (beside(w, e, wall) || any_wall_beside(w, e))
        e.hspeed = -e.hspeed;
    else
        e.vspeed = -e.vspeed;
    f.bounce = true;
    e.timer[1] = kBounceLock;
}

void end_bounce_lock(World&, Entity& e) { fields(e).bounce = false; }

}  // namespace game
