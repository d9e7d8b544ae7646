#pragma once
#include "engine/kind.h"
#include "engine/world.h"

namespace game {

// The options' gear buttons (on the title and on the paused screen) and their board.
void register_options_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

// Puts the paused screen's gear at (x, y) in the view.
void add_pause_options(engine::World& w, double view_x, double view_y);

}  // namespace game
