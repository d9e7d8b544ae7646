#pragma once
// The time attack: its level buttons on the world menus, the attempt's timer, recording and ghost,
// the results panel and the input display.
#include "engine/kind.h"
#include "engine/world.h"

namespace game {

void register_time_attack_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);
// Hooks the mode into a world: every room entry, every frame's input, the screen layer.
void install_time_attack(engine::World& w);
// Races the level room at its next entry: the save is put aside until the mode is left.
void start_time_attack(engine::World& w, int room);
// Back to the level's world menu with the save as it was.
void leave_time_attack(engine::World& w);
// The level buttons of a world menu, in a row under its world button.
void add_time_attack_buttons(engine::World& w, int world);

}  // namespace game
