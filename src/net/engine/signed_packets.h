#pragma once
// Signed packets: messages that must arrive. Each is wrapped in an envelope with a random packet hash,
// kept in the outgoing store and sent again every frame until the peer acknowledges the hash or the
// packet's lifetime runs out. The receiver acknowledges each new hash, hands the inner message to its
// session's dispatcher once, and drops later copies while it remembers the hash.
//
// Every pending packet has a category: a new packet replaces the pending one of the same category and
// target, so a stream of state updates keeps only its newest pending, and all packets whose category
// begins with a text can be dropped at once (an entity's pending updates before its removal notice).
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/engine/packets.h"

namespace engine {
class World;
}

namespace net {

struct VornState;

// A message that must arrive, pending until acknowledged, replaced or out of lifetime.
struct SignedPacket {
    // The whole datagram, envelope first, encoded once when the packet is made and sent as it is on
    // every resend. Empty when a value of the message did not fit its type: such a packet is never sent.
    std::vector<std::uint8_t> bytes;
    std::string target;  // a player key
    std::string ip;      // the target's address and port, split once
    int port = 0;
    double timeout = 0;  // resend passes left; the caller's lifetime may be fractional
    std::string hash;
    std::string cat;  // the full category: the creator's category, "_" and the target
    // An acknowledgement: the hash it acknowledges, and for the acknowledgement of a variable group's
    // update the update's stream (sender, instance hash and group name; see `AckStreams`).
    std::string acked;
    std::string stream;
};

// The newest pending record of each full category, by its hash. Nothing walks it, so it keeps no order.
class CategoryMap {
public:
    std::size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }
    bool contains(const std::string& cat) const { return map_.count(cat) != 0; }
    const std::string* find(const std::string& cat) const {
        const auto it = map_.find(cat);
        return it == map_.end() ? nullptr : &it->second;
    }
    void insert_or_assign(const std::string& cat, const std::string& hash) {
        map_.insert_or_assign(cat, hash);
    }
    bool erase(const std::string& cat) { return map_.erase(cat) != 0; }
    void clear() { map_.clear(); }

private:
    std::unordered_map<std::string, std::string> map_;
};

// Where a signed packet goes: a player key, or one of the two numbers -4 (the server) and -3 (all players).
struct Target {
    static constexpr int server_number = -4;
    static constexpr int all_number = -3;
    static Target server() { return Target{server_number, {}}; }
    static Target all() { return Target{all_number, {}}; }
    static Target player(std::string key) { return Target{0, std::move(key)}; }

    bool is_number() const { return number != 0; }

    int number = 0;  // 0: a player key
    std::string key;
};

// The outgoing store, oldest first. Positions count from 0 as in a list; a record is also found by its
// hash at once, and the records of each target are counted, so that a full store and a stream of
// acknowledgements cost the same as an empty one.
class SignedPacketStore {
public:
    using iterator = std::list<SignedPacket>::iterator;
    using const_iterator = std::list<SignedPacket>::const_iterator;

    std::size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    iterator begin() { return list_.begin(); }
    iterator end() { return list_.end(); }
    const_iterator begin() const { return list_.begin(); }
    const_iterator end() const { return list_.end(); }
    // The record at a position, end() when there is none.
    iterator at(std::size_t index);
    std::size_t index_of(const_iterator it) const;

    iterator push_back(SignedPacket p);
    // A record at the end of the list for the caller to fill in whole, made from the memory of a
    // removed one where there is one (its texts and bytes keep their room); `file` then files it under
    // its hash and target. A stream of updates thus makes and drops records without allocating.
    iterator append_blank();
    void file(iterator it);
    iterator erase(iterator it);  // the record after it
    void clear();
    // The first record, in list order, with this hash; end() when none has it.
    iterator find_hash(const std::string& hash);
    std::size_t count_for(const std::string& target) const;
    // The oldest record for the target; end() when it has none.
    iterator oldest_for(const std::string& target);

private:
    static constexpr std::size_t max_spare = 1024;
    std::list<SignedPacket> list_;
    std::list<SignedPacket> spare_;  // removed records whose memory is reused
    std::unordered_multimap<std::string, iterator> by_hash_;
    std::unordered_map<std::string, std::size_t> per_target_;
};

// The acknowledgements of variable-group updates, by the stream each update belongs to. A sender keeps
// one update pending per entity, group and receiver (a newer one replaces the older in its store), so
// once an update of a stream arrives, the sender no longer holds the stream's earlier update: repeating
// the earlier one's acknowledgement every frame would tell the sender nothing. That acknowledgement
// leaves the outgoing store and rests here until its lifetime is up; should a copy of its update still
// come (it was sent before the newer one and overtaken on the way), the resting acknowledgement is sent
// once for that copy. Resting acknowledgements are forgotten with the memory of processed hashes, after
// which a repeated update is processed and acknowledged again anyway.
struct AckStreams {
    struct Resting {
        std::vector<std::uint8_t> bytes;
        std::string target, ip;
        int port = 0;
        long until = 0;  // the last resend pass of its lifetime
    };
    std::unordered_map<std::string, std::string> newest;  // stream -> hash of its pending acknowledgement
    std::unordered_map<std::string, Resting> resting;     // acknowledged hash -> its acknowledgement
    long passes = 0;                                      // resend passes run
    std::uint64_t made = 0;                               // acknowledgements made, for their categories
    void clear() {
        newest.clear();
        resting.clear();
    }
};

// Pending records kept for one target at most: far above what play needs (an update per entity and
// group, an acknowledgement per packet received in the last tenth of the timeout), so that a peer that
// never acknowledges cannot grow the store without end. The oldest goes first.
inline constexpr std::size_t max_signed_packets_per_target = 4096;
// Hashes of processed packets remembered; one more empties the memory.
inline constexpr std::size_t signed_packet_cache_size = 1000;

// Queues a signed packet. -3 (server only) queues one copy per player in the player map but the server
// itself and `exclude`; on a client it queues nothing. The lifetime is in resend passes.
void vorn_createSignedPacket(engine::World& w, VornState& s, CommandList cmd_list, const Target& target,
                             const std::string& category, const std::string& exclude = "",
                             std::optional<double> timeout = std::nullopt);
// The server's -3 for the players in one room only; nothing on a client.
void vorn_serverCreateSPForAllCheckRoom(engine::World& w, VornState& s, CommandList cmd_list,
                                        const std::string& exclude, int room, const std::string& category,
                                        std::optional<double> timeout = std::nullopt);
// The common step behind both: one record, appended, replacing its category's older one, sent at once.
void vorn_createSingleSignedPacket(engine::World& w, VornState& s, CommandList cmd_list, const Target& target,
                                   const std::string& category, std::optional<double> timeout = std::nullopt);
void vorn_sendSignedPacket(engine::World& w, VornState& s, std::size_t index);
// The resend pass, once per frame at the end of the engine's step.
void vorn_sendSignedPackets(engine::World& w, VornState& s);
// The receive pass, after the session handlers, on the current network event.
void vorn_recieveSignedPackets(engine::World& w, VornState& s);
void vorn_removeSignedPacket(engine::World& w, VornState& s, std::size_t index);
void vorn_removeSignedPacketsByCatFilter(engine::World& w, VornState& s, std::string_view beginning);
// Writes the list into the buffer from its start; the bytes to send are then `buffer.written()`.
// False when a value does not fit its type; such a datagram is not to be sent.
bool vorn_fillSignedPacketBuffer(engine::World& w, VornState& s, engine::ByteBuffer& buffer,
                                 const CommandList& list);

}  // namespace net
