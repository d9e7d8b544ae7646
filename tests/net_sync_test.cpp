// Synchronised entities between engines on real loopback sockets, stepped alternately: a server and
// two clients, each a world of its own with a few small test kinds that declare their groups as the
// game's kinds do. The copy that the first update creates and moves, the tolerance, what a group of
// changes sends, the rooms that decide who sees what, the server's backups and temporary copies,
// removals, what a peer may not write, and a copy that keeps up over a lossy link.
#include "net/engine/mp.h"
#include "net/engine/room_sync.h"
#include "net_peers.h"

namespace {

using engine::NetValue;
using net_peers::Peer;
using net_peers::step_all;
using net_peers::step_until;

constexpr int kRate = 5;                                  // G = 300 steps
constexpr engine::KindId kToken = game::k::count;         // every kind of group
constexpr engine::KindId kRunner = game::k::count + 1;    // the same, persistent
constexpr engine::KindId kBanner = game::k::count + 2;    // stay-alive and persistent
constexpr engine::KindId kStranger = game::k::count + 3;  // a kind that does not synchronise
constexpr engine::KindId kDot = game::k::count + 4;       // a position alone

void token_create(engine::World& w, engine::Entity& self) {
    net::mp_sync(w, self);
    net::mp_addPosition(w, self, "Pos", 1);
    net::mp_setType(w, self, "Pos", net::sync_changes);
    net::mp_tolerance(w, self, "Pos", 15);
    net::mp_add(w, self, "label", "label", 11, 0);
    net::mp_setType(w, self, "label", net::sync_signed);
    net::mp_tolerance(w, self, "label", 50);
    net::mp_add(w, self, "on", "on", 10, 0);
    net::mp_setType(w, self, "on", net::sync_signed);
    net::mp_tolerance(w, self, "on", 50);
    net::mp_add(w, self, "stats", "a,b,c", 3, 0);
    net::mp_setType(w, self, "stats", net::sync_changes);
    if (net::vorn_isLocal(w, self) == 1) {
        net::mp_map_syncIn(w, self, "label", std::string("hello"));
        net::mp_map_syncIn(w, self, "on", std::int64_t{1});
        for (const char* v : {"a", "b", "c"}) net::mp_map_syncIn(w, self, v, std::int64_t{v[0] - 'a' + 1});
    }
}
// A copy takes its mapped field out of its variables.
void token_end_step(engine::World& w, engine::Entity& self) {
    if (net::vorn_isLocal(w, self) == 1) return;
    const NetValue a = net::mp_map_syncOut(w, self, "a", std::int64_t{-1});
    game::fields(self).hp = static_cast<double>(std::get<std::int64_t>(a));
}

void dot_create(engine::World& w, engine::Entity& self) {
    net::mp_sync(w, self);
    net::mp_addPosition(w, self, "Pos", 1);
    net::mp_setType(w, self, "Pos", net::sync_changes);
    net::mp_tolerance(w, self, "Pos", 15);
}

void banner_create(engine::World& w, engine::Entity& self) {
    net::mp_sync(w, self);
    net::mp_stayAlive(w, self);
    net::mp_add(w, self, "text", "text", 11, 5);
    net::mp_setType(w, self, "text", net::sync_changes);
    if (net::vorn_isLocal(w, self) == 1) net::mp_map_syncIn(w, self, "text", std::string("hi"));
}

engine::KindTable& sync_kinds() {
    static engine::KindTable table = [] {
        engine::KindTable t;
        t.set_default_data(
            []() -> std::unique_ptr<engine::EntityData> { return std::make_unique<game::Fields>(); });
        net::GameSeam seam = game::net_seam();
        seam.synchronised_kinds = {kToken, kRunner, kBanner, kDot};
        net::define_vorn_kind(t, game::k::vorn, seam);
        for (const auto& [id, name] :
             {std::pair{kToken, "token"}, {kRunner, "runner"}, {kStranger, "stranger"}}) {
            auto& k = t.define(id, name);
            k.on.create = token_create;
            k.on.end_step = token_end_step;
            k.persistent = id == kRunner;
        }
        auto& banner = t.define(kBanner, "banner");
        banner.on.create = banner_create;
        banner.persistent = true;
        t.define(kDot, "dot").on.create = dot_create;
        t.finish();
        return t;
    }();
    return table;
}

// One INSTANCE_VARGROUP as it went over the wire.
struct Wire {
    std::string envelope;  // the packet hash of a signed one, empty for a plain one
    std::string hash, owner, group;
    int object = 0, datatype = 0;
    std::vector<std::optional<NetValue>> slots;
    std::vector<std::pair<std::string, NetValue>> pairs;
    std::size_t size = 0;
};

std::optional<Wire> parse(const std::vector<std::uint8_t>& bytes) {
    auto b = engine::ByteBuffer::from_bytes(std::span(bytes));
    Wire u;
    u.size = bytes.size();
    auto id = b.read_s8();
    if (id == 126) {
        u.envelope = b.read_string().value_or("");
        id = b.read_s8();
    }
    if (id != 105) return std::nullopt;
    u.hash = *b.read_string();
    u.owner = *b.read_string();
    u.group = *b.read_string();
    u.object = *b.read_u16();
    b.read_bool();
    b.read_f32();
    u.datatype = *b.read_u16();
    if (u.datatype == 102) {
        for (int i = 0; i < 2; ++i)
            u.slots.push_back(*b.read_bool() ? b.read(engine::DataType::f32) : std::nullopt);
    } else {
        const int count = *b.read_u8();
        for (int i = 0; i < count; ++i) {
            std::string name = *b.read_string();
            u.pairs.emplace_back(name, *b.read(*engine::data_type_from_code(u.datatype)));
        }
    }
    return u;
}

// The updates of one group that a peer sent from the datagram `from` on, each signed packet once.
std::vector<Wire> updates(const Peer& p, std::size_t from, const std::string& group) {
    std::vector<Wire> out;
    std::vector<std::string> seen;
    for (std::size_t i = from; i < p.network->sent.size(); ++i) {
        auto u = parse(p.network->sent[i].bytes);
        if (!u || u->group != group) continue;
        if (!u->envelope.empty()) {
            if (std::find(seen.begin(), seen.end(), u->envelope) != seen.end()) continue;
            seen.push_back(u->envelope);
        }
        out.push_back(*u);
    }
    return out;
}

net::CommandList update(const std::string& hash, const std::string& owner, int object, double x, double y) {
    using engine::DataType;
    net::CommandList list;
    const auto add = [&](DataType t, NetValue v) {
        list.emplace_back();
        list.back().type = t;
        list.back().value = std::move(v);
    };
    add(DataType::s8, std::int64_t{105});
    add(DataType::string, hash);
    add(DataType::string, owner);
    add(DataType::string, std::string("Pos"));
    add(DataType::u16, std::int64_t{object});
    add(DataType::boolean, std::int64_t{0});
    add(DataType::f32, 0.0);
    add(DataType::u16, std::int64_t{102});
    add(DataType::boolean, std::int64_t{1});
    add(DataType::f32, x);
    add(DataType::boolean, std::int64_t{1});
    add(DataType::f32, y);
    return list;
}

// Sends a datagram from the peer's own socket, as a peer that writes its own would.
void send_raw(Peer& from, const Peer& to, const net::CommandList& list) {
    engine::ByteBuffer b;
    ASSERT_TRUE(net::fill_buffer(b, list));
    from.s->network->send_to(from.s->socketOrServer, "127.0.0.1", to.port(), b);
}

class Sync : public ::testing::Test {
protected:
    Peer server{kRate, 0, 0, sync_kinds()}, a{kRate, 0, 0, sync_kinds()}, b{kRate, 0, 0, sync_kinds()};

