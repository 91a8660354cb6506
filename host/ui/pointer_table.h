#pragma once
// A flat hash table from object addresses to a small value, for the once-only tests of the
// per-frame passes (queued elements, rects whose controllers ran). Open addressing with linear
// probing in one array: inserting does not allocate once the array has grown to the pass's size,
// and clearing keeps the array. No erase: a caller that removes entries rebuilds the table.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace orv::host {

template <typename V>
class PointerTable {
 public:
  // The value of `key`, with true when it was inserted now (with `value`), false when it was
  // already there (its value unchanged). Null keys are not allowed.
  std::pair<V*, bool> Insert(const void* key, const V& value) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.key == key) return {&s.value, false};
      if (s.key == nullptr) {
        s.key = key;
        s.value = value;
        ++size_;
        return {&s.value, true};
      }
    }
  }

  void Clear() {
    if (size_ == 0) return;
    for (Slot& s : slots_) s.key = nullptr;
    size_ = 0;
  }

  size_t size() const { return size_; }

 private:
  struct Slot {
    const void* key = nullptr;
    V value{};
  };

  static size_t Hash(const void* key) {
    const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) *
                       0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32);
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    size_ = 0;
    for (const Slot& s : old)
      if (s.key) Insert(s.key, s.value);
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

// A set of addresses on the same table.
class PointerSet {
 public:
  // True when `key` was not in the set (it is now).
  bool Add(const void* key) { return table_.Insert(key, 0).second; }
  void Clear() { table_.Clear(); }

 private:
  PointerTable<char> table_;
};

}  // namespace orv::host
