// The seventeen walking enemies: each is a row of the walker template's values. Two add a little of
// their own: `alienbeige` fires, and `piranha`, the jumper, rises through solids and rests only on
// blocks.
#include "enemies/walkers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "enemies/walker.h"
#include "game/fields.h"
#include "game/kinds.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

// Columns: kind, name, walksp, jumpsp, hp, animsp, probe depth, sprites (standing, airborne,
// walking, dying), own scale, awake for a networked partner, then the jumper's differences.
constexpr std::array kWalkers{
    WalkerValues{k::snail, "snail", 2, -15, 3, 0.15, 32, "snail_stand", "snail_walk", "snail_walk",
                 "snail_dead", true, false},
    WalkerValues{k::blue_snail, "blue_snail", 2, -15, 3, 0.15, 32, "blue_snail_stand", "blue_snail_walk",
                 "blue_snail_walk", "blue_snail_dead", true, true},
    WalkerValues{k::golem2, "golem2", 4, -15, 3, 0.15, 32, "golem2_stand", "golem2_walk", "golem2_walk",
                 "golem2_dead", true, false},
    WalkerValues{k::prehistoricman, "prehistoricman", 4, -20, 3, 0.25, 1020, "prehistoricman_stand",
                 "prehistoricman_jump", "prehistoricman_walk", "prehistoricman_dead", true, false},
    WalkerValues{k::prehistoricman2, "prehistoricman2", 5, -10, 3, 0.25, 1020, "prehistoricman2_stand",
                 "prehistoricman2_jump", "prehistoricman2_walk", "prehistoricman2_dead", true, false},
    WalkerValues{k::mummy, "mummy", 2, 3, 3, 0.1, 1020, "mummy_stand", "mummy_stand", "mummy_walk",
                 "mummy_dead", true, false},
    WalkerValues{k::shroom, "shroom", 2, -2, 3, 0.15, 320, "shroom_walk", "shroom_walk", "shroom_walk",
                 "shroom_dead", false, true},
    WalkerValues{k::shroom2, "shroom2", 2.5, -5, 3, 0.15, 320, "shroom2_walk", "shroom2_walk", "shroom2_walk",
                 "shroom2_dead", false, false},
    WalkerValues{k::penguin, "penguin", 3, -15, 3, 0.15, 32, "penguin_stand", "penguin_stand", "penguin_walk",
                 "penguin_dead", false, false},
    WalkerValues{k::penguinpink, "penguinpink", 2.5, -15, 3, 0.15, 32, "penguinpink_stand",
                 "penguinpink_stand", "penguinpink_walk", "penguinpink_dead", false, false},
    WalkerValues{k::rat, "rat", 5, 0, 3, 0.25, 32, "rat_stand", "rat_walk", "rat_walk", "rat_dead", false,
                 false},
    WalkerValues{k::boar, "boar", 4.5, -10, 5, 0.15, 32, "boar_stand", "boar_stand", "boar_walk", "boar_dead",
                 false, false},
    WalkerValues{k::alien, "alien", 4, -25, 3, 0.15, 32, "alien_stand", "alien_jump", "alien_walk",
                 "alien_dead", false, false},
    WalkerValues{k::alienrosa, "alienrosa", 3, -20, 10, 0.15, 32, "alienrosa_stand", "alienrosa_jump",
                 "alienrosa_walk", "alienrosa_dead", false, false},
    WalkerValues{k::alienbeige, "alienbeige", 4, -15, 10, 0.15, 32, "alienbeige_stand", "alienbeige_jump",
                 "alienbeige_walk", "alienbeige_dead", false, false},
    WalkerValues{k::triceratops, "triceratops", 4.5, -15, 3, 0.25, 32, "triceratops_stand",
                 "triceratops_stand", "triceratops_walk", "triceratops_dead", false, false},
    WalkerValues{k::piranha, "piranha", 0, -40, 3, 0.15, 32, "piranha_jump", "piranha_jump", "piranha_jump",
                 "piranha_dead", false, false,
                 /*head_bump=*/false, /*lands_on=*/k::block, /*falls_out=*/false},
};

template <size_t Row>
void create(World& w, Entity& e) {
    walker_create(w, e, kWalkers[Row]);
}

template <size_t Row>
void step(World& w, Entity& e) {
    walker_step(w, e, kWalkers[Row]);
}

// --- alienbeige: a shot every 300 frames, the first after a random wait ---------------------------

constexpr int kShotInterval = 300;
constexpr double kMuzzleHeight = 40;
constexpr size_t kAlienBeigeRow = 14;
static_assert(kWalkers[kAlienBeigeRow].kind == k::alienbeige);

void alienbeige_create(World& w, Entity& e) {
    create<kAlienBeigeRow>(w, e);
    // A timer set to 0 never fires: a draw of 0 shoots in the next frame instead, so no alien holds
    // its fire for ever.
    e.timer[0] = std::max(1, w.random().integer(kShotInterval));
}

void alienbeige_timer0(World& w, Entity& e) {
    e.timer[0] = kShotInterval;
    w.create(k::alien_fireball, e.x, e.y - kMuzzleHeight);
}

template <size_t... Rows>
void define_walkers(engine::KindTable& t, const engine::SpriteBank& sprites, std::index_sequence<Rows...>) {
    (
        [&] {
            const WalkerValues& v = kWalkers[Rows];
            auto& kind = t.define(v.kind, v.name, k::npc);
            kind.sprite = sprites.find(v.sprite_idle);
            sprites.expect({v.sprite_jump, v.sprite_run, v.sprite_dead});
            kind.on.create = create<Rows>;
            kind.on.step = step<Rows>;
        }(),
        ...);
}

}  // namespace

void register_walker_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    define_walkers(t, sprites, std::make_index_sequence<kWalkers.size()>{});
    auto& beige = t.get(k::alienbeige);
    beige.on.create = alienbeige_create;
    beige.on.timer[0] = alienbeige_timer0;
    register_npc_death(t);
}

}  // namespace game
