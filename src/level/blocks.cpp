#include "level/blocks.h"

#include "game/kinds.h"

namespace game {

void register_block_kinds(engine::KindTable& t, const engine::SpriteBank&) {
    t.define(k::emptyhd, "emptyhd", k::block);
}

}  // namespace game
