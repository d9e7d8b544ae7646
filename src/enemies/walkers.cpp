#include "enemies/walkers.h"

#include "game/kinds.h"

namespace game {

void register_walker_kinds(engine::KindTable& t, const engine::SpriteBank&) {
    t.define(k::piranha, "piranha", k::npc);
}

}  // namespace game
