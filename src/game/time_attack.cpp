/*
 * Keeps each level's best run as a replay file below the save folder and formats run times for
 * display. The time and the stale mark travel as '#' lines inside the replay text, so one file
 * holds the whole record. Storing goes through best_run_text, and reading takes the same lines
 * apart again, so the two must change together. An empty save folder turns both reading and
 * storing off.
 */
#include "game/time_attack.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "engine/files.h"

namespace game {

namespace {

constexpr std::size_t kMaxBestRunBytes = 4 << 20;  // an hour of busy input is far less
constexpr std::string_view kFramesLine = "# frames ";
constexpr std::string_view kStaleLine = "# stale";

}  // namespace

std::filesystem::path best_run_dir(const std::filesystem::path& save_dir) { return save_dir / "timeattack"; }

std::filesystem::path best_run_file(const std::filesystem::path& save_dir, std::string_view room) {
    return best_run_dir(save_dir) / (std::string(room) + ".replay");
}

// The first line starting with the prefix decides: "# frames 3930" gives 3930, while "# frames
// 3930x" or "# frames 0" gives nothing, even if a good line follows.
std::optional<long> frames_in_text(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (line.substr(0, kFramesLine.size()) == kFramesLine) {
            std::string_view digits = line.substr(kFramesLine.size());
            long v = 0;
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            if (ec == std::errc() && p == digits.data() + digits.size() && v > 0) return v;
            return std::nullopt;
        }
        at = end + 1;
    }
    return std::nullopt;
}

// Dropping every old '#' line keeps headers from piling up, or an outdated time from coming first,
// when a loaded run is stored again. Blank lines go too.
std::string best_run_text(std::string_view room, const BestRun& run) {
    std::string out = "# the best time attack run of " + std::string(room) + "\n";
    out += std::string(kFramesLine) + std::to_string(run.frames) + "\n";
    if (run.stale) out += std::string(kStaleLine) + "\n";
    // The replay's own lines, less the header of a run stored before.
    size_t at = 0;
    const std::string& r = run.replay;
    while (at < r.size()) {
        size_t end = r.find('\n', at);
        if (end == std::string::npos) end = r.size();
        std::string_view line(r.data() + at, end - at);
        if (!line.empty() && line.front() != '#') {
            out += line;
            out += '\n';
        }
        at = end + 1;
    }
    return out;
}

std::optional<BestRun> read_best_run(const std::filesystem::path& save_dir, std::string_view room,
                                     std::string& problem) {
    problem.clear();
    if (save_dir.empty()) return std::nullopt;
    const std::filesystem::path path = best_run_file(save_dir, room);
    std::string text;
    engine::FileRead how = engine::read_regular_file(path, kMaxBestRunBytes, text);
    if (how == engine::FileRead::absent) return std::nullopt;
    if (how != engine::FileRead::ok) {
        problem =
            path.string() + ": " + engine::describe(how, kMaxBestRunBytes) + "; the best run is ignored";
        return std::nullopt;
    }
    std::optional<long> frames = frames_in_text(text);
    engine::ReplayReader check;
    std::vector<std::string> errors;
    if (!frames || !check.load_text(text, path.string(), errors)) {
        problem = path.string() + ": not a best run (" + (frames ? errors.front() : "no time in it") +
                  "); it is ignored";
        return std::nullopt;
    }
    BestRun run;
    run.frames = *frames;
    run.replay = text;
    // The newlines on both sides make the mark count only as a whole line, and never as the file's
    // first.
    run.stale = text.find(std::string("\n") + std::string(kStaleLine) + "\n") != std::string::npos;
    return run;
}

bool store_best_run(const std::filesystem::path& save_dir, std::string_view room, const BestRun& run) {
    if (save_dir.empty()) return false;
    std::error_code ec;
    // The error code keeps a failure here from throwing; the result returned is that of the file
    // replacement alone.
    std::filesystem::create_directories(best_run_dir(save_dir), ec);
    return engine::replace_file(best_run_file(save_dir, room), best_run_text(room, run));
}

std::string time_text(long frames, int frame_rate) {
    if (frame_rate <= 0) frame_rate = 60;
    // Widened before multiplying, then rounded down: 3926 frames at 60 give 6543 hundredths, shown
    // as "1:05.43".
    long long hundredths = static_cast<long long>(frames) * 100 / frame_rate;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return buf;
}

std::string difference_text(long frames, long best, int frame_rate) {
    long d = frames - best;
    // The sign is put on separately because time_text would repeat a minus in its parts. A tie
    // shows as "+0:00.00".
    return (d < 0 ? "-" : "+") + time_text(std::labs(d), frame_rate);
}

// Depends on the room index alone, so moving a level to another index changes its seed.
uint64_t level_seed(int room_index) { return 0x7A11A77AC0FFEEull + static_cast<uint64_t>(room_index) * 7919; }

}  // namespace game
