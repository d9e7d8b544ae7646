// nerlo-rummo: the command line and the main loop. Every option lives here; docs/command_line.md
// describes them for players and level designers.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "engine/files.h"
#include "engine/frontend.h"
#include "engine/mixer.h"
#include "engine/replay.h"
#include "engine/scripted_dialogs.h"
#include "game/game.h"
#include "game/save_file.h"
#include "game/sound_bank.h"
#include "game/time_attack.h"
#include "net/engine/command_line.h"
#include "net/engine/vorn.h"
#include "session/session.h"
#ifdef NR_HAVE_SDL
#include "backend_sdl/sdl_frontend.h"
#endif

namespace {

// Exit status for a request that cannot be carried out as given: options CLI11 refuses, clashing
// file paths, a bad address, an unknown room or level, a replay that does not load. Other failures
// end with 1, so a script can tell the two apart.
constexpr int kUsageError = 2;

struct Options {
    std::string room;
    std::string room_file;
    bool headless = false;
    // Negative means no limit. The option's validator accepts digits only, so -1 can only come
    // from leaving --frames out; --frames 0 starts the session and steps no frame.
    long frames = -1;
    uint64_t seed = 1;
    std::string data_dir;
    bool report = false;
    std::string record, replay, screenshot, trace;
    std::string master;
    std::string host, join;  // a two-player session, as the lobby starts one
    // Optional so that leaving it out keeps the engine's own setting, while 0 can still be asked
    // for.
    std::optional<int> debuglevel;
    bool no_traversal = false, realtime = false;
    bool touch = false, frame_skip = false;
    std::string time_attack;
    bool input_display = false;
    std::string renderer = "auto";
    std::vector<std::string> answers;  // the prompts' answers when headless
};

// Keeps real time: each frame's deadline is the start plus frames / rate, so there is no drift, and
// a run that falls far behind starts counting again instead of racing to catch up.
class Pacer {
public:
    // To be called once after each frame. It sleeps until that frame's deadline and returns at
    // once when the deadline has passed.
    void wait(int frame_rate) {
        using namespace std::chrono;
        auto now = steady_clock::now();
        // Taken on the first call, after a reset and when the rate changes. The count must restart
        // with the base: 600 frames counted at 60 per second are 10 seconds, but divided by a new
        // rate of 30 they would put the deadline 20 seconds after the old base, and the game would
        // freeze.
        if (frames_ == 0 || frame_rate != rate_) {
            base_ = now;
            frames_ = 0;
            rate_ = frame_rate;
        }
        ++frames_;
        // At 60 frames per second the third call gives base + 3/60 s, 50 ms; if the frame was
        // ready at 20 ms, the thread sleeps for 30.
        auto deadline =
            base_ + duration_cast<steady_clock::duration>(duration<double>(frames_ / double(rate_)));
        // Zeroing the count makes the next call take a new base. A frame late by 100 ms or less
        // matches neither branch, so the following frames run without sleeping until the lost time
        // is made up.
        if (now > deadline + milliseconds(100)) {
            frames_ = 0;
        } else if (deadline > now) {
            std::this_thread::sleep_until(deadline);
        }
    }

private:
    std::chrono::steady_clock::time_point base_;
    // Frames since base_; 0 also means that base_ holds no usable time yet.
    long frames_ = 0;
    int rate_ = 60;
};

// An output that is one of the inputs (or another output) would be cut to nothing before it is
// read: refused, however the two paths are spelled.
bool outputs_spare_the_inputs(const Options& opt, const std::filesystem::path& save, std::string& error) {
    struct Named {
        const char* option;
        std::string path;
    };
    // The save file is in the list on every run, so no output may name it, whichever options are
    // given.
    const Named inputs[] = {
        {"--replay", opt.replay}, {"--room-file", opt.room_file}, {"the save file", save.string()}};
    const Named outputs[] = {
        {"--record", opt.record}, {"--trace", opt.trace}, {"--screenshot", opt.screenshot}};
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        const Named& out = outputs[i];
        // An option that was not given has an empty path, which must not be compared.
        if (out.path.empty()) continue;
        for (const Named& in : inputs) {
            if (!in.path.empty() && engine::same_file(out.path, in.path)) {
                error = std::string(out.option) + " " + out.path + " is " + in.option +
                        ": it would be overwritten";
                return false;
            }
        }
        // Looking only at the outputs before this one checks each pair once: --screenshot, at
        // index 2, is compared with --record and --trace.
        for (std::size_t j = 0; j < i; ++j) {
            if (!outputs[j].path.empty() && engine::same_file(out.path, outputs[j].path)) {
                error =
                    std::string(out.option) + " and " + outputs[j].option + " name the same file " + out.path;
                return false;
            }
        }
    }
    return true;
}

