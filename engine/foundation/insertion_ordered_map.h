#pragma once
// A hash map whose enumeration follows insertion order, also after removals (a removed key that
// comes back goes to the end). Values live in list nodes: their addresses stay valid until they
// are erased. Not thread-safe.

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace orv {

template <typename K, typename V>
class InsertionOrderedMap {
 public:
  using Item = std::pair<const K, V>;

  V* Find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  const V* Find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  bool Contains(const K& key) const { return index_.count(key) != 0; }
  // Appends; an existing key keeps its value and place.
  V& Insert(const K& key, V value) {
    if (V* v = Find(key)) return *v;
    items_.emplace_back(key, std::move(value));
    index_.emplace(key, std::prev(items_.end()));
    return items_.back().second;
  }
  bool Erase(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    items_.erase(it->second);
    index_.erase(it);
    return true;
  }
  void Clear() {
    index_.clear();
    items_.clear();
  }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::list<Item> items_;
  std::unordered_map<K, typename std::list<Item>::iterator> index_;
};

}  // namespace orv
