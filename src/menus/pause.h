#pragma once
#include "engine/kind.h"

namespace game {

// The pause button the player's on-screen controls bring along.
void register_pause_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
