#pragma once
#include "engine/kind.h"

namespace game {

// The plain goal that ends the first four levels of a world and the world goals that end the fifth.
void register_goal_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
