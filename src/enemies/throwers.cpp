// The throwers and everything enemies throw. A snowman or a miner stands still, faces the player and
// throws at intervals, letting go at one frame of its throw; out of hit points or killed, it turns
// into its dying form, which plays once and is gone.
//
// The projectiles fly by the engine's motion toward the player (the dynamite toward a point high
// above it, so it arcs), for a lifetime of their own. They are enemies to the player's touch. A shot
// that has touched the player lingers only a few frames more; walls stop the snowball and the rock,
// turn the alien's shot back, and set off the dynamite, whose explosion burns the player while it
// shows and then is gone.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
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

// --- the throwers --------------------------------------------------------------------------------

struct ThrowerRow {
    KindId kind;
    const char* name;
    const char *sprite_idle, *sprite_throw;
    int first_earliest, first_latest, interval;  // frames until the first throw starts, then between throws
    double release_frame, end_frame;
    double release_ahead, release_up;  // the release point from the thrower's feet, ahead as it faces
    KindId projectile;
    KindId dying;
    const char *dying_name, *dying_sprite;
    // Releases and ends its throw only while showing the throw: its standing animation is long enough
    // to reach those frames.
    bool only_while_throwing;
};

constexpr std::array kThrowers{
    ThrowerRow{k::snowman, "snowman", "snowman_idle", "snowman_throw", 0, 300, 150, 8, 9, 90, 120,
               k::snowball, k::snowman_death, "snowman_death", "snowman_death", false},
    ThrowerRow{k::miner, "miner", "miner_idle", "miner_throw", 100, 300, 200, 3, 5, 36, 67, k::dinamite,
               k::miner_death, "miner_death", "miner_death", true},
};

constexpr double kThrowerAnim = 0.2;
constexpr double kThrowerHp = 5;
constexpr double kDyingAnim = 0.2;

template <size_t Row>
void thrower_create(World& w, Entity& e) {
    const ThrowerRow& r = kThrowers[Row];
    Fields& f = fields(e);
    e.image_speed = kThrowerAnim;
    f.spr_throw = w.sprite(r.sprite_throw);
    f.spr_idle = w.sprite(r.sprite_idle);
    f.dir = 1;
    f.death = false;
    f.hp = kThrowerHp;
    // A timer set to 0 never fires: a draw of 0 starts the throw in the next frame instead, so no
    // thrower stands idle for ever.
    e.timer[0] = std::max(1, w.random().integer_range(r.first_earliest, r.first_latest));
}

template <size_t Row>
void thrower_timer0(World&, Entity& e) {
    e.timer[0] = kThrowers[Row].interval;
    e.sprite = fields(e).spr_throw;
    e.image_index = 0;
}

template <size_t Row>
void thrower_step(World& w, Entity& e) {
    const ThrowerRow& r = kThrowers[Row];
    Fields& f = fields(e);
    bool throwing = !r.only_while_throwing || e.sprite == f.spr_throw;
    if (throwing && at_frame(e, r.release_frame))
        w.create(r.projectile, e.x + r.release_ahead * f.dir, e.y - r.release_up).xscale = f.dir;
    if (throwing && at_frame(e, r.end_frame)) {
        e.sprite = f.spr_idle;
        e.image_index = 0;
    }
    face_player(w, e);
    if (f.hp <= 0) f.death = true;
    if (f.death) w.change_kind(e, r.dying);
}

void dying_create(World&, Entity& e) {
    e.image_speed = kDyingAnim;
    e.image_index = 0;
}

void dying_end(World& w, Entity& e) { w.destroy(e); }

template <size_t... Rows>
void define_throwers(engine::KindTable& t, const engine::SpriteBank& sprites, std::index_sequence<Rows...>) {
    (
        [&] {
            const ThrowerRow& r = kThrowers[Rows];
            auto& thrower = t.define(r.kind, r.name, k::npc);
            thrower.sprite = sprites.find(r.sprite_idle);
            thrower.on.create = thrower_create<Rows>;
            thrower.on.timer[0] = thrower_timer0<Rows>;
            thrower.on.step = thrower_step<Rows>;

            auto& dying = t.define(r.dying, r.dying_name);
            dying.sprite = sprites.find(r.dying_sprite);
            dying.on.create = dying_create;
            dying.on.animation_end = dying_end;
        }(),
        ...);
}

// --- the projectiles -----------------------------------------------------------------------------

struct ProjectileRow {
    KindId kind;
    const char* name;
    double speed;
    int extra_speed;  // a random whole number from 0 to this is added to the speed
    double gravity;
    double aim_above;  // the aim is this far above the player
    int lifetime;
    double hp;
};

