#pragma once
#include "engine/kind.h"

namespace game {

// The screens that end a world: cleared (`world1score` ...) and failed (`world1failed` ...).
void register_results_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
