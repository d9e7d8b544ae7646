// The paused screen from real frames: the pause button in a flat level, the pause menu's entries,
// the sound toggle and its saved setting, the help panel; and the credits room's buttons.
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/dialogs.h"
#include "game_fixture.h"

namespace {

using engine::Entity;
using testing_game::flat_room;
namespace k = game::k;

using testing_game::RecordingAudio;

// Stands in for the front end and keeps what open_url is given, in order. Its prompts stay
// unanswered, since next_answer always reports that nothing is ready.
class Pages final : public engine::Dialogs {
public:
    std::string prompt(std::string_view, std::string_view fallback) override { return std::string(fallback); }
    int prompt_async(std::string_view, std::string_view) override { return 0; }
    void message(std::string_view) override {}
    void open_url(std::string_view url) override { opened.emplace_back(url); }
    bool next_answer(engine::DialogAnswer&) override { return false; }
    std::vector<std::string> opened;
};

class OverlaysTest : public testing_game::GameFixture {
protected:
    // The recorder goes in before the two frames, so it hears what they play. It belongs to the
    // fixture and is not emptied here: a test that calls this again still holds the sounds of the
    // earlier run.
    void play_level() {
        boot(flat_room());
        world().set_audio(&audio);
        frames(2);
    }
    // Dereferenced without a check, so the room must have the button, awake. A test that may have
    // left the level has to look for it first.
    Entity& pause_button() { return *world().first(k::oPause_Mobile); }
    // The button is a toggle: the same call pauses a running level and resumes a paused one, and
    // tests below use it both ways.
    void pause() {
        Entity& b = pause_button();
        tap(b.x + 10, b.y + 10);
    }
    // A tap on the pause menu at (dx, dy) from its position.
    void menu_tap(double dx, double dy) {
        Entity* m = world().first(k::pausemenu);
        // A failed ASSERT leaves only this helper. The calling test runs on without the tap, so
        // its later expectations may fail as well.
        ASSERT_TRUE(m);
        tap(m->x + dx, m->y + dy);
    }
    // Uses count_all, which also finds sleeping entities, so zero means the overlay is really gone
    // and not merely put to sleep.
    int overlay_count() {
        return world().count_all(k::oVolume) + world().count_all(k::pausemenu) + world().count_all(k::info) +
               world().count_all(k::tip) + world().count_all(k::shop) + world().count_all(k::instructions);
    }
    RecordingAudio audio;
};

TEST_F(OverlaysTest, PressingPausesAndBuildsTheOverlayInThatFrameAndASecondPressResumes) {
    play_level();
    Entity& b = pause_button();
    press(b.x + 10, b.y + 10);
    EXPECT_EQ(g().pause, 1);
    EXPECT_EQ(world().count(k::player), 0) << "the level is frozen";
    ASSERT_EQ(world().count(k::oVolume), 1);
    ASSERT_EQ(world().count(k::pausemenu), 1);
    Entity* m = world().first(k::pausemenu);
    EXPECT_EQ(m->x, b.x - 722);
    EXPECT_EQ(m->y, b.y) << "made 100 below the button, then moved up by 100";
    Entity* v = world().first(k::oVolume);
    EXPECT_EQ(v->x, b.x - 1050);
    EXPECT_EQ(world().count(k::info) + world().count(k::tip) + world().count(k::shop), 3);
    frame();
    press(b.x + 10, b.y + 10);
    EXPECT_EQ(g().pause, 0);
    EXPECT_EQ(world().count(k::player), 1) << "thawed in the frame of the press";
    // The player is awake in the frame of the press, but the overlay is only required to be gone
    // one frame later.
    frame();
    EXPECT_EQ(overlay_count(), 0);
}

// Each entry of the main page, and the borders between them, where nothing happens.
TEST_F(OverlaysTest, TheMainPageEntries) {
    // The offsets are taken from the menu's position. page_after is the menu's image_index: 0 for
    // the main page, 1 for the quit confirmation. It is not read for a case that resumes, as no
    // menu is left to ask.
    struct Case {
        const char* what;
        double dx, dy;
        double pause_after;
        double page_after;
    };
    // The misses differ from a hit in one coordinate: (160, 135) resumes, while 80 across at the
    // same height is outside the column, and 170 down falls between resume at 135 and restart at
    // 205.
    for (Case c : {Case{"resume", 160, 135, 0, 0}, Case{"the border under resume", 160, 170, 1, 0},
                   Case{"left of the column", 80, 135, 1, 0}, Case{"the plain button", 160, 285, 1, 0},
                   Case{"quit opens the confirmation", 160, 365, 1, 1}}) {
        // A fresh level for each case, so a menu left open or turned to its second page by one
        // case cannot affect the next.
        play_level();
        pause();
        audio.played.clear();
        menu_tap(c.dx, c.dy);
        EXPECT_EQ(g().pause, c.pause_after) << c.what;
        if (c.pause_after == 1) {
            ASSERT_TRUE(world().first(k::pausemenu)) << c.what;
            EXPECT_EQ(world().first(k::pausemenu)->image_index, c.page_after) << c.what;
        } else {
            EXPECT_EQ(world().count(k::player), 1) << "resuming thaws the level";
            frame();
            EXPECT_EQ(overlay_count(), 0);
        }
    }
}

TEST_F(OverlaysTest, RestartCostsALifeOrWithoutOneGoesToTheTitle) {
    // The stored lives and the live count are set apart on purpose: the restart takes the live 2
    // to 1, and a stored value still at 5 shows that it was not written.
    save(game::save_key::lives, 5);
    play_level();
    g().lives = 2;
    engine::EntityId before = world().first(k::player)->id;
    pause();
    menu_tap(160, 205);
    EXPECT_EQ(g().lives, 1);
    EXPECT_EQ(saved(game::save_key::lives), 5) << "the restart writes nothing";
    EXPECT_EQ(audio.played.back(), "sfx_death");
    EXPECT_EQ(world().room().name, "test");
    ASSERT_TRUE(world().first(k::player)) << "the new player is awake";
    EXPECT_NE(world().first(k::player)->id, before);
    EXPECT_EQ(g().pause, 0);
    EXPECT_TRUE(world().first(k::control)) << "the controller was woken before the restart";

    // With no life to pay, the same entry leads to the title, and the count stays at 0 instead of
    // going to -1.
    g().lives = 0;
    pause();
    menu_tap(160, 205);
    EXPECT_EQ(world().room().name, "menu");
    EXPECT_EQ(g().lives, 0);
}

TEST_F(OverlaysTest, QuitAsksFirstAndThenRestartsTheGame) {
    play_level();
    // The controller's id tells whether the game began again: it must survive the tap on the edge
    // and change after the real quit.
    engine::EntityId control = g().control;
    pause();
    menu_tap(160, 365);
    menu_tap(250, 350);  // back
    ASSERT_TRUE(world().first(k::pausemenu));
    EXPECT_EQ(world().first(k::pausemenu)->image_index, 0);
    // The recording holds one sound in all since the level began, so pausing, opening the
    // confirmation and going back cannot each have made one.
    EXPECT_TRUE(audio.played.size() == 1) << "back is silent";
    menu_tap(160, 365);
    // The right edge is exclusive: 114 across does nothing, while 77 at the same height quits.
    menu_tap(114, 350);  // exactly on the quit button's right edge
    EXPECT_EQ(g().control, control);
    menu_tap(77, 350);
    EXPECT_EQ(audio.played.back(), "sfx_death");
    EXPECT_NE(g().control, control) << "a new controller: the game began again";
    EXPECT_EQ(g().pause, 0);
}

TEST_F(OverlaysTest, MutingIsSavedAndAppliedAtTheNextStart) {
    play_level();
    EXPECT_EQ(audio.gain, 1) << "the start-of-game toggle applied the default";
    pause();
    Entity* v = world().first(k::oVolume);
    ASSERT_TRUE(v);
    // The picture runs opposite to the saved setting: image 1 is sound on, with mute 0; image 0 is
    // sound off, with mute 1.
    EXPECT_EQ(v->image_index, 1);
    tap(v->x + 20, v->y + 20);
    EXPECT_EQ(audio.gain, 0);
    EXPECT_EQ(v->image_index, 0);
    EXPECT_EQ(saved(game::save_key::mute), 1) << "saved as it is toggled";
    pause();  // resume
    frame();
    EXPECT_EQ(saved(game::save_key::mute), 1);
    EXPECT_EQ(audio.gain, 0) << "the sound stays off";

    // A second recorder, because the first already has a gain of 0 and could not show that the
    // setting was applied anew.
    RecordingAudio next;
    boot(flat_room());
    world().set_audio(&next);
    // Begins the game again with the new recorder attached, so that the saved setting is applied
    // to it.
    world().restart_game();
    frames(2);
    EXPECT_EQ(next.gain, 0) << "the next start of the game applies it";
}

// Restart and quit change the room with the toggle still up: the sound stays off all the same.
TEST_F(OverlaysTest, MutingSurvivesARestartAndAQuitFromThePauseMenu) {
    // page is the menu page the entry stands on; for 1, the confirmation has to be opened before
    // (dx, dy) is tapped.
    struct Case {
        const char* what;
        double page, dx, dy;
    };
    for (Case c : {Case{"restart", 0, 160, 205}, Case{"quit", 1, 77, 350}}) {
        play_level();
        // A life to spend keeps the restart in the level; without one it would go to the title, as
        // quitting does.
        g().lives = 3;
        pause();
        Entity* v = world().first(k::oVolume);
        ASSERT_TRUE(v);
        tap(v->x + 20, v->y + 20);
        if (c.page == 1) menu_tap(160, 365);
        menu_tap(c.dx, c.dy);
        frames(2);
        EXPECT_EQ(audio.gain, 0) << c.what;
        // The room reached may have no pause button, and pause() needs one.
        if (world().first(k::oPause_Mobile)) {
            pause();
            frame();
            EXPECT_EQ(audio.gain, 0) << c.what << ": the next pause keeps it off";
            pause();
            frame();
        }
        EXPECT_EQ(saved(game::save_key::mute), 1) << c.what;
        // The setting outlives the boot of the next case. Left at 1, that case would start muted
        // and its tap on the toggle would turn the sound on.
        save(game::save_key::mute, 0);
    }
}

TEST_F(OverlaysTest, TheHelpPanelDisablesTheMenuUntilItIsClosed) {
    play_level();
    pause();
    Entity* info = world().first(k::info);
    ASSERT_TRUE(info);
    // Positions are noted while the menu and the info button are awake; once the panel opens they
    // sleep, and first() would not find them.
    double ix = info->x, iy = info->y;
    double mx = world().first(k::pausemenu)->x, my = world().first(k::pausemenu)->y;
    tap(ix + 10, iy + 10);
    Entity* panel = world().first(k::instructions);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->x, ix + 20);
    EXPECT_EQ(panel->y, iy - 140);
    EXPECT_EQ(world().count(k::pausemenu) + world().count(k::info) + world().count(k::tip), 0);
    EXPECT_EQ(world().count_all(k::pausemenu), 1);
    tap(mx + 160, my + 135);  // resume, on a sleeping menu
    EXPECT_EQ(g().pause, 1);
    tap(panel->x + 200, panel->y + 100);
    EXPECT_EQ(world().count(k::instructions), 0);
    EXPECT_EQ(world().count(k::pausemenu), 1);
    // The tip opens the panel over the info button.
    Entity* tip = world().first(k::tip);
    ASSERT_TRUE(tip);
    tap(tip->x + 10, tip->y + 10);
    panel = world().first(k::instructions);
    ASSERT_TRUE(panel);
    // The panel's place is tied to the info button, whichever of the two opens it: again 20 to the
    // right of ix.
    EXPECT_EQ(panel->x, ix + 20);
    pause();  // resume: the panel goes with the rest
    frame();
    EXPECT_EQ(overlay_count(), 0);
}