constexpr std::array kProjectiles{
    ProjectileRow{k::alien_fireball, "alien_fireball", 8, 0, 0, 0, 200, 1},
    ProjectileRow{k::snowball, "snowball", 8, 0, 0, 0, 90, 10},
    ProjectileRow{k::rock, "rock", 8, 0, 0, 0, 90, 10},
    ProjectileRow{k::dinamite, "dinamite", 10, 4, 0.3, 500, 300, 3},
};

constexpr double kShotAnim = 0.33;

// Without a player there is nothing to aim at: it gets no speed (the dynamite simply falls).
template <size_t Row>
void projectile_create(World& w, Entity& e) {
    const ProjectileRow& r = kProjectiles[Row];
    Fields& f = fields(e);
    f.hp = r.hp;
    f.bounce = false;
    e.image_speed = kShotAnim;
    e.gravity = r.gravity;
    e.timer[0] = r.lifetime;
    if (const Entity* p = w.first(k::player)) {
        double speed = r.speed + (r.extra_speed > 0 ? w.random().integer(r.extra_speed) : 0);
        double dx = p->x - e.x, dy = (p->y - r.aim_above) - e.y;
        e.set_motion(std::atan2(-dy, dx) * 180 / std::numbers::pi, speed);
    }
}

constexpr int kAfterTouchAlien = 10, kAfterTouch = 5;

void remove_self(World& w, Entity& e) { w.destroy(e); }
void remove_at_wall(World& w, Entity& e, Entity&) { w.destroy(e); }

// Touching the player cuts what is left of the shot's life short.
template <int Frames>
void touched_player(World&, Entity& e, Entity&) {
    e.timer[0] = Frames;
}

void alien_fireball_destroy(World& w, Entity& e) { w.create(k::hit, e.x, e.y); }

void explode(World& w, Entity& e) { w.change_kind(e, k::explosion); }
void explode_at_wall(World& w, Entity& e, Entity&) { explode(w, e); }

// --- the explosion: it stands where the dynamite went off, burns the player as an enemy's touch
// does while it shows, and is gone at the end of its one animation.

constexpr double kExplosionAnim = 0.25;  // eight frames: about half a second

void explosion_create(World& w, Entity& e) {
    e.hspeed = e.vspeed = e.gravity = 0;
    e.image_index = 0;
    e.image_speed = kExplosionAnim;
    w.audio().play("sfx_break", false);
}

void explosion_touched(World& w, Entity&, Entity& player) { hurt_player(w, player); }

template <size_t... Rows>
void define_projectiles(engine::KindTable& t, const engine::SpriteBank& sprites,
                        std::index_sequence<Rows...>) {
    (
        [&] {
            const ProjectileRow& r = kProjectiles[Rows];
            auto& shot = t.define(r.kind, r.name, k::npc);
            shot.sprite = sprites.find(r.name);
            shot.depth = -2;
            shot.on.create = projectile_create<Rows>;
        }(),
        ...);
}

}  // namespace

void register_thrower_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    define_throwers(t, sprites, std::make_index_sequence<kThrowers.size()>{});
    define_projectiles(t, sprites, std::make_index_sequence<kProjectiles.size()>{});

    auto& alien = t.get(k::alien_fireball);
    alien.on.timer[0] = remove_self;
    alien.on.timer[1] = end_bounce_lock;
    alien.on.destroy = alien_fireball_destroy;
    alien.on.contacts.push_back({k::player, touched_player<kAfterTouchAlien>});
    for (KindId wall : kWallClasses) alien.on.contacts.push_back({wall, bounce_off_wall});

    for (KindId kind : {k::snowball, k::rock}) {
        auto& shot = t.get(kind);
        shot.on.timer[0] = remove_self;
        shot.on.contacts.push_back({k::player, touched_player<kAfterTouch>});
        for (KindId wall : kWallClasses) shot.on.contacts.push_back({wall, remove_at_wall});
    }

    auto& dynamite = t.get(k::dinamite);
    dynamite.on.timer[0] = explode;
    for (KindId wall : kWallClasses) dynamite.on.contacts.push_back({wall, explode_at_wall});

    auto& boom = t.define(k::explosion, "explosion");
    boom.sprite = sprites.find("explosion");
    boom.depth = -2;
    boom.on.create = explosion_create;
    boom.on.contacts.push_back({k::player, explosion_touched});
    boom.on.animation_end = remove_self;
}

}  // namespace game
