#pragma once
#include "engine/kind.h"

namespace game {

// The paused screen's elements (the pause menu, the sound toggle, the help panel and its buttons)
// and the credits room with its buttons.
void register_overlay_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
