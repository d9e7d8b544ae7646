// The world built from a handful of fixture kinds: frame order, classes, change of kind, timers,
// activation, persistence and restart, and the collision queries against a brute-force scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Ids run from 0 without gaps, and k_count, one past the last, is where a test that adds kinds of
// its own starts numbering.
enum : KindId {
    k_logger,
    k_solid,
    k_block,
    k_oneway,
    k_npc,
    k_walker,
    k_shell,
    k_keeper,
    k_wrecker,
    k_count
};

// Null outside a test, which turns note into a no-op.
std::vector<std::string>* g_log = nullptr;  // the fixture's handlers write here
// Not reset between tests: a test that makes a wrecker has to set it before stepping a frame.
engine::EntityId g_target;                  // what the wrecker ends

// Lines read "serial:what", such as "1:begin". Expected logs therefore depend on the order
// entities are created in, since serials rise by one from 1 in each world.
void note(const Entity& e, const char* what) {
    if (g_log) g_log->push_back(std::to_string(e.serial) + ":" + what);
}

// Holds the sprite and kind tables that a test's World is built from. Worlds are locals of the
// test bodies, so they are gone before these tables and the log are.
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
        // The mask fills the whole sprite, so an unscaled entity at (x, y) has the box from x to x
        // + 16 and from y to y + 16. The tests' coordinates are worked out from that.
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
        // The third argument is the parent kind: a query or count for k_solid also takes in blocks
        // and oneways, and one for k_npc takes in walkers and shells.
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
        // Persistence set on the kind applies to each keeper made. It can also be set on a single
        // entity, as the test with the travelling block does.
        kp.persistent = true;
        kp.on.room_start = [](World&, Entity& e) { note(e, "roomstart"); };
        // In its step the wrecker ends its target, makes a logger and ends itself.
        auto& wr = kinds.define(k_wrecker, "wrecker");
        wr.on.step = [](World& world, Entity& e) {
            // The target is reached through its id, so one that has already ended gives null and
            // is skipped.
            if (Entity* t = world.get(g_target)) world.destroy(*t);
            world.create(k_logger, 0, 0);
            // Written before the destroy, while e is still a live entity whose serial can be read.
            // The wrecker has no destroy handler, so this line is its trace in the log.
            note(e, "wrecks itself");
            world.destroy(e);
        };
        // Closes the table after the last define. A test that defines more kinds calls it again
        // before building its World.
        kinds.finish();
    }
    // The log is a member and dies with the fixture, so the global pointer to it must not outlive
    // it.
    ~Fixture() override { g_log = nullptr; }
};

