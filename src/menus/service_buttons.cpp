// The achievements and leaderboards buttons. Whenever a room that holds them starts, each reports
// the saved progress: the best scores of worlds 1 to 4 to their leaderboards, whatever the service
// says of itself, then every achievement whose condition holds, asking the service each time
// whether it is available. Pressed, `achievements` signs in if need be and shows the service's
// achievements; `leaderboards` posts all five best scores and shows the leaderboards, without ever
// asking for a sign-in. An unavailable service shows nothing and no message says so.
#include "menus/service_buttons.h"

#include <array>

#include "engine/world.h"
#include "game/focus.h"
#include "game/game.h"
#include "game/kinds.h"
#include "game/save_file.h"
#include "menus/service_ids.h"

namespace game {

namespace {

using engine::Entity;
using engine::World;

struct Progress {
    std::array<double, service::kWorldBoards> best{};
    std::array<double, 4> complete{};
    double money = 0, jump = 0, run = 0;
};

Progress read_progress(World& w) {
    Progress p;
    SaveFile save(game(w).data_dir);
    for (int world = 1; world <= service::kWorldBoards; ++world) {
        p.best[static_cast<size_t>(world - 1)] = save.read(save_key::world_highscore(world), 0);
    }
    for (int world = 1; world <= 4; ++world) {
        p.complete[static_cast<size_t>(world - 1)] = save.read(save_key::world_complete(world), 0);
    }
    p.money = save.read(save_key::money, 0);
    p.jump = save.read(save_key::jump_upgrade, 0);
    p.run = save.read(save_key::run_upgrade, 0);
    return p;
}

// Row for row with service::kAchievements.
bool achieved(const Progress& p, int a) {
    switch (a) {
        case service::world1_cleared: return p.complete[0] == 1;
        case service::world2_cleared: return p.complete[1] == 1;
        case service::world3_cleared: return p.complete[2] == 1;
        case service::world4_cleared: return p.complete[3] == 1;
        case service::coins_100: return p.money >= 100;
        case service::coins_1000: return p.money >= 1000;
        case service::coins_5000: return p.money >= 5000;
        case service::coins_20000: return p.money >= 20000;
        case service::first_jump_upgrade: return p.jump >= 1;
        case service::first_run_upgrade: return p.run >= 1;
        case service::upgrade_maxed: return p.run == 4 || p.jump == 4;
        default: return false;
    }
}

void post_scores(engine::GameService& s, const Progress& p, int worlds) {
    for (int i = 0; i < worlds; ++i)
        s.post_score(service::kLeaderboards[static_cast<size_t>(i)].id, p.best[static_cast<size_t>(i)]);
}

void report(World& w, Entity& e) {
    e.image_speed = 0;
    engine::GameService* s = w.game_service();
    if (!s) return;
    Progress p = read_progress(w);
    post_scores(*s, p, 4);  // world 5's best is posted only from the leaderboards button
    for (int a = 0; a < service::kAchievementCount; ++a) {
        if (achieved(p, a) && s->available())
            s->post_achievement(service::kAchievements[static_cast<size_t>(a)].id, 100);
    }
}

void achievements_released(World& w, Entity&) {
    w.audio().play("sfx_coin", false);
    engine::GameService* s = w.game_service();
    if (!s) return;
    if (!s->signed_in()) s->sign_in();
    if (s->available()) s->show_achievements();
}

void leaderboards_released(World& w, Entity&) {
    w.audio().play("sfx_coin", false);
    engine::GameService* s = w.game_service();
    if (!s) return;
    post_scores(*s, read_progress(w), service::kWorldBoards);
    if (s->available()) s->show_leaderboards();
}

}  // namespace

void register_service_screen_kinds(engine::KindTable& t, const engine::SpriteBank& sprites);

void register_service_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    auto& ach = t.define(k::achievements, "achievements");
    ach.sprite = sprites.find("achievements");
    ach.depth = -100;
    ach.on.create = report;
    ach.on.pointer_released = achievements_released;
    ach.on.focus = focus_whole<>;
    auto& boards = t.define(k::leaderboards, "leaderboards");
    boards.sprite = sprites.find("leaderboards");
    boards.depth = -100;
    boards.on.create = report;
    boards.on.pointer_released = leaderboards_released;
    boards.on.focus = focus_whole<>;
    register_service_screen_kinds(t, sprites);
}

}  // namespace game
