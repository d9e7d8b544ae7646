#include "game/body.h"

#include <algorithm>
#include <cmath>

#include "game/fields.h"
#include "game/kinds.h"

namespace game {

using engine::Entity;
using engine::World;

void move_horizontally(World& w, Entity& e) {
    Fields& f = fields(e);
    if (w.meets(e, f.hsp, 0, k::solid)) {
        if (f.hsp != 0) {
            double s = f.hsp > 0 ? 1 : -1;
            for (double n = std::ceil(std::fabs(f.hsp)); n > 0 && !w.meets(e, s, 0, k::solid); --n) e.x += s;
        }
        f.hsp = 0;
        f.motionspd = 0;
    }
    e.x += f.hsp;
}

void walk_toward(Entity& e, bool right, bool left) {
    Fields& f = fields(e);
    if (right) f.motionspd = std::min(f.motionspd + f.accel, f.walksp);
    if (left) f.motionspd = std::max(f.motionspd - f.accel, -f.walksp);
    if (f.motionspd < 0 && !left) f.motionspd += f.accel;
    if (f.motionspd > 0 && !right) f.motionspd -= f.accel;
    if (f.motionspd > 0) {
        f.hsp = f.motionspd;
        f.dir = 1;
        e.xscale = std::fabs(e.xscale);
    } else if (f.motionspd < 0) {
        f.hsp = f.motionspd;
        f.dir = -1;
        e.xscale = -std::fabs(e.xscale);
    }
    if (!right && !left && f.motionspd >= -f.accel && f.motionspd <= f.accel) f.hsp = 0;
}

}  // namespace game
