#pragma once
// Turns a plain record of unsigned 32-bit fields (file headers) into little-endian bytes and back.
// The record's layout is its fields in declaration order without padding. Stateless.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace orv {

// A record made only of unsigned 32-bit fields: no padding, trivially copyable.
template <typename T>
concept WordRecord = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T> &&
                         std::has_unique_object_representations_v<T> && sizeof(T) %
                         4 ==
                     0;

class StructOperateHelper {
 public:
  template <WordRecord T>
  static constexpr int GetStructSize() {
    return static_cast<int>(sizeof(T));
  }
  template <WordRecord T>
  static constexpr int GetStructSize(const T&) {
    return static_cast<int>(sizeof(T));
  }

  template <WordRecord T>
  static std::vector<uint8_t> StructToBytes(const T& obj) {
    uint32_t words[sizeof(T) / 4];
    std::memcpy(words, &obj, sizeof(T));
    std::vector<uint8_t> bytes(sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 4; ++i) {
      for (size_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(words[i] >> (8 * b));
    }
    return bytes;
  }

  // No record when `bytes` is shorter than the record.
  template <WordRecord T>
  static std::optional<T> ByteToStruct(std::span<const uint8_t> bytes) {
    if (bytes.size() < sizeof(T)) return std::nullopt;
    uint32_t words[sizeof(T) / 4];
    for (size_t i = 0; i < sizeof(T) / 4; ++i) {
      words[i] = 0;
      for (size_t b = 0; b < 4; ++b) words[i] |= static_cast<uint32_t>(bytes[i * 4 + b]) << (8 * b);
    }
    T obj;
    std::memcpy(&obj, words, sizeof(T));
    return obj;
  }
};

}  // namespace orv