TEST_F(OverlaysTest, TheCreditsRoomAndItsLinks) {
    boot("", "menu");
    world().set_audio(&audio);
    Pages pages;
    world().set_dialogs(&pages);
    frame();
    Entity* c = world().first(k::goto_credits);
    ASSERT_TRUE(c);
    tap(c->x + 10, c->y + 10);
    EXPECT_EQ(world().room().name, "rm_credits");
    EXPECT_TRUE(world().first(k::credits));
    for (engine::KindId link : {k::facebook, k::twitter}) {
        Entity* b = world().first(link);
        ASSERT_TRUE(b);
        tap(b->x + 10, b->y + 10);
    }
    // Stops the test here if a link is missing, before the two entries are indexed.
    ASSERT_EQ(pages.opened.size(), 2u);
    EXPECT_NE(pages.opened[0], pages.opened[1]);
    // With no front end a press opens nothing, then or later, and the game goes on in the room.
    world().set_dialogs(nullptr);
    tap(world().first(k::facebook)->x + 10, world().first(k::facebook)->y + 10);
    world().set_dialogs(&pages);
    frame();
    EXPECT_EQ(pages.opened.size(), 2u);
    EXPECT_EQ(world().room().name, "rm_credits");
    // The recorder is local to this test while the world belongs to the fixture, so it is detached
    // before it goes out of scope.
    world().set_dialogs(nullptr);
}

}  // namespace
