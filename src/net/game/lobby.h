#pragma once
// What the lobby's files share: the chat, the player list and the shared clock (chat.cpp) are
// registered with the lobby, and every text prompt and message goes through the game's dialogs,
// which a run without a front end answers with the defaults.
#include <string>
#include <string_view>

#include "engine/kind.h"
#include "engine/sprite.h"
#include "engine/world.h"

namespace game {

void register_chat_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

// A typed chat line as it is sent: one line without control codes, cut (at a whole character) to the
// longest text the other peers take.
std::string chat_line(std::string_view typed);

// A modal prompt's answer (the default without dialogs) and a modal message (printed without them).
std::string ask(engine::World& w, std::string_view message, std::string_view fallback);
void tell(engine::World& w, std::string_view message);

}  // namespace game
