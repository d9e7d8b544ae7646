#pragma once
#include "engine/kind.h"
#include "engine/world.h"

namespace game {

inline constexpr const char* kLevelMusic = "Rarar_Ivevi";

// The game controller, the wipes, the music switches, the shader markers and the scrolling
// background.
void register_control_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

// Creates the controller and the multiplayer engine's entity: run at every start of the game.
void start_game(engine::World& world);

// Asks the controller for an opening wipe in the next room (a no-op without a controller).
void request_fade_in(engine::World& world);

// Draws a background image side by side to the right from (x, y) across the room.
void draw_tiled_background(engine::World& world, engine::SpriteId background, double x, double y);

}  // namespace game
