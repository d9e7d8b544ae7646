// The attacking walkers and the shell walker. An attacking walker patrols as every walker does and,
// touched by the player, turns into its attack form for one attack animation: at once, or once ten
// frames have passed with no touch. The form neither moves nor falls nor dies; at the end of its
// animation it turns back into the walker, whose creation runs again, so the walker forgets the
// damage it took and sets off to the left from rest. The shell walker cannot be stomped: it hurts the
// player on every touch and dies only by its hit points, the room's bottom or an invincible player.
#include <array>
#include <utility>

#include "enemies/enemy_kinds.h"
#include "enemies/walker.h"
#include "game/contact.h"
#include "game/fields.h"
#include "game/kinds.h"

namespace game {

namespace {

using engine::Entity;
using engine::KindId;
using engine::World;

enum class Trigger { on_contact, delayed };

struct AttackerRow {
    WalkerValues walker;
    Trigger trigger;
    KindId form;
    const char* form_name;
    const char* form_sprite;
    double form_speed;  // animation frames a frame: the attack lasts its frame count over this
};

// The attacking walkers keep the scale they are placed with and die at (1, 1).
constexpr WalkerValues attacker(KindId kind, const char* name, double walksp, double jumpsp, double hp,
                                double animsp, double accel, double probe_depth, const char* idle,
                                const char* jump, const char* run, const char* dead) {
    WalkerValues v{kind, name, walksp, jumpsp, hp, animsp, probe_depth, idle, jump, run, dead, false, false};
    v.accel = accel;
    return v;
}

// Columns of the walker: kind, name, walksp, jumpsp, hp, animsp, accel, probe depth, sprites
// (standing, airborne, walking, dying); then the trigger and the attack form.
constexpr std::array kAttackers{
    AttackerRow{attacker(k::golem, "golem", 3, -10, 20, 0.15, 0.15, 320, "golem_stand", "golem_walk",
                         "golem_walk", "golem_dead"),
                Trigger::delayed, k::golem_attack, "golem_attack", "golem_attack", 0.3},
    AttackerRow{attacker(k::beetle, "beetle", 3, -5, 20, 0.15, 0.15, 320, "beetle_stand", "beetle_walk",
                         "beetle_walk", "beetle_dead"),
                Trigger::delayed, k::beetle_attack, "beetle_attack", "beetle_attack", 0.7},
    AttackerRow{attacker(k::kong, "kong", 4, 0, 15, 0.25, 0.2, 32, "kong_walk", "kong_walk", "kong_walk",
                         "kong_dead"),
                Trigger::on_contact, k::kong_attack, "kong_attack", "kong_attack", 0.3},
    AttackerRow{attacker(k::yeti, "yeti", 4, 1, 15, 0.25, 0.2, 32, "yeti_stand", "yeti_stand", "yeti_walk",
                         "yeti_dead"),
                Trigger::on_contact, k::yeti_attack, "yeti_attack", "yeti_attack", 0.3},
    AttackerRow{attacker(k::scorpion, "scorpion", 4.5, 1, 10, 0.4, 0.2, 32, "scorpion_stand",
                         "scorpion_stand", "scorpion_walk", "scorpion_stand"),
                Trigger::on_contact, k::scorpion_attack, "scorpion_attack", "scorpion_attack", 0.7},
    AttackerRow{attacker(k::t_rex, "t_rex", 4.5, -20, 3, 0.25, 0.15, 320, "t_rex_stand", "t_rex_stand",
                         "t_rex_walk", "t_rex_dead"),
                Trigger::on_contact, k::t_rex_attack, "t_rex_attack", "t_rex_attack", 0.3},
};

constexpr int kAttackDelay = 10;

template <size_t Row>
void attack(World& w, Entity& e) {
    w.change_kind(e, kAttackers[Row].form);
}

// Every frame of contact either attacks at once or puts the attack off by another ten frames.
template <size_t Row>
void touched(World& w, Entity& e, Entity&) {
    if (kAttackers[Row].trigger == Trigger::on_contact)
        attack<Row>(w, e);
    else
        e.timer[0] = kAttackDelay;
}

template <size_t Row>
void form_create(World&, Entity& e) {
    e.image_index = 0;
    e.image_speed = kAttackers[Row].form_speed;
}

template <size_t Row>
void form_end(World& w, Entity& e) {
    e.image_index = 0;
    w.change_kind(e, kAttackers[Row].walker.kind);
}

template <size_t... Rows>
void define_attackers(engine::KindTable& t, const engine::SpriteBank& sprites, std::index_sequence<Rows...>) {
    (
        [&] {
            const AttackerRow& r = kAttackers[Rows];
            auto& walker = t.define(r.walker.kind, r.walker.name, k::npc);
            walker.sprite = sprites.find(r.walker.sprite_idle);
            walker.on.create = walker_create_row<kAttackers, Rows>;
            walker.on.step = walker_step_row<kAttackers, Rows>;
            walker.on.contacts.push_back({k::player, touched<Rows>});
            if (r.trigger == Trigger::delayed) walker.on.timer[0] = attack<Rows>;

            auto& form = t.define(r.form, r.form_name, k::npc);
            form.sprite = sprites.find(r.form_sprite);
            form.on.create = form_create<Rows>;
            form.on.animation_end = form_end<Rows>;
        }(),
        ...);
}

// --- the shell walker ----------------------------------------------------------------------------

constexpr WalkerValues turtle_values() {
    WalkerValues v{k::turtle, "turtle", 1.5,           -5,    3,    0.15, 32, "turtle",
                   "turtle",  "turtle", "turtle_dead", false, false};
    v.shell = true;
    return v;
}
constexpr WalkerValues kTurtle = turtle_values();

void turtle_create(World& w, Entity& e) { walker_create(w, e, kTurtle); }
void turtle_step(World& w, Entity& e) { walker_step(w, e, kTurtle); }

// The player's own contact rule has already run in its step (a landing bounced it); if they still
// touch, the shell hurts, and only an invincible player breaks it.
void turtle_touched(World& w, Entity& e, Entity& player) {
    hurt_player(w, player);
    if (fields(player).invincible) fields(e).dead = true;
}

}  // namespace

void register_attacker_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    define_attackers(t, sprites, std::make_index_sequence<kAttackers.size()>{});

    auto& turtle = t.define(k::turtle, "turtle", k::npc);
    turtle.sprite = sprites.find("turtle");
    turtle.on.create = turtle_create;
    turtle.on.step = turtle_step;
    turtle.on.contacts.push_back({k::player, turtle_touched});
}

}  // namespace game
