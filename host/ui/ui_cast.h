#pragma once
// The cached cast of the interface passes (main thread only): the same answers as CachedCast,
// from one table per target type without the per-thread lookup, and the last type met checked
// first (a pass meets the same few types again and again).

#include <cstddef>
#include <typeinfo>
#include <vector>

namespace orv::host {

template <typename T, typename From>
T* UiCast(From* p) {
  if (p == nullptr) return nullptr;
  struct Entry {
    const std::type_info* type;
    std::ptrdiff_t offset;
  };
  constexpr std::ptrdiff_t kNot = std::ptrdiff_t{-1} << 62;  // not a T
  static auto* known = new std::vector<Entry>();
  static Entry last{nullptr, kNot};
  const std::type_info* type = &typeid(*p);
  char* raw = const_cast<char*>(reinterpret_cast<const char*>(p));
  if (last.type != type) {
    bool found = false;
    for (const Entry& e : *known) {
      if (e.type != type) continue;
      last = e;
      found = true;
      break;
    }
    if (!found) {
      T* t = dynamic_cast<T*>(p);
      last = {type, t == nullptr ? kNot : const_cast<char*>(reinterpret_cast<const char*>(t)) - raw};
      known->push_back(last);
    }
  }
  return last.offset == kNot ? nullptr : reinterpret_cast<T*>(raw + last.offset);
}

}  // namespace orv::host
