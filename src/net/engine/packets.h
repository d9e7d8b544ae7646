#pragma once
// The engine's datagrams. Byte 0 is the message id, a signed byte: the engine's ids are 100 to 127 and
// the traversal layer's codes are negative, so the first byte alone tells whose a datagram is. The body
// follows field after field in the wire data types, with no length, checksum or gaps: a message ends
// where its last field ends. Everything is built as a command list, pairs of data type and value
// written in order into the one outgoing buffer.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/byte_buffer.h"

namespace net {

// Message ids. Their numbers travel, so they never change; 110 to 125 carry nothing.
enum class vorn_packet : std::int8_t {
    PING = 100,
    CLIENT_REQUESTCONNECT = 101,
    SERVER_CONREQACCEPT = 102,
    SERVER_GREETINGS = 103,
    PLAYERCONNECTED = 104,
    INSTANCE_VARGROUP = 105,
    CLIENT_INSTANCEREMOVED = 106,
    SERVER_INSTANCEREMOVED = 107,
    CLIENT_ROOMCHANGE = 108,
    PLAYERDISCONNECTED = 109,
    SIGNEDPACKET = 126,
    SIGNEDPACKET_ACCEPTED = 127,
};

// The packet for a first byte; empty for a byte no engine handler owns (the traversal layer's codes,
// the unused 110 to 125, anything else), which every engine handler ignores.
std::optional<vorn_packet> packet_from_id(int id);
// "vorn_packet.PING" and so on: how log lines name a packet.
std::string packet_name(vorn_packet p);

inline std::int64_t packet_id(vorn_packet p) { return static_cast<std::int64_t>(p); }

// One field of a message: its data type and its value.
struct Command {
    engine::DataType type = engine::DataType::u8;
    engine::NetValue value;
    bool operator==(const Command&) const = default;
};
using CommandList = std::vector<Command>;

// Writes the list into the buffer from its start; the bytes to send are then `buffer.written()`.
// False when a value does not fit its type (a text for a number, a zero byte inside a string): such a
// field is left out, and the datagram is not to be sent.
bool fill_buffer(engine::ByteBuffer& buffer, const CommandList& list);

// Reads one field per type from the position on. A datagram that ends before its last field does is
// dropped: nothing is returned and the position is where it was, so no read runs past the bytes held.
std::optional<std::vector<engine::NetValue>> read_fields(engine::ByteBuffer& buffer,
                                                         std::span<const engine::DataType> types);

// The id byte alone: PING, CLIENT_REQUESTCONNECT and SERVER_CONREQACCEPT.
CommandList bare_message(vorn_packet p);
// SERVER_GREETINGS, PLAYERCONNECTED and PLAYERDISCONNECTED: the id and one player hash.
CommandList player_message(vorn_packet p, std::string_view player_hash);
// The body of a received player message, read just behind its id; empty when the hash is cut short.
std::optional<std::string> read_player_hash(engine::ByteBuffer& buffer);
// How the log describes a player message: "playerhash: " + hash + ",".
std::string describe_player_hash(std::string_view player_hash);

// The reliable envelope goes in front of a message: SIGNEDPACKET and the packet's own hash.
CommandList wrap_signed(std::string_view packet_hash, CommandList inner);

}  // namespace net
