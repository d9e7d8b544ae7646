// One frame of a crowded room: movers that each make five collision queries, and the activity window
// rebuilt every frame (everything deactivated, a 3000-pixel band reactivated). The band holds the
// same number of entities whatever the room's size, so the two sizes show that a frame costs what
// lies in the band, not what the room holds.
#include <benchmark/benchmark.h>

#include "engine/world.h"

namespace {

using engine::Entity;
using engine::KindId;
using engine::World;

enum : KindId { k_solid, k_wall, k_mover, k_keeper, k_count };

void mover_step(World& w, Entity& e) {
    // Five queries, as a walker makes: ahead, below, the ground probe, above, and a point test.
    if (w.meets(e, e.hspeed, 0, k_solid)) e.hspeed = -e.hspeed;
    bool ground = w.meets(e, 0, 1, k_solid);
    bool ahead = w.meets(e, e.hspeed * 8, 32, k_solid);
    Entity* head = w.meeting(e, 0, -4, k_solid);  // the block bumped, as the player's head test needs
    bool point = w.at_point(e.x, e.y + 20, k_solid) != nullptr;
    if (!ground && !ahead && !head && !point) e.vspeed = 0;
}

void keeper_step(World& w, Entity& e) {
    // The player's activity window: a 3000-pixel band starting 600 pixels left of the view.
    w.deactivate_all(&e);
    w.activate_region({e.x - 600, -600, e.x + 2400, w.room_height()});
}

struct Room {
    engine::SpriteBank sprites;
    engine::KindTable kinds;
    std::unique_ptr<World> world;

    // `copies` repeats a 3000-pixel stretch holding 5,000 entities (500 of them movers) along the room.
    explicit Room(int copies) {
        engine::Sprite box;
        box.name = "box";
        box.width = box.height = 32;
        box.mask = {0, 0, 32, 32};
        box.frames.resize(1);
        auto id = sprites.add(box);
        kinds.define(k_solid, "solid");
        kinds.define(k_wall, "wall", k_solid).sprite = id;
        auto& mover = kinds.define(k_mover, "mover");
        mover.sprite = id;
        mover.on.step = mover_step;
        kinds.define(k_keeper, "keeper").on.step = keeper_step;
        kinds.finish();
        world = std::make_unique<World>(kinds, sprites);
        engine::RoomDef r;
        r.name = "bench";
        r.width = 3000 * copies;
        r.height = 1500;
        world->add_room(r);
        world->start();
        engine::Random rnd(3);
        for (int c = 0; c < copies; ++c) {
            double x0 = 3000.0 * c;
            for (int i = 0; i < 4500; ++i) world->create(k_wall, x0 + rnd.real(3000), rnd.real(1500));
            for (int i = 0; i < 500; ++i) {
                Entity& m = world->create(k_mover, x0 + rnd.real(3000), rnd.real(1500));
                m.hspeed = rnd.range(-3, 3);
            }
        }
        world->create(k_keeper, 600, 0);
    }
};

void BM_CrowdedFrame(benchmark::State& state) {
    Room room(static_cast<int>(state.range(0)));
    for (auto _ : state) room.world->step_frame();
    state.counters["entities"] = room.world->entity_count();
    state.counters["active"] = room.world->active_count();
}
BENCHMARK(BM_CrowdedFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