// The logger's box spans 100 to 116 and the solid's starts at 108, so they overlap and the contact
// handler runs. The solid has serial 2 but no handlers, so the whole log belongs to serial 1.
TEST_F(Fixture, FrameRunsItsPhasesInOrder) {
    World world(kinds, sprites);
    auto r = small_room("a");
    r.placements.push_back(placed(k_logger, 100, 100));
    r.placements.push_back(placed(k_solid, 108, 100));
    world.add_room(r);
    world.start();
    Entity* e = world.first(k_logger);
    ASSERT_NE(e, nullptr);
    // A timer at 1 runs out in the very next frame, between begin_step and step.
    e->timer[3] = 1;
    e->image_speed = 1;
    e->image_index = 3;  // wraps after this frame's advance
    // Drops the notes from creation and room start, leaving just the one frame to compare.
    log.clear();
    world.step_frame();
    std::vector<std::string> want = {"1:begin",   "1:timer3", "1:step",    "1:contact", "1:end",
                                     "1:animend", "1:draw",   "1:drawend", "1:screen"};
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
    // The keeper comes from the game-start hook, ahead of the room's placements, and so has serial
    // 1 and the logger 2. The creation code already counts the placed logger, and room_start comes
    // after both.
    EXPECT_EQ(log, (std::vector<std::string>{"2:create", "code 1", "1:roomstart", "2:roomstart"}));

    log.clear();
    world.goto_next_room();
    EXPECT_EQ(world.room_index(), 0) << "a room change waits for the end of the frame";
    world.step_frame();
    EXPECT_EQ(world.room_index(), 1);
    EXPECT_EQ(world.count(k_logger), 0);
    EXPECT_EQ(world.count(k_keeper), 1);
    // Searched for rather than compared as a whole log, because the logger also notes the ordinary
    // phases of the frame that ends with the room change.
    EXPECT_NE(std::find(log.begin(), log.end(), "2:roomend"), log.end());
    EXPECT_EQ(log.back(), "1:roomstart");

    // A restart ends the persistent keeper too and makes a fresh one in the first room.
    uint64_t old_keeper = world.first(k_keeper)->serial;
    // Like a room change, the restart takes effect at the end of the next frame. The serial was
    // saved beforehand because the old keeper will be gone by then.
    world.restart_game();
    world.step_frame();
    EXPECT_EQ(world.room_index(), 0);
    EXPECT_EQ(world.count(k_keeper), 1);
    EXPECT_NE(world.first(k_keeper)->serial, old_keeper);
    // The first room is built again from its placements, so its logger is back although it ended
    // when the room was left.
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
    // The block's kind is not persistent; the flag on this one entity is enough to carry it along.
    b.persistent = true;
    world.goto_next_room();
    world.step_frame();
    ASSERT_EQ(world.room_index(), 1);
    // The same object is expected, not a copy: the address of b is unchanged by the move between
    // rooms.
    EXPECT_EQ(world.at_point(105, 105, k_solid), &b);
    // Puts the block to sleep first, so that being awake afterwards can come only from the region
    // finding it.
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

    // The id is copied out because b must not be read once the entity has been ended and a frame
    // has passed.
    engine::EntityId id = b.id;
    world.destroy(b);
    EXPECT_EQ(world.get(id), nullptr) << "gone from queries at once";
    EXPECT_EQ(world.count(k_solid), 1);
    world.step_frame();
    Entity& again = world.create(k_block, 0, 0);  // may reuse the slot
    // Even if the new block sits in the old one's slot, the old id must not lead to it. Handles
    // kept by other entities depend on this.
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
    // Ids and serials are copied before the frame, since the references to the wrecker and its
    // target do not survive it.
    const engine::EntityId wrecker_id = wrecker.id, later_id = later.id;
    // The entity made during the step gets the next serial, one above the last one created here.
    const std::string b = std::to_string(before.serial), wr = std::to_string(wrecker.serial),
                      l = std::to_string(later.serial), made = std::to_string(later.serial + 1);
    // Keeps the notes this test is about and empties the log for the next frame. The colon in the
    // suffix matters: ":end" matches "1:end" but neither "1:animend" nor "1:drawend".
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
    EXPECT_EQ(walk_of_the_frame(),
              (std::vector<std::string>{b + ":begin", l + ":begin", b + ":step", l + ":destroy",
                                        made + ":create", wr + ":wrecks itself", b + ":end", made + ":end"}));
    EXPECT_EQ(world.get(wrecker_id), nullptr);
    EXPECT_EQ(world.get(later_id), nullptr);
    // The two left are the first logger and the one the wrecker made.
    EXPECT_EQ(world.count(k_logger), 2);
    world.step_frame();  // the freed memory is not touched again (the sanitizer watches)
    // The new logger now goes through begin and step as well, after the older one, because each
    // phase walks by age.
    EXPECT_EQ(walk_of_the_frame(), (std::vector<std::string>{b + ":begin", made + ":begin", b + ":step",
                                                             made + ":step", b + ":end", made + ":end"}));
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
    // The serial is the same as before, and the log holds the new kind's creation and nothing
    // else.
    EXPECT_EQ(log, (std::vector<std::string>{std::to_string(e.serial) + ":shell-create"}));
    EXPECT_EQ(e.kind, k_shell);
    EXPECT_EQ(e.x, 30);
    EXPECT_EQ(e.hspeed, 2);
    EXPECT_EQ(e.timer[5], 9);
    EXPECT_EQ(e.xscale, -1);
    EXPECT_EQ(world.count(k_walker), 0);
    EXPECT_EQ(world.count(k_shell), 1);
    // Walker and shell share the parent, so the change moves the entity between their counts and
    // leaves the count of npcs alone.
    EXPECT_EQ(world.count(k_npc), 1);
}

