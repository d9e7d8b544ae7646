#include "game/control.h"

#include <algorithm>
#include <cmath>

#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/save_file.h"
#include "game/text.h"
#include "game/texts.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

constexpr engine::Colour kWhite = 0xFFFFFF;
constexpr int kWipeDepth = -100000;  // the wipes cover everything, the HUD included
constexpr double kWipeSpeed = 45;
constexpr double kWipeTile = 32;

// --- control ---------------------------------------------------------------------------------

void control_create(World& w, Entity& e) {
    Game& g = game(w);
    g.pause = false;
    w.create(k::oVolume, 0, 0);  // applies the saved sound setting (src/menus/overlays.cpp)
    g.score = 0;
    g.coins = 0;
    {
        SaveFile save(g.data_dir);
        g.lives = save.read(save_key::lives, save_default::lives);
    }
    Fields& f = fields(e);
    f.ingame = false;
    f.fadein = true;
    g.control = e.id;
}

void control_step(World& w, Entity& e) {
    Game& g = game(w);
    Fields& f = fields(e);
    // A hundred coins make a life; coins beyond the hundredth collected in the same frame are lost.
    if (g.coins >= 100) {
        w.audio().play("sfx_1up", false);
        g.lives += 1;
        g.coins = 0;
    }
    // A request made just before a room change in this same frame is for the new room: the wipe
    // made now would end with the old one.
    if (f.fadein && !w.room_change_pending()) {
        w.create(k::fadein, e.x, e.y);
        f.fadein = false;
    }
}

// The HUD's texts, white one pixel up and to the left of their shadow at (x, y) in the view.
void hud_text(World& w, double x, double y, const std::string& s) {
    engine::TextDraw t;
    t.font = engine::Font::impact;
    t.x = w.view().left + x - 1;
    t.y = w.view().top + y - 1;
    t.colour = kWhite;
    draw_shadowed(w, t, kShadowGrey, 1, s);
}

void control_draw(World& w, Entity& e) {
    if (!fields(e).ingame) return;
    const Game& g = game(w);
    hud_text(w, 10, 4, g.texts[Text::hud_lives] + number_text(g.lives));
    hud_text(w, 500, 4, g.texts[Text::hud_score] + number_text(g.score));
    hud_text(w, 1000, 4, g.texts[Text::hud_coins] + number_text(g.coins));
}

// --- the wipes ---------------------------------------------------------------------------------

void wipe_edge(World& w, const char* sprite, double x) {
    const engine::View& v = w.view();
    engine::SpriteDraw d;
    d.sprite = w.sprite(sprite);
    if (d.sprite == engine::kNoSprite) return;
    d.x = x;
    for (double y = v.top; y <= v.top + v.height; y += kWipeTile) {
        d.y = y;
        w.canvas().sprite(d);
    }
}

void fadeout_create(World&, Entity& e) {
    Fields& f = fields(e);
    f.rectstart = 0;
    f.rectend = 0;
    f.spd = kWipeSpeed;
}

// The black area grows from the view's left edge until the room changes.
void fadeout_draw(World& w, Entity& e) {
    Fields& f = fields(e);
    const engine::View& v = w.view();
    w.canvas().fill_rect(v.left + f.rectstart, v.top, v.left + f.rectend, v.top + v.height, 0x000000, 1);
    wipe_edge(w, "spr_transition", v.left + f.rectend);
    f.rectend += f.spd;
}

void fadein_create(World& w, Entity& e) {
    Fields& f = fields(e);
    f.rectstart = w.view().width + kWipeTile;
    f.rectend = 0;
    f.spd = kWipeSpeed;
}

// The black area shrinks from the left and the wipe removes itself once it has crossed the view.
void fadein_draw(World& w, Entity& e) {
    Fields& f = fields(e);
    const engine::View& v = w.view();
    w.canvas().fill_rect(v.left + f.rectend, v.top, v.left + f.rectstart, v.top + v.height, 0x000000, 1);
    wipe_edge(w, "spr_transition2", v.left + f.rectend);
    f.rectend += f.spd;
    if (f.rectend >= v.width) w.destroy(e);
}

// --- music, shader and background --------------------------------------------------------------

void chiby_ninja_create(World& w, Entity&) {
    if (!w.audio().is_playing(kLevelMusic)) w.audio().play(kLevelMusic, true);
}

void stop_music_create(World& w, Entity&) {
    if (w.audio().is_playing(kLevelMusic)) w.audio().stop(kLevelMusic);
}

void shader_begin_draw(World& w, Entity&) { w.canvas().set_shader(true); }
void shader_end_draw(World& w, Entity&) { w.canvas().set_shader(false); }

// The background keeps to the view, so the player's activity window never leaves it behind.
void scrollingbg_step(World& w, Entity& e) {
    e.x = w.view().left;
    e.y = w.view().top;
}

// The background slides at one twentieth of the level's speed.
void scrollingbg_draw(World& w, Entity&) {
    const engine::View& v = w.view();
    draw_tiled_background(w, w.room().background, std::round(v.left * 0.95), v.top);
}

}  // namespace

void draw_tiled_background(World& w, engine::SpriteId background, double x, double y) {
    if (!w.sprites().valid(background)) return;
    const engine::Sprite& s = w.sprites().get(background);
    if (s.width <= 0 || s.frame_count() == 0) return;
    engine::SpriteDraw d;
    d.sprite = background;
    d.y = y;
    // Only the copies the view shows: the strips of the tile at its left and right edges.
    const engine::View& v = w.view();
    int first = std::max(0, static_cast<int>(std::floor((v.left - x) / s.width)));
    for (int k = first; k * s.width <= w.room_width() && x + k * s.width < v.left + v.width; ++k) {
        d.x = x + k * s.width + s.origin_x;
        w.canvas().sprite(d);
    }
}

// The controller, and the multiplayer engine's entity, which must exist before the lobby starts a
// session and goes along into every room from here.
void start_game(World& w) {
    w.create(k::control, 0, 0);
    w.create(k::vorn, 0, 0);
}

void request_fade_in(World& w) {
    if (Entity* c = w.get(game(w).control)) fields(*c).fadein = true;
}

void register_control_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    sprites.expect({"spr_transition", "spr_transition2"});  // the wipes' edges
    auto& control = t.define(k::control, "control");
    control.persistent = true;
    control.depth = -10000;
    control.on.create = control_create;
    control.on.step = control_step;
    control.on.draw = control_draw;

    auto& fo = t.define(k::fadeout, "fadeout");
    fo.depth = kWipeDepth;
    fo.on.create = fadeout_create;
    fo.on.draw = fadeout_draw;

    auto& fi = t.define(k::fadein, "fadein");
    fi.depth = kWipeDepth;
    fi.on.create = fadein_create;
    fi.on.draw = fadein_draw;

    t.define(k::chiby_ninja, "chiby_ninja").on.create = chiby_ninja_create;
    t.define(k::stop_music, "stop_music").on.create = stop_music_create;
    t.define(k::object_ShaderBegin, "object_ShaderBegin").on.draw = shader_begin_draw;
    t.define(k::object_ShaderEnd, "object_ShaderEnd").on.draw = shader_end_draw;

    auto& bg = t.define(k::scrollingbg, "scrollingbg");
    bg.depth = 100000;  // behind everything
    bg.on.step = scrollingbg_step;
    bg.on.draw = scrollingbg_draw;
}

}  // namespace game
