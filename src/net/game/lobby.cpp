#include "net/game/net_game.h"

namespace game {

void register_lobby_kinds(engine::KindTable&, const engine::SpriteBank&) {}

}  // namespace game
