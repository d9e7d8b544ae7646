// The engine's wire format: packet ids, command lists written into the reused outgoing buffer, and
// the rule that a datagram cut short of its fields is dropped without reading past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/byte_buffer.h"
#include "net/engine/packets.h"

namespace {

using engine::ByteBuffer;
using engine::DataType;
using engine::NetValue;
using net::CommandList;
using net::vorn_packet;
using Bytes = std::vector<std::uint8_t>;

Bytes written(const ByteBuffer& b) { return Bytes(b.written().begin(), b.written().end()); }

CommandList list_of(const std::vector<std::pair<DataType, NetValue>>& pairs) {
    CommandList out(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        out[i].type = pairs[i].first;
        out[i].value = pairs[i].second;
    }
    return out;
}

TEST(VornPackets, IdsAndNames) {
    for (int id : {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 126, 127}) {
        ASSERT_TRUE(net::packet_from_id(id)) << id;
        EXPECT_EQ(net::packet_id(*net::packet_from_id(id)), id);
    }
    // The unused ids, the traversal layer's negative codes and anything else belong to no engine handler.
    for (int id : {0, 99, 110, 117, 125, 128, -1, -3, -4}) EXPECT_FALSE(net::packet_from_id(id)) << id;
    EXPECT_EQ(net::packet_name(vorn_packet::PING), "vorn_packet.PING");
    EXPECT_EQ(net::packet_name(vorn_packet::SIGNEDPACKET_ACCEPTED), "vorn_packet.SIGNEDPACKET_ACCEPTED");
}

// Every data-type code once, each value chosen so that it survives its type exactly; the text runs to
// the end of the message, so it comes last.
TEST(VornPackets, EveryDataTypeRoundTripsThroughACommandList) {
    const std::vector<std::pair<DataType, NetValue>> fields = {
        {DataType::u8, std::int64_t{200}},
        {DataType::s8, std::int64_t{-100}},
        {DataType::u16, std::int64_t{60000}},
        {DataType::s16, std::int64_t{-30000}},
        {DataType::u32, std::int64_t{4000000000}},
        {DataType::s32, std::int64_t{-2000000000}},
        {DataType::f16, 1.5},
        {DataType::f32, 0.25},
        {DataType::f64, 0.1},
        {DataType::boolean, std::int64_t{1}},
        {DataType::string, std::string("h\xC3\xA9llo")},
        {DataType::u64, std::uint64_t{9223372036854775813ull}},
        {DataType::text, std::string("tail")},
    };
    ByteBuffer out;
    ASSERT_TRUE(net::fill_buffer(out, list_of(fields)));
    EXPECT_EQ(out.written().size(), 1u + 1 + 2 + 2 + 4 + 4 + 2 + 4 + 8 + 1 + 7 + 8 + 4);

    ByteBuffer in = ByteBuffer::from_bytes(out.written());
    std::vector<DataType> types;
    for (const auto& f : fields) types.push_back(f.first);
    const auto values = net::read_fields(in, types);
    ASSERT_TRUE(values);
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ((*values)[i], fields[i].second) << "code " << i + 1;
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(VornPackets, EachDatagramIsWrittenFromTheStartOfTheSharedBuffer) {
    ByteBuffer buffer;
    const std::string long_hash(300, 'x');  // past the 256 bytes the buffer starts with: it grows
    ASSERT_TRUE(net::fill_buffer(buffer, net::player_message(vorn_packet::PLAYERCONNECTED, long_hash)));
    EXPECT_EQ(buffer.written().size(), 302u);
    ASSERT_TRUE(net::fill_buffer(buffer, net::bare_message(vorn_packet::PING)));
    EXPECT_EQ(written(buffer), (Bytes{100}));  // a PING is the single byte 100, whatever came before

    // A value that does not fit its type is refused, and the datagram is not to be sent.
    CommandList bad = net::bare_message(vorn_packet::PING);
    bad[0].value = std::string("no number");
    EXPECT_FALSE(net::fill_buffer(buffer, bad));
}

TEST(VornPackets, GreetingInItsEnvelopeIsTwentyBytesAndAShorterOneIsDropped) {
    ByteBuffer buffer;
    ASSERT_TRUE(net::fill_buffer(
        buffer,
        net::wrap_signed("ABCDEFGH", net::player_message(vorn_packet::SERVER_GREETINGS, "12345678"))));
    const Bytes expected = {126, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0,
                            103, '1', '2', '3', '4', '5', '6', '7', '8', 0};
    ASSERT_EQ(written(buffer), expected);

    const std::vector<DataType> layout = {DataType::s8, DataType::string, DataType::s8, DataType::string};
    for (std::size_t cut = 0; cut < expected.size(); ++cut) {
        ByteBuffer in = ByteBuffer::from_bytes(std::span(expected.data(), cut));
        EXPECT_FALSE(net::read_fields(in, layout)) << cut << " bytes";
        EXPECT_EQ(in.tell(), 0u) << cut << " bytes";
    }
    ByteBuffer whole = ByteBuffer::from_bytes(expected);
    const auto values = net::read_fields(whole, layout);
    ASSERT_TRUE(values);
    EXPECT_EQ((*values)[1], NetValue(std::string("ABCDEFGH")));
    EXPECT_EQ((*values)[3], NetValue(std::string("12345678")));

    // The hash of a player message read just behind its id, and a body cut inside the hash.
    ByteBuffer body = ByteBuffer::from_bytes(std::span(expected.data() + 11, 9));
    EXPECT_EQ(net::read_player_hash(body), "12345678");
    ByteBuffer cut_body = ByteBuffer::from_bytes(std::span(expected.data() + 11, 8));
    EXPECT_FALSE(net::read_player_hash(cut_body));
    EXPECT_EQ(net::describe_player_hash("12345678"), "playerhash: 12345678,");
}

}  // namespace
