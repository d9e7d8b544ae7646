#pragma once
// The time attack: a level raced from a fixed start against a frame timer, the best run of each
// level kept beside the save, and the ghost of that run raced beside the player. Nothing of it
// touches "gamedata.ini": while it runs, the world's save folder is empty (no save at all).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/entity.h"
#include "engine/input.h"
#include "engine/replay.h"

namespace game {

// A best run: its time in frames and the replay that made it, from the first frame of the attempt.
struct BestRun {
    long frames = 0;
    std::string replay;  // the replay file's lines
    bool stale = false;  // it no longer reaches the goal under the current rules
};

// Where the best runs live: a folder of their own beside the save.
std::filesystem::path best_run_dir(const std::filesystem::path& save_dir);
std::filesystem::path best_run_file(const std::filesystem::path& save_dir, std::string_view room);

// Reads a level's best run. Nothing kept is no best; a garbled file is no best, with the reason in
// `problem` (empty when all is well or there is no file).
std::optional<BestRun> read_best_run(const std::filesystem::path& save_dir, std::string_view room,
                                     std::string& problem);
// Stores the best run atomically; false when it could not be stored.
bool store_best_run(const std::filesystem::path& save_dir, std::string_view room, const BestRun& run);
// The file's text: a replay whose comment lines name the level, the time and whether it is stale.
std::string best_run_text(std::string_view room, const BestRun& run);
// The time of a run in a replay file's lines, when they carry one.
std::optional<long> frames_in_text(std::string_view text);

// Minutes, seconds and hundredths of a count of frames at a frame rate: "1:05.43".
std::string time_text(long frames, int frame_rate);
// The difference to the best, signed: "-0:01.20", "+0:00.05".
std::string difference_text(long frames, long best, int frame_rate);

// The seed every attempt at a level starts from, so that runs compare fairly.
uint64_t level_seed(int room_index);

// The ghost: a world of its own that re-simulates a replay in step with the live one.
class Ghost {
public:
    virtual ~Ghost() = default;
    // Runs the ghost's next frame on the replay's input for it.
    virtual void step() = 0;
    // The ghost's player as it stands, null when it has none (dead, or between rooms).
    virtual const engine::Entity* player() const = 0;
    // The frames of its attempt at the goal, -1 while it has not reached it.
    virtual long finished_at() const = 0;
    virtual long frame() const = 0;  // the frames it has run
    // Its run no longer reaches the goal: it died (and so began again), or ran well past the end of
    // its replay without finishing.
    virtual bool failed() const = 0;
};

// The state of the mode, held by the live world's game values.
struct TimeAttack {
    // The goal is touched in this frame: the timer stops.
    void reach_goal() {
        if (on && finish < 0) {
            finish = frames;
            finish_tick = tick - 1;
        }
    }

    bool on = false;
    int room = -1;                   // the level raced
    std::filesystem::path save_dir;  // the save folder, kept aside while the mode runs
    long frames = 0;                 // the timer: unpaused frames of the attempt so far
    long tick = 0;                   // every frame of the attempt so far, as its replay numbers them
    long finish = -1;                // the timer at the goal, -1 before it
    long finish_tick = -1;
    bool kept = false;  // the finished attempt has been weighed against the best
    // A run being checked from its file: raced against no best, so it neither keeps nor claims one.
    bool checking = false;
    bool new_best = false;
    int entries = 0;        // attempts begun (a death begins another)
    bool watching = false;  // the best run is being played back in the normal view
    std::optional<BestRun> best;
    long previous_best = -1;  // the best before this attempt, for the difference
    std::string message;      // shown for a while at the bottom of the view
    long message_until = 0;
    std::unique_ptr<std::ostringstream> recording;
    std::unique_ptr<engine::ReplayWriter> recorder;
    std::unique_ptr<engine::ReplayReader> playback;  // the best run watched
    std::unique_ptr<Ghost> ghost;
    // Builds a ghost re-simulating the replay on the level from its start; null when it cannot.
    std::function<std::unique_ptr<Ghost>(int room, const std::string& replay)> make_ghost;
};

}  // namespace game