TEST_F(Fixture, TimersCountFramesAndFireOnce) {
    World world(kinds, sprites);
    world.add_room(small_room("a"));
    world.start();
    Entity& e = world.create(k_logger, 500, 500);
    e.timer[3] = 3;
    std::vector<long> fired;
    // Six frames for a timer of 3, so a second firing would be seen as well. It counts 3, 2, 1 and
    // fires in the third frame.
    for (int f = 0; f < 6; ++f) {
        log.clear();
        world.step_frame();
        if (std::find(log.begin(), log.end(), std::to_string(e.serial) + ":timer3") != log.end())
            fired.push_back(world.frame());
    }
    EXPECT_EQ(fired, (std::vector<long>{3}));
    // -1 is the resting value of a timer that has fired; it does not count further down.
    EXPECT_EQ(e.timer[3], -1);
}

TEST_F(Fixture, DeactivatedEntitiesRunNothingAndAreFoundByNothing) {
    World world(kinds, sprites);
    world.add_room(small_room("a", 10000, 1000));
    world.start();
    Entity& near = world.create(k_logger, 100, 100);
    Entity& far = world.create(k_logger, 8000, 100);
    // Would fire in the next frame if the entity were awake.
    far.timer[3] = 1;
    Entity& wall = world.create(k_solid, 8000, 100);
    world.deactivate_all(nullptr);
    world.activate_region({0, 0, 3000, 1000});
    EXPECT_TRUE(near.active());
    EXPECT_FALSE(far.active());
    EXPECT_EQ(world.at_point(8005, 105, k_solid), nullptr);
    EXPECT_EQ(world.count(k_logger), 1);
    // count leaves out the sleeping logger, count_all includes it.
    EXPECT_EQ(world.count_all(k_logger), 2);
    log.clear();
    world.step_frame();
    // rfind with position 0 asks whether the line starts with the serial. The colon keeps serial 2
    // from matching a line of serial 20.
    for (const std::string& line : log)
        EXPECT_NE(line.rfind(std::to_string(far.serial) + ":", 0), 0u) << line;
    EXPECT_EQ(far.timer[3], 1) << "a frozen timer does not count down";
    // Wakes by class and wherever the entity stands, so the wall far outside the region is found
    // again.
    world.activate_kind(k_solid);
    EXPECT_EQ(world.at_point(8005, 105, k_solid), &wall);
}

