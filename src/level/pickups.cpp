#include "level/pickups.h"

#include "game/kinds.h"

namespace game {

void register_pickup_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    t.define(k::coinhd, "coinhd").sprite = sprites.find("coinhd");
}

}  // namespace game