    void SetUp() override {
        for (Peer* p : {&server, &a, &b}) {
            engine::RoomDef room;
            room.name = "net_room2";
            room.frame_rate = kRate;
            p->world->add_room(room);
        }
        ASSERT_EQ(server.start_server(2), 1);
        ASSERT_EQ(a.start_client(server), 1);
        ASSERT_EQ(b.start_client(server), 1);
        ASSERT_TRUE(step_until({&a, &server, &b}, 60, [&] {
            return !a.s->playerhash.empty() && !b.s->playerhash.empty() &&
                   server.s->playerrooms->contains(a.key()) && server.s->playerrooms->contains(b.key());
        }));
    }
    void frames(int n) { step_all({&a, &server, &b}, n); }
    static std::string hash_of(Peer& p, engine::EntityId id) {
        return game::fields(*p.world->get(id)).vorn_mp_id;
    }
    static engine::Entity* copy(Peer& p, const std::string& hash) {
        const engine::EntityId* id = p.s->globalInstances.find(hash);
        return id ? p.world->get(*id) : nullptr;
    }
    // Makes an entity on the peer and waits until the others that should see it hold its copy.
    std::string make(Peer& owner, engine::KindId kind, double x, double y, std::initializer_list<Peer*> seers,
                     engine::EntityId* id = nullptr) {
        const engine::EntityId made = owner.world->create(kind, x, y).id;
        if (id) *id = made;
        const std::string hash = hash_of(owner, made);
        EXPECT_TRUE(step_until({&a, &server, &b}, 20,
                               [&] {
                                   return std::all_of(seers.begin(), seers.end(), [&](Peer* p) {
                                       const engine::Entity* c = copy(*p, hash);
                                       return c && c->x == x && c->y == y;
                                   });
                               }))
            << "copies of " << hash;
        return hash;
    }
};

TEST_F(Sync, FirstUpdateCreatesTheCopyAtTheStartPointAndTheToleranceDecidesWhatIsTaken) {
    engine::EntityId id;
    const std::string hash = make(a, kToken, 300, 200, {&server, &b}, &id);
    for (Peer* p : {&server, &b}) {
        engine::Entity* c = copy(*p, hash);
        EXPECT_EQ(c->kind, kToken);
        EXPECT_EQ(c->xstart, -100);
        EXPECT_EQ(c->ystart, -100);
        EXPECT_EQ(game::fields(*c).vorn_mp_player, a.s->playerhash);
        EXPECT_EQ(net::vorn_isLocal(*p->world, *c), 0);
        EXPECT_FALSE(p->s->localInstances.contains(hash));
    }
    EXPECT_EQ(net::vorn_isLocal(*a.world, *a.world->get(id)), 1);
    EXPECT_TRUE(std::none_of(b.s->grouplist->begin(), b.s->grouplist->end(), [&](const auto& g) {
        return g->instancehash == hash;
    })) << "a client never sends the groups of another player's entity";

    engine::Entity& own = *a.world->get(id);
    own.x = 310;  // 10 away: within the tolerance of 15
    frames(6);
    EXPECT_EQ(copy(server, hash)->x, 300);
    EXPECT_EQ(copy(b, hash)->x, 300);
    own.x = 325;  // 25 away from what the copies hold
    frames(6);
    EXPECT_EQ(copy(server, hash)->x, 325);
    EXPECT_EQ(copy(b, hash)->x, 325);

    // A text and a flag are taken whatever their group's tolerance.
    net::mp_map_syncIn(*a.world, own, "label", std::string("world"));
    net::mp_map_syncIn(*a.world, own, "on", std::int64_t{0});
    frames(6);
    for (Peer* p : {&server, &b}) {
        EXPECT_EQ(net::mp_map_syncOut(*p->world, *copy(*p, hash), "label", std::string()), NetValue("world"));
        EXPECT_EQ(net::mp_map_syncOut(*p->world, *copy(*p, hash), "on", std::int64_t{-1}),
                  NetValue(std::int64_t{0}));
    }
}

TEST_F(Sync, AGroupOfChangesSendsOnlyWhatChangedAndAForcedSendCarriesEverything) {
    engine::EntityId id;
    const std::string hash = make(a, kToken, 300, 200, {&server, &b}, &id);
    frames(4);  // the first updates' resends are over
    std::size_t mark = a.network->sent.size();
    frames(8);
    EXPECT_TRUE(updates(a, mark, "Pos").empty()) << "an entity that does not move sends nothing";
    EXPECT_TRUE(updates(a, mark, "stats").empty());
    EXPECT_EQ(updates(a, mark, "label").size(), 8u) << "interval 0, every value, every frame";

    engine::Entity& own = *a.world->get(id);
    own.x = 340;
    net::mp_map_syncIn(*a.world, own, "b", std::int64_t{7});
    mark = a.network->sent.size();
    frames(3);
    const auto pos = updates(a, mark, "Pos");
    ASSERT_EQ(pos.size(), 1u);
    EXPECT_EQ(pos[0].slots[0], NetValue(340.0));
    EXPECT_FALSE(pos[0].slots[1].has_value()) << "the unchanged y travels as a 0 flag";
    const auto stats = updates(a, mark, "stats");
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].pairs, (std::vector<std::pair<std::string, NetValue>>{{"b", std::int64_t{7}}}));
    EXPECT_EQ(copy(b, hash)->x, 340);
    EXPECT_EQ(net::mp_map_syncOut(*b.world, *copy(b, hash), "b", std::int64_t{0}), NetValue(std::int64_t{7}));

    mark = a.network->sent.size();
    net::vorn_forceSyncLocalInstances(*a.world, *a.s, a.s->playerhash);
    const auto forced_pos = updates(a, mark, "Pos");
    ASSERT_EQ(forced_pos.size(), 1u);
    EXPECT_TRUE(forced_pos[0].slots[0] && forced_pos[0].slots[1]);
    EXPECT_EQ(forced_pos[0].size, 52u) << "a full position update in its envelope";
    const auto forced_stats = updates(a, mark, "stats");
    ASSERT_EQ(forced_stats.size(), 1u);
    EXPECT_EQ(forced_stats[0].pairs.size(), 3u);
}

