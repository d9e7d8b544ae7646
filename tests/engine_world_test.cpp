// The world built from a handful of fixture kinds: frame order, classes, change of kind, timers,
// activation, persistence and restart, and the collision queries against a brute-force scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/world.h"
#include "small_world.h"

namespace {

using engine::Entity;
using engine::KindId;
using engine::World;
using testkit::placed;
using testkit::small_room;

enum : KindId { k_logger, k_solid, k_block, k_oneway, k_npc, k_walker, k_shell, k_keeper, k_wrecker, k_count };

std::vector<std::string>* g_log = nullptr;  // the fixture's handlers write here
engine::EntityId g_target;                   // what the wrecker ends

void note(const Entity& e, const char* what) {
    if (g_log) g_log->push_back(std::to_string(e.serial) + ":" + what);
}

struct Fixture : ::testing::Test {
    engine::SpriteBank sprites;
    engine::KindTable kinds;
    std::vector<std::string> log;
    engine::SpriteId box16 = 0;

    Fixture() {
        g_log = &log;
        engine::Sprite s;
        s.name = "box16";
        s.width = s.height = 16;
        s.mask = {0, 0, 16, 16};
        s.frames.resize(4);
        box16 = sprites.add(s);

        auto& lg = kinds.define(k_logger, "logger");
        lg.sprite = box16;
        lg.on.create = [](World&, Entity& e) { note(e, "create"); };
        lg.on.begin_step = [](World&, Entity& e) { note(e, "begin"); };
        lg.on.timer[3] = [](World&, Entity& e) { note(e, "timer3"); };
        lg.on.step = [](World&, Entity& e) { note(e, "step"); };
        lg.on.contacts.push_back({k_solid, [](World&, Entity& e, Entity&) { note(e, "contact"); }});
        lg.on.end_step = [](World&, Entity& e) { note(e, "end"); };
        lg.on.animation_end = [](World&, Entity& e) { note(e, "animend"); };
        lg.on.draw = [](World&, Entity& e) { note(e, "draw"); };
        lg.on.draw_end = [](World&, Entity& e) { note(e, "drawend"); };
        lg.on.draw_screen = [](World&, Entity& e) { note(e, "screen"); };
        lg.on.room_start = [](World&, Entity& e) { note(e, "roomstart"); };
        lg.on.room_end = [](World&, Entity& e) { note(e, "roomend"); };
        lg.on.destroy = [](World&, Entity& e) { note(e, "destroy"); };

        kinds.define(k_solid, "solid").sprite = box16;
        kinds.define(k_block, "block", k_solid).sprite = box16;
        kinds.define(k_oneway, "oneway", k_solid).sprite = box16;
        kinds.define(k_npc, "npc").sprite = box16;
        auto& w = kinds.define(k_walker, "walker", k_npc);
        w.sprite = box16;
        w.on.create = [](World&, Entity& e) { note(e, "walker-create"); };
        auto& sh = kinds.define(k_shell, "shell", k_npc);
        sh.sprite = box16;
        sh.on.create = [](World&, Entity& e) { note(e, "shell-create"); };
        auto& kp = kinds.define(k_keeper, "keeper");
        kp.persistent = true;
        kp.on.room_start = [](World&, Entity& e) { note(e, "roomstart"); };
        // In its step the wrecker ends its target, makes a logger and ends itself.
        auto& wr = kinds.define(k_wrecker, "wrecker");
        wr.on.step = [](World& world, Entity& e) {
            if (Entity* t = world.get(g_target)) world.destroy(*t);
            world.create(k_logger, 0, 0);
            note(e, "wrecks itself");
            world.destroy(e);
        };
        kinds.finish();
    }
    ~Fixture() override { g_log = nullptr; }
};

TEST_F(Fixture, FrameRunsItsPhasesInOrder) {
    World world(kinds, sprites);
    auto r = small_room("a");
    r.placements.push_back(placed(k_logger, 100, 100));
    r.placements.push_back(placed(k_solid, 108, 100));
    world.add_room(r);
    world.start();
    Entity* e = world.first(k_logger);
    ASSERT_NE(e, nullptr);
    e->timer[3] = 1;
    e->image_speed = 1;
    e->image_index = 3;  // wraps after this frame's advance
    log.clear();
    world.step_frame();
    std::vector<std::string> want = {"1:begin", "1:timer3", "1:step", "1:contact", "1:end",
                                     "1:animend", "1:draw", "1:drawend", "1:screen"};
    EXPECT_EQ(log, want);
}

TEST_F(Fixture, RoomStartFollowsPlacedCreationAndPersistentsGoAlong) {
    World world(kinds, sprites);
    auto a = small_room("a");
    a.placements.push_back(placed(k_logger, 0, 0));
    a.creation_code = [](World& w) { g_log->push_back("code " + std::to_string(w.count(k_logger))); };
    world.add_room(a);
    world.add_room(small_room("b"));
    world.set_game_start([](World& w) { w.create(k_keeper, 0, 0); });
    world.start();
    EXPECT_EQ(log, (std::vector<std::string>{"2:create", "code 1", "1:roomstart", "2:roomstart"}));

    log.clear();
    world.goto_next_room();
    EXPECT_EQ(world.room_index(), 0) << "a room change waits for the end of the frame";
    world.step_frame();
    EXPECT_EQ(world.room_index(), 1);
    EXPECT_EQ(world.count(k_logger), 0);
    EXPECT_EQ(world.count(k_keeper), 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "2:roomend"), log.end());
    EXPECT_EQ(log.back(), "1:roomstart");

