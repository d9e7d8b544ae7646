#pragma once
// A key-value map that iterates in insertion order. The network code walks its maps and acts on each
// entry in turn (punch every announced client, find the first key holding a value), so the order of
// the walk is part of the behaviour and must not depend on hashing. Assigning to a key that is already
// there keeps its place; erasing and inserting again moves it to the end. Lookups are hashed.
//
// Lists need no type of their own: std::vector iterates in index order.
#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>

namespace engine {

template <typename K, typename V, typename Hash = std::hash<K>>
class OrderedMap {
public:
    using value_type = std::pair<const K, V>;
    using iterator = typename std::list<value_type>::iterator;
    using const_iterator = typename std::list<value_type>::const_iterator;

    OrderedMap() = default;
    // The index points into the list, so a copy has to rebuild it.
    OrderedMap(const OrderedMap& other) { *this = other; }
    OrderedMap& operator=(const OrderedMap& other) {
        if (this == &other) return *this;
        clear();
        for (const auto& [k, v] : other) insert_or_assign(k, v);
        return *this;
    }
    // Moving a std::list keeps its nodes, so the index stays valid.
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool contains(const K& key) const { return index_.find(key) != index_.end(); }

    // The value, or nullptr when the key is absent.
    V* find(const K& key) {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &it->second->second;
    }
    const V* find(const K& key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &it->second->second;
    }

    // Sets the value; true when the key is new (it goes to the end), false when it was replaced.
    bool insert_or_assign(const K& key, V value) {
        if (V* v = find(key)) {
            *v = std::move(value);
            return false;
        }
        entries_.emplace_back(key, std::move(value));
        index_.emplace(key, std::prev(entries_.end()));
        return true;
    }
    // Adds the key only when it is absent; an existing entry keeps its value. True when added.
    bool try_emplace(const K& key, V value) {
        if (contains(key)) return false;
        return insert_or_assign(key, std::move(value));
    }
    // The value, added default-constructed at the end when absent.
    V& operator[](const K& key) {
        if (V* v = find(key)) return *v;
        insert_or_assign(key, V{});
        return entries_.back().second;
    }

    bool erase(const K& key) {
        const auto it = index_.find(key);
        if (it == index_.end()) return false;
        entries_.erase(it->second);
        index_.erase(it);
        return true;
    }
    // Erases at the iterator and gives the entry after it, so a walk can delete as it goes.
    iterator erase(iterator it) {
        index_.erase(it->first);
        return entries_.erase(it);
    }
    template <typename Pred>
    std::size_t erase_if(Pred pred) {
        std::size_t n = 0;
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (pred(*it)) {
                it = erase(it);
                ++n;
            } else {
                ++it;
            }
        }
        return n;
    }
    void clear() {
        entries_.clear();
        index_.clear();
    }

    // The first key, in iteration order, whose value equals the given one; nullptr when none does.
    const K* find_key(const V& value) const {
        for (const auto& [k, v] : entries_)
            if (v == value) return &k;
        return nullptr;
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    std::list<value_type> entries_;
    std::unordered_map<K, iterator, Hash> index_;
};

}  // namespace engine
