#pragma once
#include "engine/kind.h"
#include "engine/world.h"

namespace game {

// The title's `achievements` and `leaderboards` buttons, which report the saved progress to the
// game service when they are made and when pressed; and the local service's screens and toast.
void register_service_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

// Puts up one of the local service's screens over the room.
void open_service_screen(engine::World& w, bool leaderboards);
// Tells of an achievement unlocked for the first time, for two seconds.
void show_unlock_toast(engine::World& w, std::string_view achievement);

}  // namespace game
