// A crowd of walkers packed together on one stretch of ground, 600 frames of the real game: the
// player stands behind a wall the walkers turn at, near enough to keep them all awake. Twice the
// walkers should cost about twice the time; a cost that grows with the square of the crowd shows
// in the ratio of 800 to 100.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "game/kinds.h"
#include "session/session.h"

namespace {

// Ground along the bottom over 40 cells, the player at cell 2, a wall at cell 5; the crowd is
// spread over the 16 cells from cell 8 on, which it walks back and forth between the wall and
// a second wall at cell 26.
std::string crowd_room() {
    std::string text =
        "room crowd\nsize 2560 768\nkey G ground sprite=wall_w1\nkey P player at=bottom\nmap 0 0\n";
    for (int r = 0; r < 9; ++r) {
        std::string row(40, '.');
        if (r >= 2) row[5] = row[26] = 'G';
        if (r == 8) row[2] = 'P';
        text += row + "\n";
    }
    text += std::string(40, 'G') + "\n" + std::string(40, 'G') + "\nendmap\n";
    return text;
}

void BM_WalkerCrowd(benchmark::State& state) {
    const int walkers = static_cast<int>(state.range(0));
    auto data = std::filesystem::temp_directory_path() / ("nr-crowd-bench-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        game::SessionOptions o;
        o.asset_dir = NR_ASSET_DIR;
        o.data_dir = data;
        std::vector<std::string> errors;
        auto session = game::Session::create(o, errors);
        int room = session ? session->add_room_text(crowd_room(), errors) : -1;
        if (room < 0) {
            state.SkipWithError(errors.empty() ? "cannot load the game" : errors.front().c_str());
            return;
        }
        session->start_in(room);
        engine::World& w = session->world();
        for (int i = 0; i < walkers; ++i) w.create(game::k::snail, 8 * 64 + (i * 53) % (16 * 64), 9 * 64 - 1);
        state.ResumeTiming();
        for (int f = 0; f < 600; ++f) w.step_frame();
    }
    std::filesystem::remove_all(data);
    state.counters["walkers"] = walkers;
}
BENCHMARK(BM_WalkerCrowd)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace
