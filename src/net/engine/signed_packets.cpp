#include "net/engine/signed_packets.h"

#include <iterator>
#include <utility>

#include "engine/world.h"
#include "net/engine/session.h"
#include "net/engine/vorn.h"

namespace net {

// --- The store -------------------------------------------------------------------------------------

SignedPacketStore::iterator SignedPacketStore::at(std::size_t index) {
    if (index >= list_.size()) return list_.end();
    return std::next(list_.begin(), static_cast<std::ptrdiff_t>(index));
}

std::size_t SignedPacketStore::index_of(const_iterator it) const {
    return static_cast<std::size_t>(std::distance(list_.begin(), it));
}

SignedPacketStore::iterator SignedPacketStore::push_back(SignedPacket p) {
    list_.push_back(std::move(p));
    const iterator it = std::prev(list_.end());
    by_hash_.emplace(it->hash, it);
    ++per_target_[it->target];
    return it;
}

SignedPacketStore::iterator SignedPacketStore::erase(iterator it) {
    const auto [first, last] = by_hash_.equal_range(it->hash);
    for (auto h = first; h != last; ++h) {
        if (h->second == it) {
            by_hash_.erase(h);
            break;
        }
    }
    const auto count = per_target_.find(it->target);
    if (count != per_target_.end() && --count->second == 0) per_target_.erase(count);
    return list_.erase(it);
}

void SignedPacketStore::clear() {
    list_.clear();
    by_hash_.clear();
    per_target_.clear();
}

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

SignedPacketStore::iterator SignedPacketStore::oldest_for(const std::string& target) {
    if (count_for(target) == 0) return list_.end();
    for (iterator it = list_.begin(); it != list_.end(); ++it)
        if (it->target == target) return it;
    return list_.end();
}

// --- The operations --------------------------------------------------------------------------------

namespace {

void remove_record(engine::World& w, VornState& s, SignedPacketStore::iterator it) {
    vorn_log(w, s, "vorn_removeSignedPacket", vlog::debug, [&] {
        return "Removing signed packet " + std::to_string(s.signedPackets->index_of(it)) +
               " from the list of outgoing packets";
    });
    if (s.signedPacketsCategories) s.signedPacketsCategories->erase(it->cat);
    s.signedPackets->erase(it);
}

void send_record(engine::World& w, VornState& s, SignedPacketStore::iterator it, std::size_t index) {
    constexpr const char* tag = "vorn_sendSignedPacket";
    vorn_log(w, s, tag, vlog::debug,
             [&] { return "Sending signed packet with index " + std::to_string(index); });
    if (it == s.signedPackets->end()) {
        vorn_debugger(w, s, tag, vlog::warning,
                      "Tried sending signed packet nonexisting packet with index " + std::to_string(index));
        return;
    }
    if (!may_send_to(s, it->target)) return;  // the lifetime runs on all the same
    const std::string ip = vorn_playerMapIP(it->target);
    const int port = vorn_playerMapPort(it->target);
    if (!vorn_fillSignedPacketBuffer(w, s, s.buffer, it->cmd_list)) return;
    vorn_log(w, s, tag, vlog::traffic,
             [&] { return "Sending signed packet to " + it->target + " with unknown contents."; });
    s.network->send_to(s.socketOrServer, ip, port, s.buffer);
}

double lifetime_or_default(const VornState& s, std::optional<double> timeout) {
    return timeout ? *timeout : static_cast<double>(s.global_timeout);
}

// The server's copies for several players: every key of the player map but its own and `exclude`,
// and, with a room, only the players in it.
void create_for_players(engine::World& w, VornState& s, const CommandList& cmd_list,
                        const std::string& exclude, int room, const std::string& category, double lifetime) {
    if (!s.playermap) return;
    std::vector<std::string> keys;
    for (const auto& [key, hash] : *s.playermap) {
        if (key == "0:0" || key == exclude) continue;
        if (room >= 0 && vorn_serverPlayerIsInRoom(s, key, room) != 1) continue;
        keys.push_back(key);
    }
    for (const std::string& key : keys)
        vorn_createSingleSignedPacket(w, s, cmd_list, Target::player(key), category, lifetime);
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
    if (target.is_number() && target.number == Target::all_number) {
        if (s.isServer != 1) return;  // a client has nobody but the server to send to
        vorn_debugger(w, s, tag, vlog::debug, "Target was all: Creating multiple packets.");
        create_for_players(w, s, cmd_list, exclude, -1, category, lifetime);
        return;
    }
    vorn_createSingleSignedPacket(w, s, std::move(cmd_list), target, category, lifetime);
}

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
    constexpr const char* tag = "vorn_createSingleSignedPacket";
    if (!s.signedPackets || !s.signedPacketsCategories) return;  // no session has started
    const std::string hash = vorn_hash(s);
    CommandList datagram_list = wrap_signed(hash, std::move(cmd_list));
    if (target.is_number() && s.isServer == 1) {
        vorn_debugger(w, s, tag, vlog::warning,
                      "Could not create singned packet: Server tried sending to itself");
        return;
    }
    if (!target.is_number() && s.isServer != 1) {
        vorn_debugger(
            w, s, tag, vlog::warning,
            "Could not create singned packet: Client tried sending to someone other than the server");
        return;
    }
    const std::string key = target.is_number() ? player_key(s.server_ip, s.server_port) : target.key;
    vorn_log(w, s, tag, vlog::debug,
             [&] { return "Creating single signed packet with hash " + hash + " to " + key + "..."; });

