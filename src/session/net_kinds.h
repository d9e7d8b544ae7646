#pragma once
// Where the multiplayer engine meets the game: the kind `vorn` under the game's id, told where the game
// keeps `vorn_object` and the fields of its synchronised entities.
#include "engine/kind.h"
#include "engine/sprite.h"

namespace game {

void register_net_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