TEST_F(Sync, RoomsDecideWhoSeesWhatAndTheServerKeepsBackups) {
    const std::string ta = make(a, kToken, 100, 100, {&server, &b});
    const std::string banner = make(a, kBanner, -100, -100, {&server, &b});  // it has no position group
    engine::EntityId rb_id;
    const std::string rb = make(b, kRunner, 200, 200, {&server, &a}, &rb_id);

    // b enters the second room; its persistent runner goes along.
    b.world->goto_room(1);
    frames(8);
    EXPECT_EQ(*server.s->playerrooms->find(b.key()), 1);
    ASSERT_TRUE(server.s->globalInstances.contains(rb));
    EXPECT_EQ(copy(server, rb), nullptr) << "the server is not in b's room";
    EXPECT_TRUE(server.s->serverBackup->contains(rb));
    EXPECT_EQ(copy(a, rb), nullptr);
    EXPECT_FALSE(a.s->globalInstances.contains(rb));
    EXPECT_FALSE(b.s->globalInstances.contains(ta)) << "b let go of the copies of its old room";
    ASSERT_NE(copy(b, banner), nullptr) << "a stay-alive entity stays through any room change";
    ASSERT_NE(b.world->get(rb_id), nullptr);

    // Updates of a's token no longer reach b; b's runner changes only the server's backup.
    a.world->get(*a.s->globalInstances.find(ta))->x = 150;
    b.world->get(rb_id)->x = 400;
    net::mp_map_syncIn(*a.world, *copy(a, banner), "text", std::string("still here"));
    frames(8);
    EXPECT_FALSE(b.s->globalInstances.contains(ta));
    EXPECT_EQ(copy(server, rb), nullptr);
    EXPECT_EQ(*server.s->serverBackup->find(rb)->backupVars.find("x"), NetValue(400.0));
    EXPECT_EQ(copy(a, rb), nullptr);
    EXPECT_EQ(net::mp_map_syncOut(*b.world, *copy(b, banner), "text", std::string()), NetValue("still here"));

    // An entity new to the server whose owner is elsewhere: a copy for one update, then only its backup.
    const engine::EntityId fresh_id = b.world->create(kToken, 50, 60).id;
    const std::string fresh = hash_of(b, fresh_id);
    frames(4);
    EXPECT_TRUE(server.logged("vorn_serverRecieveVarGroup - WARNING - Deleted a temporary instance."));
    ASSERT_TRUE(server.s->globalInstances.contains(fresh));
    EXPECT_EQ(copy(server, fresh), nullptr);
    EXPECT_TRUE(server.s->serverBackup->contains(fresh));
    EXPECT_EQ(server.world->count_of_kind(kToken), 1) << "only a's token has a copy on the server";

    // The server enters b's room: its copies come back from the backups, at their last values.
    server.world->goto_room(1);
    frames(2);
    engine::Entity* back = copy(server, rb);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, 400);
    EXPECT_EQ(back->y, 200);
    EXPECT_EQ(back->xstart, -100);
    EXPECT_EQ(game::fields(*back).hp, 1) << "its end step took its variable out at once";
    ASSERT_NE(copy(server, fresh), nullptr);
    EXPECT_EQ(copy(server, fresh)->x, 50);
    EXPECT_EQ(copy(server, ta), nullptr) << "a's token stays behind in a's room, as a backup";
    EXPECT_TRUE(server.s->serverBackup->contains(ta));
    EXPECT_NE(copy(server, banner), nullptr);

    // a follows: the server sends it the entities of the room, and a's token goes away from the others.
    a.world->goto_room(1);
    frames(8);
    EXPECT_NE(copy(a, rb), nullptr);
    EXPECT_NE(copy(a, fresh), nullptr);
    EXPECT_EQ(copy(a, rb)->x, 400);
}

