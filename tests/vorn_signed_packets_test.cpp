// Signed packets on one server engine whose players are keys of sockets nobody reads: the lifetime
// and its resends, replacement by category per target, removal by prefix, the memory of processed
// hashes, who may acknowledge, and the bound of the store per target.
#include "net_peers.h"

namespace {

using net::Target;
using net_peers::Peer;

class SignedPackets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server.start_server(8), 1);
        for (const char* key : {"127.0.0.1:40001", "127.0.0.1:40002", "127.0.0.1:40003"})
            server.s->playermap->insert_or_assign(key, std::string("hash") + key[14]);
    }
    std::vector<std::string> cats() const {
        std::vector<std::string> out;
        for (const auto& p : *server.s->signedPackets) out.push_back(p.cat);
        return out;
    }
    net::CommandList message(const std::string& hash = "aaaaaaaa") {
        return net::player_message(net::vorn_packet::PLAYERCONNECTED, hash);
    }
    // An envelope from a player, handled as the engine handles every network event.
    void receive(const std::string& from, const std::string& packet_hash, net::CommandList inner) {
        server.receive(net::vorn_playerMapIP(from), net::vorn_playerMapPort(from),
                       net::wrap_signed(packet_hash, std::move(inner)));
    }
    // The datagram of a packet with this hash carrying the message.
    static std::vector<std::uint8_t> datagram(const std::string& hash, net::CommandList inner) {
        engine::ByteBuffer b;
        net::fill_buffer(b, net::wrap_signed(hash, std::move(inner)));
        return {b.written().begin(), b.written().end()};
    }
    int sends_to(int port) const {
        return static_cast<int>(std::count_if(server.network->sent.begin(), server.network->sent.end(),
                                              [&](const net_peers::Sent& d) { return d.port == port; }));
    }

    Peer server{5};
    const std::string k1 = "127.0.0.1:40001", k2 = "127.0.0.1:40002", k3 = "127.0.0.1:40003";
};

TEST_F(SignedPackets, LifetimeTwoGivesFiveSendsThenGoes) {
    net::vorn_createSignedPacket(*server.world, *server.s, message(), Target::player(k1), "cat", "", 2);
    const std::string hash = server.s->signedPackets->begin()->hash;
    for (int pass = 0; pass < 6; ++pass) net::vorn_sendSignedPackets(*server.world, *server.s);
    EXPECT_EQ(sends_to(40001), 5);
    EXPECT_TRUE(server.s->signedPackets->empty());
    EXPECT_FALSE(server.s->signedPacketsCategories->contains("cat_" + k1));
    EXPECT_TRUE(
        server.logged("vorn_sendSignedPackets - DEBUG - Remove signed packet " + hash + " due to timeout!"));

    // A fractional lifetime: sent at creation and in the next two passes.
    net::vorn_createSignedPacket(*server.world, *server.s, message(), Target::player(k2), "cat", "", 0.5);
    for (int pass = 0; pass < 4; ++pass) net::vorn_sendSignedPackets(*server.world, *server.s);
    EXPECT_EQ(sends_to(40002), 3);
}

TEST_F(SignedPackets, ANewPacketReplacesItsCategoryForTheSameTargetOnly) {
    net::vorn_createSignedPacket(*server.world, *server.s, message("first000"), Target::player(k1), "e1_Pos");
    net::vorn_createSignedPacket(*server.world, *server.s, message("other000"), Target::player(k2), "e1_Pos");
    net::vorn_createSignedPacket(*server.world, *server.s, message("second00"), Target::player(k1), "e1_Pos");
    EXPECT_EQ(cats(), (std::vector<std::string>{"e1_Pos_" + k2, "e1_Pos_" + k1}));
    EXPECT_EQ(server.s->signedPackets->at(1)->bytes,
              datagram(server.s->signedPackets->at(1)->hash, message("second00")));
    EXPECT_EQ(*server.s->signedPacketsCategories->find("e1_Pos_" + k1), server.s->signedPackets->at(1)->hash);

    // All players: one copy each but the server and the excluded one, each with its own hash.
    net::vorn_createSignedPacket(*server.world, *server.s, message(), Target::all(), "news", k2);
    const auto c = cats();
    EXPECT_EQ(std::vector<std::string>(c.begin() + 2, c.end()),
              (std::vector<std::string>{"news_" + k1, "news_" + k3}));
    EXPECT_NE(server.s->signedPackets->at(2)->hash, server.s->signedPackets->at(3)->hash);

    // The server has no number to send to: it names a player.
    net::vorn_createSignedPacket(*server.world, *server.s, message(), Target::server(), "x");
    EXPECT_EQ(server.s->signedPackets->size(), 4u);
    EXPECT_TRUE(server.logged("WARNING - Could not create singned packet: Server tried sending to itself"));
}

