#pragma once
// The game's global values, kept beside the world's entities, and the one place a kind reaches them.
#include <filesystem>

#include "engine/settings.h"
#include "engine/world.h"
#include "game/save_file.h"
#include "game/texts.h"
#include "game/time_attack.h"

namespace game {

struct Game final : engine::WorldData {
    // The global score and lives, shared by every entity.
    double score = 0;
    double lives = 0;
    // `global.coins`, `global.pause` (the game is paused) and `global.player` (1 Nerlo, 2 Rummo).
    double coins = 0;
    bool pause = false;
    double player = 1;

    std::filesystem::path data_dir;  // where "gamedata.ini" lives
    // Where "settings.ini" lives: the save's folder, kept while a time attack has no save.
    std::filesystem::path settings_dir;
    // The touch buttons are drawn once a finger has touched the screen in this run, or always when
    // the command line asks for them.
    bool touched = false, touch_always = false;
    // The player's settings ("settings.ini" beside the save). Whatever changes them counts up the
    // revision, and the program puts the new ones in force in the front end and the mixer.
    engine::Settings settings;
    int pad_in_use = -1;  // the slot of the pad a button was last pressed on
    int settings_revision = 0;
    // Every level room holds the frame skipper when the command line asks for it.
    bool frame_skip = false;
    engine::EntityId control = engine::kNoEntity;
    engine::EntityId vorn = engine::kNoEntity;  // `vorn_object`: the multiplayer engine's entity
    // `global.client`: the role chosen in the lobby, false when this device hosts, true when it joined.
    bool client = false;
    TimeAttack time_attack;
    // The saved money as the money badge shows it, read again only when the save changes.
    SavedValue badge_money{save_key::money, save_default::money};
    Texts texts;  // every text the player reads, in the settings' language
};

inline Game& game(engine::World& w) { return w.data<Game>(); }

// Changes the player's settings, stores them and has the front end and the mixer put them in force.
template <typename Change>
void change_settings(engine::World& w, Change how) {
    Game& g = game(w);
    how(g.settings);
    engine::store_settings(g.settings_dir, g.settings);
    ++g.settings_revision;
}

// The player switched the window with the front end's own key: the settings follow, so that the
// options board and the next run agree with the screen.
inline void window_switched(engine::World& w, bool fullscreen) {
    if (game(w).settings.fullscreen == fullscreen) return;
    change_settings(w, [&](engine::Settings& s) { s.fullscreen = fullscreen; });
}

}  // namespace game