TEST_F(Sync, RemovalOnUnsyncAndOnRoomEnd) {
    engine::EntityId t1, t2;
    const std::string h1 = make(a, kToken, 10, 10, {&server, &b}, &t1);
    const std::string h2 = make(a, kToken, 20, 20, {&server, &b}, &t2);

    net::mp_unsync(*a.world, *a.world->get(t1));
    EXPECT_FALSE(a.s->globalInstances.contains(h1));
    EXPECT_NE(a.world->get(t1), nullptr) << "unsyncing does not destroy the owner's entity";
    frames(4);
    for (Peer* p : {&server, &b}) {
        EXPECT_FALSE(p->s->globalInstances.contains(h1));
        EXPECT_EQ(p->world->count_of_kind(kToken), 1);
    }
    EXPECT_FALSE(server.s->serverBackup->contains(h1));

    a.world->goto_room(1);
    frames(4);
    for (Peer* p : {&server, &b}) {
        EXPECT_FALSE(p->s->globalInstances.contains(h2));
        EXPECT_EQ(p->world->count_of_kind(kToken), 0);
    }
    EXPECT_FALSE(server.s->serverBackup->contains(h2));
    EXPECT_TRUE(std::none_of(server.s->grouplist->begin(), server.s->grouplist->end(),
                             [&](const auto& g) { return g->instancehash == h1 || g->instancehash == h2; }));
    EXPECT_TRUE(b.logged("Server said, remove instance " + h2 + "!"));
}

TEST_F(Sync, DepartureRemovesThePlayersEntitiesEverywhere) {
    const std::string h = make(a, kRunner, 10, 10, {&server, &b});
    net::vorn_serverKickClient(*server.world, *server.s, a.key());
    frames(4);
    EXPECT_FALSE(server.s->globalInstances.contains(h));
    EXPECT_FALSE(server.s->serverBackup->contains(h));
    EXPECT_EQ(server.world->count_of_kind(kRunner), 0);
    EXPECT_FALSE(b.s->globalInstances.contains(h));
    EXPECT_EQ(b.world->count_of_kind(kRunner), 0);
}

TEST_F(Sync, NothingAPeerSendsWritesOrRemovesWhatItDoesNotOwn) {
    const std::string rb = make(b, kRunner, 200, 200, {&server, &a});
    const std::size_t known = server.s->globalInstances.size();
    send_raw(a, server, update(rb, b.s->playerhash, kRunner, 900, 900));  // b's entity, b's hash
    send_raw(a, server, update(rb, a.s->playerhash, kRunner, 900, 900));  // b's entity, a's own hash
    send_raw(a, server, update("zzzzzzzz", b.s->playerhash, kRunner, 900, 900));
    send_raw(a, server, update("yyyyyyyy", server.s->playerhash, kRunner, 900, 900));
    send_raw(a, server, net::player_message(net::vorn_packet::CLIENT_INSTANCEREMOVED, rb));
    for (const int object : {static_cast<int>(kStranger), 9999})
        send_raw(a, server, update("xxxxxxx" + std::to_string(object % 10), a.s->playerhash, object, 5, 5));
    frames(6);
    EXPECT_EQ(server.count("not the sender's own player"), 3);
    EXPECT_EQ(server.count("belongs to " + b.s->playerhash), 1);
    EXPECT_EQ(server.count("it is not one of the sender's own"), 1);
    EXPECT_EQ(server.count("is no kind that synchronises"), 2);
    EXPECT_EQ(server.s->globalInstances.size(), known);
    EXPECT_EQ(server.world->count_of_kind(kStranger), 0);
    for (Peer* p : {&server, &a}) {
        ASSERT_NE(copy(*p, rb), nullptr);
        EXPECT_EQ(copy(*p, rb)->x, 200);
    }

    // A client takes no kind it does not know from the server either.
    send_raw(server, a, update("wwwwwwww", b.s->playerhash, 9999, 5, 5));
    frames(2);
    EXPECT_EQ(a.count("is no kind that synchronises"), 1);
    EXPECT_FALSE(a.s->globalInstances.contains("wwwwwwww"));
}

