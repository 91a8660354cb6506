#pragma once
// Folds bytes, integers and objects into a 32-bit hash in the djb2 manner (start 5381, times 33,
// plus the value), wrapping. The operations are static and keep no state, so any thread may call.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/singleton.h"
#include "host/scene/object.h"

namespace orv {

class HashUtil : public Singleton<HashUtil> {
 public:
  static constexpr int _cHash = 5381;

  static int InitHashValue() { return _cHash; }

  static void HashCode(int& hash, uint8_t value) {
    hash = static_cast<int>(static_cast<uint32_t>(hash) * 33u + value);
  }
  // The four bytes, lowest first.
  static void HashCode(int& hash, int value) {
    const auto v = static_cast<uint32_t>(value);
    HashCode(hash, static_cast<uint8_t>(v));
    HashCode(hash, static_cast<uint8_t>(v >> 8));
    HashCode(hash, static_cast<uint8_t>(v >> 16));
    HashCode(hash, static_cast<uint8_t>(v >> 24));
  }
  // A missing text leaves the hash unchanged; a text contributes its own text hash.
  static void HashCode(int& hash, const std::string* obj) {
    if (obj != nullptr) HashCode(hash, TextHash(*obj));
  }
  // An object with its own `GetHashCode()`; a missing object leaves the hash unchanged.
  template <typename T>
  requires requires(const T& t) {
    { t.GetHashCode() } -> std::convertible_to<int>;
  }
  static void HashCode(int& hash, const T* obj) {
    if (obj != nullptr) HashCode(hash, static_cast<int>(obj->GetHashCode()));
  }

  // A host object (scene object, component) contributes its instance id; a missing or destroyed
  // one leaves the hash unchanged.
  static void HashCode(int& hash, const host::Object* obj) {
    if (host::Alive(obj)) HashCode(hash, obj->GetInstanceID());
  }

  // The text hash that texts contribute: stable within a process, which is all the keys need.
  static int TextHash(std::string_view text);
};

}  // namespace orv
