// The crypt-table cipher over 64 MiB, enciphering and deciphering in place, against the textbook
// form of the same cipher (its own table, the block loop over 32-bit words) on the same buffer
// and key, and against memcpy of the same buffer as a floor. The textbook form is checked to give
// the same bytes as ours.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <cstring>
#include <vector>

#include "engine/foundation/data_encrypt.h"

namespace {

const size_t kBytes = orv::bench::SizeOr<size_t>(64u << 20, 64u << 10);

const std::vector<uint8_t>& Pristine() {
  static std::vector<uint8_t> b = [] {
    std::vector<uint8_t> v(kBytes);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 131 + 7);
    return v;
  }();
  return b;
}

std::vector<uint8_t>& Buffer() {
  static std::vector<uint8_t> b = Pristine();
  return b;
}

// Undoes the timed passes (untimed) and checks that the buffer is back as it was: every pass
// changed every word as the cipher does, or the round trip would not match.
void CheckRoundTrip(benchmark::State& state, bool timed_encipher) {
  auto& buf = Buffer();
  const bool changed = buf != Pristine() || state.iterations() == 0;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    if (timed_encipher) {
      orv::DataEncrypt::DecryptDataAsTarn(buf, 0, 0x1234ABCD);
    } else {
      orv::DataEncrypt::EncryptDataAsTarn(buf, 0, 0x1234ABCD);
    }
  }
  orv::bench::Check(state, changed && buf == Pristine(), "cipher round trip failed");
}

void BM_Encipher(benchmark::State& state) {
  auto& buf = Buffer();
  for (auto _ : state) {
    orv::DataEncrypt::EncryptDataAsTarn(buf, 0, 0x1234ABCD);
    benchmark::ClobberMemory();
  }
  CheckRoundTrip(state, true);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_Decipher(benchmark::State& state) {
  auto& buf = Buffer();
  for (auto _ : state) {
    orv::DataEncrypt::DecryptDataAsTarn(buf, 0, 0x1234ABCD);
    benchmark::ClobberMemory();
  }
  CheckRoundTrip(state, false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// The textbook cipher: the table from its seed 0x00100001, then one pass over the whole words.
struct Textbook {
  uint32_t table[0x500];
  Textbook() {
    uint32_t seed = 0x00100001;
    for (uint32_t i1 = 0; i1 < 0x100; ++i1) {
      for (uint32_t i2 = i1, k = 0; k < 5; ++k, i2 += 0x100) {
        seed = (seed * 125 + 3) % 0x2AAAAB;
        const uint32_t hi = (seed & 0xFFFF) << 16;
        seed = (seed * 125 + 3) % 0x2AAAAB;
        table[i2] = hi | (seed & 0xFFFF);
      }
    }
  }
  void Run(uint8_t* data, size_t bytes, uint32_t key, bool encipher) const {
    uint32_t seed = 0xEEEEEEEE;
    for (size_t at = 0; at + 4 <= bytes; at += 4) {
      uint32_t w;
      std::memcpy(&w, data + at, 4);
      seed += table[0x400 + (key & 0xFF)];
      const uint32_t out = w ^ (key + seed);
      key = ((~key << 0x15) + 0x11111111) | (key >> 0x0B);
      seed = (encipher ? w : out) + seed + (seed << 5) + 3;
      std::memcpy(data + at, &out, 4);
    }
  }
};

const Textbook& Book() {
  static const Textbook t;
  return t;
}

// The textbook form gives our bytes, both ways, on a buffer with a partial word at the end.
bool TextbookAgrees() {
  std::vector<uint8_t> ours(Pristine().begin(), Pristine().begin() + 4099);
  std::vector<uint8_t> book = ours;
  orv::DataEncrypt::EncryptDataAsTarn(ours, 0, 0x1234ABCD);
  Book().Run(book.data(), book.size(), 0x1234ABCD, true);
  if (ours != book || ours == std::vector<uint8_t>(Pristine().begin(), Pristine().begin() + 4099))
    return false;
  orv::DataEncrypt::DecryptDataAsTarn(ours, 0, 0x1234ABCD);
  Book().Run(book.data(), book.size(), 0x1234ABCD, false);
  return ours == book;
}

void BM_TextbookCipher(benchmark::State& state, bool encipher) {
  std::vector<uint8_t> buf = Pristine();
  for (auto _ : state) {
    Book().Run(buf.data(), buf.size(), 0x1234ABCD, encipher);
    benchmark::ClobberMemory();
  }
  const bool changed = buf != Pristine() || state.iterations() == 0;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    Book().Run(buf.data(), buf.size(), 0x1234ABCD, !encipher);
  }
  orv::bench::Check(state, changed && buf == Pristine(), "textbook round trip failed");
  orv::bench::Check(state, TextbookAgrees(), "the textbook cipher differs from ours");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
void BM_TextbookEncipher(benchmark::State& state) { BM_TextbookCipher(state, true); }
void BM_TextbookDecipher(benchmark::State& state) { BM_TextbookCipher(state, false); }

void BM_Memcpy(benchmark::State& state) {
  auto& src = Buffer();
  std::vector<uint8_t> dst(kBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kBytes);
    benchmark::ClobberMemory();
  }
  orv::bench::Check(state, dst == src, "copy differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

BENCHMARK(BM_Encipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextbookEncipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextbookDecipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace
