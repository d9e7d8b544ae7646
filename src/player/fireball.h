#pragma once
#include "engine/kind.h"
#include "engine/world.h"
#include "game/kinds.h"

namespace game {

// The player's fireball and the pet that follows the player.
void register_fireball_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
