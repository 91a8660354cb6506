#pragma once
// The crypt-table block cipher and string hash. Static; the table is filled once on first use and
// only read afterwards. Main thread only (the first use fills the table without a lock).
//
// A buffer is read as consecutive little-endian 32-bit words from byte 0; the bytes after the last
// whole word are never changed. Keys (seeds) are chosen by the caller: this class holds none. A
// wrong seed yields garbage, which callers detect by their own checks (a failed inflate, a bad
// header).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orv {

class DataEncrypt {
 public:
  static constexpr size_t kCryptTableSize = 0x500;

  static void InitCryptTable();
  static const std::array<uint32_t, kCryptTableSize>& CryptTable();

  // Scrambles every whole word of the buffer in place.
  static void EncryptHashTableData(std::span<uint8_t> pData, uint32_t seed);
  // Unscrambles the whole words of the first `lenght` bytes (0: the whole buffer). A negative or
  // larger length is refused with a logged error and the buffer is left unchanged.
  static bool DecryptHashTableData(std::span<uint8_t> pData, uint32_t seed, int lenght);
  // `dataLen` is kept for callers' symmetry and not used: the whole buffer is processed.
  static void EncryptDataAsTarn(std::span<uint8_t> pData, int dataLen, uint32_t seed);
  static void DecryptDataAsTarn(std::span<uint8_t> pData, int dataLen, uint32_t seed);

  // The table hash of the UTF-16 units of `str_in` (UTF-8 in), without case folding. Refused (a
  // logged error, no value) for a type above 4 or a unit at or above 1280 - 256 * type, which would
  // index past the table.
  static std::optional<uint32_t> HashString(uint32_t type, std::string_view str_in);

  // The little-endian word at `startIndex`; 0 with a warning through the Debugger facade when the
  // buffer is missing or fewer than 4 bytes lie there.
  static uint32_t ToUInt32(const std::vector<uint8_t>* value, int startIndex);

 private:
  static void Encipher(uint8_t* data, size_t words, uint32_t seed);
  static void Decipher(uint8_t* data, size_t words, uint32_t seed);

  static inline std::array<uint32_t, kCryptTableSize> mCryptTable{};
  static inline bool m_is_init = false;
};

}  // namespace orv
