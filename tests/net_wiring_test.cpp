// The networked mode as the game puts it together: an engine entity made in the real game gets the
// traversal layer, configured with the master-server setting.
#include "game_fixture.h"
#include "net/engine/vorn.h"
#include "net/engine/vorn_state.h"
#include "session/net_kinds.h"

namespace {

using NetWiring = testing_game::GameFixture;

TEST_F(NetWiring, TheEngineEntityComesWithTheTraversalLayerAndGoesAlongIntoEveryRoom) {
    boot("", "hd_level");
    engine::Entity& v = world().create(game::k::vorn, 0, 0);
    net::VornState* s = net::vorn_object_state(world());
    ASSERT_TRUE(s);
    EXPECT_EQ(net::vorn_object(world()), &v);
    EXPECT_EQ(s->use_skarn, 1);
    EXPECT_TRUE(s->traversal) << "vorn_init attached the game's traversal layer";
    EXPECT_EQ(s->skarn_master_ip, "127.0.0.1");
    EXPECT_EQ(s->global_timeout, 60 * 60);
    world().goto_room(world().find_room("hd_level2"));
    frame();
    EXPECT_EQ(net::vorn_object(world()), &v) << "the engine entity persists across rooms";
}

}  // namespace