// The trace file, every line checked: a failed write (a full disk) is reported once, at the end.
class TraceFile {
public:
    // Empties an existing file, so the paths must have been checked against the inputs before. The
    // path is kept for the message in finish().
    bool open(const std::string& path) {
        path_ = path;
        out_.open(path, std::ios::binary | std::ios::trunc);
        return static_cast<bool>(out_);
    }
    // False when no trace was asked for; the main loop then skips building the JSON line as well.
    bool is_open() const { return out_.is_open(); }
    void line(const std::string& text) {
        out_ << text << '\n';
        check();
    }
    // Can be called whether or not a trace was opened: without one there is nothing to report and
    // it returns true.
    bool finish(std::string& error) {
        if (!out_.is_open()) return true;
        // Lines may still wait in the stream's buffer, so a full disk may show only at the flush
        // or the close; each is checked on its own.
        out_.flush();
        check();
        out_.close();
        check();
        if (failure_.empty()) return true;
        error = "cannot write the trace file " + path_ + ": " + failure_;
        return false;
    }

private:
    void check() {
        // Only the first failure is kept, because the stream stays failed after it and a later
        // errno could belong to something else. With errno at 0 a general text is used, as
        // strerror(0) would describe a success.
        if (failure_.empty() && !out_) failure_ = errno != 0 ? std::strerror(errno) : "a write failed";
    }
    std::ofstream out_;
    std::string path_, failure_;
};

// The build tree's program plays the source tree's assets; an installed one those installed with it.
std::filesystem::path asset_dir() {
    const std::filesystem::path here = engine::program_dir();
    if (here.empty() || engine::same_file(here, NR_BUILD_BIN_DIR)) return NR_ASSET_DIR;
    // The assets are found relative to the program, so an installed folder can be moved as a
    // whole. When the program's own folder is unknown, the line above has already fallen back to
    // NR_ASSET_DIR.
    return (here / NR_INSTALLED_ASSETS).lexically_normal();
}

