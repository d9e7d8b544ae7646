// The pause button: pressing it freezes the level (everything else is deactivated, so nothing moves
// or is drawn) and opens the paused screen, the sound toggle and the pause menu; pressing it again
// lets the level go on. Input runs before the step, so the freeze and the thaw both happen in the
// frame of the press. The level pauses by itself as well when its window loses the keyboard or the
// pad being played with is pulled out; only the player resumes it.
#include "menus/pause.h"

#include "engine/world.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

constexpr double kRight = 1150, kTop = 80;  // its place in the view

void pause_create(World& w, Entity& e) {
    // A level left from the pause menu for the title leaves the persistent controller frozen; the
    // next level's button wakes it.
    if (game(w).pause) w.activate_all();
    game(w).pause = false;
    e.image_index = 0;
    e.image_speed = 0;
    e.xscale = e.yscale = 0.5;
    fields(e).d = false;
}

// The window went behind another, or the pad in the player's hands is gone.
bool player_went_away(World& w) {
    const engine::InputState& in = w.input();
    Game& g = game(w);
    for (int slot = 0; slot < engine::kPadSlots; ++slot) {
        if (in.raw().pads[static_cast<size_t>(slot)].held.any() && in.pad_connected(slot))
            g.pad_in_use = slot;
    }
    bool pad_gone = g.pad_in_use >= 0 && in.pad_unplugged(g.pad_in_use);
    if (pad_gone) g.pad_in_use = -1;
    return in.focus_lost() || pad_gone;
}

void pause_step(World& w, Entity& e) {
    e.x = w.view().left + kRight;
    e.y = w.view().top + kTop;
    Fields& f = fields(e);
    if (player_went_away(w) && !game(w).pause) {
        game(w).pause = true;
        f.d = true;
    }
    if (game(w).pause && f.d) {
        e.image_index = 1;
        w.deactivate_all(&e);
        // The level stays in sight behind the menu, frozen and dimmed: its last frame, kept.
        w.canvas().keep_still();
        w.create(k::pause_still, e.x, e.y);
        w.create(k::oVolume, e.x - 1050, e.y);
        w.create(k::pausemenu, e.x - 722, e.y + 100);
        f.d = false;
    }
    // The thaw wakes everything once, in the frame of the press; from then on the player's activity
    // window decides again what is awake. (Waking everything in every unpaused frame would undo that
    // window each frame and run the whole room.)
    if (!game(w).pause) {
        e.image_index = 0;
        if (f.d) {
            w.activate_all();
            f.d = false;
        }
    }
}

void pause_pressed(World& w, Entity& e) {
    Game& g = game(w);
    g.pause = !g.pause;
    fields(e).d = true;
}

// --- pause_still ------------------------------------------------------------------------------

constexpr double kStillDim = 0.55;

void still_step(World& w, Entity& e) {
    if (game(w).pause == 0) w.destroy(e);
}

void still_draw(World& w, Entity&) { w.canvas().draw_still(kStillDim); }

}  // namespace

void register_pause_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    auto& p = t.define(k::oPause_Mobile, "oPause_Mobile");
    p.sprite = sprites.find("pause_button");
    p.depth = -1000;
    p.on.create = pause_create;
    p.on.step = pause_step;
    p.on.pointer_pressed = pause_pressed;

    auto& still = t.define(k::pause_still, "pause_still");
    still.depth = 1000000;  // behind everything
    still.on.step = still_step;
    still.on.draw = still_draw;
}

}  // namespace game
