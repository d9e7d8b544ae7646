#pragma once
#include "engine/kind.h"

namespace game {

// Pickups, hazards, springs and moving platforms.
void register_pickup_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
