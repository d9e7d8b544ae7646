#pragma once
#include "engine/kind.h"

namespace game {

// Blocks and bricks.
void register_block_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
