#pragma once
// Which rooms form which world, and what the saved resume point means. Everything that needs the
// level table asks here instead of spelling it out again.
#include <string>
#include <string_view>

namespace game::levels {

inline constexpr int kWorlds = 5;
inline constexpr int kLevelsPerWorld = 5;
inline constexpr int kLevels = kWorlds * kLevelsPerWorld;

// The level number of a room: 1 for "hd_level", N for "hd_levelN" (2 to 25), 0 for any other room.
int level_number(std::string_view room);
// The room of level N: "hd_level" for 1, "hd_levelN" otherwise.
std::string level_room(int level);
// The world (1 to 5) of a level number, 0 when it is none.
int world_of_level(int level);
// The world of a room: of its level, or of a world menu, results or failed room; 0 otherwise.
int world_of_room(std::string_view room);
int first_level(int world);
int last_level(int world);
bool is_first_level(int level);
// The numbers "current level" may hold for a world in progress: a world's levels after its first.
bool is_resume_number(int level);
std::string world_menu(int world);    // "menuworldW"
std::string results_room(int world);  // "worldWscore"
std::string failed_room(int world);   // "worldWfailed"

}  // namespace game::levels
