#pragma once
// One run of the game without a front end: the content loaded from the assets, the world with the
// game's kinds and rooms, and the reports the command line prints. The program, the tests and the
// benchmarks all start the game through here.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_service.h"
#include "engine/kind.h"
#include "engine/sprite.h"
#include "engine/world.h"

namespace game {

class MenuFocus;

// Defines every kind of the game in `table` and finishes it: the one place that knows every subsystem.
void register_kinds(engine::KindTable& table, const engine::SpriteBank& sprites);

struct SessionOptions {
    std::filesystem::path asset_dir;
    std::filesystem::path data_dir;
    uint64_t seed = 1;
    std::string first_room;           // empty: the first room of the order
    std::filesystem::path room_file;  // a room file played in place of the first room
    bool touch = false;               // draw the touch buttons from the start
    bool frame_skip = false;          // every level room holds the frame skipper
    std::string time_attack;          // a level raced at once: its number or its room's name
    bool input_display = false;       // the held keys drawn in a corner of every level
    bool verify = false;              // the time attack checks a replay: no ghost, nothing kept
};

// The room of a level named by its number (1 to 25) or its room's name; -1 when it is none.
int time_attack_room(const engine::World& w, const std::string& level);

class Session {
public:
    // Null, with messages in `errors`, when the content cannot be loaded or the room is unknown.
    ~Session();
    static std::unique_ptr<Session> create(const SessionOptions& options, std::vector<std::string>& errors);

    engine::World& world() { return *world_; }
    MenuFocus& focus() { return *focus_; }
    const engine::SpriteBank& sprites() const { return sprites_; }
    const engine::KindTable& kinds() const { return kinds_; }
    // Starts the game in its first room (or the one the options named).
    void start();
    // Adds a room written in the room-file format to the end of the order (tests, tools); returns its
    // index, or -1 with messages in `errors`.
    int add_room_text(const std::string& text, std::vector<std::string>& errors);
    // Starts the game in the room with this index.
    void start_in(int room);
    // A session of the multiplayer engine was started from the command line, as a lobby button starts
    // one: the role is recorded and, unless the command line named a room, the game goes on to the
    // waiting screen.
    void entered_network_session(bool joined, bool to_waiting_screen);

    // Frames are numbered from 0, the first frame of the run, as replays number them; the trace and
    // the report name the last frame run (-1 before the first).
    long last_frame() const { return world_->frame() - 1; }
    // One line of JSON: room, frame (the last run), score, lives, coins, entities, kinds, player,
    // partner (the copy of the other peer's networked player, or null) and the shared clock while one
    // runs.
    std::string report_json();
    // One line of JSON for the trace, written after each frame: frame (the one just run), room, player
    // and partner.
    std::string trace_json();

private:
    Session();
    std::string player_json();
    std::string clock_json();  // ",\"clock\":N" while the shared clock runs, else nothing
    std::string partner_json();

    engine::SpriteBank sprites_;
    engine::KindTable kinds_;
    std::unique_ptr<engine::GameService> service_;
    std::unique_ptr<MenuFocus> focus_;  // the world holds it: it goes after the world
    std::unique_ptr<engine::World> world_;
    int first_room_ = 0;
    bool time_attack_ = false;
    bool time_attack_keeps_best_ = true;
};

}  // namespace game