// 30% of the datagrams lost each way while an entity moves 3 pixels a frame; once the loss stops, the
// copies are never further behind than the tolerance and one interval's motion.
TEST_F(Sync, ACopyKeepsUpOnceALossyLinkRecovers) {
    engine::EntityId id;
    const std::string hash = make(a, kDot, 0, 300, {&server, &b}, &id);
    for (Peer* p : {&server, &a, &b}) {
        p->s->debuglevel = 3;
        p->network->faults(0.3, 0, 0);
    }
    engine::Entity* own = a.world->get(id);
    const auto move = [&](int n, bool check) {
        for (int f = 0; f < n; ++f) {
            own->x += 3;
            frames(1);
            if (!check) continue;
            for (Peer* p : {&server, &b}) {
                const engine::Entity* c = copy(*p, hash);
                ASSERT_NE(c, nullptr);
                EXPECT_LE(own->x - c->x, 15 + 2 * 3) << "frame " << f;
                EXPECT_GE(own->x - c->x, 0);
                EXPECT_EQ(c->y, 300);
            }
        }
    };
    move(150, false);
    for (Peer* p : {&server, &a, &b}) p->network->faults(0, 0, 0);
    move(2, false);  // what was in flight when the loss stopped
    move(100, true);
}

// Eight players with twenty entities each, all moving every frame: whatever a frame brings the
// server (the updates, their resends and the acknowledgements of what it relays) fits the socket's
// receive queue and is read in the next poll, so nothing is dropped or left to pile up behind the next
// frame's datagrams, and every peer holds every entity.
TEST(SyncLoad, EightPlayersOfTwentyMovingEntitiesLeaveNoBacklog) {
    Peer server{kRate, 0, 0, sync_kinds()};
    std::vector<std::unique_ptr<Peer>> clients;
    ASSERT_EQ(server.start_server(8), 1);
    if (server.network->receive_buffer(server.s->socketOrServer) < 2 * 1024 * 1024)
        GTEST_SKIP() << "the system grants the engine's socket a receive queue too small for the frame";
    for (int c = 0; c < 8; ++c) {
        clients.push_back(std::make_unique<Peer>(kRate, 0, 0, sync_kinds()));
        ASSERT_EQ(clients.back()->start_client(server), 1);
    }
    const auto frame = [&] {
        for (auto& c : clients) c->step();
        server.step();
    };
    for (int f = 0; f < 60 && server.s->playerrooms->size() < 9; ++f) frame();
    ASSERT_EQ(server.s->playerrooms->size(), 9u);
    std::vector<std::pair<Peer*, engine::EntityId>> movers;
    for (auto& c : clients)
        for (int i = 0; i < 20; ++i) movers.emplace_back(c.get(), c->world->create(kDot, 40.0 * i, 100).id);
    const auto move = [&](int n) {
        for (int f = 0; f < n; ++f) {
            for (auto& [p, id] : movers) p->world->get(id)->x += 30;
            frame();
        }
    };
    move(8);
    server.network->largest_poll = 0;
    move(4);
    EXPECT_GT(server.network->largest_poll, 1000u) << "the load it is meant to carry";
    EXPECT_LT(server.network->largest_poll, server.network->max_datagrams_per_poll());
    EXPECT_EQ(server.s->globalInstances.size(), 160u);
    for (auto& c : clients) EXPECT_EQ(c->s->globalInstances.size(), 160u);
    for (auto& [p, id] : movers) {
        const std::string& hash = game::fields(*p->world->get(id)).vorn_mp_id;
        const engine::EntityId* copy = server.s->globalInstances.find(hash);
        ASSERT_NE(copy, nullptr);
        EXPECT_LE(std::abs(server.world->get(*copy)->x - p->world->get(id)->x), 30) << "up to date";
    }
}

