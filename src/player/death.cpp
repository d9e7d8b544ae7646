// The player's death: the body's jump out of the view, the lives saved, and 150 frames later a
// restart of the level with a life fewer, or, with no lives left, the offer to continue for 1000
// coins or give up to the world's failed screen.
#include "engine/world.h"
#include "game/control.h"
#include "game/fields.h"
#include "game/focus.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/level_table.h"
#include "game/save_file.h"
#include "game/text.h"
#include "game/texts.h"
#include "player/player.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

constexpr double kContinuePrice = 1000;

// --- player_death ---------------------------------------------------------------------------------

void player_death_create(World& w, Entity& e) {
    // A time attack has no lives to lose: the attempt begins again at once.
    if (game(w).time_attack.on) {
        w.restart_room();
        return;
    }
    if (Entity* p = w.first(k::player)) {
        e.xscale = p->xscale;
        e.yscale = p->yscale;
    }
    w.audio().set_pitch(kLevelMusic, 1);
    e.gravity = 1;
    e.vspeed = -18;
    w.audio().play("sfx_death", false);
    e.timer[0] = 60;
    e.timer[1] = 150;
    Game& g = game(w);
    SaveFile save(g.data_dir);
    save.write(save_key::lives, g.lives - 1);
    // A death in a world's first level leaves the resume point as it was.
    int level = levels::level_number(w.room().name);
    if (levels::is_resume_number(level)) save.write(save_key::current_level, level);
    save.close();
}

// The closing wipe, when a restart is coming.
void player_death_timer0(World& w, Entity& e) {
    if (game(w).lives > 0) w.create(k::fadeout, e.x, e.y);
}

}  // namespace

void forget_power(World& w) {
    const Game& g = game(w);
    {
        SaveFile save(g.data_dir);
        save.write(save_key::hp, 0);
        save.close();
    }
    {
        SaveFile save(g.data_dir);
        save.write(save_key::shoot, 0);
        save.close();
    }
}

namespace {

void player_death_timer1(World& w, Entity&) {
    Game& g = game(w);
    forget_power(w);
    if (g.lives > 0) {
        g.lives -= 1;
        request_fade_in(w);
        w.restart_room();
    } else {
        w.create(k::death_message, w.view().left + 450, w.view().top + 285);
    }
}

// --- death_message: the continue offer ------------------------------------------------------------

void set_pause_button(World& w, bool on) {
    // Found whether awake or not: the offer puts it to sleep and a paid continue wakes it.
    if (on) {
        w.activate_kind(k::oPause_Mobile);
    } else {
        w.for_each(k::oPause_Mobile, [&](Entity& p) { w.set_active(p, false); });
    }
}

void offer_create(World& w, Entity& e) {
    e.image_index = 0;
    e.image_speed = 0;
    e.xscale = e.yscale = 1.5;
    w.create(k::coinshop, e.x + 100, e.y - 70);
    set_pause_button(w, false);
}

void offer_released(World& w, Entity& e) {
    Game& g = game(w);
    double money;
    {
        SaveFile save(g.data_dir);
        money = save.read(save_key::money, 0);
    }
    OfferButton button = offer_button_at(w.pointer_room_x() - e.x, w.pointer_room_y() - e.y);
    bool left = button == OfferButton::left, right = button == OfferButton::right;
    if (e.image_index == 0) {
        if (left) {
            int failed = w.find_room(levels::failed_room(levels::world_of_room(w.room().name)));
            if (levels::level_number(w.room().name) != 0 && failed >= 0) w.goto_room(failed);
            w.audio().play("sfx_death", false);
        } else if (right && money >= kContinuePrice) {
            w.restart_room();
            g.lives = 0;
            set_pause_button(w, true);
            SaveFile save(g.data_dir);
            save.write(save_key::money, money - kContinuePrice);
            save.close();
            w.audio().play("sfx_coin", false);
        } else if (right) {
            e.image_index = 1;
            w.audio().play("sfx_death", false);
        }
    } else {
        if (left) e.image_index = 0;
        if (left || right) w.audio().play("sfx_coin", false);
    }
}

// Continue first, so that a jump pressed on and on as the offer comes up never gives the run up;
// on the second page the left button is the way back to the first.
void offer_focus(World&, const Entity& e, std::vector<engine::FocusTarget>& out) {
    out.push_back(
        focus_at(e, kOfferRight.left, kOfferRight.top, kOfferRight.right, kOfferRight.bottom, kNoBack, true));
    out.push_back(focus_at(e, kOfferLeft.left, kOfferLeft.top, kOfferLeft.right, kOfferLeft.bottom,
                           e.image_index == 1 ? kBack : kNoBack));
}

// The page's words, over the panel.
void offer_draw(World& w, Entity& e) {
    w.draw_self(e);
    double cx = e.x + 174;
    if (e.image_index == 0) {
        draw_menu_text(w, cx, e.y + 22, text(w, Text::continue_title), engine::Font::impact,
                       engine::HAlign::centre);
        draw_menu_text(w, cx, e.y + 82, text(w, Text::continue_price), engine::Font::impact,
                       engine::HAlign::centre);
    } else {
        draw_menu_text(w, cx, e.y + 22, text(w, Text::not_enough), engine::Font::impact,
                       engine::HAlign::centre);
        draw_menu_text(w, cx, e.y + 70, text(w, Text::continue_short), engine::Font::impact,
                       engine::HAlign::centre);
    }
}

// --- coinshop: the money badge --------------------------------------------------------------------

void coinshop_create(World&, Entity& e) { e.image_speed = 0.4; }

// The saved money: a paid continue or a coin stores it, and the badge shows the new sum at once.
void coinshop_draw_end(World& w, Entity& e) {
    const double money = game(w).badge_money.get(game(w).data_dir);
    engine::TextDraw t;
    t.font = engine::Font::grobold;
    t.x = e.x + 58;
    t.y = e.y + 10;
    draw_shadowed(w, t, kShadowGrey, 2, number_text(money));
}

}  // namespace

void register_death_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    auto& death = t.define(k::player_death, "player_death");
    death.depth = -500;
    death.on.create = player_death_create;
    death.on.timer[0] = player_death_timer0;
    death.on.timer[1] = player_death_timer1;

    auto& offer = t.define(k::death_message, "death_message");
    offer.sprite = sprites.find("death_message");
    offer.depth = -2000;
    offer.on.create = offer_create;
    offer.on.pointer_released = offer_released;
    offer.on.draw = offer_draw;
    offer.on.focus = offer_focus;
    offer.focus_layer = kDialogLayer;

    auto& badge = t.define(k::coinshop, "coinshop");
    badge.sprite = sprites.find("coinhd");
    badge.depth = -2001;
    badge.on.create = coinshop_create;
    badge.on.draw_end = coinshop_draw_end;
}

}  // namespace game
