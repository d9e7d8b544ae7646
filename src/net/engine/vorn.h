#pragma once
#include "engine/kind.h"

namespace game {

// The multiplayer engine's entity `vorn`.
void register_net_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
