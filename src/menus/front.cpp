// The front end: the title room, the character select, and a world menu per world whose button
// starts or resumes its world, or, while the world before it is not complete, stands locked and
// offers the unlock for 10000 coins. Every button acts when the pointer is released over it.
#include "menus/front.h"

#include <cmath>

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
#include "menus/time_attack.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

constexpr double kUnlockPrice = 10000;
constexpr double kSelectedSpeed = 0.65;

void coin(World& w) { w.audio().play("sfx_coin", false); }

void still(World&, Entity& e) { e.image_speed = 0; }

// Whether world W's predecessor is complete; world 1 is always open.
bool world_open(const SaveFile& save, int world) {
    return world <= 1 || save.read(save_key::world_complete(world - 1), 0) == 1;
}

// The world of the world menu the entity stands in (0 outside the world menus).
int menu_world(World& w) {
    std::string_view name = w.room().name;
    return name.rfind("menuworld", 0) == 0 ? levels::world_of_room(name) : 0;
}

// --- title --------------------------------------------------------------------------------------

// The logo holds still at its size; only a logo at or below 0.9 of its size, or at or above 1.1 while
// growing, takes one step of 0.01 back toward it.
void title_step(World&, Entity& e) {
    Fields& f = fields(e);
    if (e.xscale <= 0.9 && !f.growing) {
        e.xscale += 0.01;
        e.yscale += 0.01;
        f.growing = true;
    } else if (e.xscale >= 1.1 && f.growing) {
        e.xscale -= 0.01;
        e.yscale -= 0.01;
        f.growing = false;
    }
}

// --- single_player ---------------------------------------------------------------------------------

// Opens the menu of the furthest world that is open.
void single_player_released(World& w, Entity&) {
    int furthest = 1;
    {
        SaveFile save(game(w).data_dir);
        for (int world = levels::kWorlds; world >= 2 && furthest == 1; --world) {
            if (save.read(save_key::world_complete(world - 1), 0) == 1) furthest = world;
        }
    }
    int room = w.find_room(levels::world_menu(furthest));
    if (room >= 0) w.goto_room(room);
    coin(w);
}

// --- character buttons -------------------------------------------------------------------------------

template <int Character>
void select_create(World& w, Entity& e) {
    SaveFile save(game(w).data_dir);
    e.image_speed =
        save.read(save_key::global_player, save_default::global_player) == Character ? kSelectedSpeed : 0;
}

template <int Character>
void select_released(World& w, Entity& e) {
    w.for_each(Character == 1 ? k::select_rummo : k::select_nerlo,
               [](Entity& other) { other.image_speed = 0; });
    coin(w);
    e.image_speed = kSelectedSpeed;
    SaveFile save(game(w).data_dir);
    save.write(save_key::global_player, Character);
    save.close();
}

template <int Character>
void select_draw_end(World& w, Entity& e) {
    double chosen;
    {
        SaveFile save(game(w).data_dir);
        chosen = save.read(save_key::global_player, save_default::global_player);
    }
    // The name below the card and "Selected" above it, each centred on the card so that it stays
    // within the card's width, and clear of the card's frame.
    draw_menu_text(w, e.x, e.y + 20, text(w, Character == 1 ? Text::name_nerlo : Text::name_rummo),
                   engine::Font::grobold, engine::HAlign::centre);
    if (chosen == Character) {
        draw_menu_text(w, e.x, e.y - 212, text(w, Text::selected), engine::Font::impact,
                       engine::HAlign::centre);
    }
}

// --- confirm and lock: the world button ----------------------------------------------------------

void confirm_create(World& w, Entity& e) {
    e.image_speed = 0;
    int world = menu_world(w);
    bool open;
    {
        SaveFile save(game(w).data_dir);
        open = world_open(save, world);
        fields(e).resume = static_cast<int>(save.read(save_key::current_level, 0));
    }
    if (world >= 2 && !open) {
        w.change_kind(e, k::lock);
    } else {
        add_time_attack_buttons(w, world);
    }
}

// Starts world W = frame + 1 afresh, or resumes it at the level the save file names.
void confirm_released(World& w, Entity& e) {
    int world = static_cast<int>(e.image_index) + 1;
    int resume = fields(e).resume;
    Game& g = game(w);
    int level;
    if (levels::is_resume_number(resume) && levels::world_of_level(resume) == world) {
        level = resume;  // the lives stay as they are
    } else {
        level = levels::first_level(world);
        SaveFile save(g.data_dir);
        save.write(save_key::lives, 2);
        save.close();
        g.lives = 2;
    }
    int room = w.find_room(levels::level_room(level));
    if (room >= 0) w.goto_room(room);
    w.create(k::fadeout, e.x, e.y);
    coin(w);
}

void lock_create(World&, Entity& e) { e.image_speed = 0; }

void lock_step(World& w, Entity& e) {
    bool open;
    {
        SaveFile save(game(w).data_dir);
        open = world_open(save, menu_world(w));
    }
    if (open) w.change_kind(e, k::confirm);
}

// The dialog lies over most of the lock: while one is open the lock takes no press, so a press on
// the dialog's buttons reaches the dialog alone and one purchase is charged once.
void lock_pressed(World& w, Entity&) {
    if (w.any(k::unlockworld)) return;
    w.audio().play("sfx_death", false);
    w.create(k::unlockworld, w.room_width() / 2 - 225, w.room_height() / 2 - 107);
}

// --- unlockworld: the unlock dialog ----------------------------------------------------------------

