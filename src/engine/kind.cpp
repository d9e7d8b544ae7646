/*
 * Builds the table of entity kinds and answers questions about it. Kinds are entered one at a
 * time, then finish() turns the parent links and handler tables into flat lookups for class
 * membership, member lists and per-frame work. Those lookups are a snapshot: a parent or handler
 * changed afterwards has no effect on them until finish() runs again.
 */
#include "engine/kind.h"

namespace engine {

Kind& KindTable::define(KindId id, std::string_view name, KindId parent) {
    // Growing the vector may move the records, so a reference from an earlier define() holds only
    // until a higher id is defined. Skipped ids become records with an empty name, which finish()
    // leaves out of every class.
    if (kinds_.size() <= id) kinds_.resize(static_cast<size_t>(id) + 1);
    Kind& k = kinds_[id];
    k.name = std::string(name);
    k.parent = parent;
    by_name_[k.name] = id;
    return k;
}

KindId KindTable::find(std::string_view name) const {
    auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? kNoKind : it->second;
}

void KindTable::finish() {
    const size_t n = kinds_.size();
    count_ = n;
    is_a_.assign(n * n, 0);
    members_.assign(n, {});
    for (size_t k = 0; k < n; ++k) {
        if (kinds_[k].name.empty()) continue;
        // Walk up the parents; a cycle would be a mistake in the game's table, so stop after n hops.
        KindId c = static_cast<KindId>(k);
        for (size_t hops = 0; c != kNoKind && hops <= n; ++hops) {
            if (c >= n) break;
            // Rows are n wide: with three kinds, kind 2 nested in class 1 sets index 2 * 3 + 1 =
            // 7. The first hop marks the kind as a member of itself.
            is_a_[k * n + c] = 1;
            c = kinds_[c].parent;
        }
    }
    has_timers_.assign(n, 0);
    does_.assign(n, 0);
    for (size_t k = 0; k < n; ++k) {
        const Handlers& on = kinds_[k].on;
        for (Handler h : on.timer) has_timers_[k] |= h != nullptr;
        auto bit = [&](bool has, Does d) {
            if (has) does_[k] = static_cast<uint16_t>(does_[k] | d);
        };
        bit(on.begin_step != nullptr, does_begin_step);
        bit(on.step != nullptr, does_step);
        bit(on.end_step != nullptr, does_end_step);
        bit(has_timers_[k] != 0, does_timers);
        bit(on.pointer_pressed || on.pointer_held || on.pointer_released, does_pointer);
        bit(!on.contacts.empty(), does_contacts);
        bit(on.draw != nullptr, does_draw);
        bit(on.draw_end != nullptr, does_draw_end);
        bit(on.draw_screen != nullptr, does_draw_screen);
    }
    for (size_t cls = 0; cls < n; ++cls) {
        // Going through the kinds in order keeps each member list sorted by ascending id.
        for (size_t k = 0; k < n; ++k) {
            if (is_a_[k * n + cls]) members_[cls].push_back(static_cast<KindId>(k));
        }
    }
}

const std::vector<KindId>& KindTable::members(KindId cls) const {
    static const std::vector<KindId> none;
    return cls < members_.size() ? members_[cls] : none;
}

std::unique_ptr<EntityData> KindTable::make_data(KindId id) const {
    if (id < kinds_.size() && kinds_[id].make_data) return kinds_[id].make_data();
    if (default_data_) return default_data_();
    return nullptr;
}

}  // namespace engine