// The bound holds: a flood is read a bounded number of datagrams at a time, the rest in later polls.
TEST(SyncLoad, ADatagramFloodIsReadABoundAtATime) {
    engine::Network n;
    const int in = n.create_udp_socket("127.0.0.1", 0);
    const int out = n.create_udp_socket("127.0.0.1", 0);
    n.set_max_datagrams_per_poll(40);
    const std::vector<std::uint8_t> ping{100};
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(n.send_to(out, "127.0.0.1", n.local_port(in), ping));
    std::vector<std::size_t> polls;
    for (int i = 0; i < 4; ++i) polls.push_back(n.poll().size());
    EXPECT_EQ(polls, (std::vector<std::size_t>{40, 40, 20, 0}));
}

TEST(SyncDeclarations, VariableListsAndTheDeclarationsOfOneEntity) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> lists = {
        {"", {}},
        {"pressed_jump,pressed_left,pressed_right", {"pressed_jump", "pressed_left", "pressed_right"}},
        {"a, b", {"a", " b"}},
        {"a,a,b", {"a"}},
        {",a", {}},
    };
    for (const auto& [text, names] : lists) EXPECT_EQ(net::split_variables(text), names) << text;

    Peer server(kRate, 0, 0, sync_kinds());
    ASSERT_EQ(server.start_server(), 1);
    engine::Entity& e = server.world->create(kToken, 0, 0);
    const auto before = server.s->grouplist->size();
    net::mp_setType(*server.world, e, "nope", 2);
    net::mp_tolerance(*server.world, e, "nope", 2);
    EXPECT_TRUE(server.logged(
        "mp_setType - WARNING - You tried to change the type of a nonexistent variable group!"));
    EXPECT_TRUE(server.logged(
        "mp_tolerance - WARNING - You tried to change the tolerance of a nonexistent variable group!"));
    EXPECT_EQ(server.s->grouplist->size(), before);
    EXPECT_EQ(net::mp_map_syncOut(*server.world, e, "never", std::int64_t{42}), NetValue(std::int64_t{42}));
    net::mp_map_syncIn(*server.world, e, "never", std::string("now"));
    EXPECT_EQ(net::mp_map_syncOut(*server.world, e, "never", std::int64_t{42}), NetValue("now"));
    // A group past the entity's bound is refused.
    for (std::size_t i = 0; i < net::max_groups_per_entity; ++i)
        net::mp_add(*server.world, e, "g" + std::to_string(i), "v", 3, 0);
    EXPECT_EQ(server.s->grouplist->size(), before + net::max_groups_per_entity - 4);
}

}  // namespace
