// The goals, and the chimney that leads on to the second world. Touching a goal starts its animation and a
// 90-frame countdown; the end of the animation saves the player's state and starts the closing wipe; the
// countdown changes the room. A goal reacts to the first touch only.
#include "level/goals.h"

#include "engine/world.h"
#include "game/control.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/level_table.h"
#include "game/save_file.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

constexpr double kGoalAnimSpeed = 0.2;
constexpr int kLastFrame = 5;
constexpr int kRoomChangeDelay = 90;
constexpr double kLifeBonus = 50000;

// What a goal saves of the player; a player that died after touching the goal saves as a fresh one.
struct PlayerState {
    double hp = 0;
    bool shoot = false;
};

PlayerState player_state(World& w) {
    PlayerState s;
    if (Entity* p = w.first(k::player)) {
        s.hp = fields(*p).hp;
        s.shoot = fields(*p).shoot;
    }
    return s;
}

int world_of_goal(engine::KindId kind) { return kind - k::goal_world1 + 1; }

void goal_create(World&, Entity& e) {
    e.image_speed = 0;
    fields(e).activated = false;
}

bool touched_first_time(World& w, Entity& e) {
    Fields& f = fields(e);
    if (f.activated || !w.meets(e, 0, 0, k::player)) return false;
    e.image_speed = kGoalAnimSpeed;
    f.activated = true;
    e.timer[0] = kRoomChangeDelay;
    game(w).time_attack.reach_goal();
    return true;
}

void stop_on_last_frame(Entity& e) {
    e.image_index = kLastFrame;
    e.image_speed = 0;
}

// --- the plain goal ------------------------------------------------------------------------------

void goal_step(World& w, Entity& e) {
    if (!touched_first_time(w, e)) return;
    if (Entity* p = w.first(k::player)) fields(*p).stopcontrol = true;
    w.audio().set_pitch(kLevelMusic, 1);
}

// A time attack's goal ends the attempt where it stands: nothing is saved and the room stays.
bool racing(World& w) { return game(w).time_attack.on; }

void goal_animation_end(World& w, Entity& e) {
    stop_on_last_frame(e);
    if (racing(w)) return;
    PlayerState p = player_state(w);
    Game& g = game(w);
    SaveFile save(g.data_dir);
    save.write(save_key::shoot, p.shoot ? 1 : 0);
    save.write(save_key::hp, p.hp);
    save.write(save_key::lives, g.lives);
    // The resume point moves on only within a world: the next level after one of its first four.
    int level = levels::level_number(w.room().name);
    if (level != 0 && level != levels::last_level(levels::world_of_level(level)))
        save.write(save_key::current_level, level + 1);
    save.close();
    w.create(k::fadeout, e.x, e.y);
}

void goal_timer0(World& w, Entity&) {
    if (racing(w)) return;
    if (w.room_index() + 1 < w.room_count()) {
        request_fade_in(w);
        w.goto_next_room();
    } else {
        w.restart_game();
    }
}

// --- the world goals -----------------------------------------------------------------------------

void world_goal_step(World& w, Entity& e) { touched_first_time(w, e); }

void world_goal_animation_end(World& w, Entity& e) {
    stop_on_last_frame(e);
    if (racing(w)) return;
    Game& g = game(w);
    int world_no = world_of_goal(e.kind);
    g.score += kLifeBonus * g.lives;
    PlayerState p = player_state(w);
    {
        SaveFile save(g.data_dir);
        save.write(save_key::hp, p.hp);
        save.write(save_key::lives, 2);
        save.close();
    }
    {
        SaveFile save(g.data_dir);
        save.write(save_key::shoot, p.shoot ? 1 : 0);
        save.close();
    }
    double best;
    {
        SaveFile save(g.data_dir);
        best = save.read(save_key::world_highscore(world_no), 0);
        save.write(save_key::current_level, 0);
        save.close();
    }
    if (best < g.score) {
        SaveFile save(g.data_dir);
        save.write(save_key::world_highscore(world_no), g.score);
        save.close();
    }
    w.create(k::fadeout, e.x, e.y);
}

void world_goal_timer0(World& w, Entity& e) {
    if (racing(w)) return;
    int world_no = world_of_goal(e.kind);
    request_fade_in(w);
    int results = w.find_room(levels::results_room(world_no));
    if (results >= 0) w.goto_room(results);
    SaveFile save(game(w).data_dir);
    save.write(save_key::world_complete(world_no), 1);
    save.close();
}

constexpr double kSmokeSpeed = 0.1;

void chimney_create(World&, Entity& e) { e.image_speed = kSmokeSpeed; }

}  // namespace

void register_goal_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    auto& g = t.define(k::goal, "goal");
    g.sprite = sprites.find("goal");
    g.depth = 5;
    g.on.create = goal_create;
    g.on.step = goal_step;
    g.on.animation_end = goal_animation_end;
    g.on.timer[0] = goal_timer0;

    static const char* const names[] = {"goal_world1", "goal_world2", "goal_world3", "goal_world4",
                                        "goal_world5"};
    for (int n = 0; n < levels::kWorlds; ++n) {
        auto& wg = t.define(static_cast<engine::KindId>(k::goal_world1 + n), names[n]);
        wg.sprite = sprites.find("goal_world");
        wg.depth = 5;
        wg.on.create = goal_create;
        wg.on.step = world_goal_step;
        wg.on.animation_end = world_goal_animation_end;
        wg.on.timer[0] = world_goal_timer0;
    }

    // The chimney: the way down into the second world. The player's step takes it, landing on the
    // mouth; it only smokes.
    auto& chimney = t.define(k::chimney, "chimney");
    chimney.sprite = sprites.find("chimney");
    chimney.depth = 5;
    chimney.on.create = chimney_create;
}

}  // namespace game
