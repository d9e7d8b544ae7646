/*
 * Fills the kind table a session runs on. It sets the default entity data, defines the plain
 * collision classes, lets each area of the game add its kinds, and then finishes the table.
 * Sprites are looked up by name along the way, and session creation later stops if the bank
 * reports a missing one, so a name added here needs its picture in the assets.
 */
#include "session/session.h"

#include "enemies/enemy_kinds.h"
#include "enemies/walkers.h"
#include "game/control.h"
#include "game/fields.h"
#include "game/kinds.h"
#include "level/blocks.h"
#include "level/goals.h"
#include "level/pickups.h"
#include "menus/front.h"
#include "menus/options.h"
#include "menus/overlays.h"
#include "menus/pause.h"
#include "menus/results.h"
#include "menus/service_buttons.h"
#include "menus/shop.h"
#include "menus/time_attack.h"
#include "net/engine/vorn.h"
#include "net/game/net_game.h"
#include "net/traversal/skarn_traversal.h"
#include "pacing/frame_skip.h"
#include "player/fireball.h"
#include "player/player.h"
#include "session/net_kinds.h"

namespace game {

namespace {

// Makes a new Fields on each call, owned by the caller, so entities never share values through it.
std::unique_ptr<engine::EntityData> make_fields() { return std::make_unique<Fields>(); }

// The collision classes and the scenery that is nothing but a class with a picture.
void register_classes(engine::KindTable& t, const engine::SpriteBank& sprites) {
    // Defined first, as the kinds below name it as their parent; npc, spring and turnaround are
    // given none, so they do not count as solid.
    t.define(k::solid, "solid");
    t.define(k::oneway, "oneway", k::solid);
    t.define(k::block, "block", k::solid);
    t.define(k::movingh, "movingh", k::solid);
    t.define(k::movingv, "movingv", k::solid);
    t.define(k::npc, "npc");
    t.define(k::spring, "spring");
    t.define(k::turnaround, "turnaround").visible = false;
    auto& ground = t.define(k::ground, "ground", k::solid);
    ground.sprite = sprites.find("wall_w1");
    ground.depth = 10;
    // Already defined above, so it is fetched again to get its picture, at the same depth as
    // ground.
    t.get(k::oneway).sprite = sprites.find("oneway_w1");
    t.get(k::oneway).depth = 10;
}

}  // namespace

void register_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    t.set_default_data(make_fields);
    register_classes(t, sprites);
    register_control_kinds(t, sprites);
    register_player_kinds(t, sprites);
    register_death_kinds(t, sprites);
    register_fireball_kinds(t, sprites);
    register_pause_kinds(t, sprites);
    register_goal_kinds(t, sprites);
    register_block_kinds(t, sprites);
    register_pickup_kinds(t, sprites);
    register_walker_kinds(t, sprites);
    register_attacker_kinds(t, sprites);
    register_flier_kinds(t, sprites);
    register_popup_kinds(t, sprites);
    register_thrower_kinds(t, sprites);
    register_pacing_kinds(t, sprites);
    register_results_kinds(t, sprites);
    register_front_kinds(t, sprites);
    register_time_attack_kinds(t, sprites);
    register_shop_kinds(t, sprites);
    register_service_kinds(t, sprites);
    register_overlay_kinds(t, sprites);
    register_options_kinds(t, sprites);
    register_net_kinds(t, sprites);
    register_net_game_kinds(t, sprites);
    // Takes no table: it hands the network code a function that makes a new traversal on each
    // call. The table from net_kinds_alone is built without this step.
    net::set_traversal_maker([] { return skarn::make_skarn_traversal(); });
    t.finish();
}

}  // namespace game