// Plays one whole game and returns the exit status. The checks that need no assets come first,
// then the session, the replay and output files, the sound and the front end; after the loop the
// files are finished and the results printed.
int run(const Options& opt) {
    const std::filesystem::path data_dir =
        opt.data_dir.empty() ? game::default_data_dir() : std::filesystem::path(opt.data_dir);
    {
        // Has to come before the recorder and the trace are opened further down, since opening the
        // trace already empties its file.
        std::string error;
        if (!outputs_spare_the_inputs(opt, data_dir / game::save_file_name, error)) {
            std::cerr << error << "\n";
            return kUsageError;
        }
    }
    if (!opt.master.empty()) {
        std::string error;
        if (!net::set_master_server_address(opt.master, error)) {
            std::cerr << "--master: " << error << "\n";
            return kUsageError;
        }
    }
    // The addresses are only parsed here, so that a mistake ends the run before the assets load.
    // The connection itself is started once the world is ready, after session->start().
    net::CommandLineSession net_session;
    std::string net_error;
    if (!net::parse_command_line_session(opt.host, opt.join, net_session, net_error)) {
        std::cerr << net_error << "\n";
        return kUsageError;
    }
    if (opt.debuglevel) net::set_debuglevel_setting(*opt.debuglevel);
    if (opt.no_traversal) net::set_use_skarn_setting(0);
    game::SessionOptions so;
    so.asset_dir = asset_dir();
    so.data_dir = data_dir;
    so.seed = opt.seed;
    so.first_room = opt.room;
    so.room_file = opt.room_file;
    so.touch = opt.touch;
    so.frame_skip = opt.frame_skip;
    so.time_attack = opt.time_attack;
    so.input_display = opt.input_display;
    so.verify = !opt.replay.empty();
    // Filled by Session::create, which may run on another thread: it must not be read before
    // loading.get() has returned.
    std::vector<std::string> errors;
#ifdef NR_HAVE_SDL
    // Declared before the front end, so that it ends after it.
    std::optional<sdl::VideoStart> video;
#endif
    std::unique_ptr<game::Session> session;
    if (opt.headless) {
        session = game::Session::create(so, errors);
    } else {
        // The assets load on a second thread while this one starts the video. The lambda holds so
        // and errors by reference, so neither may be touched until get(). Should the video start
        // throw, the future's destructor waits for the loader, and it runs before those two are
        // destroyed because it was declared after them.
        auto loading =
            std::async(std::launch::async, [&so, &errors] { return game::Session::create(so, errors); });
#ifdef NR_HAVE_SDL
        video.emplace();
#endif
        // Waits for the loader and rethrows here whatever it threw, which then reaches the
        // handlers of main.
        session = loading.get();
    }
    // Printed even when a session was made: a message alone does not stop the game, only a null
    // session does.
    for (const auto& e : errors) std::cerr << e << "\n";
    if (!session) {
        // The last message decides the status by how it begins, so rewording "unknown room" or
        // "unknown level" where they are produced would turn the exit status from 2 into 1.
        bool unknown_room = !errors.empty() && (errors.back().rfind("unknown room", 0) == 0 ||
                                                errors.back().rfind("unknown level", 0) == 0);
        return unknown_room ? kUsageError : 1;
    }
    engine::World& world = session->world();

    std::optional<engine::ReplayReader> replay;
    if (!opt.replay.empty()) {
        replay.emplace();
        std::string error;
        if (!replay->load_file(opt.replay, error)) {
            std::cerr << error << "\n";
            return kUsageError;
        }
    }
    std::optional<engine::ReplayWriter> recorder;
    if (!opt.record.empty()) {
        recorder.emplace();
        std::string error;
        if (!recorder->open(opt.record, error)) {
            std::cerr << error << "\n";
            return 1;
        }
    }
    TraceFile trace;
    if (!opt.trace.empty()) {
        if (!trace.open(opt.trace)) {
            std::cerr << "cannot write the trace file " << opt.trace << "\n";
            return 1;
        }
    }

    engine::Mixer mixer;
    game::build_sound_bank(mixer);
    mixer.mark_music(game::Rarar_Ivevi);
    world.set_audio(&mixer);

    std::unique_ptr<engine::Frontend> frontend;
#ifdef NR_HAVE_SDL
    // A headless run gets a front end only for --screenshot, and then an offscreen one, as the
    // picture needs something to draw it.
    if (!opt.headless || !opt.screenshot.empty()) {
        sdl::FrontendOptions fo;
        fo.offscreen = opt.headless;
        fo.renderer = opt.renderer == "software"      ? sdl::RendererChoice::software
                      : opt.renderer == "accelerated" ? sdl::RendererChoice::accelerated
                                                      : sdl::RendererChoice::automatic;
        std::string error;
        frontend = sdl::make_frontend(session->sprites(), fo, error);
        if (!frontend) {
            std::cerr << error << "\n";
            // Without a window the game can go on: the loop works with a null front end, and the
            // missing screenshot is reported at the end with status 1.
            if (!opt.headless) return 1;
        }
    }
#else
    if (!opt.headless) std::cerr << "This build has no window: running headless.\n";
#endif
    // Headless, prompts are answered from the command line (then with their defaults) and messages
    // printed; with a window, the player answers.
    engine::ScriptedDialogs scripted(opt.answers, std::cout);
    if (frontend) world.set_canvas(&frontend->canvas());
    // An offscreen front end draws but has no player to answer prompts, so a headless run uses the
    // scripted dialogs even when it has a canvas.
    if (frontend && !opt.headless) {
        world.set_dialogs(&frontend->dialogs());
        const game::Texts& texts = game::game(world).texts;
        frontend->dialogs().set_button_labels(texts[game::Text::dialog_ok], texts[game::Text::dialog_cancel]);
    } else {
        world.set_dialogs(&scripted);
    }
    bool sound_out = frontend && !opt.headless;
    if (!sound_out) std::cout << "No audio device: the game runs silently.\n";

    // The player's settings are put in force now and again whenever the game changes them.
    const game::Game& state = game::game(world);
    // The last settings revision put in force; -1 stands for none so far.
    int settings_applied = -1;
    auto apply_settings = [&] {
        // Called after every frame, so it returns at once unless the revision has moved.
        if (state.settings_revision == settings_applied) return;
        settings_applied = state.settings_revision;
        const engine::Settings& s = state.settings;
        // The mixer gets fractions: half of kMaxVolume becomes 0.5. Without the casts to double,
        // an integer division would make every volume below the maximum 0.
        mixer.set_volumes(double(s.music_volume) / s.kMaxVolume, double(s.effects_volume) / s.kMaxVolume);
        if (frontend) frontend->apply_settings(s);
    };
    apply_settings();
    // Started only after the audio, canvas, dialogs and settings are in place, so that whatever
    // the start does finds them set.
    session->start();
    if (!net::start_command_line_session(world, net_session, net_error)) {
        std::cerr << net_error << "\n";
        return 1;
    }
    // Port 0 together with an empty address means that neither --host nor --join was given. The
    // arguments say whether this side joins, and whether the room was left to the game.
    if (net_session.host_port != 0 || !net_session.join_ip.empty())
        session->entered_network_session(!net_session.join_ip.empty(),
                                         opt.room.empty() && opt.room_file.empty());
    Pacer pacer;
    std::vector<int16_t> samples;
    // A run being checked ends at the goal, or ten seconds after its last input.
    const bool checking = !opt.time_attack.empty() && replay;
    // A reference, so the loop sees finish change as the world steps; it stays negative until the
    // goal is reached.
    const game::TimeAttack& attack = game::game(world).time_attack;
    for (long f = 0; opt.frames < 0 || f < opt.frames; ++f) {
        // An explicit --frames replaces both of these endings. With the last input at frame 600
        // and 60 frames per second, frame 1200 is still played and the loop ends at 1201.
        if (checking && opt.frames < 0 &&
            (attack.finish >= 0 || f > replay->last_frame() + 10L * world.frame_rate()))
            break;
        // The front end is polled even during a replay, so that closing the window still ends the
        // run.
        engine::RawInput raw;
        if (frontend && !frontend->poll(raw)) break;
        if (bool full = false; frontend && frontend->take_window_switch(full))
            game::window_switched(world, full);
        // The replay overrides what was polled, and the recorder comes after it: the recording
        // holds exactly the input the world is given, also when a replay is being recorded again.
        if (replay) raw = replay->input_for(f);
        if (recorder) recorder->write_frame(f, raw);
        world.set_raw_input(raw);
        world.step_frame();
        apply_settings();
        samples.clear();
        // The mixer advances by one frame's time even in silence; a null buffer only means that no
        // samples are wanted.
        mixer.advance_frame(1.0 / world.frame_rate(), sound_out ? &samples : nullptr);
        // A failed queue switches the sound off for the rest of the run, and the game itself goes
        // on.
        if (sound_out && !frontend->queue_audio(samples)) {
            std::cout << "No audio device: the game runs silently.\n";
            sound_out = false;
        }
        // Written after the step, so line f shows the state that frame f's input led to.
        if (trace.is_open()) trace.line(session->trace_json());
        if (!opt.headless || opt.realtime) pacer.wait(world.frame_rate());
    }

    // From here on a failure no longer returns early: each remaining output is still tried, and
    // one that fails turns the status to 1.
    int status = 0;
    std::string write_error;
    if (recorder && !recorder->finish(write_error)) {
        std::cerr << write_error << "\n";
        status = 1;
    }
    if (!trace.finish(write_error)) {
        std::cerr << write_error << "\n";
        status = 1;
    }
    if (!opt.screenshot.empty()) {
        std::string error;
        // The front end is null when the build has no SDL or when the offscreen one could not be
        // made; error is empty then, hence the fixed text.
        if (!frontend || !frontend->screenshot(opt.screenshot, error)) {
            std::cerr << "cannot write the screenshot: " << (frontend ? error : "this build has no renderer")
                      << "\n";
            status = 1;
        }
    }
    if (checking) {
        // Missing the goal is a result and not a failure: it is printed and leaves the status as
        // it was.
        const std::string level = world.room().name;
        if (attack.finish >= 0)
            std::cout << "time attack: " << level << " finished in " << attack.finish << " frames ("
                      << game::time_text(attack.finish, world.frame_rate()) << ")" << std::endl;
        else
            std::cout << "time attack: " << level << " did not finish" << std::endl;
    }
    if (opt.report) std::cout << session->report_json() << std::endl;
    return status;
}

