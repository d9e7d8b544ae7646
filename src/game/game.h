#pragma once
// The game's global values, kept beside the world's entities, and the one place a kind reaches them.
#include <filesystem>

#include "engine/world.h"

namespace game {

struct Game final : engine::WorldData {
    // The global score and lives, shared by every entity.
    double score = 0;
    double lives = 0;
    // `global.coins`, `global.pause`, `global.player`, `global.client`.
    double coins = 0;
    double pause = 0;
    double player = 1;
    double client = 0;

    std::filesystem::path data_dir;  // where "gamedata.ini" lives
    engine::EntityId control = engine::kNoEntity;
    engine::EntityId vorn = engine::kNoEntity;  // `vorn_object`: the multiplayer engine's entity
};

inline Game& game(engine::World& w) { return w.data<Game>(); }

}  // namespace game
