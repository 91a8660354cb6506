#pragma once
// Static per-type pools of empty lists and dictionaries for temporary collections inside one
// operation: Get, use, Release. A released collection is cleared; using it after its release is
// the caller's fault (holders are not tracked). Main thread only; no lock.

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/foundation/utils_object_pool.h"

namespace orv::Engine::Utils {

template <typename T>
class ListPool {
 public:
  using List = std::vector<T>;

  // Always empty.
  static std::shared_ptr<List> Get() {
    auto list = Pool().Get();
    list->clear();
    return list;
  }
  static void Release(const std::shared_ptr<List>& rl) { Pool().Release(rl); }
  static void Clear(List& ls) { ls.clear(); }

  static ObjectPool<List>& Pool() {
    static ObjectPool<List> m_listPool(nullptr, [](List& l) { Clear(l); });
    return m_listPool;
  }
};

template <typename TKey, typename TValue, typename Map = std::unordered_map<TKey, TValue>>
class DictionarysPool {
 public:
  // Cleared when it was released, not again here.
  static std::shared_ptr<Map> Get() { return Pool().Get(); }
  static void Release(const std::shared_ptr<Map>& dc) { Pool().Release(dc); }
  static void Clear(Map* dic) {
    if (dic != nullptr) dic->clear();
  }

  static ObjectPool<Map>& Pool() {
    static ObjectPool<Map> m_dicPool(nullptr, [](Map& d) { Clear(&d); });
    return m_dicPool;
  }
};

}  // namespace orv::Engine::Utils
