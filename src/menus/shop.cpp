// The upgrades shop: two upgrades, jump and run, each bought a level at a time with the saved money.
// Nothing is cached: the displays and the buttons read the save file every frame, so a level bought
// on one button shows on every display and badge in the next frame.
#include "menus/shop.h"

#include <string>
#include <string_view>

#include "engine/world.h"
#include "game/fields.h"
#include "game/focus.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/save_file.h"
#include "game/text.h"
#include "game/texts.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

constexpr double kTopLevel = 4;

double read_key(World& w, std::string_view key) {
    SaveFile save(game(w).data_dir);
    return save.read(key, 0);
}

// --- jump_upgrade, run_upgrade: the level displays ---------------------------------------------

void display_create(World&, Entity& e) { e.image_speed = 0; }

template <const std::string_view& Key>
void display_step(World& w, Entity& e) {
    e.image_index = read_key(w, Key);
}

// --- upgrade_jump, upgrade_run: the buy buttons ---------------------------------------------------

void button_create(World&, Entity& e) { e.image_speed = 0; }

// One level per release; without the money (or at the top level) nothing at all happens.
template <const std::string_view& Key>
void button_released(World& w, Entity&) {
    double money, level;
    {
        SaveFile save(game(w).data_dir);
        money = save.read(save_key::money, 0);
        level = save.read(Key, 0);
    }
    double price = upgrade_price(level);
    if (price <= 0 || money < price) return;
    SaveFile save(game(w).data_dir);
    save.write(Key, level + 1);
    save.write(save_key::money, money - price);
    save.close();
    w.audio().play("sfx_coin", false);
}

template <const std::string_view& Key>
void button_draw_end(World& w, Entity& e) {
    double price = upgrade_price(read_key(w, Key));
    engine::TextDraw t;
    t.font = engine::Font::grobold;
    t.x = e.x + 98;
    t.y = e.y + 13;
    draw_shadowed(w, t, kShadowGrey, 2, price > 0 ? number_text(price) : text(w, Text::shop_max));
}

}  // namespace

double upgrade_price(double level) {
    if (level < 1) return 500;
    if (level < 2) return 1000;
    if (level < 3) return 2500;
    if (level < kTopLevel) return 5000;
    return 0;
}

void register_shop_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    auto display = [&](engine::KindId id, const char* name) -> engine::Kind& {
        auto& d = t.define(id, name);
        d.sprite = sprites.find(name);
        d.depth = -100;
        d.on.create = display_create;
        return d;
    };
    display(k::jump_upgrade, "jump_upgrade").on.step = display_step<save_key::jump_upgrade>;
    display(k::run_upgrade, "run_upgrade").on.step = display_step<save_key::run_upgrade>;

    auto button = [&](engine::KindId id, const char* name) -> engine::Kind& {
        auto& b = t.define(id, name);
        b.sprite = sprites.find(name);
        b.depth = -100;
        b.on.create = button_create;
        b.on.focus = focus_whole<>;
        return b;
    };
    auto& jump = button(k::upgrade_jump, "upgrade_jump");
    jump.on.pointer_released = button_released<save_key::jump_upgrade>;
    jump.on.draw_end = button_draw_end<save_key::jump_upgrade>;
    auto& run = button(k::upgrade_run, "upgrade_run");
    run.on.pointer_released = button_released<save_key::run_upgrade>;
    run.on.draw_end = button_draw_end<save_key::run_upgrade>;
}

}  // namespace game
