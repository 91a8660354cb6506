#pragma once
// dynamic_cast for lookups by type, answered from a cache per target type: for each dynamic type
// met, whether it is a T and the offset from the source pointer to its T part (fixed for a given
// most-derived type). A failing dynamic_cast compares type names along the whole hierarchy, which
// made every component lookup by type slow. Each thread keeps its own cache; the first meeting of
// a type does the dynamic_cast.

#include <cstddef>
#include <typeinfo>
#include <vector>

namespace orv::host {

template <typename T, typename From>
T* CachedCast(From* p) {
  if (p == nullptr) return nullptr;
  struct Entry {
    const std::type_info* type;
    std::ptrdiff_t offset;  // -1 << 62: not a T
  };
  constexpr std::ptrdiff_t kNot = std::ptrdiff_t{-1} << 62;
  thread_local std::vector<Entry> cache;
  const std::type_info* type = &typeid(*p);
  char* raw = const_cast<char*>(reinterpret_cast<const char*>(p));
  for (const Entry& e : cache) {
    if (e.type != type) continue;
    return e.offset == kNot ? nullptr : reinterpret_cast<T*>(raw + e.offset);
  }
  T* t = dynamic_cast<T*>(p);
  const std::ptrdiff_t offset =
      t == nullptr ? kNot : const_cast<char*>(reinterpret_cast<const char*>(t)) - raw;
  cache.push_back({type, offset});
  return t;
}

}  // namespace orv::host
