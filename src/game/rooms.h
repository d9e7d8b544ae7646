#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/room_file.h"
#include "engine/world.h"

namespace game {

// The creation code a room file may name ("level", ...), or an empty function.
engine::RoomCode room_code(std::string_view name);

// Loads the rooms that assets/rooms/order.txt lists, in that order, into the world. Every room
// named there must have a file NAME.room beside it. Returns false with "FILE:LINE: message" lines.
bool load_rooms(engine::World& world, const std::filesystem::path& room_dir,
                std::vector<std::string>& errors);

}  // namespace game
