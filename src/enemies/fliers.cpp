// The fliers: walkers without gravity that fly level to the left. Ground coming up within reach just
// ahead sends one rising at its hop speed, and it keeps rising until a ceiling stops it or the player
// is far enough away to freeze it; a wall stops it and it stays there. The bee flies for 120 frames,
// hovers while it drops a spike, and flies on.
#include <array>
#include <utility>

#include "enemies/enemy_kinds.h"
#include "enemies/walker.h"
#include "game/fields.h"
#include "game/kinds.h"

namespace game {

namespace {

using engine::Entity;
using engine::KindId;
using engine::World;

constexpr double kFlapSpeed = 0.2;

constexpr WalkerValues flier(KindId kind, const char* name, double walksp, double hp, double freeze_distance,
                             bool awake_with_partner, bool own_scale, const char* fly, const char* dead) {
    WalkerValues v{kind, name, walksp, -5,   hp,        kFlapSpeed,        32,
                   fly,  fly,  fly,    dead, own_scale, awake_with_partner};
    v.grav = 0;
    v.freeze_distance = freeze_distance;
    v.flies = true;
    v.dies_scaled = true;
    return v;
}

// Columns: kind, name, walksp, hp, freeze distance, awake for a networked partner, scale set to
// (1, 1) at creation, sprites (flying, dying). Every dying flier takes its scale.
constexpr std::array kFliers{
    flier(k::bee, "bee", 2, 2, 2000, false, false, "bee_fly", "bee_dead"),
    flier(k::vulture, "vulture", 4, 2, 1000, true, true, "vulture_fly", "vulture_dead"),
    flier(k::pterosautio, "pterosautio", 5.5, 2, 1000, false, true, "pterosautio_fly", "pterosautio_dead"),
};

// --- the bee's cycle -----------------------------------------------------------------------------

constexpr size_t kBeeRow = 0;
static_assert(kFliers[kBeeRow].kind == k::bee);
constexpr int kFlight = 120;
constexpr double kAttackSpeed = 0.3;
constexpr double kSpikeLeft = 40, kSpikeUp = 20;

void bee_create(World& w, Entity& e) {
    walker_create_row<kFliers, kBeeRow>(w, e);
    e.timer[0] = kFlight;
    e.image_index = 0;
}

void bee_timer0(World& w, Entity& e) {
    e.timer[0] = kFlight;
    w.change_kind(e, k::bee_attack);
}

void bee_attack_create(World& w, Entity& e) {
    e.image_speed = kAttackSpeed;
    e.image_index = 0;
    w.create(k::spike, e.x - kSpikeLeft, e.y - kSpikeUp);
}

void bee_attack_end(World& w, Entity& e) { w.change_kind(e, k::bee); }

template <size_t... Rows>
void define_fliers(engine::KindTable& t, const engine::SpriteBank& sprites, std::index_sequence<Rows...>) {
    (
        [&] {
            const WalkerValues& v = kFliers[Rows];
            auto& kind = t.define(v.kind, v.name, k::npc);
            kind.sprite = sprites.find(v.sprite_idle);
            kind.on.create = walker_create_row<kFliers, Rows>;
            kind.on.step = walker_step_row<kFliers, Rows>;
        }(),
        ...);
}

}  // namespace

void register_flier_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    define_fliers(t, sprites, std::make_index_sequence<kFliers.size()>{});
    auto& bee = t.get(k::bee);
    bee.on.create = bee_create;
    bee.on.timer[0] = bee_timer0;

    auto& attack = t.define(k::bee_attack, "bee_attack", k::npc);
    attack.sprite = sprites.find("bee_attack");
    attack.on.create = bee_attack_create;
    attack.on.animation_end = bee_attack_end;
}

}  // namespace game
