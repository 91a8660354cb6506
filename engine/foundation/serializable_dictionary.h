#pragma once
// A dictionary that the platform's serialiser stores as two parallel lists: OnBeforeSerialize
// copies the pairs out to `_keys` and `_values`; OnAfterDeserialize rebuilds the pairs from them
// and drops the lists. All dictionary operations are the ordered map's, unchanged (the order makes
// the serialised lists stable). Main thread only.

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "engine/log/q_log.h"

namespace orv {

template <typename TKey, typename TValue>
class SerializableDictionary : public std::map<TKey, TValue> {
 public:
  SerializableDictionary() : _keys(std::in_place), _values(std::in_place) {}

  void OnBeforeSerialize() {
    // The lists are gone after a deserialisation; make them again.
    if (!_keys) _keys.emplace();
    if (!_values) _values.emplace();
    _keys->clear();
    _values->clear();
    for (const auto& [k, v] : *this) {
      _keys->push_back(k);
      _values->push_back(v);
    }
  }

  // Pairs beyond the shorter list are ignored. A key met twice stops the rebuild there (logged):
  // the pairs before it stay and the lists are left as they were. False in that case.
  bool OnAfterDeserialize() {
    this->clear();
    if (_keys && _values) {
      const size_t n = std::min(_keys->size(), _values->size());
      for (size_t i = 0; i < n; ++i) {
        if (!this->emplace((*_keys)[i], (*_values)[i]).second) {
          QLog::LogError("SerializableDictionary: the key at {0} is already in the dictionary", i);
          return false;
        }
      }
    }
    _keys.reset();
    _values.reset();
    return true;
  }

  // Clears both lists (making them when missing) and the dictionary.
  void ClearEx() {
    if (!_keys) _keys.emplace();
    if (!_values) _values.emplace();
    _keys->clear();
    _values->clear();
    this->clear();
  }

  std::optional<std::vector<TKey>> _keys;
  std::optional<std::vector<TValue>> _values;
};

}  // namespace orv