    // A restart ends the persistent keeper too and makes a fresh one in the first room.
    uint64_t old_keeper = world.first(k_keeper)->serial;
    world.restart_game();
    world.step_frame();
    EXPECT_EQ(world.room_index(), 0);
    EXPECT_EQ(world.count(k_keeper), 1);
    EXPECT_NE(world.first(k_keeper)->serial, old_keeper);
    EXPECT_EQ(world.count(k_logger), 1);
}

// What goes along into the next room is filed in that room's grid: queries and the activity
// window find it there although it has not moved.
TEST_F(Fixture, AnEntityThatGoesAlongIsFoundInTheNextRoom) {
    World world(kinds, sprites);
    world.add_room(small_room("a"));
    world.add_room(small_room("b"));
    world.start();
    Entity& b = world.create(k_block, 100, 100);
    b.persistent = true;
    world.goto_next_room();
    world.step_frame();
    ASSERT_EQ(world.room_index(), 1);
    EXPECT_EQ(world.at_point(105, 105, k_solid), &b);
    world.deactivate_all(nullptr);
    world.activate_region({0, 0, 500, 500});
    EXPECT_TRUE(b.active());
}

TEST_F(Fixture, ClassesNestAndIdsNeverDangle) {
    World world(kinds, sprites);
    world.add_room(small_room("a"));
    world.start();
    Entity& b = world.create(k_block, 0, 0);
    world.create(k_oneway, 50, 0);
    world.create(k_walker, 100, 0);
    EXPECT_EQ(world.count(k_solid), 2);
    EXPECT_EQ(world.count(k_block), 1);
    EXPECT_EQ(world.count(k_npc), 1);
    EXPECT_TRUE(kinds.is_a(k_block, k_solid));
    EXPECT_FALSE(kinds.is_a(k_solid, k_block));

    engine::EntityId id = b.id;
    world.destroy(b);
    EXPECT_EQ(world.get(id), nullptr) << "gone from queries at once";
    EXPECT_EQ(world.count(k_solid), 1);
    world.step_frame();
    Entity& again = world.create(k_block, 0, 0);  // may reuse the slot
    EXPECT_EQ(world.get(id), nullptr);
    EXPECT_EQ(world.get(again.id), &again);
}

