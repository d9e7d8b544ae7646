#pragma once
#include "engine/kind.h"

namespace game {

// The attacking walkers with their attack forms, and the shell walker.
void register_attacker_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);
// The fliers and the bee's attack form.
void register_flier_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);
// The plant's and the mole's forms.
void register_popup_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);
// The throwers, their dying forms and the projectiles.
void register_thrower_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

}  // namespace game
