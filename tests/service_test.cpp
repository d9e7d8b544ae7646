// The achievements and leaderboards buttons against a recording service, and the local service.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game_fixture.h"
#include "menus/local_service.h"
#include "menus/service_ids.h"

namespace {

namespace ids = game::service;

// Remembers every call in order; its availability and sign-in are set by the test.
class RecordingService final : public engine::GameService {
public:
    bool available() override {
        calls.push_back("available?");
        return is_available;
    }
    bool signed_in() override {
        calls.push_back("signed in?");
        return is_signed_in;
    }
    void sign_in() override { calls.push_back("sign in"); }
    // The fraction of the percentage is dropped for the log, so a full unlock reads as 100.
    void post_achievement(std::string_view id, double percent) override {
        calls.push_back("achievement " + std::string(id) + " " + std::to_string(static_cast<int>(percent)));
    }
    void post_score(std::string_view board, double score) override {
        calls.push_back("score " + std::string(board) + " " + std::to_string(static_cast<long>(score)));
    }
    void show_achievements() override { calls.push_back("show achievements"); }
    void show_leaderboards() override { calls.push_back("show leaderboards"); }

    std::vector<std::string> calls;
    bool is_available = true, is_signed_in = false;
};

// Worlds count from 1 and the table from 0, so world 1 takes entry 0. The value is whole because
// the recorder logs scores without their fraction.
std::string score(int world, long value) {
    return "score " + std::string(ids::kLeaderboards[static_cast<size_t>(world - 1)].id) + " " +
           std::to_string(value);
}
// The enum value is the index into the table, and the expected call is a complete unlock at 100
// percent.
std::string unlock(ids::Achievement a) {
    return "achievement " + std::string(ids::kAchievements[a].id) + " 100";
}

class ServiceButtons : public testing_game::GameFixture {
protected:
    // The buttons in a room of their own, reporting to the recording service.
    void boot_buttons() {
        // A new session each time makes the game read the save as the test has just written it.
        // The canvas and the service are set before start_in, since the buttons report as they are
        // created and would otherwise miss the recorder.
        game::SessionOptions o;
        o.asset_dir = NR_ASSET_DIR;
        o.data_dir = data_dir;
        std::vector<std::string> errors;
        session = game::Session::create(o, errors);
        ASSERT_TRUE(session);
        world().set_canvas(&canvas);
        world().set_game_service(&service);
        int room = session->add_room_text(
            "room buttons\nsize 1200 720\nplace achievements 100 100\n"
            "place leaderboards 300 100\n",
            errors);
        // A negative room number means the text was refused; the first error then says why. A
        // failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_GE(room, 0) << (errors.empty() ? "" : errors.front());
        session->start_in(room);
    }
    // The calls of one button's creation report (both buttons report the same).
    std::vector<std::string> one_report() {
        // With equal reports the first half of the log is one button's: eight calls on a fresh
        // save give four.
        std::vector<std::string> c = service.calls;
        c.resize(c.size() / 2);
        return c;
    }
    RecordingService service;
};

TEST_F(ServiceButtons, AFreshSavePostsFourScoresOfNothingAndUnlocksNothing) {
    boot_buttons();
    EXPECT_EQ(one_report(), (std::vector<std::string>{score(1, 0), score(2, 0), score(3, 0), score(4, 0)}));
}

// Each holding condition asks for availability once, in the table's order, after the four scores.
TEST_F(ServiceButtons, EveryHoldingAchievementIsPostedInOrderAskingAvailabilityEachTime) {
    for (int n = 1; n <= 4; ++n) {
        save(game::save_key::world_complete(n), 1);
        save(game::save_key::world_highscore(n), 1000 * n);
    }
    // The fifth world's score is saved but not expected below: the creation report covers four
    // worlds, and the fifth goes out only with a press on leaderboards.
    save(game::save_key::world_highscore(5), 99999);
    save(game::save_key::money, 20000);
    save(game::save_key::jump_upgrade, 4);
    save(game::save_key::run_upgrade, 1);
    for (bool available : {true, false}) {
        // Assigning a fresh recorder empties the log and resets both flags while the object keeps
        // its address, which is what the world was given.
        service = RecordingService{};
        service.is_available = available;
        boot_buttons();
        std::vector<std::string> want = {score(1, 1000), score(2, 2000), score(3, 3000), score(4, 4000)};
        for (int a = 0; a < ids::kAchievementCount; ++a) {
            // The question is expected for each achievement even when the answer is no; only the
            // post after it falls away.
            want.push_back("available?");
            if (available) want.push_back(unlock(static_cast<ids::Achievement>(a)));
        }
        EXPECT_EQ(one_report(), want) << "available " << available;
    }
}

TEST_F(ServiceButtons, ThresholdsOfTheCoinAndUpgradeAchievements) {
    struct Case {
        double money, jump, run;
        std::vector<ids::Achievement> unlocked;
    };
    // The rows sit on both sides of the limits: 99 and 100, 999 and 1000, 4999 and 5000 coins.
    // Level 3 of both upgrades earns the two first-upgrade achievements but not upgrade_maxed,
    // which level 4 of either one gives. Each list is in table order, as the posts are compared in
    // order.
    const Case cases[] = {
        {99, 0, 0, {}},
        {100, 0, 0, {ids::coins_100}},
        {999, 3, 3, {ids::coins_100, ids::first_jump_upgrade, ids::first_run_upgrade}},
        {1000, 4, 0, {ids::coins_100, ids::coins_1000, ids::first_jump_upgrade, ids::upgrade_maxed}},
        {4999, 0, 4, {ids::coins_100, ids::coins_1000, ids::first_run_upgrade, ids::upgrade_maxed}},
        // A level past the top, which only a hand-edited save holds, reads as the top.
        {5000,
         0,
         5,
         {ids::coins_100, ids::coins_1000, ids::coins_5000, ids::first_run_upgrade, ids::upgrade_maxed}},
        {19999, 0, 0, {ids::coins_100, ids::coins_1000, ids::coins_5000}},
    };
    for (const Case& c : cases) {
        save(game::save_key::money, c.money);
        save(game::save_key::jump_upgrade, c.jump);
        save(game::save_key::run_upgrade, c.run);
        service = RecordingService{};
        boot_buttons();
        std::vector<std::string> posted;
        for (const std::string& call : one_report()) {
            // A match at position 0 means the call starts with the word, which leaves out the
            // scores and the availability questions.
            if (call.rfind("achievement", 0) == 0) posted.push_back(call);
        }
        std::vector<std::string> want;
        for (ids::Achievement a : c.unlocked) want.push_back(unlock(a));
        EXPECT_EQ(posted, want) << "money " << c.money << " jump " << c.jump << " run " << c.run;
    }
}

// Signed out: the leaderboards press posts all five scores and never signs in; the achievements
// press signs in first. Unavailable, neither shows a screen.
TEST_F(ServiceButtons, PressesSignInOnlyFromAchievementsAndShowOnlyWhenAvailable) {
    save(game::save_key::world_highscore(5), 777);
    for (bool available : {true, false}) {
        service = RecordingService{};
        service.is_available = available;
        boot_buttons();
        // Drops the creation report, so that the log holds only what the press causes.
        service.calls.clear();
        tap(320, 120);  // leaderboards
        std::vector<std::string> boards = {score(1, 0), score(2, 0),   score(3, 0),
                                           score(4, 0), score(5, 777), "available?"};
        if (available) boards.push_back("show leaderboards");
        EXPECT_EQ(service.calls, boards) << "available " << available;
        service.calls.clear();
        tap(120, 120);  // achievements
        // The recorder's sign_in does not change is_signed_in, yet availability is still asked
        // next: the press does not wait for the sign-in to succeed.
        std::vector<std::string> ach = {"signed in?", "sign in", "available?"};
        if (available) ach.push_back("show achievements");
        EXPECT_EQ(service.calls, ach) << "available " << available;
    }
}

// --- the local service ------------------------------------------------------------------------

class LocalService : public testing_game::GameFixture {
protected:
    // Each call makes a new service on the same folder, so a second one knows only what the first
    // has stored. The hooks refer to the fixture, so a test can change today after the service is
    // made.
    game::LocalGameService make() {
        game::LocalGameService::Hooks h;
        h.today = [this] { return today; };
        h.unlocked = [this](std::string_view id) { toasts.emplace_back(id); };
        return game::LocalGameService(data_dir, h);
    }
    std::string file_text() {
        std::ifstream in(data_dir / game::service_file_name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int today = 20261224;
    std::vector<std::string> toasts;
};

TEST_F(LocalService, AHigherScoreReplacesTheBestAndALowerOrEqualOneLeavesItAndItsDay) {
    {
        // The block ends this service before the next is made, so the later checks rest on the
        // file alone.
        game::LocalGameService s = make();
        EXPECT_TRUE(s.available());
        s.post_score("b", 500);
        today = 20261225;
        s.post_score("b", 400);
        // An equal score does not count as better, so the best keeps its earlier day; 501 beats it
        // and takes the new day.
        s.post_score("b", 500);
        EXPECT_EQ(s.best_score("b"), 500);
        EXPECT_EQ(s.best_set_on("b"), 20261224);
        s.post_score("b", 501);
    }
    game::LocalGameService again = make();
    EXPECT_EQ(again.best_score("b"), 501) << "stored in the file";
    EXPECT_EQ(again.best_set_on("b"), 20261225);
}

TEST_F(LocalService, AnUnlockKeepsItsFirstDayAndTellsOfItOnce) {
    {
        game::LocalGameService s = make();
        s.post_achievement("a", 50);
        EXPECT_EQ(s.unlocked_on("a"), 0) << "progress below 100 unlocks nothing";
        s.post_achievement("a", 100);
        today = 20270101;
        s.post_achievement("a", 100);
        EXPECT_EQ(s.unlocked_on("a"), 20261224);
    }
    game::LocalGameService again = make();
    // The unlock read back from the file counts as known, so the hook stays silent for a new
    // service too.
    again.post_achievement("a", 100);
    EXPECT_EQ(again.unlocked_on("a"), 20261224);
    EXPECT_EQ(toasts, std::vector<std::string>{"a"}) << "the first unlock only";
}

TEST_F(LocalService, SignsInALocalProfileNamedAfterTheUserUntilNamed) {
    game::LocalGameService s = make();
    EXPECT_FALSE(s.signed_in());
    s.sign_in();
    EXPECT_TRUE(s.signed_in());
    EXPECT_FALSE(s.profile_name().empty());
    // The user's name, cut to what a profile name holds (and the two-player mode sends).
    const char* user = std::getenv("USER");
    // Copied because setenv may invalidate the pointer that getenv returned. The variable belongs
    // to the whole process, so it is put back for the tests that follow.
    const std::string kept_user = user ? user : "";
    ::setenv("USER", "player_of_the_north", 1);
    // Sixteen characters are kept. The service was made and signed in before USER changed, so the
    // name is looked up when asked for, not stored at sign-in.
    EXPECT_EQ(s.profile_name(), "player_of_the_no");
    if (user)
        ::setenv("USER", kept_user.c_str(), 1);
    else
        ::unsetenv("USER");
    // The line break becomes a space, which keeps the name on one line of the file.
    s.set_profile_name("Rita\nthe great");
    EXPECT_EQ(make().profile_name(), "Rita the great");
}

// A garbled file keeps what it can: good lines are read, bad ones kept as they were.
TEST_F(LocalService, AGarbledFileKeepsItsGoodLinesAndItsOtherLines) {
    {
        std::ofstream out(data_dir / game::service_file_name);
        // One good entry, one line of no known form and two bad values. 12x is refused as a whole
        // rather than read as 12, so that board starts from 0.
        out << "[achievements]\nnr.ach.coins_100=20250101\n%%% not a line of "
               "ours\nnr.ach.world1_cleared=soon\n"
               "[best scores]\nnr.board.world1=12x\n";
    }
    game::LocalGameService s = make();
    EXPECT_EQ(s.unlocked_on("nr.ach.coins_100"), 20250101);
    EXPECT_EQ(s.unlocked_on("nr.ach.world1_cleared"), 0);
    EXPECT_EQ(s.best_score("nr.board.world1"), 0);
    s.post_achievement("nr.ach.world1_cleared", 100);
    // A score of 10 is accepted, which it would not be had 12x been read as 12.
    s.post_score("nr.board.world1", 10);
    game::LocalGameService again = make();
    EXPECT_EQ(again.unlocked_on("nr.ach.world1_cleared"), 20261224);
    EXPECT_EQ(again.unlocked_on("nr.ach.coins_100"), 20250101);
    EXPECT_EQ(again.best_score("nr.board.world1"), 10);
    EXPECT_NE(file_text().find("%%% not a line of ours"), std::string::npos);
}

// A store that fails (the disk full) leaves the old file whole; the game goes on with what it holds
// and the next change stores everything.
TEST_F(LocalService, AFailedStoreKeepsTheOldFileAndTheNextStoreCatchesUp) {
    game::LocalGameService s = make();
    s.post_score("first", 1);
    const std::string old = file_text();
    std::string big(4096, 'x');
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error that the service can handle.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Eight bytes more than the old file: the next store needs over 64 for the new name alone, so
    // it fails part way. Only the soft limit is lowered, so it can be raised again afterwards.
    small.rlim_cur = static_cast<rlim_t>(old.size() + 8);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    s.post_achievement("an achievement with a long name " + big.substr(0, 64), 100);
    s.post_score("second", 2);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(s.stored());
    // Equal text shows that the failed stores did not cut short or overwrite the good file.
    EXPECT_EQ(file_text(), old);
    EXPECT_EQ(s.best_score("second"), 2) << "held in memory";
    // With the limit lifted, this change also writes the unlock and the second score that were
    // held in memory.
    s.post_score("third", 3);
    EXPECT_TRUE(s.stored());
    game::LocalGameService again = make();
    EXPECT_EQ(again.best_score("second"), 2);
    EXPECT_EQ(again.best_score("third"), 3);
    EXPECT_NE(again.unlocked_on("an achievement with a long name " + big.substr(0, 64)), 0);
}

// --- in the game --------------------------------------------------------------------------------

using ServiceInGame = testing_game::GameFixture;

TEST_F(ServiceInGame, AFirstUnlockShowsAToastForTwoSecondsAndOnlyTheFirstTime) {
    // Enough for the 100 coin achievement and short of the 1000 one, so exactly one unlock is due.
    save(game::save_key::money, 150);
    boot("", "menu");
    EXPECT_EQ(world().count(game::k::service_toast), 1) << "the title's two buttons report; one unlock";
    // The toast is still there after 119 frames and gone after the next: 120 frames, two seconds
    // at 60 a second.
    frames(119);
    EXPECT_EQ(world().count(game::k::service_toast), 1);
    frame();
    EXPECT_EQ(world().count(game::k::service_toast), 0);
    // The second boot uses the same data folder, where the unlock is already stored.
    boot("", "menu");
    EXPECT_EQ(world().count(game::k::service_toast), 0) << "unlocked before";
}

TEST_F(ServiceInGame, TheButtonsOpenTheirScreensAndATapClosesThem) {
    boot("", "menu");
    // Both boards are the same kind of panel; image_index tells them apart, 0 for achievements and
    // 1 for leaderboards.
    for (auto [kind, page] : {std::pair{game::k::achievements, 0}, std::pair{game::k::leaderboards, 1}}) {
        engine::Entity* b = world().first(kind);
        ASSERT_TRUE(b);
        tap(b->x + 10, b->y + 10);
        engine::Entity* panel = world().first(game::k::service_panel);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->image_index, page);
        EXPECT_EQ(world().count(game::k::single_player), 0) << "the buttons under the board take no press";
        tap(600, 400);
        EXPECT_EQ(world().count(game::k::service_panel), 0);
        // The menu's button is back and the room is unchanged, so the tap closed the board without
        // also pressing something beneath it.
        EXPECT_EQ(world().count(game::k::single_player), 1);
        EXPECT_EQ(world().room().name, "menu");
    }
}

// Answers the prompt it is asked with the name it holds, in the next frame.
class NamingDialogs final : public engine::Dialogs {
public:
    std::string prompt(std::string_view, std::string_view fallback) override { return std::string(fallback); }
    int prompt_async(std::string_view message, std::string_view fallback) override {
        // The views may not outlast the call, so their text is copied for the test to check later.
        asked = std::string(message);
        offered = std::string(fallback);
        pending = true;
        return 7;
    }
    void message(std::string_view) override {}
    void open_url(std::string_view) override {}
    bool next_answer(engine::DialogAnswer& out) override {
        if (!pending) return false;
        // Cleared first, so each prompt is answered once. The 7 repeats the id that prompt_async
        // returned, and status 1 marks the prompt as accepted.
        pending = false;
        out = {7, 1, name};
        return true;
    }
    std::string asked, offered, name = "Rita";
    bool pending = false;
};

TEST_F(ServiceInGame, ATapOnTheProfilesNameNamesItAndTheBoardStaysUp) {
    boot("", "menu");
    NamingDialogs dialogs;
    world().set_dialogs(&dialogs);
    engine::Entity* b = world().first(game::k::achievements);
    tap(b->x + 10, b->y + 10);
    engine::Entity* panel = world().first(game::k::service_panel);
    ASSERT_TRUE(panel);
    // The offset is from the panel's corner, onto the name; elsewhere a tap can close the board.
    tap(panel->x + 900, panel->y + 40);
    EXPECT_EQ(dialogs.asked, "Name your profile:");
    EXPECT_FALSE(dialogs.offered.empty()) << "the system's user name until named";
    // Gives the game a frame to collect the answer.
    frame();
    EXPECT_EQ(world().count(game::k::service_panel), 1);
    // The cast gives null if the world holds some other service, and the ASSERT stops the test
    // before it is used.
    auto* local = dynamic_cast<game::LocalGameService*>(world().game_service());
    ASSERT_TRUE(local);
    EXPECT_EQ(local->profile_name(), "Rita");
    // The dialogs object is local and the world outlives it, so the pointer is taken back before
    // it dangles.
    world().set_dialogs(nullptr);
}

}  // namespace
