// The enemies that stay in one place and act in cycles.
//
// The plant idles facing the player, bites when touched, hides and comes up again. It is no member of
// the enemy class: it answers the player's touch and the player's fireball itself, and how depends on
// the form it shows (idle and biting it dies to a fireball, hiding it only swallows one, coming up it
// pays for one and is unharmed).
//
// The mole comes up at a spot near where it was, throws a rock at the player and digs away again,
// each form turning into the next at the end of its animation. Nothing kills it; a mole that comes up
// with no ground 160 pixels to its left is gone for good.
#include <cmath>

#include "enemies/enemy_kinds.h"
#include "enemies/walker.h"
#include "game/contact.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

constexpr double kShotScore = 300, kBiteScore = 200;

// --- the plant -----------------------------------------------------------------------------------

constexpr WalkerValues plant_values() {
    WalkerValues v{k::plant_idle, "plant_idle",     0,     0,   5, 0.25, 32, "plant_idle", "plant_idle",
                   "plant_idle",  "spr_plant_dead", false, true};
    v.accel = 0.2;
    return v;
}
constexpr WalkerValues kPlant = plant_values();

constexpr int kIdleFrames = 180, kHiddenFrames = 120;
constexpr double kBiteSpeed = 0.3, kHideSpeed = 0.2;
constexpr double kHiddenFrame = 7;

void plant_idle_create(World& w, Entity& e) {
    walker_create(w, e, kPlant);
    e.timer[0] = kIdleFrames;
}

void plant_idle_step(World& w, Entity& e) {
    walker_step(w, e, kPlant);
    if (e.alive()) face_player(w, e);
}

void plant_idle_timer0(World& w, Entity& e) { w.change_kind(e, k::plant_hide); }
void plant_idle_touched(World& w, Entity& e, Entity&) { w.change_kind(e, k::plant_attack); }

// Idle or biting, a fireball kills the plant.
void plant_shot_dead(World& w, Entity& e, Entity& fireball) {
    w.destroy(fireball);
    game(w).score += kShotScore;
    fields(e).death = true;
}

void plant_attack_create(World&, Entity& e) {
    e.image_speed = kBiteSpeed;
    e.image_index = 0;
    fields(e).death = false;
}

void plant_attack_step(World& w, Entity& e) {
    if (fields(e).death) die_as(w, e, w.sprite("spr_plant_dead"));
}

// The bite hurts as an enemy does; an invincible player bites back and bounces off.
void plant_attack_touched(World& w, Entity& e, Entity& player) {
    hurt_player(w, player);
    Fields& pf = fields(player);
    if (!pf.invincible) return;
    fields(e).death = true;
    game(w).score += kBiteScore;
    pf.vsp = pf.jumpsp / 4;
    pf.thrown = true;
}

void plant_back_to_idle(World& w, Entity& e) { w.change_kind(e, k::plant_idle); }

void plant_hide_create(World&, Entity& e) {
    e.image_speed = kHideSpeed;
    e.image_index = 0;
    fields(e).change = false;
}

// Hidden, it rests on its last frame until its wait is over.
void plant_hide_end(World&, Entity& e) {
    Fields& f = fields(e);
    if (!f.change) {
        e.timer[0] = kHiddenFrames;
        f.change = true;
    }
    e.image_index = kHiddenFrame;
    e.image_speed = 0;
}

void plant_hide_timer0(World& w, Entity& e) { w.change_kind(e, k::plant_appear); }
void plant_hide_shot(World& w, Entity&, Entity& fireball) { w.destroy(fireball); }

void plant_appear_create(World&, Entity& e) {
    e.image_speed = kHideSpeed;
    e.image_index = 0;
}

void plant_appear_shot(World& w, Entity&, Entity& fireball) {
    w.destroy(fireball);
    game(w).score += kShotScore;
}

// --- the mole ------------------------------------------------------------------------------------