// Random layouts: every query must agree with a scan over all entities.
TEST_F(Fixture, CollisionQueriesAgreeWithABruteForceScan) {
    World world(kinds, sprites);
    world.add_room(small_room("a", 4000, 2000));
    world.start();
    // A fixed seed, so a failing layout comes back on the next run of the same build.
    engine::Random rnd(7);
    std::vector<Entity*> all;
    const KindId pick[] = {k_solid, k_block, k_oneway, k_walker};
    for (int i = 0; i < 400; ++i) {
        // The argument of integer is the last index, 3 for four kinds and 399 for 400 entities.
        // Positions run 200 past the room on each side, so entities beyond its edges are covered
        // too.
        Entity& e = world.create(pick[rnd.integer(3)], rnd.range(-200, 4200), rnd.range(-200, 2200));
        // A negative scale mirrors the box to the other side of the origin, and sizes reach 48
        // pixels.
        e.xscale = rnd.range(-3, 3);
        e.yscale = rnd.range(0.2, 3);
        world.moved(e);  // changed from outside its own handlers
        all.push_back(&e);
    }
    // At most 60 fall asleep, since the same entity can be drawn twice.
    for (int i = 0; i < 60; ++i) world.set_active(*all[static_cast<size_t>(rnd.integer(399))], false);

    // When several entities match, the single-result queries must return the one with the lowest
    // serial, and null when none does. This is what fixes that rule for the comparisons below.
    auto oldest = [](std::vector<Entity*> v) {
        return v.empty() ? nullptr : *std::min_element(v.begin(), v.end(), [](auto a, auto b) {
            return a->serial < b->serial;
        });
    };
    for (int q = 0; q < 300; ++q) {
        // The probe may itself be asleep: sleep hides an entity from being found, not from asking.
        Entity& probe = *all[static_cast<size_t>(rnd.integer(399))];
        double dx = rnd.range(-40, 40), dy = rnd.range(-40, 40);
        for (KindId cls : {k_solid, k_block, k_npc}) {
            std::vector<Entity*> want;
            // The probe's box is shifted for the test, while the probe itself stays where it is.
            engine::Rect r = world.box(probe).moved(dx, dy);
            for (Entity* o : all) {
                if (o != &probe && o->active() && kinds.is_a(o->kind, cls) && r.overlaps(world.box(*o)))
                    want.push_back(o);
            }
            EXPECT_EQ(world.meeting(probe, dx, dy, cls), oldest(want));
            EXPECT_EQ(world.meets(probe, dx, dy, cls), !want.empty());
            std::vector<Entity*> got;
            world.all_meeting(probe, dx, dy, cls, got);
            // all_meeting has to return its results oldest first, so the order is compared along
            // with the contents.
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
            // nearest measures to the entity's position, not to its box. Squared distances rank
            // the same as real ones and need no root.
            double d = (o->x - px) * (o->x - px) + (o->y - py) * (o->y - py);
            // Strictly less, so at equal distance the entity created earlier is kept.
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
        // Sleeping entities are moved and refiled as well, though the query below must still leave
        // them out.
        world.moved(*e);
    }
    Entity& probe = *all[0];
    std::vector<Entity*> want;
    for (Entity* o : all) {
        if (o != &probe && o->active() && kinds.is_a(o->kind, k_solid) &&
            world.box(probe).overlaps(world.box(*o)))
            want.push_back(o);
    }
    EXPECT_EQ(world.meeting(probe, 0, 0, k_solid), oldest(want));
}

// The activity window worked out from what changed must leave every entity as awake or asleep as
// putting everything to sleep and waking the region and the classes again would: a twin world does
// exactly that, and both live through the same frames of moves, creations, removals, changes of
// kind and others' waking and sleeping.
TEST_F(Fixture, TheActivityWindowAgreesWithSleepingAllAndWakingTheRegion) {
    World fast(kinds, sprites), plain(kinds, sprites);
    std::vector<World*> worlds{&fast, &plain};
    for (World* w : worlds) {
        w->add_room(small_room("a", 12000, 800));
        w->start();
    }
    engine::Random rnd(11);
    const KindId pick[] = {k_solid, k_block, k_walker, k_shell, k_logger};
    // all[0][n] and all[1][n] are twins, one in each world. make keeps the two lists in step by
    // adding to both.
    std::vector<std::vector<Entity*>> all(2);
    auto make = [&](KindId kind, double x, double y, double scale) {
        for (size_t i = 0; i < 2; ++i) {
            Entity& e = worlds[i]->create(kind, x, y);
            e.xscale = scale;
            worlds[i]->moved(e);
            all[i].push_back(&e);
        }
    };
    for (int i = 0; i < 600; ++i)
        make(pick[rnd.integer(4)], rnd.range(-100, 12100), rnd.range(-700, 900), rnd.range(-4, 4));
    // An entity belongs to one world, so each has its own. They are not in the lists, so their
    // state is not compared.
    Entity* keep[2] = {&fast.create(k_npc, 0, 0), &plain.create(k_npc, 0, 0)};

    double left = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // Mostly a slide of a few pixels either way; now and then a jump, as at a restart.
        left += rnd.integer(9) == 0 ? rnd.range(-5000, 5000) : rnd.range(-9, 9);
        // The window is 3000 wide in a room of 12000, so at these limits it hangs over the left or
        // the right edge.
        left = std::clamp(left, -600.0, 11000.0);
        engine::Rect window{left, -600, left + 3000, 800};
        fast.keep_awake(window, keep[0], {k_block, k_shell});
        plain.deactivate_all(keep[1]);
        plain.activate_region(window);
        plain.activate_kind(k_block);
        plain.activate_kind(k_shell);
        // The lists still hold entities destroyed further down, and they are read here and in the
        // alive check. No frame is stepped in this test, and none should be added: after one, that
        // memory may be freed or reused.
        for (size_t n = 0; n < all[0].size(); ++n) {
            ASSERT_EQ(all[0][n]->active(), all[1][n]->active())
                << "entity " << n << " at frame " << frame << " (" << all[0][n]->x << ", " << all[0][n]->y
                << ")";
        }
        // What others do between two windows, the same in both worlds.
        for (int change = 0; change < 6; ++change) {
            // The list grows as entities are made, so the newcomers can be picked too.
            size_t n = static_cast<size_t>(rnd.integer(static_cast<int>(all[0].size()) - 1));
            // Values 0 to 4 change an existing entity, 5 makes a new one and 6 does nothing.
            int what = rnd.integer(6);
            // Drawn outside the loop over the worlds and whether used or not, so both twins get
            // the same numbers.
            double dx = rnd.range(-400, 400), scale = rnd.range(-4, 4);
            for (size_t i = 0; i < 2; ++i) {
                World& w = *worlds[i];
                Entity& e = *all[i][n];
                if (!e.alive()) continue;
                if (what == 0) {
                    e.x += dx;
                    w.moved(e);
                } else if (what == 1) {
                    e.xscale = scale;  // the box changes with no move
                    w.moved(e);
                } else if (what == 2) {
                    w.set_active(e, !e.active());
                } else if (what == 3) {
                    // Blocks and shells are kept awake anywhere, walkers only inside the window.
                    // This moves entities both ways across that line: a block turns into a walker,
                    // a walker into a shell.
                    w.change_kind(e, e.kind == k_walker ? k_shell : k_walker);
                } else if (what == 4) {
                    w.destroy(e);
                }
            }
            // Stands outside the loop over the worlds because make already serves both. The x
            // range reaches 1000 pixels beyond either side of the window.
            if (what == 5)
                make(pick[rnd.integer(4)], left + rnd.range(-1000, 4000), rnd.range(-700, 900), scale);
        }
        // At frames 50, 147 and 244 everything is put to sleep from outside, and at 40, 129 and
        // 218 everything is woken. The next window cannot take its own last result for granted.
        if (frame % 97 == 50) {
            fast.deactivate_all(nullptr);
            plain.deactivate_all(nullptr);
        }
        if (frame % 89 == 40) {
            fast.activate_all();
            plain.activate_all();
        }
    }
}

