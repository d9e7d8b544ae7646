#pragma once
#include "engine/kind.h"
#include "engine/world.h"

namespace game {

// The player, `playerslist` and the on-screen buttons.
void register_player_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

// The player's death and the continue offer.
void register_death_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

// Sets the chosen character's values on `e` (the player or the networked player), from
// `global.player` and the upgrades in the save file.
void playerslist(engine::World& world, engine::Entity& e);

}  // namespace game
