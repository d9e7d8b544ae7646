// The level table, the room order and the room-file reader.
#include <gtest/gtest.h>

#include "engine/room_file.h"
#include "game/level_table.h"
#include "game/rooms.h"
#include "game_fixture.h"

namespace {

namespace lv = game::levels;

TEST(LevelTable, RoomsWorldsAndResumeNumbers) {
    struct Row {
        const char* room;
        int level, world;
    };
    // Level 1 is the bare "hd_level". Numbers outside 1 to 25 and the padded "07" give 0, and
    // menus and results rooms have a world but no level.
    for (Row r : {Row{"hd_level", 1, 1}, Row{"hd_level5", 5, 1}, Row{"hd_level6", 6, 2},
                  Row{"hd_level25", 25, 5}, Row{"hd_level26", 0, 0}, Row{"hd_level0", 0, 0},
                  Row{"hd_level07", 0, 0}, Row{"menu", 0, 0}, Row{"menuworld3", 0, 3},
                  Row{"world4score", 0, 4}, Row{"world5failed", 0, 5}, Row{"world6failed", 0, 0}}) {
        EXPECT_EQ(lv::level_number(r.room), r.level) << r.room;
        EXPECT_EQ(lv::world_of_room(r.room), r.world) << r.room;
    }
    EXPECT_EQ(lv::level_room(1), "hd_level");
    EXPECT_EQ(lv::level_room(17), "hd_level17");
    std::vector<int> resume;
    // Runs one past each end of the 25 levels, so 0 and 26 are shown to be refused too.
    for (int n = 0; n <= 26; ++n) {
        if (lv::is_resume_number(n)) resume.push_back(n);
    }
    // The first level of each world, 1, 6, 11, 16 and 21, is missing: a resume point lies only
    // inside a world.
    EXPECT_EQ(resume,
              (std::vector<int>{2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 15, 17, 18, 19, 20, 22, 23, 24, 25}));
    // Five levels to a world, so world 3 runs from 11 to 15.
    EXPECT_EQ(lv::first_level(3), 11);
    EXPECT_EQ(lv::last_level(3), 15);
    EXPECT_EQ(lv::failed_room(2), "world2failed");
}

using RoomOrder = testing_game::GameFixture;

TEST_F(RoomOrder, HoldsEveryRoomWithLevelsInSequenceAndTheWorldMenusTogether) {
    boot("", "hd_level");
    engine::World& w = world();
    for (const char* name :
         {"menu", "rm_characterselect", "rm_credits", "vorn_rom_connecting", "multiplayer_level"})
        EXPECT_GE(w.find_room(name), 0) << name;
    for (int world_no = 1; world_no <= 5; ++world_no) {
        // find_room gives the room's place in the order, and a negative number when there is no
        // such room.
        EXPECT_GE(w.find_room(lv::results_room(world_no)), 0);
        EXPECT_GE(w.find_room(lv::failed_room(world_no)), 0);
        // Menus must follow one another by world: the menu of world 4 sits three places after
        // menuworld1.
        EXPECT_EQ(w.find_room(lv::world_menu(world_no)), w.find_room("menuworld1") + world_no - 1);
        // Stops before the last level because each step compares n with n + 1. The step from one
        // world to the next, such as 5 to 6, is deliberately not required to be adjacent.
        for (int n = lv::first_level(world_no); n < lv::last_level(world_no); ++n)
            EXPECT_EQ(w.find_room(lv::level_room(n + 1)), w.find_room(lv::level_room(n)) + 1) << n;
    }
    // Every level room turns the display on and has a player and the level music.
    for (int n = 1; n <= lv::kLevels; ++n) {
        const engine::RoomDef& r = w.room_def(w.find_room(lv::level_room(n)));
        EXPECT_TRUE(r.creation_code) << r.name;
        int players = 0, music = 0;
        for (const auto& p : r.placements) {
            // A comparison adds 1 or 0, so these sums count placements.
            players += p.kind == game::k::player;
            music += p.kind == game::k::chiby_ninja;
        }
        // Exactly one, as the enemy test below measures distances from a level's single player.
        EXPECT_EQ(players, 1) << r.name;
        EXPECT_EQ(music, 1) << r.name;
    }
}

// Every enemy of the attacking, flying, pop-up and throwing kinds stands in a level of its own world,
// the chimney in the first world, and none within 3000 pixels of a level's start.
TEST_F(RoomOrder, EveryEnemyKindStandsInALevelOfItsWorldAndNoneNearTheStart) {
    boot("", "hd_level");
    engine::World& w = world();
    namespace k = game::k;
    // An enemy kind and the world in which it has to appear at least once.
    struct Home {
        engine::KindId kind;
        int world;
    };
    std::vector<Home> homes{{k::kong, 1},      {k::turtle, 1},      {k::bee, 1},     {k::plant_idle, 1},
                            {k::mole_idle, 1}, {k::chimney, 1},     {k::beetle, 2},  {k::scorpion, 2},
                            {k::vulture, 2},   {k::yeti, 3},        {k::snowman, 3}, {k::golem, 4},
                            {k::t_rex, 4},     {k::pterosautio, 4}, {k::miner, 4},   {k::alienbeige, 5}};
    // Runs parallel to homes: found[i] counts the placements of homes[i].kind in its own world.
    std::vector<int> found(homes.size(), 0);
    for (int n = 1; n <= lv::kLevels; ++n) {
        const engine::RoomDef& r = w.room_def(w.find_room(lv::level_room(n)));
        // The player is looked up in a pass of its own, because placements may list an enemy
        // before it.
        double start = 0;
        for (const auto& p : r.placements)
            if (p.kind == k::player) start = p.x;
        for (const auto& p : r.placements) {
            for (size_t i = 0; i < homes.size(); ++i) {
                if (p.kind != homes[i].kind) continue;
                // The difference is signed, so an enemy to the left of the player fails as well.
                // This holds in all levels, also those outside the kind's own world.
                EXPECT_GT(p.x - start, 3000) << r.name << " " << w.kinds().get(p.kind).name;
                // A kind may also stand in another world's level; that is no failure, but it does
                // not count as found.
                if (lv::world_of_room(r.name) == homes[i].world) ++found[i];
            }
        }
    }
    for (size_t i = 0; i < homes.size(); ++i) EXPECT_GT(found[i], 0) << w.kinds().get(homes[i].kind).name;
}

TEST_F(RoomOrder, MalformedRoomFilesAreReportedWithTheirLine) {
    // The parser checks names against the session's kinds and sprites, so a session has to exist
    // first.
    boot("", "hd_level");
    struct Case {
        const char* text;
        const char* error;
    };
    // Both limits matter: 262144 by 262144 passes the limit on each side but comes to 68719476736
    // pixels, sixteen times the total allowed.
    const char* kBadSize =
        "x.room:2: size needs a width and height from 1 to 262144, and at most 4294967296 pixels in all";
    const char* kBadPlace =
        "x.room:3: place needs a kind, and an x and y each within 16777216 of the room's corner";
    const char* kBadMap =
        "x.room:3: map needs the x and y of its top left, each within 16777216 of the room's corner";
    for (Case c :
         {Case{"room a\nsize 10 10\nplace nosuchkind 0 0\n", "x.room:3: unknown kind \"nosuchkind\""},
          Case{"room a\nsize 10\n", "x.room:2: cannot read \"size 10\""},
          Case{"room a\nsize 0 10\n", kBadSize},
          // Sizes and cells whose products overflow, or ask for more memory than there is.
          Case{"room a\nsize 2147483647 2147483647\n", kBadSize}, Case{"room a\nsize 262145 10\n", kBadSize},
          Case{"room a\nsize 262144 262144\n", kBadSize},
          Case{"room a\nsize 10 10\ncell 2000000000\n", "x.room:3: cell needs a size from 1 to 1024"},
          Case{"room a\nsize 10 10\nkey G ground sprite=wall_w1\nmap 16777000 0\n....G\n....G\nendmap\n",
               "x.room:5: the map reaches farther than 16777216 pixels from the room's corner"},
          Case{"room a\nsize 10 10\nmap 1e300 0\nendmap\n", kBadMap},
          Case{"room a\nsize 10 10\nplace player 1e300 0\n", kBadPlace},
          // Numbers that reach a cast to a whole number.
          Case{"room a\nsize 10 10\nkey G ground sprite=wall_w1 frame=1e300\n",
               "x.room:3: frame must be from 0 to 65536"},
          Case{"room a\nsize 10 10\nplace ground 0 0 scale=1e300\n",
               "x.room:3: scale must be from -64 to 64"},
          Case{"room a\nsize 10 10\nplace ground 0 0 yscale=-65\n",
               "x.room:3: yscale must be from -64 to 64"},
          // Bytes a terminal would obey are shown, not echoed.
          Case{"room a\nsize 10 10\nplace \x1b[2J\x9b 0 0\n", "x.room:3: unknown kind \"\\x1b[2J\\x9b\""},
          Case{"room a\nsize 10 10\nmap 0 0\n\x07\nendmap\n", "x.room:4: map character '\\x07' has no key"},
          Case{"room a\nsize 10 10\nkey G ground sprite=nope\n", "x.room:3: unknown sprite \"nope\""},
          Case{"room a\nsize 10 10\nmap 0 0\nQ\nendmap\n", "x.room:4: map character 'Q' has no key"},
          Case{"room a\nsize 10 10\nmap 0 0\n", "x.room:4: map without endmap"},
          Case{"room a\nsize 10 10\nplace player 1 y\n", kBadPlace},
          Case{"room a\nsize 10 10\ncode dance\n", "x.room:3: unknown room code \"dance\""},
          Case{"size 10 10\n", "x.room:2: no room name"}}) {
        // Fresh for each case, so no error or half-read room carries over from the one before.
        engine::RoomDef room;
        std::vector<std::string> errors;
        EXPECT_FALSE(engine::parse_room(c.text, "x.room", session->kinds(), session->sprites(),
                                        game::room_code, room, errors));
        // Stops the test here, since front() on an empty vector is undefined.
        ASSERT_FALSE(errors.empty()) << c.text;
        // The first message must match in full, line number included; further errors after it are
        // allowed.
        EXPECT_EQ(errors.front(), c.error);
    }
}

}  // namespace