// A kind changed by another entity's handler takes part in the rest of the phase with its new
// handlers, as it would had it been looked at afresh; in the drawing passes with no canvas too.
TEST_F(Fixture, AKindChangedDuringAPhaseRunsItsNewHandlersInThatPhase) {
    // Numbered on from k_count, so the ids do not collide with the fixture's kinds.
    enum : KindId { k_changer = k_count, k_plain, k_plain2, k_busy };
    auto& ch = kinds.define(k_changer, "changer");
    ch.on.step = [](World& w, Entity&) {
        // After the change no k_plain is left, so first gives null and later frames change
        // nothing.
        if (Entity* p = w.first(k_plain)) w.change_kind(*p, k_busy);
    };
    ch.on.draw = [](World& w, Entity&) {
        if (Entity* p = w.first(k_plain2)) w.change_kind(*p, k_busy);
    };
    kinds.define(k_plain, "plain").sprite = box16;
    kinds.define(k_plain2, "plain2").sprite = box16;
    auto& busy = kinds.define(k_busy, "busy", k_npc);
    busy.sprite = box16;
    busy.on.step = [](World&, Entity& e) { note(e, "busy-step"); };
    busy.on.draw = [](World&, Entity& e) { note(e, "busy-draw"); };
    kinds.finish();

    World world(kinds, sprites);
    world.add_room(small_room("a"));
    world.start();
    // Created first, so that in the step and draw phases it runs before the two entities it
    // changes.
    world.create(k_changer, 0, 0);
    Entity& in_step = world.create(k_plain, 300, 300);
    Entity& in_draw = world.create(k_plain2, 500, 500);
    log.clear();
    world.step_frame();
    std::string a = std::to_string(in_step.serial), b = std::to_string(in_draw.serial);
    // The first entity changes during step and so both steps and draws as busy. The second changes
    // only in the draw phase, after step has passed, and so has no busy-step.
    EXPECT_EQ(log, (std::vector<std::string>{a + ":busy-step", a + ":busy-draw", b + ":busy-draw"}));
    // Filed under the new kind: a class test finds it.
    EXPECT_EQ(world.at_point(305, 305, k_npc), &in_step);
}