TEST_F(SignedPackets, RemovalByPrefixTakesNeighboursToo) {
    for (const char* cat : {"abcdefgh_Pos", "abcdefgh__REMOVE_", "zzzzzzzz_Pos", "abcdefgh_Anim"})
        net::vorn_createSignedPacket(*server.world, *server.s, message(), Target::player(k1), cat);
    net::vorn_createSignedPacket(*server.world, *server.s, message(), Target::player(k2), "abcdefgh_Pos");
    net::vorn_removeSignedPacketsByCatFilter(*server.world, *server.s, "abcdefgh");
    EXPECT_EQ(cats(), std::vector<std::string>{"zzzzzzzz_Pos_" + k1});
    EXPECT_EQ(server.s->signedPacketsCategories->size(), 1u);
}

// The first copy is acknowledged (to its sender only) and dispatched; a repeat is neither; an
// acknowledgement ends the packet it names, and only when it comes from that packet's receiver.
TEST_F(SignedPackets, EachHashIsProcessedOnceAndAcknowledgedByItsReceiver) {
    const auto update = [] { return net::bare_message(net::vorn_packet::INSTANCE_VARGROUP); };
    receive(k1, "hhhhhhhh", update());
    receive(k1, "hhhhhhhh", update());
    EXPECT_EQ(server.count("Got a update packet"), 1);
    EXPECT_EQ(server.count("But we already proccessed it, aborting..."), 1);
    ASSERT_EQ(server.s->signedPackets->size(), 1u);
    const net::SignedPacket& ack = *server.s->signedPackets->begin();
    EXPECT_EQ(ack.target, k1);
    EXPECT_EQ(ack.timeout, server.s->global_timeout / 10.0);
    EXPECT_EQ(ack.bytes,
              datagram(ack.hash, net::player_message(net::vorn_packet::SIGNEDPACKET_ACCEPTED, "hhhhhhhh")));

    net::vorn_createSignedPacket(*server.world, *server.s, message(), Target::player(k2), "greet");
    const std::string pending = server.s->signedPackets->at(1)->hash;
    const auto accept = [&] { return net::player_message(net::vorn_packet::SIGNEDPACKET_ACCEPTED, pending); };
    receive(k3, "a1a1a1a1", accept());
    EXPECT_EQ(server.s->signedPackets->size(), 2u) << "another player cannot end it";
    receive("127.0.0.1:40009", "a2a2a2a2", accept());
    EXPECT_EQ(server.s->signedPackets->size(), 2u) << "nor a stranger";
    receive(k2, "a3a3a3a3", accept());
    EXPECT_EQ(server.s->signedPackets->size(), 1u);
    EXPECT_TRUE(
        server.logged("Got packet vorn_packet.SIGNEDPACKET (id:a3a3a3a3) with subcommand "
                      "vorn_packet.SIGNEDPACKET_ACCEPTED from " +
                      k2 + ". Contents: {achash: " + pending + ",}"));
    EXPECT_EQ(server.s->signedPackets->size(), 1u) << "an acknowledgement is not acknowledged";
    receive(k2, "a4a4a4a4", accept());  // for a packet no longer pending: nothing changes
    EXPECT_EQ(server.s->signedPackets->size(), 1u);
}

TEST_F(SignedPackets, TheThousandAndFirstHashEmptiesTheMemory) {
    server.s->debuglevel = 3;
    const auto update = [] { return net::bare_message(net::vorn_packet::INSTANCE_VARGROUP); };
    for (int i = 0; i < 1000; ++i) receive(k1, "p" + std::to_string(1000000 + i), update());
    EXPECT_EQ(server.s->signedPacketsInCache.size(), 1000u);
    EXPECT_FALSE(server.logged("Needed to clear incoming signed packet cache!"));
    receive(k1, "q0000000", update());
    EXPECT_EQ(server.count("WARNING - Needed to clear incoming signed packet cache!"), 1);
    EXPECT_TRUE(server.s->signedPacketsInCache.empty());
    server.s->debuglevel = 0;
    receive(k1, "p1000000", update());
    EXPECT_EQ(server.count("Got a update packet"), 1) << "a repeat after the clearing is processed again";
}

