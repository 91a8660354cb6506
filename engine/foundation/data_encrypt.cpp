/*
 * Scrambles and unscrambles buffers word by word and hashes strings, all from one generated table
 * of 1280 words. The buffer calls turn a byte span into a word count for Encipher or Decipher,
 * which both read the table's last 256 entries, while HashString starts at the block picked by its
 * type. They reach the table through CryptTable, which fills it on first use.
 */
#include "engine/foundation/data_encrypt.h"

#include <cstring>

#include "engine/log/debugger.h"
#include "engine/log/q_log.h"

namespace orv {
namespace {

inline uint32_t LoadLe(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void StoreLe(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// UTF-8 to UTF-16 code units; a malformed sequence becomes U+FFFD (which no hash type accepts).
std::vector<uint32_t> Utf16Units(std::string_view s) {
  std::vector<uint32_t> units;
  units.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    uint32_t cp = 0xFFFD;
    // A rejected sequence advances one byte, so its remaining bytes are tried again: a truncated
    // E2 82 at the end gives two U+FFFD units.
    size_t len = 1;
    if (b0 < 0x80) {
      cp = b0;
    } else {
      size_t need = b0 >= 0xF0 && b0 < 0xF5 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
      if (need != 0 && (b0 & 0xF8) != 0xF8 && i + need <= s.size()) {
        uint32_t v = b0 & (0xFF >> (need + 1));
        bool ok = true;
        for (size_t k = 1; k < need; ++k) {
          const auto b = static_cast<uint8_t>(s[i + k]);
          if ((b & 0xC0) != 0x80) ok = false;
          v = v << 6 | (b & 0x3F);
        }
        // The smallest value each length may encode, which rejects overlong forms such as E0 80 AF
        // for a slash.
        const uint32_t min = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
        if (ok && v >= min && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
          cp = v;
          len = need;
        }
      }
    }
    // Split into a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(0xD800 + (cp >> 10));
      units.push_back(0xDC00 + (cp & 0x3FF));
    } else {
      units.push_back(cp);
    }
    i += len;
  }
  return units;
}

}  // namespace

// One seed chain visits all five blocks for index i before moving to i + 1, so swapping the loops
// would change the table and the hashes and ciphertext built on it. The seed is local, so a repeat
// call writes the same values.
void DataEncrypt::InitCryptTable() {
  uint32_t seed = 0x00100001;
  for (uint32_t i = 0; i < 0x100; ++i) {
    for (uint32_t k = 0; k < 5; ++k) {
      seed = (seed * 125 + 3) % 0x2AAAAB;
      const uint32_t hi = seed & 0xFFFF;
      seed = (seed * 125 + 3) % 0x2AAAAB;
      const uint32_t lo = seed & 0xFFFF;
      mCryptTable[k * 0x100 + i] = hi << 16 | lo;
    }
  }
  m_is_init = true;
}

const std::array<uint32_t, DataEncrypt::kCryptTableSize>& DataEncrypt::CryptTable() {
  if (!m_is_init) InitCryptTable();
  return mCryptTable;
}

void DataEncrypt::Encipher(uint8_t* data, size_t words, uint32_t seed) {
  const auto& table = CryptTable();
  uint32_t s1 = seed;
  uint32_t s2 = 0xEEEEEEEE;
  for (size_t w = 0; w < words; ++w, data += 4) {
    s2 += table[0x400 + (s1 & 0xFF)];
    const uint32_t plain = LoadLe(data);
    StoreLe(data, plain ^ (s1 + s2));
    s1 = ((~s1 << 21) + 0x11111111) | (s1 >> 11);
    s2 = plain + s2 + (s2 << 5) + 3;
  }
}

// Mirrors Encipher, but must recover the plain word before advancing s2, which takes in plain text
// on both sides. Each word's key depends on the words before it, so decoding has to begin at word
// 0 but may stop early.
void DataEncrypt::Decipher(uint8_t* data, size_t words, uint32_t seed) {
  const auto& table = CryptTable();
  uint32_t s1 = seed;
  uint32_t s2 = 0xEEEEEEEE;
  for (size_t w = 0; w < words; ++w, data += 4) {
    s2 += table[0x400 + (s1 & 0xFF)];
    const uint32_t plain = LoadLe(data) ^ (s1 + s2);
    StoreLe(data, plain);
    s1 = ((~s1 << 21) + 0x11111111) | (s1 >> 11);
    s2 = plain + s2 + (s2 << 5) + 3;
  }
}

void DataEncrypt::EncryptHashTableData(std::span<uint8_t> pData, uint32_t seed) {
  Encipher(pData.data(), pData.size() / 4, seed);
}

bool DataEncrypt::DecryptHashTableData(std::span<uint8_t> pData, uint32_t seed, int lenght) {
  if (lenght < 0 || static_cast<size_t>(lenght) > pData.size()) {
    QLog::LogError("DecryptHashTableData: length {0} outside the buffer of {1} bytes", lenght,
                   pData.size());
    return false;
  }
  const size_t bytes = lenght == 0 ? pData.size() : static_cast<size_t>(lenght);
  Decipher(pData.data(), bytes / 4, seed);
  return true;
}

void DataEncrypt::EncryptDataAsTarn(std::span<uint8_t> pData, int dataLen, uint32_t seed) {
  Encipher(pData.data(), pData.size() / 4, seed);
}

void DataEncrypt::DecryptDataAsTarn(std::span<uint8_t> pData, int dataLen, uint32_t seed) {
  Decipher(pData.data(), pData.size() / 4, seed);
}

std::optional<uint32_t> DataEncrypt::HashString(uint32_t type, std::string_view str_in) {
  if (type > 4) {
    QLog::LogError("HashString: hash type {0} is above 4", type);
    return std::nullopt;
  }
  const auto& table = CryptTable();
  // Type 2 gives 768, so the highest index is 512 + 767 = 1279, the last entry. The type check
  // must come first: type 6 would wrap this subtraction.
  const uint32_t bound = kCryptTableSize - 0x100 * type;
  uint32_t s1 = 0x7FED7FED;
  uint32_t s2 = 0xEEEEEEEE;
  for (uint32_t u : Utf16Units(str_in)) {
    if (u >= bound) {
      QLog::LogError("HashString: character {0} is out of range for hash type {1}", u, type);
      return std::nullopt;
    }
    s1 = table[0x100 * type + u] ^ (s1 + s2);
    s2 = u + s1 + s2 + (s2 << 5) + 3;
  }
  return s1;
}

uint32_t DataEncrypt::ToUInt32(const std::vector<uint8_t>* value, int startIndex) {
  if (value == nullptr) {
    Debugger::LogWarning("ToUInt32 value is null");
    return 0;
  }
  if (startIndex < 0 || static_cast<size_t>(startIndex) >= value->size()) {
    Debugger::LogWarning("ToUInt32 startIndex is bigger than value length");
    return 0;
  }
  // In a 10-byte buffer index 6 reads bytes 6 to 9, while index 7 gives 0, which callers cannot
  // tell from a stored zero.
  if (value->size() - static_cast<size_t>(startIndex) < 4) {
    Debugger::LogWarning("ToUInt32 tartIndex is bigger than 4");
    return 0;
  }
  return LoadLe(value->data() + startIndex);
}

}  // namespace orv
