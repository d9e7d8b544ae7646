#pragma once
// Rooms as text files; docs/rooms.md describes the format. A room names kinds and sprites, which
// must exist; the room's creation code is named and looked up in the game's table of codes.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/kind.h"
#include "engine/room.h"
#include "engine/sprite.h"

namespace engine {

using RoomCode = std::function<void(World&)>;
// Gives the creation code for a name, or an empty function when there is none by that name.
using RoomCodeLookup = std::function<RoomCode(std::string_view name)>;

// Parses one room. On failure returns false and appends "FILE:LINE: message" lines to `errors`.
bool parse_room(std::string_view text, const std::string& file_name, const KindTable& kinds,
                const SpriteBank& sprites, const RoomCodeLookup& codes, RoomDef& out,
                std::vector<std::string>& errors);
bool load_room_file(const std::filesystem::path& path, const KindTable& kinds, const SpriteBank& sprites,
                    const RoomCodeLookup& codes, RoomDef& out, std::vector<std::string>& errors);

}  // namespace engine
