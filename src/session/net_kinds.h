#pragma once
// Where the multiplayer engine meets the game: the kind `vorn` under the game's id, told where the game
// keeps `vorn_object` and the fields of its synchronised entities.
#include "engine/kind.h"
#include "engine/sprite.h"
#include "net/engine/vorn.h"

namespace game {

// What the engine is told of the game: where `vorn_object` is kept, the fields of synchronised
// entities, and the kinds a peer may be told to create.
net::GameSeam net_seam();
void register_net_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);
// A finished table of the engine's kind alone, on the game's fields: for worlds that hold nothing but
// the engine entity (the network tests and benchmarks).
engine::KindTable& net_kinds_alone();

}  // namespace game
