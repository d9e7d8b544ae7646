#include "net/engine/vorn.h"

#include "game/kinds.h"

namespace game {

void register_net_kinds(engine::KindTable& t, const engine::SpriteBank&) {
    auto& v = t.define(k::vorn, "vorn");
    v.persistent = true;
}

}  // namespace game
