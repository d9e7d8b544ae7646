#pragma once
// The body every mover shares: how a walking entity speeds up and slows down, and how a wall stops it.
#include "engine/world.h"

namespace game {

// Shows `sprite` from its first frame, unless it is already shown.
inline void change_sprite(engine::Entity& e, engine::SpriteId sprite) {
    if (e.sprite != sprite) {
        e.sprite = sprite;
        e.image_index = 0;
    }
}

// The walking momentum the walkers and the pet share: speed up toward the wanted direction, brake
// by `accel` without it, face the way of the movement, and stop once all but still with no intent.
void walk_toward(engine::Entity& e, bool right, bool left);
// Across by `hsp`; a wall stops the move where it touches (every solid blocks, one-way planks too).
void move_horizontally(engine::World& w, engine::Entity& e);

}  // namespace game
