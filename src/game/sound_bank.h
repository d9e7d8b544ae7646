#pragma once
// Every sound of the game, made by the synthesiser at start-up and handed to the mixer by name.
#include <string>
#include <string_view>
#include <vector>

#include "engine/mixer.h"

namespace game {

inline constexpr std::string_view sfx_coin = "sfx_coin";
inline constexpr std::string_view sfx_jump = "sfx_jump";
inline constexpr std::string_view sfx_doublejump = "sfx_doublejump";
inline constexpr std::string_view sfx_damage = "sfx_damage";
inline constexpr std::string_view sfx_death = "sfx_death";
inline constexpr std::string_view sfx_spring = "sfx_spring";
inline constexpr std::string_view sfx_break = "sfx_break";
inline constexpr std::string_view sfx_hit = "sfx_hit";
inline constexpr std::string_view sfx_1up = "sfx_1up";
inline constexpr std::string_view sfx_laser = "sfx_laser";
// The two-player mode: a lobby button or the chat's prompt opens, a chat line arrives, a player joins.
inline constexpr std::string_view sfx_lobby = "sfx_lobby";
inline constexpr std::string_view sfx_chat = "sfx_chat";
inline constexpr std::string_view sfx_join = "sfx_join";
// The level music; it loops.
inline constexpr std::string_view Rarar_Ivevi = "Rarar_Ivevi";

inline constexpr std::string_view all_sounds[] = {
    sfx_coin, sfx_jump, sfx_doublejump, sfx_damage, sfx_death, sfx_spring, sfx_break,
    sfx_hit,  sfx_1up,  sfx_laser,      sfx_lobby,  sfx_chat,  sfx_join,   Rarar_Ivevi};

// The level music as data, for the mixer or for a tool that renders it alone.
engine::Song level_song();

// Renders every effect into the mixer and starts rendering the music, which the mixer takes in when
// it is first needed. Only a fault in the music's notation can fail; then the effects are still
// added, the message goes to `errors` and the result is false.
bool build_sound_bank(engine::Mixer& mixer, std::vector<std::string>* errors = nullptr);

}  // namespace game
