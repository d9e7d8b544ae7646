#pragma once
#include "engine/kind.h"

namespace game {

// The upgrades shop of the character select room: the level displays and the buy buttons.
void register_shop_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

// What the next level of an upgrade at `level` costs; 0 when the upgrade is at its top level.
double upgrade_price(double level);

}  // namespace game
