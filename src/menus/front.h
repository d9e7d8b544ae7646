#pragma once
#include "engine/kind.h"

namespace game {

// The title, the character select and the world menus with their locks and the unlock dialog.
void register_front_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
