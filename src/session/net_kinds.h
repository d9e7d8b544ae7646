#pragma once
// Where the multiplayer engine meets the game: the kind `vorn` under the game's id, told where the game
// keeps `vorn_object` and the fields of its synchronised entities.
#include "engine/kind.h"
#include "engine/sprite.h"

namespace game {

void register_net_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);
// A finished table of the engine's kind alone, on the game's fields: for worlds that hold nothing but
// the engine entity (the network tests and benchmarks).
engine::KindTable& net_kinds_alone();

}  // namespace game
