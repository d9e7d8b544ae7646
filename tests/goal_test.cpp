// The goals, on the real levels: the player is put on the goal and the frames run.
#include <fstream>
#include <iterator>
#include <string>

#include "game/level_table.h"
#include "game_fixture.h"

namespace {

using GoalTest = testing_game::GameFixture;

// Puts the player, and the view with it, on the room's goal (of whichever kind); returns the goal.
engine::Entity* touch_goal(engine::World& w, engine::Entity& player) {
    engine::Entity* goal = nullptr;
    for (engine::KindId k : {game::k::goal, game::k::goal_world1, game::k::goal_world2, game::k::goal_world3,
                             game::k::goal_world4, game::k::goal_world5}) {
        w.activate_kind(k);  // far from the start, the player's activity window had frozen it
        // The loop goes on after a find, so the later kinds are activated too, but the first kind
        // that has an entity keeps the pointer.
        if (!goal) goal = w.first(k);
    }
    if (!goal) return nullptr;
    player.x = goal->x;
    player.y = goal->y;
    w.moved(player);
    // Half a view to the left puts the goal in the middle: with the goal at 3000 and a view 1200
    // wide, left becomes 2400. Nothing here clamps it to the room.
    w.view().left = goal->x - w.view().width / 2;
    return goal;
}

TEST_F(GoalTest, PlainGoalSavesTheStateAndTheNextLevelAndMovesOnWithAWipe) {
    boot("", "hd_level3");
    frame();
    // Set before the touch because both must pass through the save: the next level's player is
    // checked for the same values.
    pf().hp = 1;
    pf().shoot = 1;
    g().lives = 3;
    engine::Entity* goal = touch_goal(world(), *player());
    ASSERT_TRUE(goal);
    frame();
    EXPECT_EQ(game::fields(*goal).activated, 1);
    EXPECT_EQ(pf().stopcontrol, 1) << "the player stops walking";
    int saved_at = -1, moved_at = -1;
    // The touch was frame 1, so the count goes on from 2 and a change 90 frames later is seen at
    // 91. If the room stays the same, the bound of 120 ends the loop with moved_at still -1, and
    // the check on it fails.
    for (int f = 2; f <= 120 && moved_at < 0; ++f) {
        frame();
        if (saved_at < 0 && saved(game::save_key::current_level) == 4) saved_at = f;
        if (world().room().name != "hd_level3") moved_at = f;
    }
    EXPECT_EQ(saved_at, 30) << "six frames at 0.2 a frame, from the frame of the touch";
    EXPECT_EQ(moved_at, 91) << "the room changes 90 frames after the touch";
    EXPECT_EQ(world().room().name, "hd_level4");
    EXPECT_EQ(saved(game::save_key::lives), 3);
    EXPECT_EQ(pf().hp, 1) << "the new level's player starts with the saved state";
    EXPECT_EQ(pf().shoot, 1);
    frame();
    EXPECT_EQ(world().count_all(game::k::fadein), 1);
}

TEST_F(GoalTest, ASecondTouchDoesNothing) {
    boot("", "hd_level");
    frame();
    engine::Entity* goal = touch_goal(world(), *player());
    ASSERT_TRUE(goal);
    frame();
    frames(10);
    // Read while the player still stands on the goal: a countdown started again would not be
    // exactly one lower after the next frame.
    int timer = goal->timer[0];
    frame();
    EXPECT_EQ(goal->timer[0], timer - 1) << "touching again does not start the countdown again";
}

TEST_F(GoalTest, WorldGoalAddsTheLivesBonusKeepsTheBestScoreAndCompletesTheWorld) {
    // A resume point other than 0 is stored first, so that the 0 expected later shows a real
    // write.
    save(game::save_key::current_level, 10);
    boot("", "hd_level10");
    frame();
    g().lives = 3;
    g().score = 1234;
    engine::Entity* goal = touch_goal(world(), *player());
    ASSERT_TRUE(goal);
    ASSERT_EQ(goal->kind, game::k::goal_world2);
    frames(40);
    EXPECT_EQ(g().score, 1234 + 150000);
    EXPECT_EQ(saved(game::save_key::world_highscore(2)), 151234);
    EXPECT_EQ(saved(game::save_key::current_level), 0);
    EXPECT_EQ(saved(game::save_key::lives), 2);
    EXPECT_EQ(saved(game::save_key::world_complete(2)), -999)
        << "not yet: the flag comes with the room change";
    // With the 40 above this makes 100 frames, past the room change; the earlier checks fell
    // between the save and that change.
    frames(60);
    EXPECT_EQ(world().room().name, "world2score");
    EXPECT_EQ(saved(game::save_key::world_complete(2)), 1);
}

// The stored best is written as "151234.0": the same number as a score of 151234, and a rewrite would
// store it as "151234". Only a higher score replaces it.
TEST_F(GoalTest, OnlyAHigherScoreReplacesTheBest) {
    struct Case {
        const char* what;
        double score;  // before the bonus of 150000 for 3 lives
        const char* stored_after;
    };
    // With the bonus the scores come to 151234, 151000 and 151235: on the stored best, below it
    // and above it.
    for (Case c : {Case{"equal", 1234, "=151234.0\n"}, Case{"lower", 1000, "=151234.0\n"},
                   Case{"higher", 1235, "=151235\n"}}) {
        save(game::save_key::world_highscore(2), 151234);
        std::filesystem::path file = data_dir / game::save_file_name;
        std::string text;
        {
            // The inner block closes this stream before the same file is opened for writing.
            std::ifstream in(file);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        size_t at = text.find("=151234\n");
        ASSERT_NE(at, std::string::npos) << text;
        // The 8 characters are the equals sign, six digits and the line end.
        text.replace(at, 8, "=151234.0\n");
        std::ofstream(file) << text;
        ASSERT_EQ(saved(game::save_key::world_highscore(2)), 151234);

        boot("", "hd_level10");
        frame();
        g().lives = 3;
        g().score = c.score;
        ASSERT_TRUE(touch_goal(world(), *player()));
        frames(40);
        // The raw text is compared because as numbers 151234.0 and 151234 could not be told apart.
        std::ifstream in(file);
        std::string after(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(after.find(std::string(game::save_key::world_highscore(2)) + c.stored_after),
                  std::string::npos)
            << c.what << "\n"
            << after;
    }
}

// The resume point moves on within a world only: a plain goal in a world's last level leaves it.
TEST_F(GoalTest, APlainGoalInAWorldsLastLevelLeavesTheResumePoint) {
    struct Case {
        const char* room;
        double current_level;
    };
    for (Case c :
         {Case{"hd_level4", 5}, Case{"hd_level5", 13}, Case{"hd_level24", 25}, Case{"hd_level25", 13}}) {
        // 13 is not the number after any of the rooms tried, so finding it afterwards means the
        // resume point stayed as it was.
        save(game::save_key::current_level, 13);
        boot(std::string("room ") + c.room +
             "\nsize 2000 768\nkey G ground sprite=wall_w1\nkey P player at=bottom\nkey F goal at=bottom\n"
             "map 0 0\n\n\n\n\n\n\n\n\n...P.....F\nGGGGGGGGGGGGGGGG\nendmap\n");
        frame();
        ASSERT_TRUE(touch_goal(world(), *player()));
        frames(40);
        EXPECT_EQ(saved(game::save_key::lives), g().lives) << c.room << ": the goal did save";
        EXPECT_EQ(saved(game::save_key::current_level), c.current_level) << c.room;
    }
}

TEST_F(GoalTest, PlainGoalInTheLastRoomOfTheOrderRestartsTheGame) {
    boot(
        "room last\nsize 2000 768\nkey G ground sprite=wall_w1\nkey P player at=bottom\nkey F goal "
        "at=bottom\n"
        "map 0 0\n\n\n\n\n\n\n\n\n...P.....F\nGGGGGGGGGGGGGGGG\nendmap\n");
    frame();
    ASSERT_EQ(world().room_index(), world().room_count() - 1);
    // The serial identifies this one controller entity, so a different serial after the run shows
    // that another has taken its place.
    uint64_t old_control = world().get(g().control)->serial;
    g().score = 500;
    touch_goal(world(), *player());
    frames(91);
    EXPECT_NE(world().get(g().control)->serial, old_control) << "a fresh controller: the game began again";
    EXPECT_EQ(g().score, 0);
}

}  // namespace
