// The world results screens: the run's score and the world's best, a rating of the best on the
// cleared screens, and three buttons: back to the title, the world again, the next world.
#include "menus/results.h"

#include "engine/world.h"
#include "game/fields.h"
#include "game/focus.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/level_table.h"
#include "game/save_file.h"
#include "game/text.h"
#include "game/texts.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

struct Screen {
    int world;
    bool cleared;
};

Screen screen_of(engine::KindId kind) {
    if (kind >= k::world1failed) return {kind - k::world1failed + 1, false};
    return {kind - k::world1score + 1, true};
}

// The best scores that earn the cleared screen's second and third pictures. From world 3 on, the
// third needs more than the threshold, not just as much.
struct Rating {
    double second, third;
    bool third_strict;
};
constexpr Rating kRatings[] = {{100000, 200000, false},
                               {150000, 300000, false},
                               {250000, 500000, true},
                               {250000, 500000, true},
                               {250000, 500000, true}};

int rating_frame(int world, double best) {
    const Rating& r = kRatings[world - 1];
    if (r.third_strict ? best > r.third : best >= r.third) return 2;
    return best >= r.second ? 1 : 0;
}

// The buttons, relative to the screen's position; every bound is exclusive.
struct Box {
    double left, right;
    bool holds(double x, double y) const { return x > left && x < right && y > 368 && y < 417; }
};
constexpr Box kTitle{100, 149}, kAgain{175, 224}, kNext{225, 304};

void hide_hud(World& w) {
    if (Entity* c = w.get(game(w).control)) fields(*c).ingame = false;
}

void screen_create(World& w, Entity& e) {
    Screen s = screen_of(e.kind);
    Game& g = game(w);
    hide_hud(w);
    e.image_speed = 0;
    Fields& f = fields(e);
    {
        SaveFile save(g.data_dir);
        f.best = save.read(save_key::world_highscore(s.world), 0);
    }
    if (s.cleared) {
        e.image_index = rating_frame(s.world, f.best);
        return;
    }
    // A failed run may still set a new best; the screen shows the best as it stood before.
    if (g.score > f.best) {
        SaveFile save(g.data_dir);
        save.write(save_key::world_highscore(s.world), g.score);
        save.close();
    }
    SaveFile save(g.data_dir);
    save.write(save_key::current_level, 0);
    save.close();
}

void go_to_level(World& w, int level) {
    int room = w.find_room(levels::level_room(level));
    if (room >= 0) w.goto_room(room);
}

void screen_released(World& w, Entity& e) {
    Screen s = screen_of(e.kind);
    Game& g = game(w);
    double mx = w.pointer_room_x() - e.x, my = w.pointer_room_y() - e.y;
    if (kTitle.holds(mx, my)) {
        int menu = w.find_room("menu");
        if (menu >= 0) w.goto_room(menu);
        g.lives = 2;
        g.score = 0;
        w.audio().play("sfx_coin", false);
    } else if (kAgain.holds(mx, my)) {
        go_to_level(w, levels::first_level(s.world));
        g.lives = 2;
        g.score = 0;
        w.audio().play("sfx_coin", false);
    } else if (kNext.holds(mx, my)) {
        if (!s.cleared) {
            w.audio().play("sfx_death", false);
        } else if (s.world < levels::kWorlds) {
            go_to_level(w, levels::first_level(s.world + 1));
            g.lives = 2;
            // The first two worlds start the next one afresh; later worlds carry the score on.
            if (s.world <= 2) g.score = 0;
            w.audio().play("sfx_coin", false);
        }
    }
}

// Title (the way back), again, next.
void screen_focus(World&, const Entity& e, std::vector<engine::FocusTarget>& out) {
    for (const Box* b : {&kTitle, &kAgain, &kNext}) {
        out.push_back(focus_at(e, b->left, 368, b->right, 417, b == &kTitle ? kBack : kNoBack));
    }
}

void screen_draw_end(World& w, Entity& e) {
    Screen s = screen_of(e.kind);
    constexpr engine::Colour kNavy = 0x000080;
    engine::TextDraw t;
    t.font = engine::Font::impact;
    t.x = e.x + 224;
    t.y = e.y + 189;
    draw_shadowed(w, t, kNavy, 1, number_text(game(w).score));
    t.y = e.y + 228;
    draw_shadowed(w, t, kNavy, 1, number_text(fields(e).best));
    t.x = e.x + 199;
    t.y = e.y + 35;
    t.halign = engine::HAlign::centre;
    t.valign = engine::VAlign::middle;
    std::string title = fill(text(w, s.cleared ? Text::world_cleared : Text::world_failed),
                             {{"world", std::to_string(s.world)}});
    draw_shadowed(w, t, kShadowGrey, 2, title);
}

}  // namespace

void register_results_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    for (int n = 0; n < 2 * levels::kWorlds; ++n) {
        auto kind = static_cast<engine::KindId>(k::world1score + n);
        Screen s = screen_of(kind);
        auto& screen =
            t.define(kind, s.cleared ? levels::results_room(s.world) : levels::failed_room(s.world));
        screen.sprite = sprites.find(s.cleared ? "world_cleared" : "world_failed");
        screen.on.create = screen_create;
        screen.on.pointer_released = screen_released;
        screen.on.draw_end = screen_draw_end;
        screen.on.focus = screen_focus;
    }
}

}  // namespace game
