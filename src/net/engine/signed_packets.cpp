/*
 * Delivers messages over datagrams that may be lost. Each message is wrapped with a fresh hash,
 * sent at once and sent again on every pass of vorn_sendSignedPackets until the receiver
 * acknowledges that hash or the lifetime runs out. Records sit in a list in order of creation, and
 * two indexes, by hash and by target, must change together with it. A newer record replaces the
 * older one of its category. On arrival a message is acknowledged, its hash is remembered so that
 * repeats are dropped, and its inner part goes to the server's or client's dispatcher.
 */
#include "net/engine/signed_packets.h"

#include <iterator>
#include <utility>

#include "engine/world.h"
#include "net/engine/session.h"
#include "net/engine/vorn.h"

namespace net {

// --- The store -------------------------------------------------------------------------------------

SignedPacketStore::iterator SignedPacketStore::at(std::size_t index) {
    // Walks the list to the index, so the cost grows with it. An index past the end gives end(),
    // which callers must test for.
    if (index >= list_.size()) return list_.end();
    return std::next(list_.begin(), static_cast<std::ptrdiff_t>(index));
}

std::size_t SignedPacketStore::index_of(const_iterator it) const {
    return static_cast<std::size_t>(std::distance(list_.begin(), it));
}

// The index keeps list iterators, which stay valid while other records are added, erased or
// spliced. The record must already carry its final hash and target.
SignedPacketStore::iterator SignedPacketStore::push_back(SignedPacket p) {
    list_.push_back(std::move(p));
    const iterator it = std::prev(list_.end());
    by_hash_.emplace(it->hash, it);
    ++per_target_[it->target];
    return it;
}

// The record is in the list but not yet in the indexes, and a spare one still holds its previous
// contents. The caller has to set every field and then call file(). Splicing moves the node
// without allocating and keeps the capacity of its strings and bytes.
SignedPacketStore::iterator SignedPacketStore::append_blank() {
    if (spare_.empty()) {
        list_.emplace_back();
    } else {
        list_.splice(list_.end(), spare_, spare_.begin());
    }
    return std::prev(list_.end());
}

// From here on hash and target must not change: erase() looks up both indexes by these values and
// would miss the entries of a record that had been altered.
void SignedPacketStore::file(iterator it) {
    by_hash_.emplace(it->hash, it);
    ++per_target_[it->target];
}

// Two records can share a hash, so the index entry is picked by its iterator, not by the hash
// alone. Returns the record that followed, for callers walking the list.
SignedPacketStore::iterator SignedPacketStore::erase(iterator it) {
    const auto [first, last] = by_hash_.equal_range(it->hash);
    for (auto h = first; h != last; ++h) {
        if (h->second == it) {
            by_hash_.erase(h);
            break;
        }
    }
    const auto count = per_target_.find(it->target);
    // A count that reaches zero is removed, so targets with nothing pending do not pile up in the
    // table.
    if (count != per_target_.end() && --count->second == 0) per_target_.erase(count);
    // Taken before the splice: afterwards the node belongs to spare_, and its successor would be a
    // spare record.
    const iterator next = std::next(it);
    if (spare_.size() < max_spare) {
        spare_.splice(spare_.begin(), list_, it);
    } else {
        list_.erase(it);
    }
    return next;
}

// The index holds iterators into list_, so neither may be emptied without the other. The spares
// are freed as well.
void SignedPacketStore::clear() {
    list_.clear();
    spare_.clear();
    by_hash_.clear();
    per_target_.clear();
}

// With no match or a single one the index answers directly, and only a repeated hash costs a walk
// over the list.
SignedPacketStore::iterator SignedPacketStore::find_hash(const std::string& hash) {
    const auto [first, last] = by_hash_.equal_range(hash);
    if (first == last) return list_.end();
    if (std::next(first) == last) return first->second;
    // The same hash twice (a draw that repeated): the earlier in the list is the first.
    for (iterator it = list_.begin(); it != list_.end(); ++it)
        if (it->hash == hash) return it;
    return list_.end();
}

std::size_t SignedPacketStore::count_for(const std::string& target) const {
    const auto it = per_target_.find(target);
    return it == per_target_.end() ? 0 : it->second;
}

// Records are appended, so the first match in list order is the oldest. The count spares the walk
// when the target has nothing pending.
SignedPacketStore::iterator SignedPacketStore::oldest_for(const std::string& target) {
    if (count_for(target) == 0) return list_.end();
    for (iterator it = list_.begin(); it != list_.end(); ++it)
        if (it->target == target) return it;
    return list_.end();
}

// --- The operations --------------------------------------------------------------------------------

namespace {

// The record leaves the store, its category and, for an acknowledgement, its stream.
void forget(VornState& s, SignedPacketStore::iterator it) {
    // Drops the category's row whichever record it names, so a replacement may write its own row
    // only after the older record has been forgotten.
    if (s.signedPacketsCategories) s.signedPacketsCategories->erase(it->cat);
    if (!it->stream.empty()) {
        // The row is dropped only while it still names this record, because a newer
        // acknowledgement may have taken over the stream.
        const auto newest = s.ackStreams.newest.find(it->stream);
        if (newest != s.ackStreams.newest.end() && newest->second == it->hash)
            s.ackStreams.newest.erase(newest);
    }
    // Comes last, since the lines above still read the record's fields.
    s.signedPackets->erase(it);
}

void remove_record(engine::World& w, VornState& s, SignedPacketStore::iterator it) {
    vorn_log(w, s, "vorn_removeSignedPacket", vlog::debug, [&] {
        return "Removing signed packet " + std::to_string(s.signedPackets->index_of(it)) +
               " from the list of outgoing packets";
    });
    forget(s, it);
}

// Pending records and resting acknowledgements both leave through here, so the allowance of an
// unproven client covers both. A refused datagram is not queued, but a pending record gets another
// chance on the next pass.
void send_bytes(engine::World& w, VornState& s, const std::string& target, const std::string& ip, int port,
                const std::vector<std::uint8_t>& bytes) {
    if (!may_send_to(s, target)) return;  // the lifetime runs on all the same
    if (bytes.empty()) return;            // a message that could not be encoded is never sent
    vorn_log(w, s, "vorn_sendSignedPacket", vlog::traffic,
             [&] { return "Sending signed packet to " + target + " with unknown contents."; });
    s.network->send_to(s.socketOrServer, ip, port, std::span<const std::uint8_t>(bytes));
}

void send_record(engine::World& w, VornState& s, SignedPacketStore::iterator it, std::size_t index) {
    constexpr const char* tag = "vorn_sendSignedPacket";
    vorn_log(w, s, tag, vlog::debug,
             [&] { return "Sending signed packet with index " + std::to_string(index); });
    // vorn_sendSignedPacket can hand over end() for an index out of range, so this test must come
    // before the record is touched.
    if (it == s.signedPackets->end()) {
        vorn_debugger(w, s, tag, vlog::warning,
                      "Tried sending signed packet nonexisting packet with index " + std::to_string(index));
        return;
    }
    send_bytes(w, s, it->target, it->ip, it->port, it->bytes);
}

// Lifetimes count passes of vorn_sendSignedPackets, which takes 1 off at each pass.
double lifetime_or_default(const VornState& s, std::optional<double> timeout) {
    return timeout ? *timeout : static_cast<double>(s.global_timeout);
}

// The datagram of a signed packet: the envelope, then the message's own bytes.
void envelope(std::vector<std::uint8_t>& out, std::string_view hash, std::span<const std::uint8_t> message) {
    // The layout is the code byte, the hash, a zero that ends it for read_string, then the
    // message. A hash of 32 characters and a message of 10 bytes make 2 + 32 + 10 = 44 bytes. The
    // message must not point into out, which is cleared first.
    out.clear();
    out.reserve(2 + hash.size() + message.size());
    out.push_back(static_cast<std::uint8_t>(vorn_packet::SIGNEDPACKET));
    out.insert(out.end(), hash.begin(), hash.end());
    out.push_back(0);
    out.insert(out.end(), message.begin(), message.end());
}

// The message's bytes, encoded once for however many packets carry it; empty when a value does not
// fit its type.
std::optional<std::span<const std::uint8_t>> encode(engine::World& w, VornState& s, const CommandList& list) {
    // The returned span points into s.packetBytes and holds only until that buffer is written
    // again, so use it before encoding anything else.
    if (!vorn_fillSignedPacketBuffer(w, s, s.packetBytes, list)) return std::nullopt;
    return s.packetBytes.written();
}

// One record, appended, replacing its category's older one, sent at once; end() when none was made.
SignedPacketStore::iterator create_record(engine::World& w, VornState& s,
                                          std::optional<std::span<const std::uint8_t>> message,
                                          const Target& target, const std::string& category,
                                          double lifetime) {
    constexpr const char* tag = "vorn_createSingleSignedPacket";
    const std::string hash = vorn_hash(s);
    // A number as target stands for the server and a key for a player, so each side accepts only
    // the form that names its peer.
    if (target.is_number() && s.isServer == 1) {
        vorn_debugger(w, s, tag, vlog::warning,
                      "Could not create singned packet: Server tried sending to itself");
        return s.signedPackets->end();
    }
    if (!target.is_number() && s.isServer != 1) {
        vorn_debugger(
            w, s, tag, vlog::warning,
            "Could not create singned packet: Client tried sending to someone other than the server");
        return s.signedPackets->end();
    }
    // A client's packets are filed under the server's endpoint in key form, the same text that the
    // sender of an incoming acknowledgement is compared with.
    const std::string key = target.is_number() ? player_key(s.server_ip, s.server_port) : target.key;
    vorn_log(w, s, tag, vlog::debug,
             [&] { return "Creating single signed packet with hash " + hash + " to " + key + "..."; });

    const auto it = s.signedPackets->append_blank();
    SignedPacket& record = *it;
    if (message) {
        // The bytes are copied into the record, which leaves the message free for the next player.
        // Without a message the record is still filed and still replaces its category, but
        // send_bytes skips it.
        envelope(record.bytes, hash, *message);
    } else {
        record.bytes.clear();
    }
    // A reused record often served the same peer. Its address and port are then right already and
    // need no parsing.
    if (record.target != key) {
        record.target = key;
        record.ip = vorn_playerMapIP(key);
        record.port = vorn_playerMapPort(key);
    }
    record.timeout = lifetime;
    record.hash = hash;
    // The target is part of the category, so copies of one message for several players do not
    // replace each other: category "c" becomes "c_" plus the player's key.
    record.cat.assign(category).append("_").append(key);
    // A reused record may have been an acknowledgement. Left as it was, its old stream would make
    // forget() treat this one as part of it.
    record.acked.clear();
    record.stream.clear();
    s.signedPackets->file(it);

    // Only the newest record of a category stays pending. The test against the new record keeps it
    // from removing itself should the hash draws repeat.
    if (const std::string* older = s.signedPacketsCategories->find(it->cat)) {
        const auto old = s.signedPackets->find_hash(*older);
        if (old != s.signedPackets->end() && old != it) remove_record(w, s, old);
    }
    // Written after the removal above, which erases this same row. In the other order the new
    // record would lose its row and could not be replaced later.
    s.signedPacketsCategories->insert_or_assign(it->cat, hash);

    // A peer that never acknowledges fills only its own share of the store, and the oldest goes first.
    if (s.signedPackets->count_for(key) > max_signed_packets_per_target) {
        const auto oldest = s.signedPackets->oldest_for(key);
        if (oldest != s.signedPackets->end() && oldest != it) {
            vorn_debugger(
                w, s, tag, vlog::warning,
                "Too many signed packets pending for " + key + ": dropped the oldest, " + oldest->hash + ".");
            remove_record(w, s, oldest);
        }
    }
    // The new record is the last in the list, so its index is the size less one, counted after the
    // removals.
    send_record(w, s, it, s.signedPackets->size() - 1);
    return it;
}

// The server's copies for several players: every key of the player map but its own and `exclude`,
// and, with a room, only the players in it. The message is encoded once for all of them.
void create_for_players(engine::World& w, VornState& s, const CommandList& cmd_list,
                        const std::string& exclude, int room, const std::string& category, double lifetime) {
    if (!s.playermap || !s.signedPackets || !s.signedPacketsCategories) return;
    std::optional<std::span<const std::uint8_t>> message;
    bool encoded = false;
    for (const auto& [key, hash] : *s.playermap) {
        if (key == "0:0" || key == exclude) continue;
        if (room >= 0 && vorn_serverPlayerIsInRoom(s, key, room) != 1) continue;
        // The encoding waits for the first player that qualifies, so a broadcast reaching nobody
        // costs none. The flag is separate from the result so that a failed encoding is not tried
        // again for each player.
        if (!encoded) {
            message = encode(w, s, cmd_list);
            encoded = true;
        }
        create_record(w, s, message, Target::player(key), category, lifetime);
    }
}

// The stream of a variable-group update (sender, instance hash, group name), read without moving the
// position; empty for any other message.
std::string update_stream(engine::ByteBuffer& b, int inner, const std::string& sender) {
    if (inner != static_cast<int>(vorn_packet::INSTANCE_VARGROUP)) return {};
    // The position is restored whether or not the strings can be read, so looking ahead leaves no
    // trace for later readers.
    const std::size_t at = b.tell();
    const auto instance = b.read_string();
    // Each string is read only if the one before it was there. The owner is read to reach the
    // group name and does not enter the stream. A truncated update gives an empty stream and is
    // acknowledged without one.
    const auto owner = instance ? b.read_string() : std::nullopt;
    const auto group = owner ? b.read_string() : std::nullopt;
    b.seek(at);
    if (!group) return {};
    std::string stream = sender;
    // The zero keeps the parts apart: without it "ab" with "c" and "a" with "bc" would give the
    // same stream.
    stream += '\0';
    stream += *instance;
    stream += '\0';
    stream += *group;
    return stream;
}

// The earlier acknowledgement of the stream, if still pending, leaves the store to rest.
void rest_earlier_acknowledgement(engine::World& w, VornState& s, const std::string& stream) {
    AckStreams& a = s.ackStreams;
    const auto newest = a.newest.find(stream);
    if (newest == a.newest.end()) return;
    const auto it = s.signedPackets->find_hash(newest->second);
    // Hashes can repeat, so the record found must also carry this stream before it is taken out.
    if (it == s.signedPackets->end() || it->stream != stream) return;
    vorn_log(w, s, "vorn_recieveSignedPackets", vlog::debug, [&] {
        return "A newer update replaced " + it->acked + " at its sender: its acknowledgement " + it->hash +
               " is no longer repeated.";
    });
    // The table is bounded. When it is full the earlier acknowledgement still leaves the store,
    // but is not kept for later copies.
    if (a.resting.size() < signed_packet_cache_size) {
        // The passes that would still have sent it: those reading its lifetime down to below zero.
        const long left = it->timeout < 0 ? 1 : static_cast<long>(it->timeout) + 2;
        // Filed under the update's hash, since a late copy arrives with that one. A remaining
        // lifetime of 30 would be read as 30 down to 0 and then -1, which is 32 passes, hence the
        // + 2. The bytes are moved out because the record is removed right after.
        a.resting.insert_or_assign(it->acked, AckStreams::Resting{std::move(it->bytes), it->target, it->ip,
                                                                  it->port, a.passes + left});
    }
    remove_record(w, s, it);
}

// A copy of an update whose acknowledgement rests: that acknowledgement once more, to its sender.
void answer_overtaken_copy(engine::World& w, VornState& s, const std::string& hash,
                           const std::string& sender) {
    AckStreams& a = s.ackStreams;
    const auto r = a.resting.find(hash);
    if (r == a.resting.end()) return;
    // Answers only the update's own sender, and only as long as the record would still have been
    // repeated: with until at 132, pass 131 answers and pass 132 does not.
    if (r->second.target != sender || a.passes >= r->second.until) return;
    send_bytes(w, s, r->second.target, r->second.ip, r->second.port, r->second.bytes);
}

}  // namespace

bool vorn_fillSignedPacketBuffer(engine::World& w, VornState& s, engine::ByteBuffer& buffer,
                                 const CommandList& list) {
    vorn_debugger(w, s, "vorn_fillSignedPacketBuffer", vlog::debug, "Filling a buffer with a cmd_list");
    return fill_buffer(buffer, list);
}

void vorn_createSignedPacket(engine::World& w, VornState& s, CommandList cmd_list, const Target& target,
                             const std::string& category, const std::string& exclude,
                             std::optional<double> timeout) {
    constexpr const char* tag = "vorn_createSignedPacket";
    const double lifetime = lifetime_or_default(s, timeout);
    vorn_debugger(w, s, tag, vlog::debug, "Creating signed packet...");
    // Only this target is spread over the player map. For a single target, exclude plays no part.
    if (target.is_number() && target.number == Target::all_number) {
        if (s.isServer != 1) return;  // a client has nobody but the server to send to
        vorn_debugger(w, s, tag, vlog::debug, "Target was all: Creating multiple packets.");
        create_for_players(w, s, cmd_list, exclude, -1, category, lifetime);
        return;
    }
    vorn_createSingleSignedPacket(w, s, std::move(cmd_list), target, category, lifetime);
}

// Sends to the players of one room. A negative room switches the filter off and reaches everyone
// but the excluded key.
void vorn_serverCreateSPForAllCheckRoom(engine::World& w, VornState& s, CommandList cmd_list,
                                        const std::string& exclude, int room, const std::string& category,
                                        std::optional<double> timeout) {
    constexpr const char* tag = "vorn_serverCreateSPForAllCheckRoom";
    if (s.isServer != 1) return;
    vorn_debugger(w, s, tag, vlog::debug, "Creating signed packet...");
    vorn_debugger(w, s, tag, vlog::debug, "Target was all: Creating multiple packets.");
    create_for_players(w, s, cmd_list, exclude, room, category, lifetime_or_default(s, timeout));
}

void vorn_createSingleSignedPacket(engine::World& w, VornState& s, CommandList cmd_list, const Target& target,
                                   const std::string& category, std::optional<double> timeout) {
    if (!s.signedPackets || !s.signedPacketsCategories) return;  // no session has started
    create_record(w, s, encode(w, s, cmd_list), target, category, lifetime_or_default(s, timeout));
}

// Sends the record once more outside the regular pass, and its lifetime is not shortened.
void vorn_sendSignedPacket(engine::World& w, VornState& s, std::size_t index) {
    if (!s.signedPackets) return;
    send_record(w, s, s.signedPackets->at(index), index);
}

void vorn_sendSignedPackets(engine::World& w, VornState& s) {
    if (s.isServer != 1 && s.isConnected != 1) return;
    if (!s.signedPackets) return;
    std::size_t index = 0;
    for (auto it = s.signedPackets->begin(); it != s.signedPackets->end();) {
        const double left = it->timeout;
        // Sent before the lifetime is tested, so the pass that removes a record still sends it. A
        // lifetime of 2 is sent by the passes reading 2, 1, 0 and -1, after the send at creation.
        send_record(w, s, it, index);
        if (left < 0) {
            vorn_log(w, s, "vorn_sendSignedPackets", vlog::debug,
                     [&] { return "Remove signed packet " + it->hash + " due to timeout!"; });
            // Taken before the removal, which may move the node to the spare list.
            const auto next = std::next(it);
            remove_record(w, s, it);
            it = next;
            // The index stays, because the following record has moved into the place of the
            // removed one.
            continue;
        }
        it->timeout = left - 1;
        ++it;
        ++index;
    }
    // The clock of the resting acknowledgements: they expire after as many passes as their records
    // would have lasted.
    ++s.ackStreams.passes;
}

void vorn_removeSignedPacket(engine::World& w, VornState& s, std::size_t index) {
    if (!s.signedPackets) return;
    vorn_log(w, s, "vorn_removeSignedPacket", vlog::debug, [&] {
        return "Removing signed packet " + std::to_string(index) + " from the list of outgoing packets";
    });
    const auto it = s.signedPackets->at(index);
    if (it == s.signedPackets->end()) return;
    // Calls forget() directly, since the removal has been logged above with the caller's index. An
    // index out of range is logged and nothing more.
    forget(s, it);
}

void vorn_removeSignedPacketsByCatFilter(engine::World& w, VornState& s, std::string_view beginning) {
    if (!s.signedPackets) return;
    for (auto it = s.signedPackets->begin(); it != s.signedPackets->end();) {
        // Compares the beginning of the full category, the target's key included. A category
        // shorter than the filter gives a shorter piece and does not match.
        if (std::string_view(it->cat).substr(0, beginning.size()) == beginning) {
            const auto next = std::next(it);
            remove_record(w, s, it);
            it = next;
        } else {
            ++it;
        }
    }
}

void vorn_recieveSignedPackets(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_recieveSignedPackets";
    if (s.isServer != 1 && s.isConnected != 1) return;
    vorn_debugger(w, s, tag, vlog::debug, "Checking signed packets...");
    engine::ByteBuffer* b = datagram(s);
    if (!b) return;
    const std::string& ip = s.event->ip;
    const int port = s.event->port;
    if (s.isServer == 1) {
        // The server takes envelopes from registered players only, and the branch below lets a
        // client take them only from its server. Anything else is left unanswered.
        if (!s.playermap || !s.playermap->contains(player_key(ip, port))) return;
    } else if (ip != s.server_ip || port != s.server_port) {
        return;
    }
    if (first_byte(*b) != static_cast<int>(vorn_packet::SIGNEDPACKET)) return;
    vorn_debugger(w, s, tag, vlog::debug, "Recieved signed packet!");
    const auto hash = b->read_string();
    if (!hash) return;
    // Marks where the inner message code starts, so that the dispatcher can be sent back to it
    // after the code has been read here.
    const std::size_t inner_at = b->tell();
    const auto inner = b->read_s8();
    if (!inner) return;
    const std::string sender = player_key(ip, port);

    if (*inner == static_cast<int>(vorn_packet::SIGNEDPACKET_ACCEPTED)) {
        vorn_debugger(w, s, tag, vlog::debug, "It was an accept message");
        const auto acked = b->read_string();
        if (!acked) return;
        // Only the packet's own receiver can acknowledge it.
        const auto it = s.signedPackets ? s.signedPackets->find_hash(*acked) : SignedPacketStore::iterator{};
        // A second acknowledgement of the same packet finds no record and changes nothing, as the
        // first one has removed it.
        if (s.signedPackets && it != s.signedPackets->end() && it->target == sender) {
            remove_record(w, s, it);
            mark_proven(s, sender);  // it could know the hash only by receiving the packet
        }
        vorn_log(w, s, tag, vlog::traffic, [&] {
            return "Got packet vorn_packet.SIGNEDPACKET (id:" + *hash +
                   ") with subcommand vorn_packet.SIGNEDPACKET_ACCEPTED from " + sender +
                   ". Contents: {achash: " + *acked + ",}";
        });
    } else {
        vorn_log(w, s, tag, vlog::traffic, [&] {
            return "Got packet vorn_packet.SIGNEDPACKET (id:" + *hash + ") with different subcommand from " +
                   sender + ". RELAYING to networking functions (see next output on incoming traffic)";
        });
        vorn_log(w, s, tag, vlog::debug,
                 [&] { return "It was an actual packet with the command id " + std::to_string(*inner); });
        // A repeat means the sender has not seen the acknowledgement. While that is pending it is
        // being sent anyway, so only one that rests needs an answer here. The message itself must
        // not be processed twice.
        if (s.signedPacketsInCacheIndex.count(*hash) != 0) {
            vorn_debugger(w, s, tag, vlog::debug, "But we already proccessed it, aborting...");
            answer_overtaken_copy(w, s, *hash, sender);
            return;
        }
        vorn_debugger(w, s, tag, vlog::debug, "Send accpet packet back, cache and proccess");
        vorn_log(w, s, tag, vlog::traffic, [&] {
            return "Creating signed packet vorn_packet.SIGNEDPACKET_ACCEPTED for " + sender +
                   " with contents {packethash: " + *hash + ",}";
        });
        if (s.signedPackets && s.signedPacketsCategories) {
            vorn_debugger(w, s, "vorn_createSignedPacket", vlog::debug, "Creating signed packet...");
            // The acknowledgement is written straight into bytes; its category only has to be one no
            // other packet has, and it never begins with an instance hash.
            engine::ByteBuffer& bytes = s.packetBytes;
            // The acknowledgement is built and copied into its record before the inner message is
            // dispatched, because handling that message may create packets that use the same
            // buffer.
            bytes.rewind();
            bytes.write_s8(static_cast<std::int8_t>(vorn_packet::SIGNEDPACKET_ACCEPTED));
            bytes.write_string(*hash);
            const std::string stream = update_stream(*b, *inner, sender);
            // The running number makes each category different ("!1", "!2"), so acknowledgements
            // do not replace one another. Their lifetime is a tenth of the usual: a global_timeout
            // of 300 gives 30 passes.
            const auto ack = create_record(
                w, s, bytes.written(), s.isServer == 1 ? Target::player(sender) : Target::server(),
                "!" + std::to_string(++s.ackStreams.made), s.global_timeout / 10.0);
            if (ack != s.signedPackets->end()) {
                // Set only now because create_record clears both fields.
                ack->acked = *hash;
                if (!stream.empty()) {
                    // Must run before the stream is pointed at the new record, or it would find
                    // that one and put it to rest.
                    rest_earlier_acknowledgement(w, s, stream);
                    ack->stream = stream;
                    s.ackStreams.newest.insert_or_assign(stream, ack->hash);
                }
            }
        }
        // The list gives the size tested below and the set gives the lookup, so a hash goes into
        // both.
        s.signedPacketsInCache.push_back(*hash);
        s.signedPacketsInCacheIndex.insert(*hash);
        // The dispatcher reads the inner id and body as if they had come unwrapped.
        if (s.event) {
            s.event->buffer.seek(inner_at);
            // The position is back on the inner code, where both dispatchers begin to read.
            if (s.isServer == 1) {
                vorn_serverNetworking(w, s);
            } else {
                vorn_clientNetworking(w, s);
            }
        }
    }
    if (s.signedPacketsInCache.size() > signed_packet_cache_size) {
        vorn_debugger(w, s, tag, vlog::warning, "Needed to clear incoming signed packet cache!");
        s.signedPacketsInCache.clear();
        s.signedPacketsInCacheIndex.clear();
        s.ackStreams.resting.clear();  // a repeat is now processed and acknowledged anew
    }
}

}  // namespace net