void unlock_create(World& w, Entity& e) {
    e.image_index = 0;
    e.image_speed = 0;
    e.xscale = e.yscale = 1.5;
    w.create(k::coinshop, e.x + 150, e.y - 70);
}

// Every money badge goes with a dialog, the other dialogs' too.
void unlock_destroy(World& w, Entity&) {
    w.for_each(k::coinshop, [&](Entity& badge) { w.destroy(badge); });
}

void unlock_released(World& w, Entity& e) {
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
            w.destroy(e);
            coin(w);
        } else if (right && money >= kUnlockPrice) {
            SaveFile save(g.data_dir);
            save.write(save_key::money, money - kUnlockPrice);
            save.write(save_key::world_complete(menu_world(w) - 1), 1);
            save.close();
            coin(w);
            w.destroy(e);
        } else if (right) {
            e.image_index = 1;
            coin(w);
        }
    } else {
        if (left) e.image_index = 0;
        if (left || right) coin(w);
    }
}

// Close (or back to the offer) on the left, buy on the right.
void offer_focus(World&, const Entity& e, std::vector<engine::FocusTarget>& out) {
    out.push_back(focus_at(e, kOfferLeft.left, kOfferLeft.top, kOfferLeft.right, kOfferLeft.bottom, kBack));
    out.push_back(focus_at(e, kOfferRight.left, kOfferRight.top, kOfferRight.right, kOfferRight.bottom));
}

void unlock_draw(World& w, Entity& e) {
    w.draw_self(e);
    double cx = e.x + 174;
    if (e.image_index == 0) {
        draw_menu_text(w, cx, e.y + 22,
                       fill(text(w, Text::unlock_title), {{"world", std::to_string(menu_world(w))}}),
                       engine::Font::impact, engine::HAlign::centre);
        draw_menu_text(w, cx, e.y + 82, text(w, Text::unlock_price), engine::Font::impact,
                       engine::HAlign::centre);
    } else {
        draw_menu_text(w, cx, e.y + 22, text(w, Text::not_enough), engine::Font::impact,
                       engine::HAlign::centre);
        draw_menu_text(w, cx, e.y + 70, text(w, Text::unlock_short), engine::Font::impact,
                       engine::HAlign::centre);
    }
}

// --- previous, next, exit ---------------------------------------------------------------------------

void step_button_released(World& w, Entity& e) {
    w.create(k::fadeout, e.x, e.y);
    e.timer[0] = 20;
    coin(w);
}

// The last world menu's next leads round to the first world's menu, not into the level after it.
template <int Step>
void step_button_timer0(World& w, Entity&) {
    int room = w.room_index() + Step;
    if (Step > 0 && menu_world(w) == levels::kWorlds) room = w.find_room(levels::world_menu(1));
    if (room < 0 || room >= w.room_count()) return;
    request_fade_in(w);
    w.goto_room(room);
}

void exit_released(World& w, Entity&) {
    coin(w);
    w.restart_game();
}

// The shop is the character select room.
void gotoshop_released(World& w, Entity&) {
    int room = w.find_room("rm_characterselect");
    if (room >= 0) w.goto_room(room);
    coin(w);
}

}  // namespace

void register_front_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    auto button = [&](engine::KindId id, const char* name, const char* sprite) -> engine::Kind& {
        auto& b = t.define(id, name);
        b.sprite = sprites.find(sprite);
        b.depth = -100;
        b.on.create = still;
        b.on.focus = focus_whole<>;
        return b;
    };
    auto& title = button(k::title, "title", "title");
    title.on.create = nullptr;
    title.on.step = title_step;
    title.on.focus = nullptr;
    button(k::single_player, "single_player", "single_player").on.pointer_released = single_player_released;

    auto& nerlo = button(k::select_nerlo, "select_nerlo", "select_nerlo");
    nerlo.on.create = select_create<1>;
    nerlo.on.pointer_released = select_released<1>;
    nerlo.on.draw_end = select_draw_end<1>;
    auto& rummo = button(k::select_rummo, "select_rummo", "select_rummo");
    rummo.on.create = select_create<2>;
    rummo.on.pointer_released = select_released<2>;
    rummo.on.draw_end = select_draw_end<2>;

    auto& confirm = button(k::confirm, "confirm", "confirm");
    confirm.on.create = confirm_create;
    confirm.on.pointer_released = confirm_released;
    auto& lock = button(k::lock, "lock", "lock");
    lock.on.create = lock_create;
    lock.on.step = lock_step;
    lock.on.pointer_pressed = lock_pressed;

    auto& unlock = button(k::unlockworld, "unlockworld", "unlockworld");
    unlock.depth = -2000;
    unlock.on.create = unlock_create;
    unlock.on.destroy = unlock_destroy;
    unlock.on.pointer_released = unlock_released;
    unlock.on.draw = unlock_draw;
    unlock.on.focus = offer_focus;
    unlock.focus_layer = kDialogLayer;

    auto& prev = button(k::previous, "previous", "previous");
    prev.on.pointer_released = step_button_released;
    prev.on.timer[0] = step_button_timer0<-1>;
    auto& next = button(k::next, "next", "next");
    next.on.pointer_released = step_button_released;
    next.on.timer[0] = step_button_timer0<1>;
    prev.on.focus = focus_whole<kWeakBack>;
    auto& exit = button(k::exit, "exit", "exit");
    exit.on.pointer_released = exit_released;
    exit.on.focus = focus_whole<kBack>;
    button(k::gotoshop, "gotoshop", "gotoshop").on.pointer_released = gotoshop_released;
}

}  // namespace game
