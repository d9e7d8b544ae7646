#pragma once
// The two-player mode's entities: the networked player, the lobby's buttons, the waiting screen, the
// watchdog, the chat, the player list and the shared clock. They stand on the player controller and
// speak to the multiplayer engine only through its declaration interface.
#include "engine/kind.h"
#include "engine/sprite.h"
#include "engine/world.h"

namespace game {

void register_net_game_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

// One register function a file: the networked player (networked_player.cpp) and the lobby with the
// small entities around the networked game (lobby.cpp).
void register_networked_player_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);
void register_lobby_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

// A session has started (from a lobby button or the command line): `global.client` records the role
// and the game goes on to the waiting screen, `vorn_rom_connecting`.
void enter_connecting_room(engine::World& w, bool joined);

}  // namespace game