// A canvas that writes down the order sprites are drawn in.
struct OrderCanvas : engine::NullCanvas {
    // The x position stands for the entity, so the tests using this canvas give each one a
    // different x.
    void sprite(const engine::SpriteDraw& d) override { xs.push_back(d.x); }
    std::vector<double> xs;
};

TEST_F(Fixture, DrawingGoesDeeperFirstAndOlderFirstAsDepthsChange) {
    World world(kinds, sprites);
    world.add_room(small_room("a"));
    world.start();
    OrderCanvas canvas;
    world.set_canvas(&canvas);
    Entity& a = world.create(k_solid, 1, 0);
    Entity& b = world.create(k_solid, 2, 0);
    Entity& c = world.create(k_solid, 3, 0);
    // Steps one frame and returns a copy of the order, so the next call can clear the canvas.
    auto frame = [&] {
        canvas.xs.clear();
        world.step_frame();
        return canvas.xs;
    };
    EXPECT_EQ(frame(), (std::vector<double>{1, 2, 3}));
    b.depth = 5;
    // A larger depth is drawn earlier: b at 5 comes first, while a and c, still equal, keep their
    // order of creation.
    EXPECT_EQ(frame(), (std::vector<double>{2, 1, 3}));
    c.depth = 5;
    a.depth = 9;
    // a at 9 leads; b and c tie at 5 and the older b goes first.
    EXPECT_EQ(frame(), (std::vector<double>{1, 2, 3}));
    world.create(k_solid, 4, 0).depth = 7;  // a newcomer takes its place at once
    b.visible = false;
    // The newcomer at 7 falls between a at 9 and c at 5, and the hidden b is left out.
    EXPECT_EQ(frame(), (std::vector<double>{1, 4, 3}));
    world.set_active(a, false);
    EXPECT_EQ(frame(), (std::vector<double>{4, 3}));

    // With no canvas the drawing handlers run (they keep state) but nothing is drawn.
    world.set_canvas(nullptr);
    // The fifth entity of this world, hence the serial 5 looked for below.
    world.create(k_logger, 5, 0);
    log.clear();
    world.step_frame();
    EXPECT_NE(std::find(log.begin(), log.end(), "5:draw"), log.end());
    EXPECT_EQ(static_cast<engine::NullCanvas&>(world.canvas()).sprites, 0);
}