TEST_F(Fixture, AHandlerMayEndALaterEntityAndItselfAndMakeOneInTheMiddleOfAPhase) {
    World world(kinds, sprites);
    world.add_room(small_room("a"));
    world.start();
    const Entity& before = world.create(k_logger, 0, 0);
    const Entity& wrecker = world.create(k_wrecker, 0, 0);
    const Entity& later = world.create(k_logger, 0, 0);
    g_target = later.id;
    const engine::EntityId wrecker_id = wrecker.id, later_id = later.id;
    const std::string b = std::to_string(before.serial), wr = std::to_string(wrecker.serial),
                      l = std::to_string(later.serial), made = std::to_string(later.serial + 1);
    auto walk_of_the_frame = [&] {
        std::vector<std::string> kept;
        for (const std::string& line : log) {
            if (line.ends_with(":begin") || line.ends_with(":step") || line.ends_with(":end") ||
                line.ends_with(":create") || line.ends_with(":destroy") || line.ends_with("itself"))
                kept.push_back(line);
        }
        log.clear();
        return kept;
    };
    log.clear();
    world.step_frame();
    // The ended entity is skipped from then on; the new one joins from the next phase.
    EXPECT_EQ(walk_of_the_frame(), (std::vector<std::string>{b + ":begin", l + ":begin", b + ":step", l + ":destroy",
                                                             made + ":create", wr + ":wrecks itself", b + ":end",
                                                             made + ":end"}));
    EXPECT_EQ(world.get(wrecker_id), nullptr);
    EXPECT_EQ(world.get(later_id), nullptr);
    EXPECT_EQ(world.count(k_logger), 2);
    world.step_frame();  // the freed memory is not touched again (the sanitizer watches)
    EXPECT_EQ(walk_of_the_frame(), (std::vector<std::string>{b + ":begin", made + ":begin", b + ":step", made + ":step",
                                                             b + ":end", made + ":end"}));
}

TEST_F(Fixture, ChangeOfKindKeepsPositionAndFieldsAndRunsTheNewCreation) {
    World world(kinds, sprites);
    world.add_room(small_room("a"));
    world.start();
    Entity& e = world.create(k_walker, 30, 40);
    e.hspeed = 2;
    e.timer[5] = 9;
    e.xscale = -1;
    log.clear();
    world.change_kind(e, k_shell);
    EXPECT_EQ(log, (std::vector<std::string>{std::to_string(e.serial) + ":shell-create"}));
    EXPECT_EQ(e.kind, k_shell);
    EXPECT_EQ(e.x, 30);
    EXPECT_EQ(e.hspeed, 2);
    EXPECT_EQ(e.timer[5], 9);
    EXPECT_EQ(e.xscale, -1);
    EXPECT_EQ(world.count(k_walker), 0);
    EXPECT_EQ(world.count(k_shell), 1);
    EXPECT_EQ(world.count(k_npc), 1);
}

TEST_F(Fixture, TimersCountFramesAndFireOnce) {
    World world(kinds, sprites);
    world.add_room(small_room("a"));
    world.start();
    Entity& e = world.create(k_logger, 500, 500);
    e.timer[3] = 3;
    std::vector<long> fired;
    for (int f = 0; f < 6; ++f) {
        log.clear();
        world.step_frame();
        if (std::find(log.begin(), log.end(), std::to_string(e.serial) + ":timer3") != log.end())
            fired.push_back(world.frame());
    }
    EXPECT_EQ(fired, (std::vector<long>{3}));
    EXPECT_EQ(e.timer[3], -1);
}

TEST_F(Fixture, DeactivatedEntitiesRunNothingAndAreFoundByNothing) {
    World world(kinds, sprites);
    world.add_room(small_room("a", 10000, 1000));
    world.start();
    Entity& near = world.create(k_logger, 100, 100);
    Entity& far = world.create(k_logger, 8000, 100);
    far.timer[3] = 1;
    Entity& wall = world.create(k_solid, 8000, 100);
    world.deactivate_all(nullptr);
    world.activate_region({0, 0, 3000, 1000});
    EXPECT_TRUE(near.active());
    EXPECT_FALSE(far.active());
    EXPECT_EQ(world.at_point(8005, 105, k_solid), nullptr);
    EXPECT_EQ(world.count(k_logger), 1);
    EXPECT_EQ(world.count_all(k_logger), 2);
    log.clear();
    world.step_frame();
    for (const std::string& line : log) EXPECT_NE(line.rfind(std::to_string(far.serial) + ":", 0), 0u) << line;
    EXPECT_EQ(far.timer[3], 1) << "a frozen timer does not count down";
    world.activate_kind(k_solid);
    EXPECT_EQ(world.at_point(8005, 105, k_solid), &wall);
}