// A whole number, 0 or more, that fits the option; CLI11 names the option in front of the message.
const CLI::Validator kWholeNumber(
    [](std::string& text) -> std::string {
        // At most 18 digits, because 999999999999999999 still fits a signed 64-bit number while
        // some 19-digit ones do not. An empty text, "-1" and "1.5" are all refused.
        bool digits =
            !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
        // For CLI11 an empty string means the value is accepted; any other text is the error
        // message.
        return digits ? std::string() : "a whole number, 0 or more, was expected, not \"" + text + "\"";
    },
    "N");

}  // namespace

// Whatever goes wrong that nothing below caught ends the game with a message, not an abort.
int main(int argc, char** argv) try {
    Options opt;
    CLI::App app{"Nerlo & Rummo, a platform game for one or two players"};
    app.add_option("--room", opt.room, "Start in this room instead of the first one");
    app.add_option("--room-file", opt.room_file, "Play this room file (a level being edited)")
        ->check(CLI::ExistingFile);
    app.add_flag("--headless", opt.headless, "No window and no sound; run as fast as possible");
    app.add_option("--frames", opt.frames, "Stop after this many frames")->check(kWholeNumber);
    app.add_option("--seed", opt.seed, "Seed of the random numbers (replays and tests)")->check(kWholeNumber);
    app.add_option("--data-dir", opt.data_dir, "Folder of the save file (default: the user's data folder)");
    app.add_flag("--report", opt.report, "Print one JSON line about the game's state at exit");
    app.add_option("--record", opt.record, "Write the input of every frame to this file");
    app.add_option("--replay", opt.replay, "Play the input back from this file")->check(CLI::ExistingFile);
    app.add_option("--screenshot", opt.screenshot, "Write a PNG of the last frame drawn");
    app.add_option("--trace", opt.trace, "Write one JSON line per frame about the player");
    app.add_flag("--touch", opt.touch,
                 "Draw the touch buttons from the start (else once the screen is touched)");
    app.add_flag("--frame-skip", opt.frame_skip,
                 "Put the frame skipper in every level: slow devices draw every other frame");
    app.add_option("--master", opt.master, "Numeric IPv4 address of the master server for two-player games");
    app.add_option("--host", opt.host, "Host a two-player game on this UDP port (1 to 65535)");
    app.add_option("--join", opt.join, "Join the two-player game at ADDRESS:PORT (numeric IPv4)");
    app.add_option("--debuglevel", opt.debuglevel, "Log threshold of the multiplayer engine (default 3)");
    app.add_flag("--no-traversal", opt.no_traversal, "Connect without the master server and hole punching");
    app.add_option("--time-attack", opt.time_attack,
                   "Race this level (1 to 25, or a level room's name) against its best time; with --replay, "
                   "check the run and print its frames at the goal");
    app.add_flag("--input-display", opt.input_display, "Draw the held directions, jump and run in a corner");
    app.add_option(
        "--answer", opt.answers,
        "Answer the game's prompts with these texts in turn when headless (then with the defaults)");
    app.add_flag("--realtime", opt.realtime, "Keep the room's frame rate when headless");
    app.add_option("--renderer", opt.renderer,
                   "What draws in the window: auto (the default), software or accelerated")
        ->check(CLI::IsMember({"auto", "software", "accelerated"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Asking for --help also arrives here as an exception. app.exit prints the help or the
        // error and returns 0 for help, and CLI11's various error codes are reduced to the one
        // usage status.
        int code = app.exit(e);
        return code == 0 ? 0 : kUsageError;
    }
    return run(opt);
} catch (const std::exception& e) {
    std::fprintf(stderr, "nerlo-rummo: stopped by an unexpected error: %s\n", e.what());
    return 1;
} catch (...) {
    std::fprintf(stderr, "nerlo-rummo: stopped by an unexpected error\n");
    return 1;
}
