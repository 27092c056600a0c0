// A map whose entries the scene stores as two parallel lists, keys and values.
//
// load() rebuilds the map from the lists: lists of different lengths give an empty map; a key
// listed more than once is dropped with all its occurrences; the other entries are added in list
// order. Entries enumerate in the order they were added. Lookup is linear: these maps hold at
// most a handful of entries.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace lv {

template <class K, class V> class KeyedMap {
  public:
    using Entry = std::pair<K, V>;
    KeyedMap() = default;
    KeyedMap(std::initializer_list<Entry> init) : entries_(init) {}

    void load(const std::vector<K>& keys, const std::vector<V>& values) {
        entries_.clear();
        if (keys.size() != values.size()) return;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (std::count(keys.begin(), keys.end(), keys[i]) > 1) continue;
            entries_.emplace_back(keys[i], values[i]);
        }
    }
    std::vector<K> keys() const {
        std::vector<K> out;
        for (auto& e : entries_) out.push_back(e.first);
        return out;
    }
    std::vector<V> values() const {
        std::vector<V> out;
        for (auto& e : entries_) out.push_back(e.second);
        return out;
    }

    bool contains(const K& k) const { return findEntry(k) != nullptr; }
    V* find(const K& k) {
        auto* e = findEntry(k);
        return e ? &e->second : nullptr;
    }
    const V* find(const K& k) const { return const_cast<KeyedMap*>(this)->find(k); }
    // Throws for a missing key: reading a muscle the scene did not list is a programming fault.
    V& at(const K& k) {
        if (V* v = find(k)) return *v;
        throw std::out_of_range("KeyedMap: key not present");
    }
    const V& at(const K& k) const { return const_cast<KeyedMap*>(this)->at(k); }
    // Adds a new key; throws if it is already present.
    void add(const K& k, V v) {
        if (contains(k)) throw std::invalid_argument("KeyedMap: key already present");
        entries_.emplace_back(k, std::move(v));
    }
    // Sets an existing key or adds it at the end.
    void set(const K& k, V v) {
        if (V* cur = find(k))
            *cur = std::move(v);
        else
            entries_.emplace_back(k, std::move(v));
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }

  private:
    Entry* findEntry(const K& k) const {
        for (auto& e : entries_)
            if (e.first == k) return const_cast<Entry*>(&e);
        return nullptr;
    }
    std::vector<Entry> entries_;
};

} // namespace lv
