/*
 * Converts between engine messages and the bytes of a datagram. To send, a builder such as
 * player_message makes a command list that starts with the id, wrap_signed can put the reliable
 * envelope in front of it, and fill_buffer writes the result. On receipt the first byte goes
 * through packet_from_id, and the fields behind it through read_fields or read_player_hash.
 * Nothing is stored between calls; successive reads are tied together by the buffer's position
 * alone.
 */
#include "net/engine/packets.h"

#include <iterator>
#include <utility>

namespace net {

using engine::DataType;

// The ids are listed singly so that the cast yields nothing but declared enumerators: 109 gives
// PLAYERDISCONNECTED, while 110 and -1 give an empty result. A new packet needs its number here as
// well as in the enum.
std::optional<vorn_packet> packet_from_id(int id) {
    switch (id) {
        case 100:
        case 101:
        case 102:
        case 103:
        case 104:
        case 105:
        case 106:
        case 107:
        case 108:
        case 109:
        case 126:
        case 127: return static_cast<vorn_packet>(id);
        default: return std::nullopt;
    }
}

std::string packet_name(vorn_packet p) {
    const char* name = "UNKNOWN";
    switch (p) {
        case vorn_packet::PING: name = "PING"; break;
        case vorn_packet::CLIENT_REQUESTCONNECT: name = "CLIENT_REQUESTCONNECT"; break;
        case vorn_packet::SERVER_CONREQACCEPT: name = "SERVER_CONREQACCEPT"; break;
        case vorn_packet::SERVER_GREETINGS: name = "SERVER_GREETINGS"; break;
        case vorn_packet::PLAYERCONNECTED: name = "PLAYERCONNECTED"; break;
        case vorn_packet::INSTANCE_VARGROUP: name = "INSTANCE_VARGROUP"; break;
        case vorn_packet::CLIENT_INSTANCEREMOVED: name = "CLIENT_INSTANCEREMOVED"; break;
        case vorn_packet::SERVER_INSTANCEREMOVED: name = "SERVER_INSTANCEREMOVED"; break;
        case vorn_packet::CLIENT_ROOMCHANGE: name = "CLIENT_ROOMCHANGE"; break;
        case vorn_packet::PLAYERDISCONNECTED: name = "PLAYERDISCONNECTED"; break;
        case vorn_packet::SIGNEDPACKET: name = "SIGNEDPACKET"; break;
        case vorn_packet::SIGNEDPACKET_ACCEPTED: name = "SIGNEDPACKET_ACCEPTED"; break;
    }
    return std::string("vorn_packet.") + name;
}

bool fill_buffer(engine::ByteBuffer& buffer, const CommandList& list) {
    buffer.rewind();
    bool all = true;
    // The write stands to the left of && so that it still runs after an earlier field has failed;
    // swapped round, one failure would keep all later fields from being written.
    for (const Command& c : list) all = buffer.write(c.type, c.value) && all;
    return all;
}

std::optional<std::vector<engine::NetValue>> read_fields(engine::ByteBuffer& buffer,
                                                         std::span<const DataType> types) {
    const std::size_t start = buffer.tell();
    std::vector<engine::NetValue> values;
    values.reserve(types.size());
    for (DataType t : types) {
        auto v = buffer.read(t);
        if (!v) {
            // Takes back the fields already read. For the types u8 and u16 with two bytes left,
            // the u8 succeeds, the u16 fails, and the position returns to before the u8.
            buffer.seek(start);
            return std::nullopt;
        }
        values.push_back(std::move(*v));
    }
    return values;
}

// Lists are sized first and their values assigned in place: moving a variant that holds a string
// into a vector makes GCC warn that the string may be read uninitialised.
CommandList bare_message(vorn_packet p) {
    CommandList out(1);
    out[0].type = DataType::s8;
    out[0].value = packet_id(p);
    return out;
}

CommandList player_message(vorn_packet p, std::string_view player_hash) {
    CommandList out(2);
    out[0].type = DataType::s8;
    out[0].value = packet_id(p);
    out[1].type = DataType::string;
    out[1].value = std::string(player_hash);
    return out;
}

std::optional<std::string> read_player_hash(engine::ByteBuffer& buffer) { return buffer.read_string(); }

std::string describe_player_hash(std::string_view player_hash) {
    return "playerhash: " + std::string(player_hash) + ",";
}

// Takes the inner list by value so its fields can be moved behind the envelope. A wrapped PING
// comes out as three fields: 126, the packet hash, 100.
CommandList wrap_signed(std::string_view packet_hash, CommandList inner) {
    CommandList out(2);
    out[0].type = DataType::s8;
    out[0].value = packet_id(vorn_packet::SIGNEDPACKET);
    out[1].type = DataType::string;
    out[1].value = std::string(packet_hash);
    out.insert(out.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
    return out;
}

}  // namespace net
