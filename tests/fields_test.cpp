// The game fields: only an entity of a game kind has them, and a change of kind keeps all of them.
#include <gtest/gtest.h>

#include <memory>

#include "engine/world.h"
#include "game/fields.h"
#include "small_world.h"

namespace {

using engine::Entity;
using engine::KindId;
using engine::World;

enum : KindId { k_walker, k_attacker, k_foreign };

// Shares the base class with game::Fields but is unrelated to it, so a non-null data pointer alone
// does not prove that an entity has game fields.
struct ForeignData final : engine::EntityData {
    int value = 7;
};

struct FieldsTest : ::testing::Test {
    // Members are destroyed in reverse order, so the world goes before the sprites and kinds it
    // was built from.
    engine::SpriteBank sprites;
    engine::KindTable kinds;
    std::unique_ptr<World> world;

    void SetUp() override {
        // Walker and attacker name no maker of their own and so get game::Fields from this
        // default; foreign overrides it below.
        kinds.set_default_data(
            []() -> std::unique_ptr<engine::EntityData> { return std::make_unique<game::Fields>(); });
        kinds.define(k_walker, "walker");
        kinds.define(k_attacker, "attacker");
        kinds.define(k_foreign, "foreign").make_data = []() -> std::unique_ptr<engine::EntityData> {
            return std::make_unique<ForeignData>();
        };
        kinds.finish();
        world = std::make_unique<World>(kinds, sprites);
        world->add_room(testkit::small_room());
        world->start();
    }
};

TEST_F(FieldsTest, AKindWithoutGameFieldsCannotBeReadAsIfItHadThem) {
    Entity& walker = world->create(k_walker, 0, 0);
    Entity& foreign = world->create(k_foreign, 0, 0);
    EXPECT_NE(game::fields_if(walker), nullptr);
    EXPECT_EQ(game::fields_if(foreign), nullptr);
    // Now the pointer itself is null, a separate case from data of the wrong type.
    foreign.data.reset();
    EXPECT_EQ(game::fields_if(foreign), nullptr) << "no data at all";
    // The death test runs the call in a child process, so the abort does not end this test run.
    EXPECT_DEATH(game::fields(foreign), "has no game fields");
}

// The coming enemies turn into their attack or dead forms and back: every field goes along.
TEST_F(FieldsTest, AChangeOfKindKeepsEveryField) {
    Entity& e = world->create(k_walker, 0, 0);
    game::Fields& before = game::fields(e);
    before.hp = 3;
    before.gotodir = 1;
    before.grounded = true;
    before.jumps_used = 2;
    before.spriteattack = 4;
    before.vorn_mp_id = "abcdefgh";
    // There and back, so a loss in either direction would show in the checks below.
    world->change_kind(e, k_attacker);
    world->change_kind(e, k_walker);
    const game::Fields& after = game::fields(e);
    // Equal values could also come from a copy; equal addresses show that references taken before
    // the change still refer to the entity's record.
    EXPECT_EQ(&after, &before) << "the same record";
    EXPECT_EQ(after.hp, 3);
    EXPECT_EQ(after.gotodir, 1);
    EXPECT_TRUE(after.grounded);
    EXPECT_EQ(after.jumps_used, 2);
    EXPECT_EQ(after.spriteattack, 4);
    EXPECT_EQ(after.vorn_mp_id, "abcdefgh");
}

}  // namespace