constexpr double kMoleSpeed = 0.2;
constexpr double kThrowFrame = 5;
constexpr double kRockAhead = 10, kRockUp = 95;
constexpr int kSpotRange = 400;
constexpr double kGroundLook = 160;

template <engine::KindId Next>
void mole_next(World& w, Entity& e) {
    w.change_kind(e, Next);
}

void mole_create(World&, Entity& e) {
    e.image_speed = kMoleSpeed;
    e.image_index = 0;
    fields(e).hp = 1;
}

void mole_attack_create(World& w, Entity& e) {
    mole_create(w, e);
    fields(e).dir = 1;
}

void mole_attack_step(World& w, Entity& e) {
    int dir = fields(e).dir;
    if (at_frame(e, kThrowFrame)) w.create(k::rock, e.x + kRockAhead * dir, e.y - kRockUp).xscale = dir;
    face_player(w, e);
}

// The spot comes from the game's seeded generator, so a replay comes up where the recording did.
void mole_appear_create(World& w, Entity& e) {
    mole_create(w, e);
    e.x = w.random().integer_range(static_cast<int>(std::lround(e.x)) - kSpotRange,
                                   static_cast<int>(std::lround(e.x)) + kSpotRange);
}

void mole_appear_step(World& w, Entity& e) {
    if (!w.meets(e, -kGroundLook, 1, k::solid)) w.destroy(e);
}

}  // namespace

void register_popup_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    auto& idle = t.define(k::plant_idle, "plant_idle");
    idle.sprite = sprites.find("plant_idle");
    idle.on.create = plant_idle_create;
    idle.on.step = plant_idle_step;
    idle.on.timer[0] = plant_idle_timer0;
    idle.on.contacts = {{k::player, plant_idle_touched}, {k::fireball, plant_shot_dead}};

    auto& bite = t.define(k::plant_attack, "plant_attack");
    bite.sprite = sprites.find("plant_attack");
    bite.on.create = plant_attack_create;
    bite.on.step = plant_attack_step;
    bite.on.contacts = {{k::player, plant_attack_touched}, {k::fireball, plant_shot_dead}};
    bite.on.animation_end = plant_back_to_idle;

    auto& hide = t.define(k::plant_hide, "plant_hide");
    hide.sprite = sprites.find("plant_hide");
    hide.on.create = plant_hide_create;
    hide.on.timer[0] = plant_hide_timer0;
    hide.on.contacts = {{k::fireball, plant_hide_shot}};
    hide.on.animation_end = plant_hide_end;

    auto& appear = t.define(k::plant_appear, "plant_appear");
    appear.sprite = sprites.find("plant_appear");
    appear.on.create = plant_appear_create;
    appear.on.contacts = {{k::fireball, plant_appear_shot}};
    appear.on.animation_end = plant_back_to_idle;

    auto& mole = t.define(k::mole_idle, "mole_idle", k::npc);
    mole.sprite = sprites.find("mole_idle");
    mole.on.create = mole_create;
    mole.on.animation_end = mole_next<k::mole_attack>;

    auto& attack = t.define(k::mole_attack, "mole_attack", k::npc);
    attack.sprite = sprites.find("mole_attack");
    attack.on.create = mole_attack_create;
    attack.on.step = mole_attack_step;
    attack.on.animation_end = mole_next<k::mole_dig>;

    auto& dig = t.define(k::mole_dig, "mole_dig", k::npc);
    dig.sprite = sprites.find("mole_dig");
    dig.on.create = mole_create;
    dig.on.animation_end = mole_next<k::mole_appear>;

    auto& appear_mole = t.define(k::mole_appear, "mole_appear", k::npc);
    appear_mole.sprite = sprites.find("mole_appear");
    appear_mole.on.create = mole_appear_create;
    appear_mole.on.step = mole_appear_step;
    appear_mole.on.animation_end = mole_next<k::mole_idle>;
}

}  // namespace game