// The animation wraps to what the remainder of the frame count gives, whatever the speed.
TEST_F(Fixture, TheAnimationWrapsToTheRemainder) {
    World world(kinds, sprites);
    world.add_room(small_room("a"));
    world.start();
    struct Case {
        // With four frames, 3.6 + 0.7 = 4.3 gives 0.3 and 0.5 + 9.25 = 9.75 gives 1.75. Going
        // backwards, 0.2 - 0.5 = -0.3 gives 3.7, and 1 - 9 = -8 gives 0.
        double index, speed, want;
    } cases[] = {{3.6, 0.7, 0.3}, {3, 1, 0}, {0.5, 9.25, 1.75}, {0.2, -0.5, 3.7}, {1, -9, 0}};
    for (const Case& c : cases) {
        Entity& e = world.create(k_solid, 0, 0);  // four frames
        e.image_index = c.index;
        e.image_speed = c.speed;
        world.step_frame();
        EXPECT_NEAR(e.image_index, c.want, 1e-12) << c.index << " + " << c.speed;
        // Forwards, the result must equal fmod to within rounding. fmod keeps the sign of its
        // first argument, -0.3 rather than 3.7, so for negative speeds the line compares the index
        // with itself and the check above decides.
        EXPECT_DOUBLE_EQ(e.image_index, c.speed > 0 ? std::fmod(c.index + c.speed, 4) : e.image_index);
        world.destroy(e);
    }
}

// A box ending on a cell's edge is not filed in the next cell: half-open, as the boxes are.
TEST(SpatialGrid, ABoxEndingOnACellEdgeStaysOutOfTheNextCell) {
    engine::SpatialGrid grid;
    grid.reset(640, 640);
    Entity tile;
    // The grid is used here without a world, so the kind it files under is set by hand.
    tile.kind = 0;
    grid.refile(tile, {64, 64, 128, 128});
    // Counts calls, not distinct entities, so a tile reported twice would show as 2.
    auto seen = [&](engine::Rect r) {
        int n = 0;
        grid.visit(r, [&](const engine::GridEntry&) { ++n; });
        return n;
    };
    EXPECT_EQ(seen({0, 0, 640, 640}), 1) << "filed in one cell";
    // This query starts at x = 128, exactly where the tile ends; the next one does the same for y.
    EXPECT_EQ(seen({128, 64, 192, 128}), 0);
    EXPECT_EQ(seen({64, 128, 128, 192}), 0);
    // A rectangle with no area still looks into the cell its point lies in, which is what a point
    // query needs.
    EXPECT_EQ(seen({127, 127, 127, 127}), 1);
    int other_kind = 0;
    grid.visit(
        {0, 0, 640, 640}, [](KindId k) { return k != 0; }, [&](const engine::GridEntry&) { ++other_kind; });
    EXPECT_EQ(other_kind, 0) << "a query for other kinds passes the tile's list by";
    grid.remove(tile);
    EXPECT_EQ(seen({0, 0, 640, 640}), 0);
}

TEST_F(Fixture, BoxDistanceAndMirroredBoxes) {
    World world(kinds, sprites);
    world.add_room(small_room("a"));
    world.start();
    Entity& a = world.create(k_solid, 0, 0);
    Entity& b = world.create(k_solid, 19, 20);  // 3 right and 4 below a's 16x16 box
    // The gaps are 19 - 16 = 3 and 20 - 16 = 4, so the distance between the boxes is 5.
    EXPECT_DOUBLE_EQ(world.box_distance(a, b), 5.0);
    b.x = 10;
    // The boxes now overlap in x, so only the vertical gap of 4 counts. No call to moved is
    // needed: the distance is taken from the current fields.
    EXPECT_DOUBLE_EQ(world.box_distance(a, b), 4.0);
    a.xscale = -2;  // mirrored about the origin and doubled: [-32, 0)
    engine::Rect r = world.box(a);
    EXPECT_DOUBLE_EQ(r.left, -32);
    EXPECT_DOUBLE_EQ(r.right, 0);
}

// Friction takes the speed from 4 to 3, gravity then adds 0.5 downwards, and the position moves by
// the new values, to 103 and 100.5. Moving first would have given x = 104.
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