// An update's acknowledgement is repeated until the next update of the same entity and group comes
// from the same sender, which no longer holds the earlier one; every other acknowledgement runs its
// whole lifetime. A late copy of the earlier update is answered once more, with the same datagram,
// while that acknowledgement's lifetime lasts.
TEST_F(SignedPackets, AnUpdatesAcknowledgementEndsWithTheNextUpdateOfItsStream) {
    const auto update = [](const std::string& instance, const std::string& group) {
        net::CommandList l = net::bare_message(net::vorn_packet::INSTANCE_VARGROUP);
        for (const std::string& text : {instance, std::string("owner000"), group}) {
            l.emplace_back();
            l.back().type = engine::DataType::string;
            l.back().value = text;
        }
        return l;
    };
    const auto acked = [&] {
        std::vector<std::string> out;
        for (const auto& p : *server.s->signedPackets) out.push_back(p.acked);
        return out;
    };
    receive(k1, "u1u1u1u1", update("inst0001", "Pos"));
    receive(k1, "o1o1o1o1", update("inst0001", "Anim"));
    receive(k1, "i1i1i1i1", update("inst0002", "Pos"));
    receive(k2, "x1x1x1x1", update("inst0001", "Pos"));
    receive(k1, "g1g1g1g1", message());
    const std::vector<std::uint8_t> first = server.s->signedPackets->begin()->bytes;
    receive(k1, "u2u2u2u2", update("inst0001", "Pos"));
    EXPECT_EQ(acked(),
              (std::vector<std::string>{"o1o1o1o1", "i1i1i1i1", "x1x1x1x1", "g1g1g1g1", "u2u2u2u2"}));
    for (int pass = 0; pass < 3; ++pass) net::vorn_sendSignedPackets(*server.world, *server.s);
    EXPECT_EQ(server.network->count_sent(40001, first), 1) << "sent when made, then no more";

    receive(k2, "u1u1u1u1", update("inst0001", "Pos"));
    EXPECT_EQ(server.network->count_sent(40001, first), 1) << "only its own receiver is answered";
    receive(k1, "u1u1u1u1", update("inst0001", "Pos"));
    EXPECT_EQ(server.network->count_sent(40001, first), 2);
    EXPECT_EQ(server.count("Got a update packet"), 5) << "and no copy is processed again";

    for (int pass = 0; pass < server.s->global_timeout / 10; ++pass)
        net::vorn_sendSignedPackets(*server.world, *server.s);
    receive(k1, "u1u1u1u1", update("inst0001", "Pos"));
    EXPECT_EQ(server.network->count_sent(40001, first), 2) << "its lifetime is over";
    EXPECT_EQ(acked(), std::vector<std::string>{}) << "and so is every other's";
}

// A peer that never acknowledges holds at most its share of the store; the oldest goes first.
TEST_F(SignedPackets, TheStoreIsBoundedPerTarget) {
    server.s->debuglevel = 3;
    net::vorn_createSignedPacket(*server.world, *server.s, message(), Target::player(k2), "keep");
    for (std::size_t i = 0; i <= net::max_signed_packets_per_target; ++i)
        net::vorn_createSignedPacket(*server.world, *server.s, message(), Target::player(k1),
                                     "c" + std::to_string(i));
    EXPECT_EQ(server.s->signedPackets->count_for(k1), net::max_signed_packets_per_target);
    EXPECT_EQ(server.s->signedPackets->count_for(k2), 1u);
    EXPECT_EQ(server.count("WARNING - Too many signed packets pending for " + k1 + ": dropped the oldest"),
              1);
    EXPECT_FALSE(server.s->signedPacketsCategories->contains("c0_" + k1));
    EXPECT_TRUE(server.s->signedPacketsCategories->contains("c1_" + k1));
    EXPECT_EQ(server.s->signedPackets->begin()->cat, "keep_" + k2);
}

// Hashes come from a cipher keyed by the system: the block function gives the published test vector.
TEST(SecureRandom, TheCipherBlockMatchesTheReferenceVector) {
    std::array<std::uint32_t, 8> key{};
    for (std::uint32_t i = 0; i < 8; ++i)
        key[i] = (4 * i) | ((4 * i + 1) << 8) | ((4 * i + 2) << 16) | ((4 * i + 3) << 24);
    engine::SecureRandom r(key, {1, 0x09000000, 0x4a000000, 0});
    EXPECT_EQ(r.next_u32(), 0xe4e7f110u);
    EXPECT_EQ(r.next_u32(), 0x15593bd1u);
    engine::SecureRandom a, b;
    EXPECT_NE(a.next_u32(), b.next_u32()) << "each generator has a key of its own";
}

}  // namespace