// Random layouts: every query must agree with a scan over all entities.
TEST_F(Fixture, CollisionQueriesAgreeWithABruteForceScan) {
    World world(kinds, sprites);
    world.add_room(small_room("a", 4000, 2000));
    world.start();
    engine::Random rnd(7);
    std::vector<Entity*> all;
    const KindId pick[] = {k_solid, k_block, k_oneway, k_walker};
    for (int i = 0; i < 400; ++i) {
        Entity& e = world.create(pick[rnd.integer(3)], rnd.range(-200, 4200), rnd.range(-200, 2200));
        e.xscale = rnd.range(-3, 3);
        e.yscale = rnd.range(0.2, 3);
        world.moved(e);  // changed from outside its own handlers
        all.push_back(&e);
    }
    for (int i = 0; i < 60; ++i) world.set_active(*all[static_cast<size_t>(rnd.integer(399))], false);

    auto oldest = [](std::vector<Entity*> v) {
        return v.empty() ? nullptr
                         : *std::min_element(v.begin(), v.end(), [](auto a, auto b) { return a->serial < b->serial; });
    };
    for (int q = 0; q < 300; ++q) {
        Entity& probe = *all[static_cast<size_t>(rnd.integer(399))];
        double dx = rnd.range(-40, 40), dy = rnd.range(-40, 40);
        for (KindId cls : {k_solid, k_block, k_npc}) {
            std::vector<Entity*> want;
            engine::Rect r = world.box(probe).moved(dx, dy);
            for (Entity* o : all) {
                if (o != &probe && o->active() && kinds.is_a(o->kind, cls) && r.overlaps(world.box(*o)))
                    want.push_back(o);
            }
            EXPECT_EQ(world.meeting(probe, dx, dy, cls), oldest(want));
            EXPECT_EQ(world.meets(probe, dx, dy, cls), !want.empty());
            std::vector<Entity*> got;
            world.all_meeting(probe, dx, dy, cls, got);
            std::sort(want.begin(), want.end(), [](auto a, auto b) { return a->serial < b->serial; });
            EXPECT_EQ(got, want);
        }
        double px = rnd.range(-100, 4100), py = rnd.range(-100, 2100);
        std::vector<Entity*> want_point;
        Entity* want_near = nullptr;
        double best = 1e300;
        for (Entity* o : all) {
            if (!o->active() || !kinds.is_a(o->kind, k_solid)) continue;
            if (world.box(*o).contains(px, py)) want_point.push_back(o);
            double d = (o->x - px) * (o->x - px) + (o->y - py) * (o->y - py);
            if (d < best) {
                best = d;
                want_near = o;
            }
        }
        EXPECT_EQ(world.at_point(px, py, k_solid), oldest(want_point));
        EXPECT_EQ(world.nearest(px, py, k_solid), want_near);
    }
    // Moving things keeps the index true.
    for (Entity* e : all) {
        e->x += rnd.range(-300, 300);
        world.moved(*e);
    }
    Entity& probe = *all[0];
    std::vector<Entity*> want;
    for (Entity* o : all) {
        if (o != &probe && o->active() && kinds.is_a(o->kind, k_solid) && world.box(probe).overlaps(world.box(*o)))
            want.push_back(o);
    }
    EXPECT_EQ(world.meeting(probe, 0, 0, k_solid), oldest(want));
}

TEST_F(Fixture, BoxDistanceAndMirroredBoxes) {
    World world(kinds, sprites);
    world.add_room(small_room("a"));
    world.start();
    Entity& a = world.create(k_solid, 0, 0);
    Entity& b = world.create(k_solid, 19, 20);  // 3 right and 4 below a's 16x16 box
    EXPECT_DOUBLE_EQ(world.box_distance(a, b), 5.0);
    b.x = 10;
    EXPECT_DOUBLE_EQ(world.box_distance(a, b), 4.0);
    a.xscale = -2;  // mirrored about the origin and doubled: [-32, 0)
    engine::Rect r = world.box(a);
    EXPECT_DOUBLE_EQ(r.left, -32);
    EXPECT_DOUBLE_EQ(r.right, 0);
}

TEST_F(Fixture, EngineMotionAppliesFrictionThenGravityThenMoves) {
    World world(kinds, sprites);
    world.add_room(small_room("a"));
    world.start();
    Entity& e = world.create(k_npc, 100, 100);
    e.set_motion(0, 4);  // right at 4
    e.friction = 1;
    e.gravity = 0.5;  // down
    world.step_frame();
    EXPECT_DOUBLE_EQ(e.hspeed, 3);
    EXPECT_DOUBLE_EQ(e.vspeed, 0.5);
    EXPECT_DOUBLE_EQ(e.x, 103);
    EXPECT_DOUBLE_EQ(e.y, 100.5);
    EXPECT_NEAR(e.speed(), std::hypot(3, 0.5), 1e-12);
}

}  // namespace
