#pragma once
#include "engine/kind.h"

namespace game {

// The walker template and the walking enemies.
void register_walker_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
