/*
 * Registers all the two-player kinds in one call; the lobby's registration brings in the chat,
 * player list and clock.
 */
#include "net/game/net_game.h"

namespace game {

void register_net_game_kinds(engine::KindTable& t, const engine::SpriteBank& sprites) {
    register_networked_player_kinds(t, sprites);
    register_lobby_kinds(t, sprites);
}

}  // namespace game