    SignedPacket record;
    record.cmd_list = std::move(datagram_list);
    record.target = key;
    record.timeout = lifetime_or_default(s, timeout);
    record.hash = hash;
    record.cat = category + "_" + key;
    const std::string cat = record.cat;
    const auto it = s.signedPackets->push_back(std::move(record));

    if (const std::string* older = s.signedPacketsCategories->find(cat)) {
        const auto old = s.signedPackets->find_hash(*older);
        if (old != s.signedPackets->end() && old != it) remove_record(w, s, old);
    }
    s.signedPacketsCategories->insert_or_assign(cat, hash);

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
    send_record(w, s, it, s.signedPackets->size() - 1);
}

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
        send_record(w, s, it, index);
        if (left < 0) {
            vorn_log(w, s, "vorn_sendSignedPackets", vlog::debug,
                     [&] { return "Remove signed packet " + it->hash + " due to timeout!"; });
            const auto next = std::next(it);
            remove_record(w, s, it);
            it = next;
            continue;
        }
        it->timeout = left - 1;
        ++it;
        ++index;
    }
}

void vorn_removeSignedPacket(engine::World& w, VornState& s, std::size_t index) {
    if (!s.signedPackets) return;
    vorn_log(w, s, "vorn_removeSignedPacket", vlog::debug, [&] {
        return "Removing signed packet " + std::to_string(index) + " from the list of outgoing packets";
    });
    const auto it = s.signedPackets->at(index);
    if (it == s.signedPackets->end()) return;
    if (s.signedPacketsCategories) s.signedPacketsCategories->erase(it->cat);
    s.signedPackets->erase(it);
}

void vorn_removeSignedPacketsByCatFilter(engine::World& w, VornState& s, std::string_view beginning) {
    if (!s.signedPackets) return;
    for (auto it = s.signedPackets->begin(); it != s.signedPackets->end();) {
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
        if (!s.playermap || !s.playermap->contains(player_key(ip, port))) return;
    } else if (ip != s.server_ip || port != s.server_port) {
        return;
    }
    if (first_byte(*b) != static_cast<int>(vorn_packet::SIGNEDPACKET)) return;
    vorn_debugger(w, s, tag, vlog::debug, "Recieved signed packet!");
    const auto hash = b->read_string();
    if (!hash) return;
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
        if (s.signedPacketsInCacheIndex.count(*hash) != 0) {
            vorn_debugger(w, s, tag, vlog::debug, "But we already proccessed it, aborting...");
            return;
        }
        vorn_debugger(w, s, tag, vlog::debug, "Send accpet packet back, cache and proccess");
        CommandList ack = player_message(vorn_packet::SIGNEDPACKET_ACCEPTED, *hash);
        vorn_log(w, s, tag, vlog::traffic, [&] {
            return "Creating signed packet vorn_packet.SIGNEDPACKET_ACCEPTED for " + sender +
                   " with contents {packethash: " + *hash + ",}";
        });
        vorn_createSignedPacket(w, s, std::move(ack),
                                s.isServer == 1 ? Target::player(sender) : Target::server(), vorn_hash(s), "",
                                s.global_timeout / 10.0);
        s.signedPacketsInCache.push_back(*hash);
        s.signedPacketsInCacheIndex.insert(*hash);
        // The dispatcher reads the inner id and body as if they had come unwrapped.
        if (s.event) {
            s.event->buffer.seek(inner_at);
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
    }
}

}  // namespace net
