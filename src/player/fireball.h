#pragma once
#include <array>

#include "engine/kind.h"
#include "engine/world.h"
#include "game/kinds.h"

namespace game {

// What the fireball bounces off, and what stops the enemies' thrown projectiles too: the level's
// ground (walls, floors, steps) and its blocks and bricks. One-way platforms and moving platforms
// let them through.
inline constexpr std::array<engine::KindId, 2> kWallClasses{k::ground, k::block};

// The player's fireball and the pet that follows the player.
void register_fireball_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
