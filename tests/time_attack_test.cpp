// The time attack: the timer's first and last frames, a kept run replayed from nothing, the ghost
// in step with the run it re-simulates and apart from the live world, stale and garbled best runs,
// and the best replaced only by a faster run.
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/replay.h"
#include "game/level_table.h"
#include "game/time_attack.h"
#include "game_fixture.h"
#include "menus/time_attack.h"

namespace {

using testing_game::GameFixture;

std::string first_level_run() {
    std::ifstream in(std::string(NR_TEST_DIR) + "/replays/hd_level.replay");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The save's bytes, or a mark that there is none.
std::string save_bytes(const std::filesystem::path& dir) {
    std::ifstream in(dir / game::save_file_name);
    if (!in) return "(none)";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TimeAttack : public GameFixture {
protected:
    game::TimeAttack& ta() { return g().time_attack; }

    // Races a room of the session's from its entry.
    void race(int room) {
        game::start_time_attack(world(), room);
        world().goto_room(room);
        frame();  // the room changes at the end of this frame
        ASSERT_EQ(world().room_index(), room);
    }
    // Races the first level by its button on the first world's menu.
    void race_first_level_from_menu() {
        boot("", "menuworld1");
        engine::Entity* button = world().first(game::k::ta_level);
        ASSERT_TRUE(button);
        ASSERT_EQ(game::fields(*button).resume, 1);
        engine::Rect box = world().box(*button);
        tap((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        ASSERT_EQ(world().room().name, "hd_level");
        ASSERT_TRUE(ta().on);
    }
    // Plays a replay into the race from the attempt's first frame, until the goal or `limit` frames.
    void play(const std::string& replay_text, long limit = 6000) {
        engine::ReplayReader replay;
        std::vector<std::string> errors;
        ASSERT_TRUE(replay.load_text(replay_text, "run", errors));
        for (long f = 0; f < limit && ta().finish < 0; ++f) {
            world().set_raw_input(replay.input_for(f));
            world().step_frame();
        }
    }
    std::filesystem::path best_file() { return game::best_run_file(data_dir, "hd_level"); }
};

TEST(TimeAttackText, MinutesSecondsAndHundredths) {
    struct Case {
        long frames;
        int rate;
        const char* text;
    };
    for (Case c :
         {Case{0, 60, "0:00.00"}, Case{1, 60, "0:00.01"}, Case{59, 60, "0:00.98"}, Case{60, 60, "0:01.00"},
          Case{3929, 60, "1:05.48"}, Case{30, 30, "0:01.00"}, Case{360000, 60, "100:00.00"}}) {
        EXPECT_EQ(game::time_text(c.frames, c.rate), c.text) << c.frames << " at " << c.rate;
    }
    EXPECT_EQ(game::difference_text(100, 160, 60), "-0:01.00");
    EXPECT_EQ(game::difference_text(163, 160, 60), "+0:00.05");
}

// A goal on the player is touched in the first frame of control: one frame. A goal further on is
// timed to the frame it takes the touch in, and the timer stops there.
TEST_F(TimeAttack, TimerCountsFromTheFirstFrameToTheTouch) {
    boot(testing_game::flat_room());
    const double px = player()->x, py = player()->y;
    for (int cells : {0, 6}) {
        const std::string place =
            "place goal " + std::to_string(px + 64 * cells) + " " + std::to_string(py) + "\n";
        boot(testing_game::flat_room(place));
        int room = world().room_index();
        race(room);
        engine::Entity* goal = world().first(game::k::goal);
        ASSERT_TRUE(goal);
        long stepped = 0, touched = -1;
        while (stepped < 600 && touched < 0) {
            frame({engine::Key::right});
            ++stepped;
            if (game::fields(*world().first(game::k::goal)).activated) touched = stepped;
        }
        ASSERT_GT(touched, 0) << cells;
        if (cells == 0) {
            EXPECT_EQ(touched, 1);
        }
        EXPECT_EQ(ta().finish, touched) << cells;
        frames(30, {engine::Key::right});
        EXPECT_EQ(ta().finish, touched) << "the timer went on after the goal";
        EXPECT_EQ(world().room_index(), room) << "the goal left the raced room";
    }
}

// The level buttons are reached by keys as every button is; any room but the raced one ends the
// mode (the paused screen's way out, say) and brings the save back.
TEST_F(TimeAttack, KeysChooseALevelAndAnyOtherRoomEndsTheMode) {
    save(game::save_key::lives, 5);
    boot("", "menuworld1");
    for (int i = 0; i < 2; ++i) {  // the first press shows the focus, the second moves it down
        frame({engine::Key::down});
        frame();
    }
    frame({engine::Key::enter});
    frames(3);
    ASSERT_TRUE(ta().on);
    EXPECT_EQ(world().room_index(), ta().room);
    EXPECT_NE(game::levels::level_number(world().room().name), 0);
    EXPECT_EQ(g().lives, 2) << "a race starts as a fresh world does";
    EXPECT_TRUE(g().data_dir.empty());
    world().goto_room(world().find_room("menuworld2"));
    frame();
    EXPECT_FALSE(ta().on);
    EXPECT_EQ(g().data_dir, data_dir);
    world().restart_game();
    frame();
    EXPECT_EQ(g().lives, 5) << "the save was not back for the game's start";
}

// A death in the race begins the attempt again at once, with nothing lost and nothing saved.
TEST_F(TimeAttack, DeathBeginsTheAttemptAgainAtOnce) {
    boot(testing_game::flat_room());
    race(world().room_index());
    frames(20, {engine::Key::right});
    ASSERT_GT(ta().frames, 0);
    int entries = ta().entries;
    world().create(game::k::player_death, player()->x, player()->y);
    frame();
    EXPECT_EQ(ta().entries, entries + 1);
    EXPECT_EQ(ta().frames, 0);
    EXPECT_FALSE(world().any(game::k::death_message));
    EXPECT_EQ(g().lives, 2);
    EXPECT_FALSE(std::filesystem::exists(data_dir / game::save_file_name));
}

// An attempt raced from the menu, keys held from before it, is kept; its replay checked from nothing
// (the command line's way) finishes in the same frames.
TEST_F(TimeAttack, KeptRunReplayedFromNothingTakesTheSameFrames) {
    race_first_level_from_menu();
    const std::string before = save_bytes(data_dir);
    // A death with right and run held: they are still down as the next attempt begins.
    frames(5, {engine::Key::right, engine::Key::z});
    world().create(game::k::player_death, player()->x, player()->y);
    frame({engine::Key::right, engine::Key::z});
    play(first_level_run());
    ASSERT_GT(ta().finish, 0) << "the run did not finish";
    frame();  // weighed against the best
    ASSERT_TRUE(std::filesystem::exists(best_file()));
    std::string problem;
    auto best = game::read_best_run(data_dir, "hd_level", problem);
    ASSERT_TRUE(best) << problem;
    EXPECT_EQ(best->frames, ta().finish);
    EXPECT_EQ(save_bytes(data_dir), before) << "the race wrote into the save";

    std::string cmd = std::string(NR_BUILD_DIR) + "/nerlo-rummo --headless --time-attack 1 --replay " +
                      best_file().string() + " --data-dir " + (data_dir / "other").string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    std::array<char, 512> buf;
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_NE(out.find("time attack: hd_level finished in " + std::to_string(best->frames) + " frames"),
              std::string::npos)
        << out;
}

// The ghost's player stands where the live one does, frame by frame, when both play the same input;
// racing it apart from the live world leaves the live world as a race without a ghost leaves it.
TEST_F(TimeAttack, GhostKeepsInStepAndApart) {
    game::BestRun run;
    run.frames = 99999;
    run.replay = first_level_run();
    ASSERT_TRUE(game::store_best_run(data_dir, "hd_level", run));
    boot("", "menuworld1");
    race(world().find_room("hd_level"));
    ASSERT_TRUE(ta().ghost);
    engine::ReplayReader replay;
    std::vector<std::string> errors;
    ASSERT_TRUE(replay.load_text(run.replay, "run", errors));
    for (long f = 0; f < 2000; ++f) {
        world().set_raw_input(replay.input_for(f));
        world().step_frame();
        const engine::Entity* ghost = ta().ghost->player();
        ASSERT_TRUE(ghost && player());
        ASSERT_EQ(ghost->x, player()->x) << "frame " << f;
        ASSERT_EQ(ghost->y, player()->y) << "frame " << f;
    }

    // Standing still beside a moving ghost: the live world is what it is with no ghost at all.
    auto stand = [&](bool with_ghost) {
        boot("", "menuworld1");
        race(world().find_room("hd_level"));
        if (!with_ghost) ta().ghost.reset();
        frames(300);
        return std::make_tuple(player()->x, world().entity_count(), g().score, world().random().next());
    };
    auto with = stand(true);
    EXPECT_TRUE(ta().ghost && ta().ghost->player()->x > player()->x + 100) << "the ghost did not run";
    EXPECT_EQ(with, stand(false));
    EXPECT_FALSE(std::filesystem::exists(data_dir / game::save_file_name)) << "the ghost wrote into the save";
}

// A garbled best run is said and ignored; a best run that no longer finishes is marked stale, said,
// and raced no more.
TEST_F(TimeAttack, GarbledAndStaleBestRunsAreIgnored) {
    std::filesystem::create_directories(game::best_run_dir(data_dir));
    for (const char* garbled : {"# frames twelve\n0 right down\n", "# frames 40\n0 sideways down\n", ""}) {
        std::ofstream(best_file()) << garbled;
        boot("", "menuworld1");
        race(world().find_room("hd_level"));
        EXPECT_FALSE(ta().best) << garbled;
        EXPECT_FALSE(ta().ghost) << garbled;
        EXPECT_NE(ta().message.find("garbled"), std::string::npos) << garbled;
    }
    std::filesystem::remove(best_file());
    std::filesystem::create_directories(best_file());  // not a file at all
    boot("", "menuworld1");
    race(world().find_room("hd_level"));
    EXPECT_FALSE(ta().best);
    std::filesystem::remove(best_file());

    game::BestRun walks_back{500, "0 left down\n", false};  // never reaches the goal
    ASSERT_TRUE(game::store_best_run(data_dir, "hd_level", walks_back));
    boot("", "menuworld1");
    race(world().find_room("hd_level"));
    ASSERT_TRUE(ta().ghost);
    frames(1200);
    EXPECT_FALSE(ta().ghost) << "a ghost that cannot finish is still raced";
    EXPECT_NE(ta().message.find("no longer reaches the goal"), std::string::npos);
    std::string problem;
    auto kept = game::read_best_run(data_dir, "hd_level", problem);
    ASSERT_TRUE(kept) << problem;
    EXPECT_TRUE(kept->stale);
    boot("", "menuworld1");
    race(world().find_room("hd_level"));
    EXPECT_FALSE(ta().ghost);
}

// Watching the best run from the results plays it in the live view to its own time, and keeps
// nothing new.
TEST_F(TimeAttack, WatchingTheBestRunPlaysItToItsTime) {
    boot("", "menuworld1");
    race(world().find_room("hd_level"));
    play(first_level_run());
    long best = ta().finish;
    ASSERT_GT(best, 0);
    frames(60);
    engine::Entity* panel = world().first(game::k::ta_results);
    ASSERT_TRUE(panel) << "no results panel";
    const std::string kept = game::best_run_text("hd_level", *ta().best);
    tap(panel->x + 212 + 88, panel->y + 300 + 32);  // the middle button
    frame();
    ASSERT_TRUE(ta().watching);
    EXPECT_FALSE(world().any(game::k::ta_results));
    for (long f = 0; f < 6000 && ta().finish < 0; ++f) frame();  // the devices give nothing
    EXPECT_EQ(ta().finish, best);
    std::string problem;
    auto stored = game::read_best_run(data_dir, "hd_level", problem);
    ASSERT_TRUE(stored) << problem;
    EXPECT_EQ(game::best_run_text("hd_level", *stored), kept);
}

// A paused race holds the ghost: it has run as many frames as the timer counts.
TEST_F(TimeAttack, APausedRaceHoldsItsGhost) {
    ASSERT_TRUE(game::store_best_run(data_dir, "hd_level", {99999, first_level_run(), false}));
    boot("", "menuworld1");
    race(world().find_room("hd_level"));
    ASSERT_TRUE(ta().ghost);
    frames(30);
    g().pause = true;
    frames(30);
    g().pause = false;
    frames(10);
    EXPECT_EQ(ta().ghost->frame(), ta().frames);
}

// Only a faster run replaces the best; a slower or equal one leaves the file as it was.
// An attempt begun again while keys are held (after a death) plays as a fresh start with them held
// does: its first frame reads them as just pressed, as a replay of it played from nothing reads
// them, so the jump held through the death is a jump at once.
TEST_F(TimeAttack, AnAttemptBegunWithKeysHeldReadsThemAsPressed) {
    const std::initializer_list<engine::Key> held = {engine::Key::space, engine::Key::right};
    auto heights = [&](std::vector<double>& out) {
        for (int i = 0; i < 40; ++i) {
            frame(held);
            ASSERT_TRUE(player());
            out.push_back(player()->y);
        }
    };
    std::vector<double> fresh, again;
    boot("", "menuworld1");
    race(world().find_room("hd_level"));
    heights(fresh);
    boot("", "menuworld1");
    race(world().find_room("hd_level"));
    frames(5, held);
    const int entries = ta().entries;
    world().create(game::k::player_death, player()->x, player()->y);
    frame(held);
    ASSERT_EQ(ta().entries, entries + 1) << "the death began the attempt again";
    heights(again);
    EXPECT_LT(fresh[20], fresh[0]) << "the fresh start jumps";
    EXPECT_EQ(again, fresh);
}

// Counts the ghost's draws: the player's picture tinted as only the ghost is.
class GhostDraws final : public engine::NullCanvas {
public:
    void sprite(const engine::SpriteDraw& d) override { count += d.blend == 0xB0D0FF ? 1 : 0; }
    int count = 0;
};

// The ghost races beside the player, and the results panel, once up, stands over the race alone.
TEST_F(TimeAttack, TheGhostIsNotDrawnOverTheResultsPanel) {
    boot("", "menuworld1");
    race(world().find_room("hd_level"));
    play(first_level_run());
    frame();  // kept as the best
    boot("", "menuworld1");
    race(world().find_room("hd_level"));
    ASSERT_TRUE(ta().ghost);
    GhostDraws ghost;
    world().set_canvas(&ghost);
    play(first_level_run());
    EXPECT_GT(ghost.count, 1000) << "drawn beside the player in the race";
    world().set_canvas(&canvas);
    for (int i = 0; i < 600 && !world().any(game::k::ta_results); ++i) frame();
    ASSERT_TRUE(world().any(game::k::ta_results));
    ghost.count = 0;
    world().set_canvas(&ghost);
    frame();
    world().set_canvas(&canvas);
    EXPECT_EQ(ghost.count, 0);
}

// Remembers the texts drawn.
class TextsDrawn final : public engine::NullCanvas {
public:
    void text(const engine::TextDraw&, std::string_view s) override { drawn.emplace_back(s); }
    std::vector<std::string> drawn;
};

// A run checked from its file (--time-attack with --replay) finishes, but beats no best: nothing is
// kept, and its results panel claims no record.
TEST_F(TimeAttack, ACheckedRunClaimsNoRecord) {
    game::SessionOptions o;
    o.asset_dir = NR_ASSET_DIR;
    o.data_dir = data_dir;
    o.time_attack = "1";
    o.verify = true;
    std::vector<std::string> errors;
    session = game::Session::create(o, errors);
    ASSERT_TRUE(session) << errors.front();
    session->start();
    play(first_level_run());
    ASSERT_GT(ta().finish, 0);
    for (int i = 0; i < 600 && !world().any(game::k::ta_results); ++i) frame();
    engine::Entity* panel = world().first(game::k::ta_results);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(ta().new_best);
    TextsDrawn texts;
    world().set_canvas(&texts);
    world().kinds().get(game::k::ta_results).on.draw(world(), *panel);
    world().set_canvas(&canvas);
    ASSERT_FALSE(texts.drawn.empty());
    EXPECT_EQ(texts.drawn.front(), "FINISHED");
    EXPECT_FALSE(std::filesystem::exists(best_file()));
}

TEST_F(TimeAttack, OnlyAFasterRunReplacesTheBest) {
    long run_frames = 0;
    {
        boot("", "menuworld1");
        race(world().find_room("hd_level"));
        play(first_level_run());
        run_frames = ta().finish;
        ASSERT_GT(run_frames, 0);
    }
    std::filesystem::remove_all(game::best_run_dir(data_dir));
    struct Case {
        long best;  // 0: none kept
        bool replaced;
    };
    for (Case c :
         {Case{0, true}, Case{run_frames + 1, true}, Case{run_frames, false}, Case{run_frames - 1, false}}) {
        std::filesystem::remove_all(game::best_run_dir(data_dir));
        if (c.best > 0) {
            ASSERT_TRUE(game::store_best_run(data_dir, "hd_level", {c.best, "0 left down\n", false}));
        }
        boot("", "menuworld1");
        race(world().find_room("hd_level"));
        ta().ghost.reset();
        play(first_level_run());
        frame();
        std::string problem;
        auto kept = game::read_best_run(data_dir, "hd_level", problem);
        ASSERT_TRUE(kept) << problem;
        EXPECT_EQ(kept->frames, c.replaced ? run_frames : c.best) << "best " << c.best;
        EXPECT_EQ(ta().new_best, c.replaced) << "best " << c.best;
    }
}

}  // namespace
