#pragma once
#include "engine/kind.h"
#include "engine/world.h"

namespace game {

// The player, `playerslist` and the on-screen buttons.
void register_player_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

// The player's death and the continue offer.
void register_death_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

// Sets the chosen character's values on `e` (the player or the networked player), from
// `global.player` and the upgrades in the save file.
void playerslist(engine::World& world, engine::Entity& e);

// --- What the networked player shares with the player -----------------------------------------

// The six signals a player's step reads in a frame.
struct PlayerSignals {
    bool right = false, left = false, jump = false, jump_released = false, shoot = false, run = false;
};

// What sets a kind of player apart in the step every player runs. The player's own rules are the
// defaults with its keyboard and pad and its death.
struct PlayerRules {
    // Everything far from the view stands still: a band around it runs, the rest sleeps.
    bool activity_window = true;
    // The frame's signals.
    PlayerSignals (*signals)(engine::World& w, engine::Entity& e) = nullptr;
    // A character parked far above the room is held still, after the wall stop and after the landing.
    bool holds_when_parked = false;
    // What `death` does; true when the entity is gone and its step ends there.
    bool (*die)(engine::World& w, engine::Entity& e) = nullptr;
};

// The step of every player, in its order, with the kind's rules.
void player_step(engine::World& w, engine::Entity& e, const PlayerRules& rules);

// The signals of the keyboard, and the lowest-numbered pad filling in whatever the keyboard left at
// 0 (it has no run button).
PlayerSignals keyboard_signals(const engine::InputState& in);
void fill_from_pad(const engine::InputState& in, PlayerSignals& s);

// The values every player starts from, before `playerslist` gives the character's.
void player_fallback_values(engine::World& w, engine::Entity& e);
// A death's loss in the save: the power state, then the fireball, each written in a store of its own.
void forget_power(engine::World& w);

// The six on-screen key regions: the player's, or the networked player's, whose arrows are smaller.
enum class KeyLayout { player, networked };
void register_key_regions(engine::World& w, KeyLayout layout);

// Blinking after a hit or a power-up: drawn only in the frames in which the phase turns to 1.
void player_draw(engine::World& w, engine::Entity& e);

}  // namespace game
