// The longest frame of a long run through one room, where the player collects a coin every few
// frames and every coin stores the save at once. The save folder is a real folder on the disk (the
// system's temporary folder unless NR_BENCH_DATA_DIR names another), so what a store waits for shows.
//
//   build/bench/nr_bench --benchmark_filter=LongestFrame
//
// "/0" runs the frames back to back; "/1" keeps real time, as the game does, and takes a minute.
//
// "longest_ms" is the longest single frame of all runs, "over_2ms" the number of frames longer than
// 2 ms in all runs, "coins" the money stored by one run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "game/save_file.h"
#include "session/session.h"

namespace {

// A flat room 40,000 pixels long with a coin in every other cell at the player's height.
std::string coin_run_room() {
    constexpr int cells = 625;
    std::string text =
        "room coin_run\nsize 40000 768\nkey G ground sprite=wall_w1\nkey P player at=bottom\n"
        "key C coinhd\nmap 0 0\n";
    for (int r = 0; r < 8; ++r) text += "\n";
    std::string row(cells, '.');
    row[3] = 'P';
    for (int c = 6; c < cells - 2; c += 2) row[static_cast<size_t>(c)] = 'C';
    text += row + "\n";
    text += std::string(cells, 'G') + "\n" + std::string(cells, 'G') + "\nendmap\n";
    return text;
}

std::filesystem::path bench_data_dir() {
    const char* chosen = std::getenv("NR_BENCH_DATA_DIR");
    std::filesystem::path base =
        chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path();
    return base / ("nr-bench-save-" + std::to_string(::getpid()));
}

// state.range(0): 0 runs the frames back to back, 1 keeps the game's 60 frames a second (a run then
// takes a minute), so that stores come as far apart as they do in play.
void BM_LongestFrameCollectingCoins(benchmark::State& state) {
    const bool real_time = state.range(0) != 0;
    const auto data_dir = bench_data_dir();
    double longest = 0, coins = 0, over_2ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(data_dir);
        std::filesystem::create_directories(data_dir);
        game::SessionOptions o;
        o.asset_dir = NR_ASSET_DIR;
        o.data_dir = data_dir;
        std::vector<std::string> errors;
        auto session = game::Session::create(o, errors);
        if (!session) {
            state.SkipWithError("the game did not load");
            return;
        }
        int room = session->add_room_text(coin_run_room(), errors);
        if (room < 0) {
            state.SkipWithError("the room did not load");
            return;
        }
        session->start_in(room);
        engine::RawInput raw;
        raw.keys.set(static_cast<size_t>(engine::Key::right));
        raw.keys.set(static_cast<size_t>(engine::Key::z));
        state.ResumeTiming();
        const auto run_start = std::chrono::steady_clock::now();
        for (int f = 0; f < 3600; ++f) {
            if (real_time) std::this_thread::sleep_until(run_start + f * std::chrono::microseconds(16'667));
            const auto start = std::chrono::steady_clock::now();
            session->world().set_raw_input(raw);
            session->world().step_frame();
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            longest = std::max(longest, took.count());
            if (took.count() > 2) ++over_2ms;
        }
        state.PauseTiming();
        if (session->world().room().name != "coin_run") state.SkipWithError("the run left its room");
        coins = game::SaveFile(data_dir).read(game::save_key::money, 0);
        session.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(data_dir);
    state.counters["longest_ms"] = longest;
    state.counters["coins"] = coins;
    state.counters["over_2ms"] = over_2ms;
}
BENCHMARK(BM_LongestFrameCollectingCoins)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongestFrameCollectingCoins)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
