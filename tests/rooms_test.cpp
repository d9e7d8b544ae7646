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
    for (Row r : {Row{"hd_level", 1, 1}, Row{"hd_level5", 5, 1}, Row{"hd_level6", 6, 2}, Row{"hd_level25", 25, 5},
                  Row{"hd_level26", 0, 0}, Row{"hd_level0", 0, 0}, Row{"hd_level07", 0, 0}, Row{"menu", 0, 0},
                  Row{"menuworld3", 0, 3}, Row{"world4score", 0, 4}, Row{"world5failed", 0, 5},
                  Row{"world6failed", 0, 0}}) {
        EXPECT_EQ(lv::level_number(r.room), r.level) << r.room;
        EXPECT_EQ(lv::world_of_room(r.room), r.world) << r.room;
    }
    EXPECT_EQ(lv::level_room(1), "hd_level");
    EXPECT_EQ(lv::level_room(17), "hd_level17");
    std::vector<int> resume;
    for (int n = 0; n <= 26; ++n) {
        if (lv::is_resume_number(n)) resume.push_back(n);
    }
    EXPECT_EQ(resume, (std::vector<int>{2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 15, 17, 18, 19, 20, 22, 23, 24, 25}));
    EXPECT_EQ(lv::first_level(3), 11);
    EXPECT_EQ(lv::last_level(3), 15);
    EXPECT_EQ(lv::failed_room(2), "world2failed");
}

using RoomOrder = testing_game::GameFixture;

TEST_F(RoomOrder, HoldsEveryRoomWithLevelsInSequenceAndTheWorldMenusTogether) {
    boot("", "hd_level");
    engine::World& w = world();
    for (const char* name : {"menu", "rm_characterselect", "rm_credits", "vorn_rom_connecting", "multiplayer_level"})
        EXPECT_GE(w.find_room(name), 0) << name;
    for (int world_no = 1; world_no <= 5; ++world_no) {
        EXPECT_GE(w.find_room(lv::results_room(world_no)), 0);
        EXPECT_GE(w.find_room(lv::failed_room(world_no)), 0);
        EXPECT_EQ(w.find_room(lv::world_menu(world_no)), w.find_room("menuworld1") + world_no - 1);
        for (int n = lv::first_level(world_no); n < lv::last_level(world_no); ++n)
            EXPECT_EQ(w.find_room(lv::level_room(n + 1)), w.find_room(lv::level_room(n)) + 1) << n;
    }
    // Every level room turns the display on and has a player and the level music.
    for (int n = 1; n <= lv::kLevels; ++n) {
        const engine::RoomDef& r = w.room_def(w.find_room(lv::level_room(n)));
        EXPECT_TRUE(r.creation_code) << r.name;
        int players = 0, music = 0;
        for (const auto& p : r.placements) {
            players += p.kind == game::k::player;
            music += p.kind == game::k::chiby_ninja;
        }
        EXPECT_EQ(players, 1) << r.name;
        EXPECT_EQ(music, 1) << r.name;
    }
}

TEST_F(RoomOrder, MalformedRoomFilesAreReportedWithTheirLine) {
    boot("", "hd_level");
    struct Case {
        const char* text;
        const char* error;
    };
    for (Case c : {Case{"room a\nsize 10 10\nplace nosuchkind 0 0\n", "x.room:3: unknown kind \"nosuchkind\""},
                   Case{"room a\nsize 10\n", "x.room:2: cannot read \"size 10\""},
                   Case{"room a\nsize 0 10\n", "x.room:2: size needs a positive width and height"},
                   Case{"room a\nsize 10 10\nkey G ground sprite=nope\n", "x.room:3: unknown sprite \"nope\""},
                   Case{"room a\nsize 10 10\nmap 0 0\nQ\nendmap\n", "x.room:4: map character 'Q' has no key"},
                   Case{"room a\nsize 10 10\nmap 0 0\n", "x.room:4: map without endmap"},
                   Case{"room a\nsize 10 10\nplace player 1 y\n", "x.room:3: place needs a kind, x and y"},
                   Case{"room a\nsize 10 10\ncode dance\n", "x.room:3: unknown room code \"dance\""},
                   Case{"size 10 10\n", "x.room:2: no room name"}}) {
        engine::RoomDef room;
        std::vector<std::string> errors;
        EXPECT_FALSE(engine::parse_room(c.text, "x.room", session->kinds(), session->sprites(), game::room_code, room,
                                        errors));
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_EQ(errors.front(), c.error);
    }
}

}  // namespace
