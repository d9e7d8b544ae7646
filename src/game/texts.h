#pragma once
// Every text the player reads, by name. The words themselves are in assets/text/LANGUAGE.txt, one
// "name = text" line each, so a translation is a file: the game reads English first and the chosen
// language over it, and a text no file gives shows its name. The names are resolved once, when the
// files are read; drawing a text is an index into a table.
//
// A text may hold fields in braces, "UNLOCK WORLD {world}?", that `fill` replaces.
#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class World;
}

namespace game {

// clang-format off
#define NR_TEXTS(X)                                                                                   \
    /* the heads-up display */                                                                         \
    X(hud_lives) X(hud_score) X(hud_coins)                                                             \
    /* the character cards and the world offers */                                                     \
    X(name_nerlo) X(name_rummo) X(selected)                                                            \
    X(unlock_title) X(unlock_price) X(continue_title) X(continue_price)                                \
    X(not_enough) X(unlock_short) X(continue_short)                                                    \
    /* the pause menu, the help panel and the credits */                                               \
    X(pause_title) X(pause_resume) X(pause_restart) X(pause_quit)                                      \
    X(quit_title_1) X(quit_title_2) X(quit_warning_1) X(quit_warning_2)                                \
    X(help_title) X(help_keys) X(help_keys_1) X(help_keys_2) X(help_pad) X(help_pad_1)                 \
    X(help_touch) X(help_touch_1) X(close_hint)                                                        \
    X(credits_title) X(credits_music) X(credits_music_page) X(credits_art) X(credits_art_page)         \
    /* the results screens and the shop */                                                             \
    X(world_cleared) X(world_failed) X(shop_max)                                                       \
    /* the game service's screens */                                                                   \
    X(achievements_title) X(leaderboards_title) X(boards_world) X(boards_best) X(boards_set_on)        \
    X(achievement_locked) X(achievement_unlocked) X(profile_prompt)                                    \
    X(board_world1) X(board_world2) X(board_world3) X(board_world4) X(board_world5)                    \
    X(ach_world1_cleared) X(ach_world2_cleared) X(ach_world3_cleared) X(ach_world4_cleared)            \
    X(ach_coins_100) X(ach_coins_1000) X(ach_coins_5000) X(ach_coins_20000)                            \
    X(ach_first_jump_upgrade) X(ach_first_run_upgrade) X(ach_upgrade_maxed)                            \
    /* the options board */                                                                            \
    X(options_title) X(options_music) X(options_effects) X(options_screen) X(options_scaling)          \
    X(options_touch) X(options_name) X(options_input_display) X(options_keys) X(options_pad)           \
    X(options_full_screen) X(options_window) X(options_whole_steps) X(options_fit)                     \
    X(options_touch_auto) X(options_touch_on) X(options_touch_off) X(options_shown) X(options_hidden)  \
    X(options_press_key) X(options_press) X(options_defaults) X(options_back)                          \
    X(options_key_hint) X(options_pad_hint) X(options_name_prompt)                                     \
    X(bind_left) X(bind_right) X(bind_up) X(bind_down) X(bind_jump) X(bind_run) X(bind_confirm)        \
    X(bind_pause) X(bind_back)                                                                         \
    X(pad_a) X(pad_b) X(pad_x) X(pad_y) X(pad_back) X(pad_guide) X(pad_start) X(pad_leftstick)         \
    X(pad_rightstick) X(pad_leftshoulder) X(pad_rightshoulder) X(pad_dpup) X(pad_dpdown)               \
    X(pad_dpleft) X(pad_dpright)                                                                       \
    /* the time attack */                                                                              \
    X(ta_title) X(ta_best_run) X(ta_new_best) X(ta_finished) X(ta_time) X(ta_best)       \
    X(ta_difference) X(ta_retry) X(ta_watch) X(ta_leave) X(ta_key_jump) X(ta_key_run)                  \
    X(ta_stale) X(ta_not_stored) X(ta_garbled)                                                         \
    /* the two-player game: the lobby, the waiting screen, the watchdog, the chat, the player list */ \
    X(lobby_host_port) X(lobby_join_address) X(lobby_join_port) X(lobby_server_failed)               \
    X(lobby_client_failed) X(lobby_bad_port) X(lobby_bad_address) X(lobby_host) X(lobby_join)         \
    X(lobby_waiting) X(lobby_no_players) X(lobby_session_died) X(chat_prompt) X(chat_hint)           \
    X(chat_nameless) X(players_title) X(players_other_room)                                          \
    /* the buttons of the game's own dialogs */                                                        \
    X(dialog_ok) X(dialog_cancel)
// clang-format on

enum class Text : int {
#define NR_TEXT_ID(name) name,
    NR_TEXTS(NR_TEXT_ID)
#undef NR_TEXT_ID
};

#define NR_TEXT_COUNT(name) +1
inline constexpr int kTextCount = 0 NR_TEXTS(NR_TEXT_COUNT);
#undef NR_TEXT_COUNT

// The name of a text, as the files give it: "hud_lives".
std::string_view text_name(Text t);

// The folder of the text files within the assets, and the language every other one falls back to.
inline constexpr std::string_view kTextDir = "text", kBaseLanguage = "en";

class Texts {
public:
    // Each text its own name, until files are read.
    Texts();
    // Reads `dir`/en.txt, then `dir`/LANGUAGE.txt over it. What goes wrong (a missing or garbled
    // file, a garbled line, a text no file gives, a name no text has) is told in `problems`, and
    // the game goes on with what it has.
    static Texts load(const std::filesystem::path& dir, std::string_view language,
                      std::vector<std::string>& problems);

    const std::string& operator[](Text t) const { return texts_[static_cast<size_t>(t)]; }

private:
    std::array<std::string, kTextCount> texts_;
};

// The text in the language the game runs in.
const std::string& text(engine::World& w, Text t);

// The text with each "{field}" replaced: fill(text(w, Text::unlock_title), {{"world", "3"}}).
std::string fill(std::string_view pattern,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> fields);

}  // namespace game
